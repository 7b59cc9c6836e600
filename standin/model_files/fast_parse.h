// The common lines of a large model read without splitting them into
// words: a line of numbers parsed in place, each number as strtof would
// read it, taking blanks between.  The floats go through fast_float
// (Debian's libfast-float-dev), which rounds correctly, as strtof does,
// and inlines here, where a float is parsed for every other word.
//
// Each function says only whether the line is of the plain form it reads;
// a line that is not (a quoted or signed word, a number out of range, a
// value too many) goes to the reader's general path, which takes every
// form the format allows and words the error for those it does not.
#pragma once

#include <fast_float/fast_float.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace fast_parse {

inline const char *skip_blanks(const char *p, const char *e)
{
    while (p < e && (*p == ' ' || *p == '\t'))
        ++p;
    return p;
}

// An LF ends a word too, for a line parsed in place in the reader's
// buffer (a line taken as a view holds none).
inline bool ends_word(const char *p, const char *e)
{
    return p == e || *p == ' ' || *p == '\t' || *p == '\n';
}

// A word of the form modellers write most, [-]digits[.digits], whose
// digits make a whole number m of at most 2^24 with at most ten after the
// point, read as m / 10^fraction in float arithmetic: both are floats
// exactly, so the one division rounds the exact value correctly, as strtof
// does (Clinger's fast path, which fast_float takes too, behind a general
// scan that costs more than the division).  *end is left after the word;
// false for any other form, which fast_float then reads.
inline bool short_decimal(const char *p, const char *e, const char **end, float *out)
{
#if FLT_EVAL_METHOD == 0
    const bool negative = p < e && *p == '-';
    p += negative;
    const char *const first = p;
    uint64_t m = 0;
    // Nineteen digits always fit; a longer word is left to fast_float.
    const char *const most = e - first > 19 ? first + 19 : e;
    while (p < most && static_cast<unsigned>(*p - '0') < 10)
        m = m * 10 + static_cast<unsigned>(*p++ - '0');
    if (p == first)
        return false;
    int fraction = 0;
    if (p < e && *p == '.') {
        const char *const point = p++;
        while (p < most && static_cast<unsigned>(*p - '0') < 10)
            m = m * 10 + static_cast<unsigned>(*p++ - '0');
        fraction = static_cast<int>(p - point - 1);
        if (fraction == 0)
            return false;
    }
    if (!ends_word(p, e) || m > (uint64_t(1) << 24) || fraction > 10)
        return false;
    static const float powers_of_ten[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                            1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    const float value = static_cast<float>(m) / powers_of_ten[fraction];
    *out = negative ? -value : value;
    *end = p;
    return true;
#else
    // Float arithmetic carried out wider would round twice.
    (void)p, (void)e, (void)end, (void)out;
    return false;
#endif
}

// `n` finite floats from `p`, each ended by a blank or the end; *p is left
// after the last.
inline bool floats_from(const char *&p, const char *e, float *out, int n)
{
    for (int k = 0; k < n; ++k) {
        p = skip_blanks(p, e);
        if (short_decimal(p, e, &p, &out[k]))
            continue;
        const fast_float::from_chars_result r = fast_float::from_chars(p, e, out[k]);
        if (r.ec != std::errc() || !ends_word(r.ptr, e) || !std::isfinite(out[k]))
            return false;
        p = r.ptr;
    }
    return true;
}

// A line of exactly `n` numbers.
inline bool floats(std::string_view line, float *out, int n)
{
    const char *p = line.data(), *e = p + line.size();
    return floats_from(p, e, out, n) && skip_blanks(p, e) == e;
}

// A decimal index (at most nine digits, no sign) and `n` numbers from `p`;
// *p is left after the last.
inline bool index_and_floats_from(const char *&p, const char *e, long *index, float *out, int n)
{
    p = skip_blanks(p, e);
    const char *digits = p;
    long value = 0;
    while (p < e && *p >= '0' && *p <= '9' && p - digits < 9)
        value = value * 10 + (*p++ - '0');
    if (p == digits || !ends_word(p, e))
        return false;
    *index = value;
    return floats_from(p, e, out, n);
}

// A line of a decimal index and `n` numbers.
inline bool index_and_floats(std::string_view line, long *index, float *out, int n)
{
    const char *p = line.data(), *e = p + line.size();
    return index_and_floats_from(p, e, index, out, n) && skip_blanks(p, e) == e;
}

// The LF that ends the line at `p` when only blanks are left of it, or null.
inline const char *line_end(const char *p, const char *e)
{
    p = skip_blanks(p, e);
    return p < e && *p == '\n' ? p : nullptr;
}

// The same lines parsed in place at the start of [p, e), the unread text:
// the LF that ends the line, or null when the line is not of the plain
// form or does not end in an LF before `e`.
inline const char *floats_line(const char *p, const char *e, float *out, int n)
{
    return floats_from(p, e, out, n) ? line_end(p, e) : nullptr;
}

inline const char *index_and_floats_line(const char *p, const char *e, long *index, float *out, int n)
{
    return index_and_floats_from(p, e, index, out, n) ? line_end(p, e) : nullptr;
}

// `keyword` and a decimal count (at most nine digits, no sign) from `p`;
// *p is left after the count.
inline bool keyword_and_count_from(const char *&p, const char *e, std::string_view keyword, long *count)
{
    p = skip_blanks(p, e);
    if (static_cast<size_t>(e - p) <= keyword.size() || std::string_view(p, keyword.size()) != keyword)
        return false;
    p += keyword.size();
    if (*p != ' ' && *p != '\t')
        return false;
    p = skip_blanks(p, e);
    const char *digits = p;
    long value = 0;
    while (p < e && *p >= '0' && *p <= '9' && p - digits < 9)
        value = value * 10 + (*p++ - '0');
    if (p == digits)
        return false;
    *count = value;
    return true;
}

// A line of `keyword` and a decimal count.
inline bool keyword_and_count(std::string_view line, std::string_view keyword, long *count)
{
    const char *p = line.data(), *e = p + line.size();
    return keyword_and_count_from(p, e, keyword, count) && skip_blanks(p, e) == e;
}

inline const char *keyword_and_count_line(const char *p, const char *e, std::string_view keyword, long *count)
{
    return keyword_and_count_from(p, e, keyword, count) ? line_end(p, e) : nullptr;
}

// "SURF 0x" and one or two hexadecimal digits from `p`; *p is left after
// them.
inline bool surf_flags_from(const char *&p, const char *e, unsigned *flags)
{
    p = skip_blanks(p, e);
    if (e - p < 8 || std::string_view(p, 5) != "SURF " || p[5] != '0' || (p[6] != 'x' && p[6] != 'X'))
        return false;
    p += 7;
    unsigned value = 0;
    const char *digits = p;
    for (; p < e && p - digits < 2; ++p) {
        const char c = *p;
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0)
            break;
        value = value * 16 + static_cast<unsigned>(d);
    }
    if (p == digits)
        return false;
    *flags = value;
    return true;
}

// A line of "SURF 0x" and one or two hexadecimal digits.
inline bool surf_flags(std::string_view line, unsigned *flags)
{
    const char *p = line.data(), *e = p + line.size();
    return surf_flags_from(p, e, flags) && skip_blanks(p, e) == e;
}

inline const char *surf_flags_line(const char *p, const char *e, unsigned *flags)
{
    return surf_flags_from(p, e, flags) ? line_end(p, e) : nullptr;
}

}  // namespace fast_parse
