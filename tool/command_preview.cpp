#include "commands.h"

#include <cstdio>

int command_preview(int, char **) {
    std::fprintf(stderr, "preview: not available in this build\n");
    return 2;
}
