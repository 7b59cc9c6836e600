// Exact conversions between 32-bit floats and decimal text.
//
// A float is m * 2^e with m below 2^24, so every float and every midpoint
// between two neighbours has a finite decimal expansion.  Both directions
// decide by comparing such values exactly as big integers: text to float
// checks a first guess against the midpoints to its neighbours (Clinger's
// "How to read floating point numbers accurately", 1990, algorithm R);
// float to text tries 1, 2, ... 9 significant digits and takes the first
// length at which a decimal rounds back to the same float, the nearest one
// of that length (Steele and White's "shortest, then closest" rule, as
// std::to_chars applies it).
#include "ac_numbers.h"

#include <stdint.h>
#include <string.h>

namespace {

// --- unsigned big integers -------------------------------------------------
// 32-bit words, least significant first.  The largest value needed is a
// 780-digit decimal times 10^46 times 2^151 (a long text compared with the
// smallest floats): below 2^3000.
enum {
    BIG_WORDS = 96
};
struct big {
    uint32_t word[BIG_WORDS];
    int length;  // words in use; no leading zero word
};

void big_set(big *a, uint64_t value)
{
    a->length = 0;
    while (value) {
        a->word[a->length++] = (uint32_t)value;
        value >>= 32;
    }
}

void big_mul_small(big *a, uint32_t factor)
{
    uint64_t carry = 0;
    for (int i = 0; i < a->length; ++i) {
        uint64_t product = (uint64_t)a->word[i] * factor + carry;
        a->word[i] = (uint32_t)product;
        carry = product >> 32;
    }
    if (carry && a->length < BIG_WORDS)
        a->word[a->length++] = (uint32_t)carry;
}

void big_add_small(big *a, uint32_t addend)
{
    uint64_t carry = addend;
    for (int i = 0; i < a->length && carry; ++i) {
        uint64_t sum = (uint64_t)a->word[i] + carry;
        a->word[i] = (uint32_t)sum;
        carry = sum >> 32;
    }
    if (carry && a->length < BIG_WORDS)
        a->word[a->length++] = (uint32_t)carry;
}

void big_mul_pow2(big *a, int exponent)
{
    if (a->length == 0 || exponent <= 0)
        return;
    const int words = exponent / 32, bits = exponent % 32;
    if (bits) {
        uint32_t carry = 0;
        for (int i = 0; i < a->length; ++i) {
            uint32_t next = a->word[i] >> (32 - bits);
            a->word[i] = (a->word[i] << bits) | carry;
            carry = next;
        }
        if (carry && a->length < BIG_WORDS)
            a->word[a->length++] = carry;
    }
    if (words) {
        int length = a->length + words;
        if (length > BIG_WORDS)
            length = BIG_WORDS;
        for (int i = length - 1; i >= words; --i)
            a->word[i] = a->word[i - words];
        for (int i = 0; i < words; ++i)
            a->word[i] = 0;
        a->length = length;
    }
}

void big_mul_pow5(big *a, int exponent)
{
    for (; exponent >= 13; exponent -= 13)
        big_mul_small(a, 1220703125u);  // 5^13, the largest power of 5 in a word
    uint32_t rest = 1;
    for (; exponent > 0; --exponent)
        rest *= 5;
    big_mul_small(a, rest);
}

void big_mul_pow10(big *a, int exponent)
{
    big_mul_pow5(a, exponent);
    big_mul_pow2(a, exponent);
}

int big_compare(const big *a, const big *b)
{
    if (a->length != b->length)
        return a->length < b->length ? -1 : 1;
    for (int i = a->length - 1; i >= 0; --i)
        if (a->word[i] != b->word[i])
            return a->word[i] < b->word[i] ? -1 : 1;
    return 0;
}

// Divides by `divisor` (below 2^16) in place; returns the remainder.  By
// 16-bit halves, so that every step is a 32-bit division: the 32-bit
// Windows build has no 64-bit division in its runtime.
uint32_t big_div_small(big *a, uint32_t divisor)
{
    uint32_t rest = 0;
    for (int i = a->length - 1; i >= 0; --i) {
        const uint32_t high = (rest << 16) | (a->word[i] >> 16);
        const uint32_t high_quotient = high / divisor;
        rest = high % divisor;
        const uint32_t low = (rest << 16) | (a->word[i] & 0xffff);
        const uint32_t low_quotient = low / divisor;
        rest = low % divisor;
        a->word[i] = (high_quotient << 16) | low_quotient;
    }
    while (a->length > 0 && a->word[a->length - 1] == 0)
        --a->length;
    return rest;
}

// The decimal digits of `a` (which it uses up), most significant first,
// into `digits`; returns their count (0 for zero).
int big_digits(big *a, char *digits, int room)
{
    char reversed[BIG_WORDS * 10];
    int count = 0;
    while (a->length > 0) {
        uint32_t chunk = big_div_small(a, 10000u);
        for (int k = 0; k < 4; ++k) {
            reversed[count++] = (char)('0' + chunk % 10);
            chunk /= 10;
        }
    }
    while (count > 0 && reversed[count - 1] == '0')
        --count;
    if (count > room)
        count = room;
    for (int i = 0; i < count; ++i)
        digits[i] = reversed[count - 1 - i];
    return count;
}

// Compares d * 10^k with x * 2^b exactly.
int compare_decimal_binary(const big *d, int k, uint64_t x, int b)
{
    big left = *d, right;
    big_set(&right, x);
    // Both sides times 10^-k (k < 0) and 2^-b (b < 0), so both are whole.
    if (k >= 0)
        big_mul_pow10(&left, k);
    else
        big_mul_pow10(&right, -k);
    if (b >= 0)
        big_mul_pow2(&right, b);
    else
        big_mul_pow2(&left, -b);
    return big_compare(&left, &right);
}

// --- floats ------------------------------------------------------------------
uint32_t bits_of(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
}

float float_of(uint32_t bits)
{
    float value;
    memcpy(&value, &bits, 4);
    return value;
}

// The magnitude of the positive float with these bits as m * 2^e.  The bits
// of infinity give 2^128, the value one step above the largest float.
void decompose(uint32_t bits, uint64_t *m, int *e)
{
    const uint32_t exponent = bits >> 23 & 0xff, fraction = bits & 0x7fffff;
    if (exponent == 0) {
        *m = fraction;
        *e = -149;
    } else {
        *m = fraction | 0x800000u;
        *e = (int)exponent - 150;
    }
}

// Compares d * 10^k with the midpoint between the positive floats with bits
// `low` and `low + 1`.
int compare_with_midpoint(const big *d, int k, uint32_t low)
{
    uint64_t m1, m2;
    int e1, e2;
    decompose(low, &m1, &e1);
    decompose(low + 1, &m2, &e2);
    // (m1 2^e1 + m2 2^e2) / 2 over the smaller exponent, less one.
    const int e = e1 < e2 ? e1 : e2;
    const uint64_t sum = (m1 << (e1 - e)) + (m2 << (e2 - e));
    return compare_decimal_binary(d, k, sum, e - 1);
}

const char *skip_digits(const char *at)
{
    while (*at >= '0' && *at <= '9')
        ++at;
    return at;
}

// A positive double near d * 10^k (d the first digits, as read), good to a
// few units in the last place of a float.
double approximate(uint64_t leading, int k)
{
    double value = (double)leading;
    for (; k > 0; --k)
        value *= 10;
    for (; k < 0; ++k)
        value /= 10;
    return value;
}

}  // namespace

int parse_float(const char *word, float *value)
{
    const char *at = word;
    const int negative = *at == '-';
    if (*at == '-' || *at == '+')
        ++at;
    const char *integer = at, *integer_end = skip_digits(at);
    at = integer_end;
    const char *fraction = at, *fraction_end = at;
    if (*at == '.') {
        fraction = at + 1;
        fraction_end = skip_digits(fraction);
        at = fraction_end;
    }
    if (integer_end == integer && fraction_end == fraction)
        return 0;  // no digit at all
    long exponent = 0;
    if (*at == 'e' || *at == 'E') {
        const char *mark = at + 1;
        const int exponent_negative = *mark == '-';
        if (*mark == '-' || *mark == '+')
            ++mark;
        const char *digits_end = skip_digits(mark);
        // "1e" and "1e+" end before the e, as strtof reads them.
        if (digits_end == mark)
            return 0;
        for (const char *d = mark; d < digits_end; ++d)
            exponent = exponent < 100000 ? exponent * 10 + (*d - '0') : exponent;
        if (exponent_negative)
            exponent = -exponent;
        at = digits_end;
    }
    if (*at != '\0')
        return 0;

    // The significant digits, without leading zeros, and the power of ten
    // of the last one.
    enum {
        MOST_DIGITS = 780
    };
    char digits[MOST_DIGITS];
    int count = 0, dropped_nonzero = 0;
    long k = exponent;
    for (const char *d = integer; d < integer_end; ++d) {
        if (count == 0 && *d == '0')
            continue;
        if (count < MOST_DIGITS)
            digits[count++] = *d;
        else {
            ++k;
            dropped_nonzero |= *d != '0';
        }
    }
    for (const char *d = fraction; d < fraction_end; ++d) {
        if (count == 0 && *d == '0') {
            --k;
            continue;
        }
        if (count < MOST_DIGITS) {
            digits[count++] = *d;
            --k;
        } else {
            dropped_nonzero |= *d != '0';
        }
    }
    uint32_t bits = 0;
    if (count == 0) {
        bits = 0;
    } else if (k + count > 40) {
        bits = 0x7f800000u;  // at least 10^39: beyond the largest float
    } else if (k + count < -46) {
        bits = 0;  // below 10^-46: less than half the smallest float
    } else {
        big d;
        big_set(&d, 0);
        uint64_t leading = 0;
        int leading_digits = 0;
        for (int i = 0; i < count; ++i) {
            if (d.length == 0)
                big_set(&d, (uint64_t)(digits[i] - '0'));
            else {
                big_mul_small(&d, 10);
                big_add_small(&d, (uint32_t)(digits[i] - '0'));
            }
            if (leading_digits < 19) {
                leading = leading * 10 + (uint64_t)(digits[i] - '0');
                ++leading_digits;
            }
        }
        // Digits past the 780th only ever matter as a tie breaker: a tail
        // that is not all zeros counts as one more low digit 1.
        int scale = (int)k;
        if (dropped_nonzero) {
            big_mul_small(&d, 10);
            big_add_small(&d, 1);
            --scale;
        }
        const bool exact_small = count <= 7 && k >= -10 && k <= 10;
        if (exact_small) {
            // Both the digits and the power of ten are floats exactly, so
            // one float operation rounds the quotient or product once.
            float power = 1;
            for (long i = 0; i < (k < 0 ? -k : k); ++i)
                power *= 10;
            const float digits_value = (float)leading;
            bits = bits_of(k < 0 ? digits_value / power : digits_value * power);
        } else {
            float guess = (float)approximate(leading, (int)k + (count - leading_digits));
            bits = bits_of(guess);
            if (bits > 0x7f800000u)
                bits = 0x7f800000u;
            // Up while the value lies beyond the midpoint to the next float
            // (on the midpoint: to the even one), then down the same way.
            for (;;) {
                if (bits >= 0x7f800000u)
                    break;
                const int c = compare_with_midpoint(&d, scale, bits);
                if (c > 0 || (c == 0 && (bits & 1)))
                    ++bits;
                else
                    break;
            }
            for (;;) {
                if (bits == 0)
                    break;
                const int c = compare_with_midpoint(&d, scale, bits - 1);
                if (c < 0 || (c == 0 && (bits & 1)))
                    --bits;
                else
                    break;
            }
        }
    }
    if (negative)
        bits |= 0x80000000u;
    *value = float_of(bits);
    return (bits & 0x7fffffffu) >= 0x7f800000u ? 2 : 1;
}

int parse_long(const char *word, int base, long long *value)
{
    const char *at = word;
    const int negative = *at == '-';
    if (*at == '-' || *at == '+')
        ++at;
    unsigned radix = base == 0 ? 10 : (unsigned)base;
    if (base == 0 && at[0] == '0') {
        const char c = at[2];
        if ((at[1] == 'x' || at[1] == 'X')
            && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            radix = 16;
            at += 2;
        } else {
            radix = 8;
        }
    }
    const char *start = at;
    uint64_t magnitude = 0;
    const uint64_t cap = (uint64_t)1 << 63;
    for (;; ++at) {
        unsigned digit;
        if (*at >= '0' && *at <= '9')
            digit = (unsigned)(*at - '0');
        else if (*at >= 'a' && *at <= 'z')
            digit = (unsigned)(*at - 'a' + 10);
        else if (*at >= 'A' && *at <= 'Z')
            digit = (unsigned)(*at - 'A' + 10);
        else
            break;
        if (digit >= radix)
            break;
        magnitude = magnitude > cap ? cap + 1 : magnitude * radix + digit;
    }
    if (at == start || *at != '\0')
        return 0;
    if (magnitude > cap - (negative ? 0 : 1)) {
        *value = negative ? (long long)(0 - cap) : (long long)(cap - 1);
        return 2;
    }
    *value = negative ? (long long)(0 - magnitude) : (long long)magnitude;
    return 1;
}

namespace {

// The exact decimal digits of a positive float (at most 112 of them) and
// the power of ten of the first one.
int exact_digits(uint64_t m, int e, char *digits, int *leading_power)
{
    big value;
    big_set(&value, m);
    int last_power = 0;
    if (e >= 0)
        big_mul_pow2(&value, e);
    else {
        big_mul_pow5(&value, -e);  // m 2^e = m 5^-e 10^e
        last_power = e;
    }
    char all[BIG_WORDS * 10];
    big copy = value;
    // Trailing zeros count for the position of the first digit.
    int total = 0;
    {
        char reversed[BIG_WORDS * 10];
        while (copy.length > 0) {
            uint32_t chunk = big_div_small(&copy, 10000u);
            for (int k = 0; k < 4; ++k) {
                reversed[total++] = (char)('0' + chunk % 10);
                chunk /= 10;
            }
        }
        while (total > 0 && reversed[total - 1] == '0')
            --total;
        for (int i = 0; i < total; ++i)
            all[i] = reversed[total - 1 - i];
    }
    *leading_power = last_power + total - 1;
    int count = total;
    while (count > 1 && all[count - 1] == '0')
        --count;
    memcpy(digits, all, (size_t)count);
    return count;
}

// d = the `p`-digit decimal nearest the exact digits (ties to even), as a
// big integer; returns the power of ten of its last digit.
int round_to_digits(const char *digits, int count, int leading_power, int p, big *d)
{
    big_set(d, 0);
    for (int i = 0; i < p; ++i) {
        const uint32_t digit = i < count ? (uint32_t)(digits[i] - '0') : 0;
        big_mul_small(d, 10);
        if (d->length == 0)
            big_set(d, digit);
        else
            big_add_small(d, digit);
    }
    int up = 0;
    if (p < count) {
        const char next = digits[p];
        int rest_nonzero = 0;
        for (int i = p + 1; i < count; ++i)
            rest_nonzero |= digits[i] != '0';
        const int last_odd = (digits[p - 1] - '0') & 1;
        up = next > '5' || (next == '5' && (rest_nonzero || last_odd));
    }
    if (up) {
        if (d->length == 0)
            big_set(d, 1);
        else
            big_add_small(d, 1);
    }
    return leading_power - p + 1;
}

// Whether d * 10^k reads back as the float m * 2^e: it lies between the
// midpoints to the neighbours, or on one when m is even (ties to even).
bool reads_back(const big *d, int k, uint64_t m, int e, bool lower_gap_halved)
{
    const bool even = (m & 1) == 0;
    // In units of 2^(e - 2): the value is 4m, the midpoints 4m + 2 and
    // 4m - 2, or 4m - 1 below a power of two where the float below is
    // twice as close.
    const int high = compare_decimal_binary(d, k, 4 * m + 2, e - 2);
    const int low = compare_decimal_binary(d, k, 4 * m - (lower_gap_halved ? 1 : 2), e - 2);
    return (high < 0 || (high == 0 && even)) && (low > 0 || (low == 0 && even));
}

int put_text(char *text, int at, const char *from, int count)
{
    for (int i = 0; i < count && at < FLOAT_TEXT_MAX - 1; ++i)
        text[at++] = from[i];
    return at;
}

}  // namespace

int format_float(float value, char *text)
{
    const uint32_t bits = bits_of(value);
    int at = 0;
    const uint32_t magnitude = bits & 0x7fffffffu;
    if (magnitude > 0x7f800000u) {
        memcpy(text, (bits >> 31) ? "-nan" : "nan", (bits >> 31) ? 5 : 4);
        return (bits >> 31) ? 4 : 3;
    }
    if (bits >> 31)
        text[at++] = '-';
    if (magnitude == 0x7f800000u) {
        memcpy(text + at, "inf", 4);
        return at + 3;
    }
    if (magnitude == 0) {
        memcpy(text + at, "0", 2);
        return at + 1;
    }
    uint64_t m;
    int e;
    decompose(magnitude, &m, &e);
    const bool halved = (magnitude & 0x7fffff) == 0 && (magnitude >> 23) > 1;

    char exact[BIG_WORDS * 10];
    int leading_power = 0;
    const int exact_count = exact_digits(m, e, exact, &leading_power);

    // The shortest length at which a decimal reads back; of those the
    // nearest, which is the rounded exact value unless it falls just
    // outside the interval where the other neighbour is inside.
    big d;
    int k = 0;
    for (int p = 1; p <= 9; ++p) {
        k = round_to_digits(exact, exact_count, leading_power, p, &d);
        if (reads_back(&d, k, m, e, halved))
            break;
        big other = d;
        // The neighbour on the other side of the exact value.
        const int side = compare_decimal_binary(&d, k, m, e);
        if (side < 0)
            big_add_small(&other, 1);
        else if (other.length > 0) {
            // other - 1: only the lowest word can change for a decimal of
            // nine digits or fewer.
            other.word[0] -= 1;
            if (other.length == 1 && other.word[0] == 0)
                other.length = 0;
        }
        if (reads_back(&other, k, m, e, halved)) {
            d = other;
            break;
        }
    }
    char digits[16];
    big copy = d;
    int n = big_digits(&copy, digits, 15);
    // The digits' own trailing zeros move into the exponent.
    int last_power = k;
    while (n > 1 && digits[n - 1] == '0') {
        --n;
        ++last_power;
    }
    const int x = last_power + n - 1;  // power of ten of the first digit

    // Scientific: d[.ddd]e+XX; fixed: the same digits placed around the
    // point, or, for a whole number of more digits than significant ones,
    // its exact digits.
    const int exponent_digits = (x < 0 ? -x : x) >= 100 ? 3 : 2;
    const int scientific_length = n + (n > 1 ? 1 : 0) + 2 + exponent_digits;
    const int fixed_length = x >= 0 ? (n <= x + 1 ? x + 1 : n + 1) : 1 + 1 + (-x - 1) + n;
    if (fixed_length <= scientific_length) {
        if (x >= 0 && n <= x + 1) {
            // A whole number: std::to_chars gives its exact digits.
            at = put_text(text, at, exact, exact_count < x + 1 ? exact_count : x + 1);
            for (int i = exact_count; i < x + 1; ++i)
                at = put_text(text, at, "0", 1);
        } else if (x >= 0) {
            at = put_text(text, at, digits, x + 1);
            at = put_text(text, at, ".", 1);
            at = put_text(text, at, digits + x + 1, n - x - 1);
        } else {
            at = put_text(text, at, "0.", 2);
            for (int i = 0; i < -x - 1; ++i)
                at = put_text(text, at, "0", 1);
            at = put_text(text, at, digits, n);
        }
    } else {
        at = put_text(text, at, digits, 1);
        if (n > 1) {
            at = put_text(text, at, ".", 1);
            at = put_text(text, at, digits + 1, n - 1);
        }
        char tail[8];
        int t = 0;
        tail[t++] = 'e';
        tail[t++] = x < 0 ? '-' : '+';
        const int ax = x < 0 ? -x : x;
        if (exponent_digits == 3)
            tail[t++] = (char)('0' + ax / 100);
        tail[t++] = (char)('0' + ax / 10 % 10);
        tail[t++] = (char)('0' + ax % 10);
        at = put_text(text, at, tail, t);
    }
    text[at] = '\0';
    return at;
}
