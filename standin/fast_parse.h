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

#include <charconv>
#include <cmath>
#include <string_view>

namespace fast_parse {

inline const char *skip_blanks(const char *p, const char *e)
{
    while (p < e && (*p == ' ' || *p == '\t'))
        ++p;
    return p;
}

inline bool ends_word(const char *p, const char *e)
{
    return p == e || *p == ' ' || *p == '\t';
}

// `n` finite floats from `p`, each ended by a blank or the end; *p is left
// after the last.
inline bool floats_from(const char *&p, const char *e, float *out, int n)
{
    for (int k = 0; k < n; ++k) {
        p = skip_blanks(p, e);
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

// A line of a decimal index (at most nine digits, no sign) and `n` numbers.
inline bool index_and_floats(std::string_view line, long *index, float *out, int n)
{
    const char *p = line.data(), *e = p + line.size();
    p = skip_blanks(p, e);
    const char *digits = p;
    long value = 0;
    while (p < e && *p >= '0' && *p <= '9' && p - digits < 9)
        value = value * 10 + (*p++ - '0');
    if (p == digits || !ends_word(p, e))
        return false;
    *index = value;
    return floats_from(p, e, out, n) && skip_blanks(p, e) == e;
}

// A line of `keyword` and a decimal count (at most nine digits, no sign).
inline bool keyword_and_count(std::string_view line, std::string_view keyword, long *count)
{
    const char *p = line.data(), *e = p + line.size();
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
    if (p == digits || skip_blanks(p, e) != e)
        return false;
    *count = value;
    return true;
}

// "SURF 0x" and one or two hexadecimal digits.
inline bool surf_flags(std::string_view line, unsigned *flags)
{
    const char *p = line.data(), *e = p + line.size();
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
    if (p == digits || skip_blanks(p, e) != e)
        return false;
    *flags = value;
    return true;
}

}  // namespace fast_parse
