// Outside text made fit for a message (printable.h).
#include "printable.h"

#include <stdio.h>
#include <string.h>

// The length of the well-formed UTF-8 character at `at` (RFC 3629: no
// overlong form, no surrogate, nothing past U+10FFFF) that ends by `end`,
// or 0 when there is none.  The C1 controls U+0080 to U+009F count as
// none: a terminal acts on them as on the C0 ones.
static size_t utf8_length(const unsigned char *text, size_t at, size_t end)
{
    const unsigned char lead = text[at];
    size_t length = 0;
    unsigned low = 0x80, high = 0xbf;  // the bounds of the second byte
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3, low = lead == 0xe0 ? 0xa0 : 0x80, high = lead == 0xed ? 0x9f : 0xbf;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4, low = lead == 0xf0 ? 0x90 : 0x80, high = lead == 0xf4 ? 0x8f : 0xbf;
    if (length == 0 || at + length > end)
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char c = text[at + k];
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xbf))
            return 0;
    }
    if (lead == 0xc2 && text[at + 1] < 0xa0)
        return 0;
    return length;
}

bool printable_escapes_code_point(unsigned long code_point)
{
    return (code_point >= 0x80 && code_point <= 0x9f) || (code_point >= 0x202a && code_point <= 0x202e)
           || (code_point >= 0x2066 && code_point <= 0x2069);
}

// The code point of the well-formed three-byte character at `text`.
static unsigned long three_byte_code_point(const unsigned char *text)
{
    return (unsigned long)(text[0] & 0x0f) << 12 | (unsigned long)(text[1] & 0x3f) << 6 | (text[2] & 0x3f);
}

// Appends `piece` (`length` bytes) when it fits whole before the
// terminating zero; false once the room is spent.
static bool append(char *shown, size_t size, size_t *used, const char *piece, size_t length)
{
    if (*used + length >= size)
        return false;
    memcpy(shown + *used, piece, length);
    *used += length;
    return true;
}

size_t printable_text(const char *text, size_t length, size_t limit, char *shown, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned char *bytes = (const unsigned char *)text;
    size_t end = length > limit ? limit : length;
    // Never half a UTF-8 character: back off over continuation bytes.
    while (end < length && end > 0 && (bytes[end] & 0xc0) == 0x80)
        --end;
    size_t used = 0;
    bool room = true;
    for (size_t i = 0; i < end && room; ++i) {
        const unsigned char c = bytes[i];
        switch (c) {
            case '\n':
                room = append(shown, size, &used, "\\n", 2);
                break;
            case '\t':
                room = append(shown, size, &used, "\\t", 2);
                break;
            case '\r':
                room = append(shown, size, &used, "\\r", 2);
                break;
            case 0x1b:
                room = append(shown, size, &used, "\\e", 2);
                break;
            case '\\':
                room = append(shown, size, &used, "\\\\", 2);
                break;
            default: {
                if (c >= 0x80) {
                    const size_t character = utf8_length(bytes, i, end);
                    if (character == 3 && printable_escapes_code_point(three_byte_code_point(bytes + i))) {
                        char escaped[12];
                        snprintf(escaped, sizeof escaped, "\\u%04lx", three_byte_code_point(bytes + i));
                        room = append(shown, size, &used, escaped, 6);
                        i += character - 1;
                        break;
                    }
                    if (character > 0) {
                        room = append(shown, size, &used, text + i, character);
                        i += character - 1;
                        break;
                    }
                }
                if (c < 0x20 || c >= 0x7f) {
                    char escaped[8];
                    snprintf(escaped, sizeof escaped, "\\x%02x", c);
                    room = append(shown, size, &used, escaped, 4);
                } else {
                    const char plain = (char)c;
                    room = append(shown, size, &used, &plain, 1);
                }
            }
        }
    }
    if (room && end < length) {
        // The count written out by hand: the runtimes differ in how printf
        // takes a size_t.
        char note[48] = "... (";
        size_t at = 5;
        char digits[24];
        size_t count = 0;
        for (size_t left = length - end; left > 0 || count == 0; left /= 10)
            digits[count++] = (char)('0' + left % 10);
        while (count > 0)
            note[at++] = digits[--count];
        memcpy(note + at, " more bytes)", 12);
        append(shown, size, &used, note, at + 12);
    }
    shown[used] = '\0';
    return used;
}
