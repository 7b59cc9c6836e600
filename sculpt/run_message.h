// What a command tells the user while its work runs, kept in order so that
// the work can run apart from its printing: notices and lines of progress,
// and errors that stop a part of the work.
#pragma once

#include <string>

struct run_message {
    bool error = false;
    std::string text;  // printable already
};
