// One half of a triangle, the half with a horizontal edge, filled row by row
// and sample by sample with incremental interpolation.  Inline, for the two
// callers of the rasterizer (fill_triangle_half.cpp and draw_triangle.cpp):
// a triangle of a finely divided object covers a pixel or two, and a call
// per half, with its corners passed through memory and sixteen
// accumulators saved around it, would cost about as much as its pixels.
//
// Byte-exact: each accumulator below advances by repeated addition of its
// step, in the order written, as one rounded double operation each; the
// row ends at the sum h + p0.y as written (not p2.y).  Reassociating any of
// it, or contracting a multiply and an add into one fused operation, moves
// samples and channel values and so changes written bytes.  The
// accumulators go in pairs (double_pair.h), each lane the same operation on
// the same doubles as alone: x on the left and the right edge, channels 0
// and 1 on the left edge, on the right edge and of a sample, and channel 2
// on the left and the right edge.
//
// The walk is the literal one, with shortcuts that cannot change a byte,
// because without them a walk over coordinates of millions of pixels
// would take hours:
// - rows whose pixel row lies below the raster end the half, since y only
//   grows; samples right of the last column end the row, since x only grows;
// - rows far above the raster, and samples far left of it, write nothing
//   but still move the accumulators that later rows and samples start from.
//   They are passed over with repeated_addition, which gives exactly the
//   values that one addition per row or sample would give.  While a value
//   is -2 or less, adding 1.0 to it is exact, so the row or sample reached
//   after n of them is exactly start + n.
#pragma once

#include "double_pair.h"
#include "rasterizer.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#if defined(__GNUC__)
#define HALF_WALK_INLINE inline __attribute__((always_inline))
#define HALF_WALK_COLD   inline __attribute__((noinline, cold))
#elif defined(_MSC_VER)
#define HALF_WALK_INLINE inline
#define HALF_WALK_COLD   inline __declspec(noinline)
#else
#define HALF_WALK_INLINE inline
#define HALF_WALK_COLD   inline
#endif

// The raster as the walk reads it, worked out once a triangle: its
// width and height as doubles, for the comparisons with sample and row
// positions (the same comparisons as with the integers, which convert
// exactly), and the bytes of a row.
struct walk_raster {
    unsigned char *map;
    size_t row_bytes;
    double width, height;
};

inline walk_raster walk_raster_of(unsigned char *map, int width, int height)
{
    walk_raster r;
    r.map = map;
    r.row_bytes = (size_t)width * 3;
    r.width = width;
    r.height = height;
    return r;
}

namespace half_walk {

// v, computed where this call stands.  The compiler would otherwise move a
// division down to where its result is first read, and the division's
// latency, some fourteen cycles, would then stand between the first row
// and the second; issued early, it runs while the first row is written.
// The value is untouched: the empty statement only claims to change it.
HALF_WALK_INLINE double computed_here(double v)
{
#if defined(DOUBLE_PAIR_SSE2) && (defined(__GNUC__) || defined(__clang__))
    __asm__("" : "+x"(v));
#endif
    return v;
}

// Channel value to byte: clamped to 0 to 255, not-a-number to 0, then
// rounded down.  Truncation is that floor here, since e is never negative.
// A comparison with not-a-number is false, so the first selection takes
// the lower bound.
//
// With SSE2 the same bytes come from fewer steps: e is taken down to 255
// (x86's minimum gives its second operand, e, where e is not a number),
// truncated to a 32-bit integer (a value beyond the range, not-a-number
// included, gives the most negative one), and narrowed to 16 and then 8
// bits with saturation, which takes every negative integer to 0.  Between
// -1 and 0 truncation gives 0 as the clamp does; from 0 to 255 both
// truncate the same value.
#if defined(DOUBLE_PAIR_SSE2)
HALF_WALK_INLINE void write_pixel(unsigned char *pixel, double_pair s01, double s2)
{
    const __m128d high = _mm_set1_pd(255.0);
    const __m128d e01 = _mm_min_pd(high, _mm_mul_pd(s01.v, high));
    const __m128d e2 = _mm_min_sd(high, _mm_mul_sd(_mm_set_sd(s2), high));
    const __m128i whole = _mm_unpacklo_epi64(_mm_cvttpd_epi32(e01), _mm_cvttpd_epi32(e2));
    const __m128i narrow = _mm_packs_epi32(whole, whole);
    const unsigned bytes = (unsigned)_mm_cvtsi128_si32(_mm_packus_epi16(narrow, narrow));
    const unsigned short first_two = (unsigned short)bytes;  // bytes 0 and 1, little-endian
    memcpy(pixel, &first_two, 2);
    pixel[2] = (unsigned char)(bytes >> 16);
}
#else
// The bounds come in as values rather than constants: with constants the
// compiler proves what the conversion of each bound gives and splits every
// clamp into two branches per channel.
HALF_WALK_INLINE unsigned char channel_byte(double s)
{
    volatile double low_bound = 0.0, high_bound = 255.0;
    const double low = low_bound, high = high_bound;
    double e = s * 255.0;
    e = e > low ? e : low;
    e = e < high ? e : high;
    return (unsigned char)(int)e;
}
HALF_WALK_INLINE void write_pixel(unsigned char *pixel, double_pair s01, double s2)
{
    pixel[0] = channel_byte(pair_low(s01));
    pixel[1] = channel_byte(pair_high(s01));
    pixel[2] = channel_byte(s2);
}
#endif

// `count` single additions of each lane's step, exactly as the walk would
// make them.
inline double_pair pair_repeated_addition(double_pair sum, double_pair step, double count)
{
    return pair_of(repeated_addition(pair_low(sum), pair_low(step), count),
                   repeated_addition(pair_high(sum), pair_high(step), count));
}

// A row of one sample, at x: it writes a pixel only where x lies on the
// raster, as the first sample of any span would.
HALF_WALK_INLINE void walk_one_sample(double x, double_pair s01, double s2, unsigned char *pixel_row,
                                      double width)
{
    const double column = x + 0.5;  // pixel column floor(x + 0.5)
    if (column >= 0 && column < width)
        write_pixel(pixel_row + 3 * (int)column, s01, s2);
}

// The samples x, x + 1, ... up to xr of a row, from one on the raster or
// right of it (x + 0.5 >= 0) on: the walk's main loop.
HALF_WALK_INLINE void walk_samples(double x, double xr, double_pair s01, double s2, double_pair d01,
                                   double d2, unsigned char *pixel_row, double width)
{
    for (;;) {
        const double column = x + 0.5;  // pixel column floor(x + 0.5)
        // Written so that not-a-number ends the span too: the split corner
        // of a triangle whose height is subnormal can have x = 0 * infinity.
        if (!(column < width))
            return;
        write_pixel(pixel_row + 3 * (int)column, s01, s2);
        s01 = pair_add(s01, d01);
        s2 += d2;
        x += 1.0;
        if (!(x <= xr))
            return;
    }
}

// A span whose first sample lies left of the raster (x + 0.5 < 0), from
// the values walk_span is given.  Out of line: rare, and with its calls of
// repeated_addition, which may change any register that holds a double,
// inlined it would have the common path keep its values in memory.  Its
// arguments are plain doubles, which every calling convention passes as
// they are.
HALF_WALK_COLD void walk_span_from_left(double xl, double xr, double l0, double l1, double l2, double r0,
                                        double r1, double r2, unsigned char *pixel_row, double width)
{
    const double w = 1.0 / (xr - xl);
    const double_pair l01 = pair_of(l0, l1);
    const double_pair d01 = pair_mul(pair_sub(pair_of(r0, r1), l01), pair_both(w));
    const double d2 = (r2 - l2) * w;
    double x = xl;
    double_pair s01 = l01;
    double s2 = l2;
    if (x <= -2.0) {
        // Samples x, x + 1, ... up to -2 or less: all left of column 0.
        const double skipped = floor(-x) - 1;
        const double reached = x + skipped;  // exact, see above
        if (!(reached <= xr))
            return;  // the span ends before it reaches the raster
        s01 = pair_repeated_addition(s01, d01, skipped);
        s2 = repeated_addition(s2, d2, skipped);
        x = reached;
    }
    // The first sample is always taken, even when xl > xr.  Those still
    // left of column 0 (two at most, after the skip) write nothing.
    while (x + 0.5 < 0) {
        s01 = pair_add(s01, d01);
        s2 += d2;
        x += 1.0;
        if (!(x <= xr))
            return;
    }
    walk_samples(x, xr, s01, s2, d01, d2, pixel_row, width);
}

// The samples of one row.  `pixel_row` points to the row's first pixel;
// l01 and r01 hold channels 0 and 1 on the left and the right edge, and
// `width` is the raster's width.
//
// A row of one sample (x + 1 beyond xr: half the rows of a finely divided
// object) reads no per-sample step, so it takes a path of its own without
// the division behind them; it writes what the walk would, since the walk
// takes its first sample and, left of the raster, stops before writing
// anything once x passes xr.  The steps are the same doubles whenever they
// are worked out, since nothing they come from changes within the row.
HALF_WALK_INLINE void walk_span(double xl, double xr, double_pair l01, double l2, double_pair r01, double r2,
                                unsigned char *pixel_row, double width)
{
    if (!(xl + 1.0 <= xr)) {
        walk_one_sample(xl, l01, l2, pixel_row, width);
        return;
    }
    if (xl + 0.5 < 0) {
        walk_span_from_left(xl, xr, pair_low(l01), pair_high(l01), l2, pair_low(r01), pair_high(r01), r2,
                            pixel_row, width);
        return;
    }
    const double w = 1.0 / (xr - xl);
    const double_pair d01 = pair_mul(pair_sub(r01, l01), pair_both(w));
    const double d2 = (r2 - l2) * w;
    walk_samples(xl, xr, l01, l2, d01, d2, pixel_row, width);
}

// The edges as the rows walk them: x on the left and the right edge,
// channels 0 and 1 on the left and on the right edge, channel 2 on both;
// each with its step per row, (end - start) / height as one product with k.
struct edges {
    double_pair x, left01, right01, c2;
    double_pair step_x, step_left01, step_right01, step_c2;
};

// Set while the edges still hold their start values.
HALF_WALK_INLINE void set_steps(edges &e, const corner_record &left_to, const corner_record &right_to,
                                double k)
{
    const double_pair both_k = pair_both(k);
    e.step_x = pair_mul(pair_sub(pair_of(left_to.x, right_to.x), e.x), both_k);
    e.step_left01 = pair_mul(pair_sub(pair_load(&left_to.c0), e.left01), both_k);
    e.step_right01 = pair_mul(pair_sub(pair_load(&right_to.c0), e.right01), both_k);
    e.step_c2 = pair_mul(pair_sub(pair_of(left_to.c2, right_to.c2), e.c2), both_k);
}

HALF_WALK_INLINE void next_row(edges &e)
{
    e.x = pair_add(e.x, e.step_x);
    e.left01 = pair_add(e.left01, e.step_left01);
    e.right01 = pair_add(e.right01, e.step_right01);
    e.c2 = pair_add(e.c2, e.step_c2);
}

HALF_WALK_INLINE void walk_row(const edges &e, const walk_raster &raster, double row)
{
    unsigned char *pixel_row = raster.map + (size_t)(int)row * raster.row_bytes;
    const double width = raster.width;
    walk_span(pair_low(e.x), pair_high(e.x), e.left01, pair_low(e.c2), e.right01, pair_high(e.c2), pixel_row,
              width);
}

// Rows y, y + 1, ... up to y_end, the edges at row y and their steps set.
// The accumulators move on only when another row follows: the walk reads
// none of them after its last row.
HALF_WALK_INLINE void walk_rows(edges &e, double y, double y_end, const walk_raster &raster)
{
    for (;;) {
        const double row = y + 0.5;  // pixel row floor(y + 0.5)
        if (row >= raster.height)
            return;
        if (row >= 0)
            walk_row(e, raster, row);
        y += 1.0;
        if (!(y <= y_end))
            return;
        next_row(e);
    }
}

// The edges at the start of a half: from left_from and right_from.
HALF_WALK_INLINE edges edges_from(const corner_record &left_from, const corner_record &right_from)
{
    edges e;
    e.x = pair_of(left_from.x, right_from.x);
    e.left01 = pair_load(&left_from.c0);
    e.right01 = pair_load(&right_from.c0);
    e.c2 = pair_of(left_from.c2, right_from.c2);
    return e;
}

// A half whose first row y lies far above the raster (y <= -2), its edges
// from left_from to left_to and right_from to right_to.  Out of line for
// the reason walk_span_from_left gives; it is given the corners rather
// than the edges, and the raster's fields rather than the record, so that
// the common path need not keep any of them in memory.
HALF_WALK_COLD void walk_rows_from_above(const corner_record &left_from, const corner_record &left_to,
                                         const corner_record &right_from, const corner_record &right_to,
                                         double h, double y, double y_end, unsigned char *map,
                                         size_t row_bytes, double width, double height)
{
    walk_raster raster;
    raster.map = map;
    raster.row_bytes = row_bytes;
    raster.width = width;
    raster.height = height;
    // Rows y, y + 1, ... up to -2 or less: all above row 0.
    const double skipped = floor(-y) - 1;
    const double reached = y + skipped;  // exact, see above
    if (!(reached <= y_end))
        return;
    edges e = edges_from(left_from, right_from);
    set_steps(e, left_to, right_to, 1.0 / h);
    e.x = pair_repeated_addition(e.x, e.step_x, skipped);
    e.left01 = pair_repeated_addition(e.left01, e.step_left01, skipped);
    e.right01 = pair_repeated_addition(e.right01, e.step_right01, skipped);
    e.c2 = pair_repeated_addition(e.c2, e.step_c2, skipped);
    walk_rows(e, reached, y_end, raster);
}

}  // namespace half_walk

// The arrangement of a half's corners: apex first (p1.y == p2.y, p0.y
// apart), apex last (p0.y == p1.y, p2.y apart), or neither, which draws
// nothing.
enum half_arrangement {
    HALF_NEITHER,
    HALF_APEX_FIRST,
    HALF_APEX_LAST,
};

inline half_arrangement half_arrangement_of(const corner_record &p0, const corner_record &p1,
                                            const corner_record &p2)
{
    if (p1.y == p2.y && p0.y != p1.y)
        return HALF_APEX_FIRST;
    if (p1.y != p2.y && p0.y == p1.y && p0.y != p2.y)
        return HALF_APEX_LAST;
    return HALF_NEITHER;
}

// fill_triangle_half on corners in the arrangement given (apex first, or
// else apex last), whose coordinates the caller has made sure are finite
// and within the 32-bit pixel range (up to a rounding).  draw_triangle's
// split corner lies on an edge between two checked corners, at most a
// rounding beyond the bound, except when the triangle's height is so small
// that 1 / (A.y - C.y) overflows: then its x can be 0 times infinity, not a
// number.  The walk handles both: it is exact for the first and writes
// nothing for the second.  Inlined, it is compiled for the arrangement its
// caller passes: draw_triangle passes each as a constant.
HALF_WALK_INLINE void walk_triangle_half(const corner_record &p0, const corner_record &p1,
                                         const corner_record &p2, bool apex_first, const walk_raster &raster)
{
    using namespace half_walk;

    const double dy = p2.y - p0.y;
    const double h = dy < 0 ? -dy : dy;
    // The steps' factor, worked out first even where one row reads none.
    const double k = computed_here(1.0 / h);

    // An apex-first half runs both edges from the apex to the ends of the
    // far edge; an apex-last half runs them from the ends of the near edge
    // to the apex.
    const bool flip_first = apex_first ? p2.x < p1.x : p1.x < p0.x;
    const corner_record &near_a = apex_first ? p1 : p0;
    const corner_record &near_b = apex_first ? p2 : p1;
    const corner_record &l = flip_first ? near_b : near_a;
    const corner_record &r = flip_first ? near_a : near_b;
    const corner_record &left_from = apex_first ? p0 : l;
    const corner_record &left_to = apex_first ? l : p2;
    const corner_record &right_from = apex_first ? p0 : r;
    const corner_record &right_to = apex_first ? r : p2;

    double y = p0.y;
    const double y_end = h + p0.y;
    if (y <= -2.0) {
        walk_rows_from_above(left_from, left_to, right_from, right_to, h, y, y_end, raster.map,
                             raster.row_bytes, raster.width, raster.height);
        return;
    }
    edges e = edges_from(left_from, right_from);
    set_steps(e, left_to, right_to, k);
    // The first row is always walked; the steps are read only by the rows
    // after it.
    const double row = y + 0.5;  // pixel row floor(y + 0.5)
    if (row >= raster.height)
        return;
    if (row >= 0) {
        // Both edges of an apex-first half start at the apex: one sample.
        if (apex_first)
            walk_one_sample(p0.x, e.left01, pair_low(e.c2), raster.map + (size_t)(int)row * raster.row_bytes,
                            raster.width);
        else
            walk_row(e, raster, row);
    }
    y += 1.0;
    if (!(y <= y_end))
        return;
    next_row(e);
    walk_rows(e, y, y_end, raster);
}
