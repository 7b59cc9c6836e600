// The area of a host surface, by Heron's formula over its triangles.
#pragma once

#include "../host/ac_records.h"

// 0 for a null surface, a degenerate one, or one the host cannot cut into
// triangles; never a value that is not a number.
float surface_area(ac_surface *surface);
