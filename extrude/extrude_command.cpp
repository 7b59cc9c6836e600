#include "undoable_sculpty_extrude.h"

int extrude_command(int, char **) { return 0; }
