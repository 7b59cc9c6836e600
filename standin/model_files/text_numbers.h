// Numbers in a model file's text, read as strtof and strtol read them.
//
// The host stores 32-bit floats rounded once from the decimal text, as
// strtof rounds it: through a double first, a value could round twice and
// land on the other float.  fast_float (Debian's libfast-float-dev) rounds
// the same way, correctly, without copying the word or consulting the
// locale; it is tried first.  What it does not take (a leading '+', a hexadecimal float,
// "infinity") or finds out of range goes to strtof on a copy, so every word
// reads exactly as strtof reads it.
#pragma once

#include <cerrno>
#include <fast_float/fast_float.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace text_numbers {

// The word as one C string, for the C library's parsers.
template <typename F>
inline auto with_c_string(std::string_view word, F &&parse)
{
    char small[64];
    if (word.size() < sizeof small) {
        std::memcpy(small, word.data(), word.size());
        small[word.size()] = '\0';
        return parse(static_cast<const char *>(small));
    }
    const std::string copy(word);
    return parse(copy.c_str());
}

// The whole word as a float; false when it is not one number.  The value
// may be infinite or NaN: the caller decides whether to take it.
inline bool parse_float(std::string_view word, float *value)
{
    const char *begin = word.data(), *end = begin + word.size();
    const fast_float::from_chars_result r = fast_float::from_chars(begin, end, *value);
    if (r.ec == std::errc() && r.ptr == end)
        return true;
    // strtof would skip blanks before the number (a quoted " 1"), which
    // would then not save back as read.
    if (word.empty() || word[0] == ' ' || word[0] == '\t')
        return false;
    return with_c_string(word, [&](const char *s) {
        char *stop = nullptr;
        *value = std::strtof(s, &stop);
        return stop != s && *stop == '\0';
    });
}

// The whole word as a whole number in `base` (0: C's prefixes, 0x.. and
// 0..); false when it is not one.  *out_of_range says it does not fit.
inline bool parse_long(std::string_view word, long *value, bool *out_of_range, int base = 10)
{
    *out_of_range = false;
    const char *begin = word.data(), *end = begin + word.size();
    if (base == 0 && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X') && word[2] != '-'
        && word[2] != '+') {
        begin += 2;
        base = 16;
    }
    if (base != 0) {
        const std::from_chars_result r = std::from_chars(begin, end, *value, base);
        if (r.ec == std::errc() && r.ptr == end)
            return true;
        if (r.ec == std::errc::result_out_of_range && r.ptr == end) {
            *out_of_range = true;
            return true;
        }
    }
    if (word.empty() || word[0] == ' ' || word[0] == '\t')
        return false;
    return with_c_string(word, [&](const char *s) {
        char *stop = nullptr;
        errno = 0;
        *value = std::strtol(s, &stop, base == 16 && begin != word.data() ? 0 : base);
        *out_of_range = errno == ERANGE;
        return stop != s && *stop == '\0';
    });
}

}  // namespace text_numbers
