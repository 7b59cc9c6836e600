// Why a file could not be written, said so that the user can act on it:
// the system's reason, and a hint only where the reason points to one.
#pragma once

#include <string>

// "cannot write WHAT'PATH': REASON (HINT)" for the errno value `error` of
// a failed replace_file of `path`; `what` is "" or a noun and a space
// ("the picture ").  The path is quoted printable, so the text is printed
// as it is.
std::string write_failure_text(const std::string &what, const std::string &path, int error);
