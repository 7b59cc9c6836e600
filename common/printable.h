// Text from outside (a model, a path, a plug-in) made fit for a message:
// no control character reaches the terminal as it is, and no message runs
// to megabytes because a model holds one long junk line.
//
// C library only, so that every program of the project shows outside text
// the same way.
#pragma once

#include <stddef.h>

// The room printable_text needs for a text cut at `limit` bytes: each byte
// shown as up to four characters ("\xNN"), the note of the bytes left out,
// and the terminating zero.
#define PRINTABLE_ROOM(limit) (4 * (size_t)(limit) + 48)

// Writes `text` (`length` bytes) into `shown` (`size` bytes, at least
// PRINTABLE_ROOM of the smaller of `length` and `limit` for the whole
// text), zero-terminated, and returns the length written.  Control
// characters (below 0x20, 0x7f, and the C1 controls) and bytes that are
// not well-formed UTF-8 (Latin-1 text, say) are shown as \n, \t, \r, \e or
// \xNN, the bidirectional controls (U+202A to U+202E, U+2066 to U+2069,
// which would turn the rest of a line, a file name's extension say, round
// on the screen) as \uNNNN, a backslash as \\, and the text is cut after `limit` bytes at a
// UTF-8 character boundary, with the number of bytes left out.  A `shown`
// too small holds as much as fits, never part of one escape.
size_t printable_text(const char *text, size_t length, size_t limit, char *shown, size_t size);

// Whether a character that is well-formed UTF-8 is still shown escaped:
// the C1 controls and the bidirectional controls, as printable_text shows
// them (so that the tool's JSON escapes the same characters).
bool printable_escapes_code_point(unsigned long code_point);
