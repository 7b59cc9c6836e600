// A float as the shortest decimal that reads back to it, in exactly the
// characters of std::to_chars(first, last, value): the fewest significant
// digits that read back to the same bits, of those the one nearest the
// value (a tie to the even one), written in fixed notation unless the
// scientific one is shorter ("1e+05", "1.5e-07").
//
// A saved model is mostly floats, and the library's general routine spends
// most of a save's time on them.  Here the floats a model mostly holds,
// from 2^-36 to 2^24 in magnitude, are worked out with integers: the value
// is m * 2^e exactly (m of 24 bits, e from -59 to 0), and so are the ends
// of the span of reals that read back to it, halfway to each neighbour.
// Scaled by 10^j and 2^(2-e), those ends are integers of at most 128 bits,
// and the decimals n / 10^j that read back are the integers n between
// them.  Starting from a j fine enough that the span holds one, j drops
// while the span still holds a multiple of ten (so the digits get fewer),
// and the n nearest the value is taken.  Everything else (larger or
// smaller floats, inf, nan) goes to the library.
#pragma once

#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace shortest_float_detail {

// The number of decimal digits of `value` (below 10^9).
inline int digit_count(uint32_t value)
{
    return 1 + (value >= 10) + (value >= 100) + (value >= 1000) + (value >= 10000) + (value >= 100000)
           + (value >= 1000000) + (value >= 10000000) + (value >= 100000000);
}

inline uint32_t power_of_ten32(int j)
{
    static const uint32_t powers[] = {1,      10,      100,      1000,      10000,
                                      100000, 1000000, 10000000, 100000000, 1000000000};
    return powers[j];
}

#if defined(__SIZEOF_INT128__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define SHORTEST_FLOAT_FAST 1
using wide = unsigned __int128;

// The nine digits of `value` (below 10^9) as characters, the first in the
// lowest byte: the last eight worked out side by side in one 64-bit word,
// halves by 10^4, quarters by 100, digits by 10, each lane's quotient by a
// multiply and a shift (x / 100 = x * 10486 >> 20 for x < 43699, x / 10 =
// x * 103 >> 10 for x < 179), with no branch on the number of digits.
inline wide nine_digits(uint32_t value)
{
    const uint64_t first = value / 100000000, rest = value % 100000000;
    const uint64_t halves = rest / 10000 | (rest % 10000) << 32;
    const uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007f0000007full;
    const uint64_t quarters = hundreds | (halves - hundreds * 100) << 16;
    const uint64_t tens = (quarters * 103 >> 10) & 0x000f000f000f000full;
    const uint64_t digits = tens | (quarters - tens * 10) << 8;
    return wide(first + '0') | wide(digits + 0x3030303030303030ull) << 8;
}

// The low `bytes` bytes of a wide word (bytes below 16).
inline wide low_bytes(wide x, int bytes)
{
    return x & ((wide(1) << (8 * bytes)) - 1);
}

// n / 10^j in as few characters as std::to_chars gives it: fixed, unless
// scientific ("d.ddde+XX") is shorter.  n (below 10^9) has no trailing
// zero.  The characters are put together in a wide word and stored whole,
// so all of `to`'s 32 bytes may be written.
inline char *put_decimal(char *to, uint32_t n, int j)
{
    const int k = digit_count(n);
    // Zeros after the digits: what a fixed form needs past the last digit
    // (at most 8 characters before the point).
    const wide digits = nine_digits(n * power_of_ten32(9 - k));
    const int exponent = k - 1 - j;  // of the first digit
    const int fixed = j <= 0 ? k - j : j < k ? k + 1 : 2 + j;
    // A float's exponent has two digits: it lies from -45 to 38.
    const int scientific = k + (k > 1) + 4;
    wide text;
    if (fixed <= scientific) {
        if (j <= 0) {
            text = digits;
        } else if (j < k) {
            const wide whole = low_bytes(digits, k - j);
            text = whole | wide('.') << (8 * (k - j)) | (digits ^ whole) << 8;
        } else {
            // At most three zeros after the point: below 0.0001 the
            // scientific form is the shorter.
            const int lead = 2 + j - k;
            text = low_bytes(0x303030302e30ull, lead) | digits << (8 * lead);
        }
        std::memcpy(to, &text, sizeof text);
        return to + fixed;
    }
    const wide first = digits & 0xff;
    text = k > 1 ? first | wide('.') << 8 | (low_bytes(digits, k) ^ first) << 8 : first;
    std::memcpy(to, &text, sizeof text);
    to += k + (k > 1);
    const int size = exponent < 0 ? -exponent : exponent;
    to[0] = 'e';
    to[1] = exponent < 0 ? '-' : '+';
    to[2] = static_cast<char>('0' + size / 10);
    to[3] = static_cast<char>('0' + size % 10);
    return to + 4;
}

// 10^j for j from 0 to 19.
inline uint64_t power_of_ten(int j)
{
    static const uint64_t powers[] = {1ull,
                                      10ull,
                                      100ull,
                                      1000ull,
                                      10000ull,
                                      100000ull,
                                      1000000ull,
                                      10000000ull,
                                      100000000ull,
                                      1000000000ull,
                                      10000000000ull,
                                      100000000000ull,
                                      1000000000000ull,
                                      10000000000000ull,
                                      100000000000000ull,
                                      1000000000000000ull,
                                      10000000000000000ull,
                                      100000000000000000ull,
                                      1000000000000000000ull,
                                      10000000000000000000ull};
    return powers[j];
}

// The shortest digits of m * 2^-s (s from 0 to 59) into `to`; `boundary`
// when m is the smallest of its binade (2^23) above the first binade,
// whose lower neighbour is half as far.
inline char *put_scaled(char *to, uint32_t m, int s, bool boundary)
{
    // An integer: no decimal with fewer digits is near enough (the span
    // is narrower than 1), but for its trailing zeros.
    if (s < 24 && (m & ((1u << s) - 1)) == 0) {
        uint32_t n = m >> s;
        int j = 0;
        while (n % 10 == 0) {
            n /= 10;
            --j;
        }
        return put_decimal(to, n, j);
    }
    // The value and the ends of its span, in units of 2^-(s+2).
    const uint64_t value = uint64_t(m) << 2;
    const uint64_t low = value - (boundary ? 1 : 2), high = value + 2;
    // A span's ends read back to the float when its m is even (ties go to
    // the even one).
    const bool ends_read_back = (m & 1) == 0;
    const int shift = s + 2;
    const wide below_unit = (wide(1) << shift) - 1, half = wide(1) << (shift - 1);

    // 10^j * (span's width) >= 10^j * 3 * 2^-(s+2) > 1 for this j, most
    // often, so the span holds an integer: 78913 / 2^18 is log10(2) to six
    // places.  The value is scaled alongside, its integer part and the
    // rest.
    int j = static_cast<int>((static_cast<uint32_t>(s) * 78913u) >> 18) + 1;
    uint64_t lo = 0, hi = 0, whole = 0;
    wide rest = 0;
    for (;;) {
        const uint64_t scale = power_of_ten(j);
        const wide l = wide(low) * scale, h = wide(high) * scale, v = wide(value) * scale;
        lo = static_cast<uint64_t>((l + below_unit) >> shift);
        hi = static_cast<uint64_t>(h >> shift);
        whole = static_cast<uint64_t>(v >> shift);
        rest = v & below_unit;
        if (!ends_read_back) {
            if ((l & below_unit) == 0)
                ++lo;
            if ((h & below_unit) == 0)
                --hi;
        }
        if (lo <= hi)
            break;
        ++j;
    }
    // The span is less than 10 wide: 10^j * 2^-s is at most 10 (a second
    // try starts from less than 1).  So it holds a multiple of ten only
    // if the last digit of hi is no more than its width, and then that
    // one: fewer digits read back, the one multiple, less its trailing
    // zeros.  No integer is in the span (the value is none, and the span
    // holds no other float), so j stays above 0.
    assert(hi - lo < 10);
    uint64_t n = hi / 10;
    if (hi - n * 10 <= hi - lo) {
        --j;
        while (n % 10 == 0) {
            n /= 10;
            --j;
        }
        assert(j > 0);
        return put_decimal(to, static_cast<uint32_t>(n), j);
    }
    // Else the integer nearest the value, a tie to the even one, or the
    // nearest end of the span should that lie outside it.
    n = whole + (rest > half || (rest == half && (whole & 1)));
    n = n < lo ? lo : n > hi ? hi : n;
    assert(n > 0 && n < 1000000000u && n % 10 != 0);
    return put_decimal(to, static_cast<uint32_t>(n), j);
}
#endif

}  // namespace shortest_float_detail

// Writes `value` at `to` and returns the end; any of the 32 bytes from
// `to` on may be written.
inline char *put_shortest_float(char *to, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t fraction = bits & 0x7fffffu;
    const int biased = static_cast<int>((bits >> 23) & 0xffu);
#if SHORTEST_FLOAT_FAST
    if (biased == 0 && fraction == 0) {
        if (bits >> 31)
            *to++ = '-';
        *to++ = '0';
        return to;
    }
    // Normal floats m * 2^e with e = biased - 150 from -59 to 0, where j
    // stays below 20 and 10^j within 64 bits.
    if (biased >= 91 && biased <= 150) {
        *to = '-';
        to += bits >> 31;
        return shortest_float_detail::put_scaled(to, fraction | 0x800000u, 150 - biased,
                                                 fraction == 0 && biased > 1);
    }
#endif
    (void)fraction;
    (void)biased;
    const auto result = std::to_chars(to, to + 32, value);
    assert(result.ec == std::errc());
    return result.ptr;
}
