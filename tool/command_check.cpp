#include "commands.h"

#include <cstdio>

int command_check(int, char **) {
    std::fprintf(stderr, "check: not available in this build\n");
    return 2;
}
