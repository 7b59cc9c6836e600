// Outside text made fit for a message (standin.h).
#include "standin/standin.h"

#include <cstdio>

namespace {

// The length of the well-formed UTF-8 character at `at` (RFC 3629: no
// overlong form, no surrogate, nothing past U+10FFFF) that ends by `end`,
// or 0 when there is none.  The C1 controls U+0080 to U+009F count as
// none: a terminal acts on them as on the C0 ones.
size_t utf8_length(std::string_view text, size_t at, size_t end)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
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
        const unsigned char c = static_cast<unsigned char>(text[at + k]);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xbf))
            return 0;
    }
    if (lead == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0)
        return 0;
    return length;
}

}  // namespace

std::string printable(std::string_view text, size_t limit)
{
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
            case '\\':
                shown += "\\\\";
                break;
            default:
                if (c >= 0x80) {
                    const size_t length = utf8_length(text, i, end);
                    if (length > 0) {
                        shown.append(text.data() + i, length);
                        i += length - 1;
                        break;
                    }
                }
                if (c < 0x20 || c >= 0x7f) {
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
