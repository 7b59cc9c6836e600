/*
 * Joins the system's reason and the hint, bracketed only when there is one, into a single line of
 * text.
 */
#include "write_failure.h"

#include "standin/standin.h"

#include <cstring>

std::string write_failure_text(const std::string &what, const std::string &path, int error)
{
    const std::string hint = write_failure_hint(path, error);
    return "cannot write " + what + "'" + printable(path) + "': " + std::strerror(error)
           + (hint.empty() ? "" : " (" + hint + ")");
}
