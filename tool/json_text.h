// Small pieces of JSON text for the commands' --json output.
#pragma once

#include <string>

// `text` as a JSON string, quotes included, always valid JSON in valid
// UTF-8 whatever the bytes: well-formed UTF-8 passes through as it is, but
// for the quote and the backslash (escaped with a backslash) and control
// characters and DEL (written \u00XX).  A byte that is not part of a
// well-formed UTF-8 sequence (a stray continuation byte, a truncated,
// overlong or surrogate sequence, or one past U+10FFFF) is taken as the
// Latin-1 character of that code and written \u00XX, so that a name in an
// older 8-bit encoding still reads as its letters.
std::string json_string(const std::string &text);
// A finite number as the shortest text that reads back to the same double;
// null for anything else.
std::string json_number(double value);
