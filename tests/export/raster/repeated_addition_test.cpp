// The fast-forwarded repeated addition against one addition at a time, bit
// for bit, across binades, signs, subnormals and half-way steps.
#include "export/rasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Each addition rounds on its own, so the result may differ from sum + step * count: 1e-17 added
// to 1.0 leaves 1.0 however often it is done.
double one_at_a_time(double sum, double step, long count)
{
    for (long i = 0; i < count; ++i)
        sum += step;
    return sum;
}

// Stricter than ==, which takes 0.0 and -0.0 for equal; looser only for NaNs, whose sign and
// payload may differ.
bool same_bits(double a, double b)
{
    if (std::isnan(a) && std::isnan(b))
        return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void expect_same(double sum, double step, long count)
{
    double want = one_at_a_time(sum, step, count);
    double got = repeated_addition(sum, step, double(count));
    EXPECT_TRUE(same_bits(want, got))
        << std::hexfloat << "sum " << sum << " step " << step << " count " << std::dec << count << ": want "
        << std::hexfloat << want << " got " << got;
}

TEST(repeated_addition, matches_single_additions_on_random_runs)
{
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    // The step's exponent lies from 70 below the sum's to 8 above it, so the runs hold steps too
    // small to move the sum as well as steps that outgrow it at once.
    std::uniform_int_distribution<int> exponent(-1074, 1000), offset(-70, 8), coin(0, 1);
    std::uniform_int_distribution<long> count(0, 60000);
    for (int i = 0; i < 4000; ++i) {
        int e = exponent(random);
        double sum = std::ldexp(mantissa(random), e) * (coin(random) ? 1 : -1);
        double step = std::ldexp(mantissa(random), e + offset(random)) * (coin(random) ? 1 : -1);
        // int(mantissa * 8) is 8 to 15, so the step has at most four significant bits; it is also
        // positive here.
        if (i % 7 == 0)  // a step of few bits, so that half-way sums come up
            step = std::ldexp(double(int(mantissa(random) * 8)) / 8, e + offset(random));
        if (i % 11 == 0)
            sum = 0;
        expect_same(sum, step, count(random));
    }
}

TEST(repeated_addition, half_way_steps_round_to_even)
{
    // Half a unit added to 1.0 is a tie that goes back to the even 1.0, so the sum stays; from 1.0
    // + unit the tie goes up to 1.0 + 2 * unit and stays there. Downwards from 1.0 the same step
    // is exact, as the unit halves below 1.
    const double unit = std::ldexp(1.0, -52);  // the unit of [1, 2)
    for (int start = 0; start < 6; ++start)
        for (int whole = 0; whole < 5; ++whole)
            for (double sign : {1.0, -1.0}) {
                expect_same(1.0 + start * unit, sign * (whole + 0.5) * unit, 100000);
                expect_same(1.5 + start * unit, sign * (whole + 0.5) * unit, 100000);
                expect_same(-(1.0 + start * unit), sign * (whole + 0.5) * unit, 100000);
            }
    // The same among the subnormals and the smallest normals.
    const double tiny = std::numeric_limits<double>::denorm_min();
    for (int start = 1; start < 5; ++start)
        for (int odd = 1; odd < 8; odd += 2) {
            // From 2^-1021 up the doubles lie 2 * tiny apart, so an odd multiple of tiny is again
            // a half-way step.
            expect_same(std::ldexp(1.0, -1021) + start * 2 * tiny, odd * tiny, 50000);
            expect_same(start * tiny, odd * tiny, 50000);
            expect_same(start * tiny, -odd * tiny, 50000);
        }
}

TEST(repeated_addition, across_zero_and_binades_and_out_of_range)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The run from 1e308 passes the largest double at its eighth addition; inf + -inf turns into
    // NaN at the first and stays so.
    struct {
        double sum, step;
        long count;
    } cases[] = {
        {1000.3, -0.01, 300000},  // down through zero and up the other side
        {-0.3, 0.1, 100000},
        {0.0, 1e-300, 100000},
        {1e-310, 1e-320, 100000},  // subnormal all the way
        {-0.0, 0.0, 10},
        {0.0, -0.0, 10},
        {1.0, 1e-17, 100000},  // too small to move the sum
        {1.0 + std::ldexp(1.0, -52), -std::ldexp(1.0, -54), 1000},
        {1e308, 1e307, 100},  // into infinity
        {inf, -inf, 5},
        {inf, 1.0, 5},
        {1.0, nan, 5},
        {nan, 1.0, 5},
        {3.0, inf, 5},
        {-2147483647.0, 0.999999, 1000000},
        {0.1, 0.1, 2000000},
    };
    for (auto &c : cases)
        expect_same(c.sum, c.step, c.count);
}

}  // namespace
