// Numbers as .ac text holds them, for the test host's reader and writer,
// in plain C over the minimal runtime: exactly the stand-in's conversions,
// which are the C++ library's (strtof, strtol and std::to_chars), so that a
// model read and saved by either host is the same text.
#pragma once

#include <stddef.h>

// Reads a whole word of decimal text ("-1.5", "2e-3", ".5") into the float
// nearest to it, ties to even, as strtof does.  Returns 0 for anything
// else (empty, trailing text, hexadecimal, inf, nan) and 2 for a number
// too large for a float (its value is then infinite).
int parse_float(const char *word, float *value);

// Reads a whole word as a whole number as strtoll does with `base` 10 or 0
// (0: a "0x" prefix for hexadecimal, a leading 0 for octal).  Returns 0
// when the word is not a number, 2 when it is out of the range of long long.
int parse_long(const char *word, int base, long long *value);

enum {
    FLOAT_TEXT_MAX = 32
};
// The shortest text that reads back to exactly these bits, in std::to_chars'
// plain form: fixed or scientific notation, whichever has fewer characters
// (fixed on a tie); -0, inf and nan as "-0", "inf" and "nan".  Writes at
// most FLOAT_TEXT_MAX bytes with the terminator; returns the length.
int format_float(float value, char *text);
