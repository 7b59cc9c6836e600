// The exit statuses of the project's programs: the tool, and the Windows
// test host, which answers for it under Wine.
#pragma once

enum {
    EXIT_OK = 0,
    EXIT_FAILED = 1,  // the operation ran and reported failure
    EXIT_USAGE = 2,   // bad arguments, or an input that cannot be read
};
