// Outside text made fit for a message (standin.h).
#include "standin.h"

#include <cstdio>

// Renders a byte string as one line of visible text, escaping control bytes and backslashes,
// passing other bytes through unchanged and ending a shortened result with a count of what was
// left out.
std::string printable(std::string_view text, size_t limit)
{
    // The limit counts input bytes, so escapes and the closing note can make the result longer.
    // With limit 2, the bytes 61 c3 a9 back off to end 1 and give "a... (2 more bytes)".
    size_t end = text.size() > limit ? limit : text.size();
    // Never half a UTF-8 character: back off over continuation bytes.
    while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
        --end;
    std::string shown;
    shown.reserve(end + 16);
    for (size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\n':
                shown += "\\n";
                break;
            case '\t':
                shown += "\\t";
                break;
            case '\r':
                shown += "\\r";
                break;
            case 0x1b:
                shown += "\\e";
                break;
            // Doubled so that a backslash followed by n in the input reads differently from an
            // escaped newline.
            case '\\':
                shown += "\\\\";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
                    shown += escaped;
                } else {
                    shown += static_cast<char>(c);
                }
        }
    }
    if (end < text.size())
        shown += "... (" + std::to_string(text.size() - end) + " more bytes)";
    return shown;
}
