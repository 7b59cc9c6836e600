// Text from outside (a model, a path, a plug-in) made fit for a message:
// no control character reaches the terminal as it is, and no message runs
// to megabytes because a model holds one long junk line.
#pragma once

#include <string>

// Control characters (below 0x20, and 0x7f) shown as \n, \t, \r, \e or
// \xNN, a backslash as \\, and the text cut after `limit` bytes at a
// character boundary, with the number of bytes left out.
std::string printable(const std::string &text, size_t limit = 300);
