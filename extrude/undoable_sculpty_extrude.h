// The extrude command and the undo entry it hands to the host.
#pragma once

#include "../host/ac_host.h"
#include "../host/ac_undoable.h"

// The command the host runs as "qelmprims_extrudesurface"; returns what
// add_undoable returned, or 0 when no entry could be made.
int extrude_command(int argc, char **argv);
