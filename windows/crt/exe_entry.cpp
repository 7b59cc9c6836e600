// The entry point of a console program built on this layer: static
// initialisers, the command line from msvcrt, main, then msvcrt's exit,
// which flushes the streams.
#include "static_init.h"

#include <stdlib.h>

extern "C" {
// msvcrt's own command-line parser; `start_info` points at an int (the new
// handler mode), 0 here.
int __cdecl __getmainargs(int *argc, char ***argv, char ***env, int expand_wildcards, int *start_info);
int main(int argc, char **argv);

void __cdecl mainCRTStartup(void)
{
    run_static_initialisers();
    int argc = 0;
    char **argv = nullptr;
    char **env = nullptr;
    int start_info = 0;
    if (__getmainargs(&argc, &argv, &env, 0, &start_info) < 0)
        exit(255);
    exit(main(argc, argv));
}
}
