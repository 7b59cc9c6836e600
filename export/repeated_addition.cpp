// Repeated addition of one step, fast-forwarded exactly.
//
// The rasterizer must skip long runs of samples that fall off the map's left
// edge, or rows above its top, yet arrive at the first sample that counts
// with the very accumulator values the literal walk would have: those come
// from one rounded addition per sample, which is not start + n * step.
//
// Within one binade [2^e, 2^(e+1)) the doubles are the multiples of one unit
// u = ulp.  While sum and sum + step both stay inside it, round-to-nearest
// makes every addition add the same multiple of u: step rounded to the
// nearest multiple of u.  So a whole run inside a binade is one exact
// multiplication and one exact addition.  A step exactly half-way between
// two multiples rounds to the even significand; once the significand is
// even, the even choice keeps it even, so that run is regular too.  At the
// binade's edges the code falls back to single additions.  Rounding to
// nearest is symmetric in sign, so a negative sum is handled as its mirror.
#include "rasterizer.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

namespace {

// 2^(exponent_field - 1075): the unit in the last place of the doubles whose
// biased exponent field is `exponent_field` (1 to 2046; subnormals share the
// unit of field 1).
double unit_of_binade(int exponent_field)
{
    uint64_t bits;
    if (exponent_field - 52 >= 1)
        bits = (uint64_t)(exponent_field - 52) << 52;
    else
        bits = (uint64_t)1 << (exponent_field - 1);
    double unit;
    memcpy(&unit, &bits, sizeof unit);
    return unit;
}

// How many further additions of `step` to `sum` (> 0, finite) are sure to
// add one and the same multiple of the binade's unit, or 0 when that cannot
// be told from here.  Sets *increment to that multiple.
double regular_run(double sum, double step, double *increment)
{
    uint64_t bits;
    memcpy(&bits, &sum, sizeof bits);
    int exponent_field = (int)(bits >> 52);
    if (exponent_field == 0)
        exponent_field = 1;
    const double unit = unit_of_binade(exponent_field);
    // Significands in units: every sum of the run, and every exact sum
    // before its rounding, stays strictly inside the binade (for field 1
    // that is [0, 2^53) units, the subnormals included).
    const double low = exponent_field == 1 ? 1.0 : 4503599627370497.0;  // 2^52 + 1
    const double high = 9007199254740991.0;                             // 2^53 - 1
    const double significand = sum / unit;                              // exact: a power-of-two scaling
    const double units = step / unit;                                   // exact, or so small it rounds away
    const double size = units < 0 ? -units : units;
    if (!(size < 4503599627370496.0))  // 2^52: the run would leave at once
        return 0;
    const double whole = floor(size);
    const double fraction = size - whole;  // exact for a non-negative size
    double rounded;
    if (fraction == 0.5) {
        const double half = significand * 0.5;
        if (half != floor(half))
            return 0;  // odd: one single addition makes it even
        const double half_whole = whole * 0.5;
        rounded = half_whole == floor(half_whole) ? whole : whole + 1;
    } else {
        rounded = fraction < 0.5 ? whole : whole + 1;
    }
    const double multiple = units < 0 ? -rounded : rounded;
    double run;
    // The quotient is rounded; one less is surely within the binade.
    if (multiple > 0)
        run = floor((high - significand) / multiple) - 1;
    else if (multiple < 0)
        run = floor((significand - low) / -multiple) - 1;
    else
        run = significand >= low ? 4503599627370496.0 : 0;
    if (run < 0)
        run = 0;
    *increment = multiple * unit;  // exact: multiple < 2^53, unit a power of two
    return run;
}

}  // namespace

double repeated_addition(double sum, double step, double count)
{
    while (count > 0) {
        const double next = sum + step;
        count -= 1;
        // An addition that changes nothing changes nothing ever after (for
        // zeros only the sign can move, once); not-a-number stays so.
        if (next == sum || next != next)
            return next;
        sum = next;
        if (count <= 0 || sum == 0 || sum - sum != 0)
            continue;
        const bool negative = sum < 0;
        const double size = negative ? -sum : sum;
        double increment = 0;
        double run = regular_run(size, negative ? -step : step, &increment);
        if (run > count)
            run = count;
        if (run >= 1) {
            // run * increment stays below 2^53 units and the result is a
            // double of the same binade: both operations are exact.
            const double moved = size + run * increment;
            sum = negative ? -moved : moved;
            count -= run;
        }
    }
    return sum;
}
