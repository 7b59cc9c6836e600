// Small pieces of JSON text for the commands' --json output.
#pragma once

#include <string>
#include <vector>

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

// The commands' JSON is written through these, so that every output has
// one layout: an array of objects, one object a line.

// A JSON object on one line, its fields in the order they are added:
// {"key": value, "key": value}.  Each value is JSON text already (from
// json_string, json_number, ...).
class json_object {
public:
    json_object &field(const char *key, const std::string &value);
    std::string text() const { return "{" + fields_ + "}"; }

private:
    std::string fields_;
};

// [a, b, c] of numbers.
std::string json_numbers(const double *values, size_t count);

// The items one a line, each indented two spaces, and a line end after the
// closing bracket: "[\n  a,\n  b\n]\n", or "[]\n" with none.
std::string json_array_lines(const std::vector<std::string> &items);
