#include "commands.h"

#include <cstdio>

int command_extrude(int, char **) {
    std::fprintf(stderr, "extrude: not available in this build\n");
    return 2;
}
