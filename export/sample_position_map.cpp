#include "position_map.h"

// Not drawn yet: the map stays as it was handed over.
void sample_position_map(ac_object *, unsigned char *) {}
