#include "standin/model_files/text_lines.h"

#include "standin/standin.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Read a quarter MiB at a time: few system calls, and the bytes just read
// are still in the cache when they are parsed.
const size_t CHUNK = size_t(256) << 10;
const size_t CAPACITY = text_lines::MAX_LINE + CHUNK;

const char NUL = '\0', CTRL_Z = '\x1a';

// Room before the bytes read ahead for what is left of the window when
// they are joined (see ahead_room).
const size_t AHEAD_LEFT = size_t(16) << 10;

// The bytes that stop the scan for a line's end.
constexpr std::array<bool, 256> STOPS = [] {
    std::array<bool, 256> stops{};
    stops['\n'] = stops['\r'] = stops[static_cast<unsigned char>(NUL)] =
        stops[static_cast<unsigned char>(CTRL_Z)] = true;
    return stops;
}();

// The first stop in [p, e), or e.  Sixteen bytes at a time where SSE2 is
// there (every x86-64), eight at a time elsewhere: a zero byte in v ^ c
// marks a byte equal to c ("determine if a word has a zero byte", Bit
// Twiddling Hacks, Sean Eron Anderson).
const char *find_stop(const char *p, const char *e)
{
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), nul = _mm_setzero_si128(),
                  ctrl_z = _mm_set1_epi8(CTRL_Z);
    for (; e - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, ctrl_z)));
        if (const int mask = _mm_movemask_epi8(hit))
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#else
    const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    auto has_zero_byte = [&](uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    for (; e - p >= 8; p += 8) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        if (has_zero_byte(v ^ (ones * '\n')) || has_zero_byte(v ^ (ones * '\r')) || has_zero_byte(v)
            || has_zero_byte(v ^ (ones * static_cast<unsigned char>(CTRL_Z))))
            break;
    }
#endif
    while (p < e && !STOPS[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

bool is_padding(char c)
{
    return c == NUL || c == CTRL_Z || c == '\n' || c == '\r' || c == ' ' || c == '\t';
}

}  // namespace

text_lines::~text_lines()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool text_lines::open(const std::string &path, std::string *error)
{
    path_ = printable(path);
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        if (error)
            *error = path_ + ": cannot open the file: " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode))
        file_size_ = static_cast<uint64_t>(st.st_size);
    buffer_.reset(new char[CAPACITY]);
    // A byte-order mark says only that the text is UTF-8.
    while (end_ < 3 && !at_eof_)
        if (!fill()) {
            if (error)
                *error = error_;
            return false;
        }
    if (end_ >= 3 && std::memcmp(buffer_.get(), "\xEF\xBB\xBF", 3) == 0)
        begin_ = 3;
    // One of UTF-16: the rest is read through a converter to UTF-8, the
    // bytes read so far first.  The text's length in UTF-8 is not known.
    const int utf16 = utf16_to_utf8::mark(std::string_view(buffer_.get(), end_));
    if (utf16 >= 0) {
        utf16_.reset(new utf16_to_utf8(utf16 == 1, std::string_view(buffer_.get() + 2, end_ - 2)));
        begin_ = end_ = 0;
        at_eof_ = false;
        file_size_ = UINT64_MAX;
        while (end_ < 1 && !at_eof_)
            if (!fill()) {
                if (error)
                    *error = error_;
                return false;
            }
    }
    return true;
}

bool text_lines::fill()
{
    return fill(CHUNK);
}

// Reads up to `most` bytes more, the bytes not yet taken moved to the
// buffer's start first.
bool text_lines::fill(size_t most)
{
    char *b = buffer_.get();
    if (begin_ > 0) {
        std::memmove(b, b + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const size_t want = std::min(most, CAPACITY - end_);
    int error_number = 0;
    const long n = read_ahead(b + end_, want, &error_number);  // the same read, here on this thread
    if (n < 0)
        return cannot_read(error_number);
    if (n == 0)
        at_eof_ = true;
    end_ += static_cast<size_t>(n);
    read_so_far_ += static_cast<uint64_t>(n);
    return true;
}

bool text_lines::fill_window(size_t want)
{
    const char *first, *last;
    if (!window(&first, &last))
        return false;
    want = std::min(want, CAPACITY);
    while (end_ - begin_ < want && !at_eof_)
        if (!fill(want - (end_ - begin_)))
            return false;
    return true;
}

bool text_lines::ahead_room(size_t want, char **to, size_t *n)
{
    const char *first, *last;
    if (at_eof_ || !window(&first, &last))
        return false;
    // Two regions at the buffer's start, used in turn, each room for the
    // bytes read ahead after what is most often left of a window (the
    // start of a line it cut): a window in one region reads ahead into
    // the other, and the buffer's pages in use stay few.
    want = std::min(want, CAPACITY / 4);
    const size_t region = AHEAD_LEFT + want;
    if (end_ <= region)
        ahead_at_ = region + AHEAD_LEFT;
    else if (begin_ >= region && end_ <= 2 * region)
        ahead_at_ = AHEAD_LEFT;
    else
        return false;
    *to = buffer_.get() + ahead_at_;
    *n = want;
    return true;
}

long text_lines::read_ahead(char *to, size_t n, int *error_number) const
{
    if (utf16_)
        return utf16_->read(fd_, to, n, error_number);
    ssize_t got;
    do
        got = ::read(fd_, to, n);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        *error_number = errno;
    return static_cast<long>(got);
}

bool text_lines::ahead_done(long got, int error_number)
{
    if (got < 0)
        return cannot_read(error_number);
    char *b = buffer_.get();
    const size_t left = end_ - begin_;
    if (left <= ahead_at_) {
        std::memmove(b + ahead_at_ - left, b + begin_, left);
        begin_ = ahead_at_ - left;
        end_ = ahead_at_ + static_cast<size_t>(got);
    } else {
        // More is left than fits before them (the window was not parsed to
        // its end): they move up to it instead, past the regions, which
        // the buffer holds.
        std::memmove(b + end_, b + ahead_at_, static_cast<size_t>(got));
        end_ += static_cast<size_t>(got);
    }
    if (got == 0)
        at_eof_ = true;
    read_so_far_ += static_cast<uint64_t>(got);
    return true;
}

bool text_lines::cannot_read(int error_number)
{
    error_ = path_ + ": cannot read the file: " + std::strerror(error_number);
    return false;
}

bool text_lines::too_long()
{
    ++line_;
    return fail_at_line("a line longer than " + std::to_string(MAX_LINE >> 20) + " MiB: not " + format_
                        + ", whose lines are far shorter");
}

bool text_lines::fail_at_line(const std::string &what)
{
    error_ = path_ + ":" + std::to_string(line_ > 0 ? line_ : 1) + ": " + what;
    return false;
}

uint64_t text_lines::bytes_left() const
{
    if (file_size_ == UINT64_MAX)
        return UINT64_MAX;
    const uint64_t taken = read_so_far_ - (end_ - begin_);
    return file_size_ > taken ? file_size_ - taken : 0;
}

bool text_lines::next(std::string_view *line)
{
    if (done_ || failed())
        return false;
    size_t scanned = 0;  // bytes after begin_ known to hold no stop
    while (true) {
        if (skip_lf_) {
            if (begin_ == end_ && !at_eof_) {
                if (!fill())
                    return false;
                continue;
            }
            skip_lf_ = false;
            if (begin_ < end_ && buffer_[begin_] == '\n')
                ++begin_;
        }
        const char *b = buffer_.get();
        const char *e = b + end_;
        const char *p = find_stop(b + begin_ + scanned, e);
        if (p < e) {
            const size_t at = static_cast<size_t>(p - b);
            if (at - begin_ > MAX_LINE)
                return too_long();
            if (*p != '\n' && *p != '\r')
                return only_padding_from(at, begin_, line);
            *line = std::string_view(b + begin_, at - begin_);
            ++line_;
            begin_ = at + 1;
            crlf_ = false;
            if (*p == '\r') {
                if (begin_ < end_) {
                    if (b[begin_] == '\n') {
                        ++begin_;
                        crlf_ = true;
                    }
                } else {
                    skip_lf_ = true;
                }
            }
            return true;
        }
        if (at_eof_) {
            if (begin_ == end_)
                return false;
            if (end_ - begin_ > MAX_LINE)
                return too_long();
            *line = std::string_view(b + begin_, end_ - begin_);
            ++line_;
            begin_ = end_;
            return true;
        }
        scanned = end_ - begin_;
        if (scanned > MAX_LINE)
            return too_long();
        if (!fill())
            return false;
    }
}

// A NUL or Ctrl-Z byte at `at`, in the line that starts at `line_begin`:
// the end of the text if only padding follows it to the end of the file,
// and otherwise a sign of a file that is not text.
bool text_lines::only_padding_from(size_t at, size_t line_begin, std::string_view *line)
{
    const char stop = buffer_[at];
    bool held = false;
    uint64_t run = 0;
    size_t i = at;
    while (true) {
        const char *b = buffer_.get();
        for (; i < end_; ++i, ++run)
            if (!is_padding(b[i])) {
                ++line_;
                return fail_at_line(std::string("a ") + (stop == NUL ? "NUL" : "Ctrl-Z")
                                    + " byte inside the text: not " + format_
                                    + ", which holds text only (such bytes may pad its end)");
            }
        if (at_eof_)
            break;
        if (run > MAX_LINE) {
            ++line_;
            return fail_at_line("more than " + std::to_string(MAX_LINE >> 20)
                                + " MiB of NUL or Ctrl-Z bytes: not " + format_);
        }
        // The padding read so far may go; the line must stay.
        if (!held) {
            held_.assign(b + line_begin, at - line_begin);
            held = true;
        }
        begin_ = end_ = 0;
        i = 0;
        if (!fill())
            return false;
    }
    *line = held ? std::string_view(held_) : std::string_view(buffer_.get() + line_begin, at - line_begin);
    ++line_;
    begin_ = end_;
    done_ = true;
    return true;
}

bool text_lines::raw(size_t n, std::string *to)
{
    if (failed())
        return false;
    while (n > 0) {
        if (begin_ == end_) {
            if (at_eof_)
                return false;
            if (!fill())
                return false;
            continue;
        }
        if (skip_lf_) {
            skip_lf_ = false;
            if (buffer_[begin_] == '\n') {
                ++begin_;
                crlf_ = true;
            }
            continue;
        }
        const char *b = buffer_.get() + begin_;
        const size_t k = std::min(n, end_ - begin_);
        for (size_t j = 0; j < k; ++j)
            if (b[j] == '\n' || (b[j] == '\r' && (j + 1 >= end_ - begin_ || b[j + 1] != '\n')))
                ++line_;
        to->append(b, k);
        begin_ += k;
        n -= k;
    }
    return true;
}

// The next byte, or -1 at the end of the file or on a failure.
int text_lines::peek()
{
    while (begin_ == end_) {
        if (at_eof_ || !fill())
            return -1;
    }
    return static_cast<unsigned char>(buffer_[begin_]);
}

// Moves the next byte to `to`, counting a line end.
bool text_lines::take(std::string *to)
{
    const int c = peek();
    if (c < 0)
        return false;
    ++begin_;
    if (c == '\n' || (c == '\r' && peek() != '\n'))
        ++line_;
    to->push_back(static_cast<char>(c));
    return true;
}

// Whether only blanks stand between here and the end of the line (or a
// NUL or Ctrl-Z byte, which next() judges), nothing taken.
bool text_lines::rest_of_line_blank()
{
    size_t scanned = 0;
    while (true) {
        for (size_t i = begin_ + scanned; i < end_; ++i) {
            const char c = buffer_[i];
            if (c == '\n' || c == '\r' || c == NUL || c == CTRL_Z)
                return true;
            if (c != ' ' && c != '\t')
                return false;
        }
        scanned = end_ - begin_;
        // A line too long for the buffer is judged as a line by next().
        if (at_eof_ || scanned > MAX_LINE || !fill())
            return true;
    }
}

bool text_lines::data(size_t n, std::string *to)
{
    const size_t start = to->size();
    if (skip_lf_) {
        // The data line's CR was the last byte read: is its LF next?
        skip_lf_ = false;
        if (peek() == '\n') {
            ++begin_;
            crlf_ = true;
        }
    }
    const bool after_crlf = crlf_;
    if (!raw(n, to))
        return false;
    size_t pairs = 0;
    for (size_t i = start; i + 1 < to->size(); ++i)
        pairs += (*to)[i] == '\r' && (*to)[i + 1] == '\n';
    const bool split = n > 0 && to->back() == '\r' && after_crlf && peek() == '\n';
    if (!split && (pairs == 0 || rest_of_line_blank()))
        return true;
    // Counted with LF line ends: each pair so far stood for one byte, so
    // as many bytes (or pairs) again are the data's.
    if (split && !take(to))
        return false;
    for (size_t k = 0; k < pairs; ++k) {
        if (!take(to))
            return false;
        if (to->back() == '\r' && peek() == '\n' && !take(to))
            return false;
    }
    return true;
}
