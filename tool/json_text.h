// Small pieces of JSON text for the commands' --json output.
#pragma once

#include <string>

// `text` as a JSON string, quotes included.  Bytes are passed through as
// they are, but for the quote, the backslash and control characters.
std::string json_string(const std::string &text);
// A finite number as the shortest text that reads back to the same double;
// null for anything else.
std::string json_number(double value);
