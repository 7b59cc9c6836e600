/*
 * Joins the system's reason for an errno value and a hint into one message, leaving out the
 * parentheses when the hint is empty.
 */
#include "write_failure.h"

#include "common/write_failure.h"
#include "standin/standin.h"

#include <cstring>

std::string write_failure_text(const std::string &what, const std::string &path, int error)
{
    char hint[WRITE_FAILURE_HINT_MAX];
    write_failure_hint(path.c_str(), error, hint);
    return "cannot write " + what + "'" + printable(path) + "': " + std::strerror(error)
           + (*hint ? " (" + std::string(hint) + ")" : "");
}
