// One half of a triangle, the half with a horizontal edge, filled row by row
// and sample by sample with incremental interpolation.
//
// Byte-exact: each accumulator below advances by repeated addition of its
// step, in the order written, as one rounded double operation each; the
// row ends at the sum h + p0.y as written (not p2.y).  Reassociating any of
// it, or contracting a multiply and an add into one fused operation, moves
// samples and channel values and so changes written bytes.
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
#include "rasterizer.h"

#include <math.h>
#include <stddef.h>

#if defined(__GNUC__)
#define ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define ALWAYS_INLINE inline
#endif

namespace {

// The largest coordinate whose pixel index floor(v + 0.5) fits a 32-bit
// signed integer.  That is far below 2^52, so adding 1.0 always moves a
// value and every walk ends; a triangle beyond it is left out whole.
inline bool coordinate_in_range(double v)
{
    return v >= -2147483647.0 && v <= 2147483647.0;  // false for NaN too
}

// Channel value to byte: clamped to 0 to 255, not-a-number to 0, then
// rounded down.  Truncation is that floor here, since e is never negative.
// A comparison with not-a-number is false, so the first selection takes
// the lower bound.
//
// The bounds come in as values rather than constants: with constants the
// compiler proves what the conversion of each bound gives and splits every
// clamp into two branches per channel; with values it cannot know it keeps
// the selections, which x86 does as one maximum and one minimum.
struct channel_bounds {
    double low, high;  // 0 and 255
};

channel_bounds read_channel_bounds()
{
    volatile double low = 0.0, high = 255.0;
    return channel_bounds{low, high};
}

inline unsigned char channel_byte(double s, const channel_bounds &b)
{
    double e = s * 255.0;
    e = e > b.low ? e : b.low;
    e = e < b.high ? e : b.high;
    return (unsigned char)(int)e;
}

// One edge of a half as the rows walk it: x and the three channels, each
// with its step per row, (end - start) / height as one product with k.
struct edge_walk {
    double x, c0, c1, c2;
    double step_x, step_c0, step_c1, step_c2;
};

edge_walk start_edge(const corner_record &from)
{
    edge_walk e;
    e.x = from.x;
    e.c0 = from.c0;
    e.c1 = from.c1;
    e.c2 = from.c2;
    return e;
}

// The steps are worked out only for a half of more than one row: the first
// row reads the start values alone.
void set_steps(edge_walk &e, const corner_record &from, const corner_record &to, double k)
{
    e.step_x = (to.x - from.x) * k;
    e.step_c0 = (to.c0 - from.c0) * k;
    e.step_c1 = (to.c1 - from.c1) * k;
    e.step_c2 = (to.c2 - from.c2) * k;
}

// `rows` single additions of each step, exactly as the walk would make them.
void skip_rows(edge_walk &e, double rows)
{
    e.x = repeated_addition(e.x, e.step_x, rows);
    e.c0 = repeated_addition(e.c0, e.step_c0, rows);
    e.c1 = repeated_addition(e.c1, e.step_c1, rows);
    e.c2 = repeated_addition(e.c2, e.step_c2, rows);
}

void next_row(edge_walk &e)
{
    e.x += e.step_x;
    e.c0 += e.step_c0;
    e.c1 += e.step_c1;
    e.c2 += e.step_c2;
}

inline void write_pixel(unsigned char *pixel, double s0, double s1, double s2, const channel_bounds &b)
{
    pixel[0] = channel_byte(s0, b);
    pixel[1] = channel_byte(s1, b);
    pixel[2] = channel_byte(s2, b);
}

// The samples of one row.  `pixel_row` points to the row's first pixel.
//
// A row whose first sample is the last one (a span narrower than a pixel,
// as most rows of a finely divided object are) reads only the left values:
// the per-sample steps, and the division behind them, are worked out once
// a second sample is taken.
//
// Kept inside the row walk: as a call, every edge accumulator the rows
// carry (sixteen doubles) would go to the stack and back around each row,
// which for the rows of one or two samples of a large object is most of
// their cost.
ALWAYS_INLINE void walk_span(double xl, double xr, double l0, double l1, double l2, double r0, double r1,
                             double r2, unsigned char *pixel_row, int width, const channel_bounds &bounds)
{
    double x = xl;
    double s0 = l0, s1 = l1, s2 = l2;
    double d0, d1, d2;
    if (x + 0.5 >= 0) {
        // The first sample is not left of the raster.
        const double column = x + 0.5;
        if (!(column < width))
            return;
        write_pixel(pixel_row + 3 * (int)column, s0, s1, s2, bounds);
        x += 1.0;
        if (!(x <= xr))
            return;
        const double w = 1.0 / (xr - xl);
        d0 = (r0 - l0) * w;
        d1 = (r1 - l1) * w;
        d2 = (r2 - l2) * w;
        s0 += d0;
        s1 += d1;
        s2 += d2;
    } else {
        const double w = 1.0 / (xr - xl);
        d0 = (r0 - l0) * w;
        d1 = (r1 - l1) * w;
        d2 = (r2 - l2) * w;
        if (x <= -2.0) {
            // Samples x, x + 1, ... up to -2 or less: all left of column 0.
            const double skipped = floor(-x) - 1;
            const double reached = x + skipped;  // exact, see above
            if (!(reached <= xr))
                return;  // the span ends before it reaches the raster
            s0 = repeated_addition(s0, d0, skipped);
            s1 = repeated_addition(s1, d1, skipped);
            s2 = repeated_addition(s2, d2, skipped);
            x = reached;
        }
        // The first sample is always taken, even when xl > xr.  Those still
        // left of column 0 (two at most, after the skip) write nothing.
        while (x + 0.5 < 0) {
            s0 += d0;
            s1 += d1;
            s2 += d2;
            x += 1.0;
            if (!(x <= xr))
                return;
        }
    }
    for (;;) {
        const double column = x + 0.5;  // pixel column floor(x + 0.5)
        // Written so that not-a-number ends the span too: the split corner
        // of a triangle whose height is subnormal can have x = 0 * infinity.
        if (!(column < width))
            return;
        write_pixel(pixel_row + 3 * (int)column, s0, s1, s2, bounds);
        s0 += d0;
        s1 += d1;
        s2 += d2;
        x += 1.0;
        if (!(x <= xr))
            return;
    }
}

}  // namespace

void fill_triangle_half(corner_record p0, corner_record p1, corner_record p2, unsigned char *map, int width,
                        int height)
{
    if (!coordinate_in_range(p0.x) || !coordinate_in_range(p0.y) || !coordinate_in_range(p1.x)
        || !coordinate_in_range(p1.y) || !coordinate_in_range(p2.x) || !coordinate_in_range(p2.y))
        return;
    fill_triangle_half_at(p0, p1, p2, map, width, height);
}

// draw_triangle has checked its corners.  The split corner it adds lies on
// an edge between two of them, at most a rounding beyond the bound, except
// when the triangle's height is so small that 1 / (A.y - C.y) overflows:
// then its x can be 0 times infinity, not a number.  The walk below handles
// both: it is exact for the first and writes nothing for the second.
void fill_triangle_half_at(const corner_record &p0, const corner_record &p1, const corner_record &p2,
                           unsigned char *map, int width, int height)
{
    const bool apex_first = p1.y == p2.y && p0.y != p1.y;
    const bool apex_last = p1.y != p2.y && p0.y == p1.y && p0.y != p2.y;
    if (!apex_first && !apex_last)
        return;

    const double dy = p2.y - p0.y;
    const double h = dy < 0 ? -dy : dy;
    const channel_bounds bounds = read_channel_bounds();  // once a half

    // Edge accumulators: x, then the three channels, on the left and the
    // right edge, each with its step per row.  An apex-first half runs both
    // edges from the apex to the ends of the far edge; an apex-last half runs
    // them from the ends of the near edge to the apex.
    const bool flip_first = apex_first ? p2.x < p1.x : p1.x < p0.x;
    const corner_record &near_a = apex_first ? p1 : p0;
    const corner_record &near_b = apex_first ? p2 : p1;
    const corner_record &l = flip_first ? near_b : near_a;
    const corner_record &r = flip_first ? near_a : near_b;
    const corner_record &left_from = apex_first ? p0 : l;
    const corner_record &left_to = apex_first ? l : p2;
    const corner_record &right_from = apex_first ? p0 : r;
    const corner_record &right_to = apex_first ? r : p2;
    edge_walk left = start_edge(left_from), right = start_edge(right_from);

    double y = p0.y;
    const double y_end = h + p0.y;
    if (y <= -2.0) {
        // Rows y, y + 1, ... up to -2 or less: all above row 0.
        const double skipped = floor(-y) - 1;
        const double reached = y + skipped;  // exact, see above
        if (!(reached <= y_end))
            return;
        const double k = 1.0 / h;
        set_steps(left, left_from, left_to, k);
        set_steps(right, right_from, right_to, k);
        skip_rows(left, skipped);
        skip_rows(right, skipped);
        y = reached;
    } else {
        // The first row is always walked.  A half of this one row needs no
        // steps, nor the division behind them.
        const double row = y + 0.5;  // pixel row floor(y + 0.5)
        if (row >= height)
            return;
        if (row >= 0)
            walk_span(left.x, right.x, left.c0, left.c1, left.c2, right.c0, right.c1, right.c2,
                      map + (size_t)(int)row * (size_t)width * 3, width, bounds);
        y += 1.0;
        if (!(y <= y_end))
            return;
        const double k = 1.0 / h;
        set_steps(left, left_from, left_to, k);
        set_steps(right, right_from, right_to, k);
        next_row(left);
        next_row(right);
    }
    // The accumulators move on only when another row follows: the walk
    // reads none of them after its last row.
    for (;;) {
        const double row = y + 0.5;  // pixel row floor(y + 0.5)
        if (row >= height)
            return;
        if (row >= 0)
            walk_span(left.x, right.x, left.c0, left.c1, left.c2, right.c0, right.c1, right.c2,
                      map + (size_t)(int)row * (size_t)width * 3, width, bounds);
        y += 1.0;
        if (!(y <= y_end))
            return;
        next_row(left);
        next_row(right);
    }
}
