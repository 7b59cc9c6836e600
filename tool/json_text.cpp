/*
 * Turns strings, numbers and lists into JSON text by plain concatenation, with no tree of values
 * in between. Strings are walked byte by byte, and each byte or UTF-8 sequence is either copied or
 * escaped, so no input is refused. A json_object collects fields whose values are JSON text
 * already, and the finished objects are then joined into an array, one a line.
 */
#include "json_text.h"

#include "common/printable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The length of the well-formed UTF-8 sequence at `at` (RFC 3629, section
// 4), 0 when the bytes there are not one.
size_t utf8_sequence_length(const std::string &text, size_t at)
{
    const unsigned char lead = (unsigned char)text[at];
    size_t length;
    unsigned char low = 0x80, high = 0xbf;  // the second byte's range
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0;  // no overlong forms
        else if (lead == 0xed)
            high = 0x9f;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;  // no overlong forms
        else if (lead == 0xf4)
            high = 0x8f;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Tested before the loop, so that a sequence cut off by the end of the text is refused without
    // reading past it.
    if (at + length > text.size())
        return 0;
    // Only the second byte has the narrowed range: E0 80 80 fails at k = 1, as 80 is below A0,
    // while the later bytes may be anything from 80 to BF.
    for (size_t k = 1; k < length; ++k) {
        const unsigned char c = (unsigned char)text[at + k];
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xbf))
            return 0;
    }
    return length;
}

void append_escape(std::string &out, unsigned char c)
{
    // Six characters and the closing null make seven, so eight is enough for any byte.
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", c);
    out += escape;
}

}  // namespace

std::string json_string(const std::string &text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = (unsigned char)text[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            append_escape(out, c);
            ++i;
        } else if (c < 0x80) {
            out += char(c);
            ++i;
        } else if (const size_t length = utf8_sequence_length(text, i)) {
            // The characters the table shows escaped (C1 and bidirectional
            // controls) are escaped here too: a JSON reader gets them back.
            unsigned long code = (unsigned char)text[i] & (length == 2 ? 0x1f : length == 3 ? 0x0f : 0x07);
            // Each further byte adds six bits: C2 85 starts as 2, and 2 << 6 | 5 gives 0x85.
            for (size_t k = 1; k < length; ++k)
                code = code << 6 | ((unsigned char)text[i + k] & 0x3f);
            if (printable_escapes_code_point(code)) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04lx", code);
                out += escape;
            } else {
                out.append(text, i, length);
            }
            i += length;
        } else {
            append_escape(out, c);  // Latin-1: the byte is the code point
            ++i;
        }
    }
    return out + "\"";
}

std::string json_number(double value)
{
    if (!std::isfinite(value))
        return "null";
    char text[32];
    // Seventeen significant digits bring any finite double back exactly, so the last try always
    // serves; 0.1 stops at the first.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

json_object &json_object::field(const char *key, const std::string &value)
{
    // The key is quoted and escaped here, but `value` goes in untouched: a bare string passed
    // without json_string would spoil the object.
    fields_ += (fields_.empty() ? "" : ", ") + json_string(key) + ": " + value;
    return *this;
}

std::string json_numbers(const double *values, size_t count)
{
    std::string out = "[";
    for (size_t i = 0; i < count; ++i)
        out += (i ? ", " : "") + json_number(values[i]);
    return out + "]";
}

std::string json_array_lines(const std::vector<std::string> &items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? ",\n  " : "\n  ") + items[i];
    return out + (items.empty() ? "" : "\n") + "]\n";
}
