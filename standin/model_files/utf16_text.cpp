// UTF-16 text read as UTF-8 (see utf16_text.h).
#include "standin/model_files/utf16_text.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// Bytes asked of each read; `in_` grows by this much past the few bytes carried over.
const size_t PIECE = size_t(64) << 10;
const unsigned REPLACEMENT = 0xFFFD;

// Writes `c` in one to four bytes and returns the position after them. Room is not checked here,
// so the caller must have it: 0x20AC becomes E2 82 AC, three bytes.
char *put_utf8(char *to, unsigned c)
{
    if (c < 0x80) {
        *to++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *to++ = static_cast<char>(0xC0 | (c >> 6));
        *to++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *to++ = static_cast<char>(0xE0 | (c >> 12));
        *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *to++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *to++ = static_cast<char>(0xF0 | (c >> 18));
        *to++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *to++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return to;
}

}  // namespace

int utf16_to_utf8::mark(std::string_view bytes)
{
    if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF')
        return 1;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
        return 0;
    return -1;
}

utf16_to_utf8::utf16_to_utf8(bool big_endian, std::string_view already_read)
    : big_endian_(big_endian), in_(already_read.begin(), already_read.end())
{
}

unsigned utf16_to_utf8::unit(size_t at) const
{
    return big_endian_ ? (unsigned(in_[at]) << 8 | in_[at + 1]) : (unsigned(in_[at + 1]) << 8 | in_[at]);
}

long utf16_to_utf8::read(int fd, char *to, size_t n, int *error_number)
{
    char *out = to;
    char *const end = to + n;
    while (true) {
        // Characters while four bytes of room are left and the units that
        // make them have been read (a high surrogate waits for its pair).
        while (end - out >= 4 && in_.size() - at_ >= 2) {
            const unsigned u = unit(at_);
            if (u >= 0xD800 && u < 0xDC00) {
                // The pair may be cut by the end of the piece: the high surrogate stays at `at_`
                // until more is read. Once `end_` is set, nothing can follow, and it is replaced
                // below.
                if (in_.size() - at_ < 4 && !end_)
                    break;
                const unsigned low = in_.size() - at_ >= 4 ? unit(at_ + 2) : 0;
                if (low >= 0xDC00 && low < 0xE000) {
                    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    out = put_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    at_ += 4;
                    continue;
                }
                // Only the high surrogate is used up; the unit after it is judged by itself on the
                // next turn.
                out = put_utf8(out, REPLACEMENT);
            } else {
                out = put_utf8(out, u >= 0xDC00 && u < 0xE000 ? REPLACEMENT : u);
            }
            at_ += 2;
        }
        // Returning 0 would mean the end of the text, so with nothing written the loop reads on
        // instead.
        if (out > to)
            return static_cast<long>(out - to);
        if (end_) {
            // An odd byte left at the end of the file.
            if (at_ < in_.size() && end - out >= 3) {
                at_ = in_.size();
                return static_cast<long>(put_utf8(out, REPLACEMENT) - to);
            }
            return 0;
        }
        // With `n` at least 4, at most three bytes are left here: a high surrogate and half a
        // unit.
        in_.erase(in_.begin(), in_.begin() + static_cast<long>(at_));
        at_ = 0;
        const size_t had = in_.size();
        in_.resize(had + PIECE);
        ssize_t got;
        do
            got = ::read(fd, in_.data() + had, PIECE);
        while (got < 0 && errno == EINTR);
        if (got < 0) {
            *error_number = errno;
            // Drops the zeros that resize added, which would otherwise be converted as NULs.
            in_.resize(had);
            return -1;
        }
        in_.resize(had + static_cast<size_t>(got));
        // One more turn then converts what was waiting for more bytes.
        if (got == 0)
            end_ = true;
    }
}
