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

namespace {

// The largest coordinate whose pixel index floor(v + 0.5) fits a 32-bit
// signed integer.  That is far below 2^52, so adding 1.0 always moves a
// value and every walk ends; a triangle beyond it is left out whole.
inline bool coordinate_in_range(double v) {
    return v >= -2147483647.0 && v <= 2147483647.0;  // false for NaN too
}

// Channel value to byte: clamped to 0 to 255, not-a-number to 0, then
// rounded down.  Truncation is that floor here, since e is never negative.
// A comparison with not-a-number is false, so the first selection takes
// the 0; the selections leave the compiler free to use max and min.
inline unsigned char channel_byte(double s) {
    double e = s * 255.0;
    e = e > 0.0 ? e : 0.0;
    e = e < 255.0 ? e : 255.0;
    return (unsigned char)(int)e;
}

// The samples of one row.  `pixel_row` points to the row's first pixel.
void walk_span(double xl, double xr, const double left[3], const double right[3],
               unsigned char *pixel_row, int width) {
    const double w = 1.0 / (xr - xl);
    const double d0 = (right[0] - left[0]) * w;
    const double d1 = (right[1] - left[1]) * w;
    const double d2 = (right[2] - left[2]) * w;
    double x = xl;
    double s0 = left[0], s1 = left[1], s2 = left[2];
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
    for (;;) {
        const double column = x + 0.5;  // pixel column floor(x + 0.5)
        // Written so that not-a-number ends the span too: the split corner
        // of a triangle whose height is subnormal can have x = 0 * infinity.
        if (!(column < width))
            return;
        unsigned char *pixel = pixel_row + 3 * (int)column;
        pixel[0] = channel_byte(s0);
        pixel[1] = channel_byte(s1);
        pixel[2] = channel_byte(s2);
        s0 += d0;
        s1 += d1;
        s2 += d2;
        x += 1.0;
        if (!(x <= xr))
            return;
    }
}

}  // namespace

void fill_triangle_half(corner_record p0, corner_record p1, corner_record p2, unsigned char *map,
                        int width, int height) {
    if (!coordinate_in_range(p0.x) || !coordinate_in_range(p0.y) || !coordinate_in_range(p1.x) ||
        !coordinate_in_range(p1.y) || !coordinate_in_range(p2.x) || !coordinate_in_range(p2.y))
        return;
    fill_triangle_half_at(p0, p1, p2, map, width, height);
}

// draw_triangle has checked its corners.  The split corner it adds lies on
// an edge between two of them, at most a rounding beyond the bound, except
// when the triangle's height is so small that 1 / (A.y - C.y) overflows:
// then its x can be 0 times infinity, not a number.  The walk below handles
// both: it is exact for the first and writes nothing for the second.
void fill_triangle_half_at(const corner_record &p0, const corner_record &p1,
                           const corner_record &p2, unsigned char *map, int width, int height) {
    const bool apex_first = p1.y == p2.y && p0.y != p1.y;
    const bool apex_last = p1.y != p2.y && p0.y == p1.y && p0.y != p2.y;
    if (!apex_first && !apex_last)
        return;

    const double dy = p2.y - p0.y;
    const double h = dy < 0 ? -dy : dy;
    const double k = 1.0 / h;

    // Edge accumulators: x, then the three channels, on the left and the
    // right edge, each with its step per row.
    double xl, xr, sxl, sxr;
    double left[3], right[3], step_left[3], step_right[3];
    if (apex_first) {
        const corner_record &l = p2.x < p1.x ? p2 : p1;
        const corner_record &r = p2.x < p1.x ? p1 : p2;
        xl = p0.x;
        xr = p0.x;
        sxl = (l.x - p0.x) * k;
        sxr = (r.x - p0.x) * k;
        const double apex[3] = {p0.c0, p0.c1, p0.c2};
        const double lc[3] = {l.c0, l.c1, l.c2};
        const double rc[3] = {r.c0, r.c1, r.c2};
        for (int i = 0; i < 3; ++i) {
            left[i] = apex[i];
            right[i] = apex[i];
            step_left[i] = (lc[i] - apex[i]) * k;
            step_right[i] = (rc[i] - apex[i]) * k;
        }
    } else {
        const corner_record &l = p1.x < p0.x ? p1 : p0;
        const corner_record &r = p1.x < p0.x ? p0 : p1;
        xl = l.x;
        xr = r.x;
        sxl = (p2.x - l.x) * k;
        sxr = (p2.x - r.x) * k;
        const double apex[3] = {p2.c0, p2.c1, p2.c2};
        const double lc[3] = {l.c0, l.c1, l.c2};
        const double rc[3] = {r.c0, r.c1, r.c2};
        for (int i = 0; i < 3; ++i) {
            left[i] = lc[i];
            right[i] = rc[i];
            step_left[i] = (apex[i] - lc[i]) * k;
            step_right[i] = (apex[i] - rc[i]) * k;
        }
    }

    double y = p0.y;
    const double y_end = h + p0.y;
    if (y <= -2.0) {
        // Rows y, y + 1, ... up to -2 or less: all above row 0.
        const double skipped = floor(-y) - 1;
        const double reached = y + skipped;  // exact, see above
        if (!(reached <= y_end))
            return;
        xl = repeated_addition(xl, sxl, skipped);
        xr = repeated_addition(xr, sxr, skipped);
        for (int i = 0; i < 3; ++i) {
            left[i] = repeated_addition(left[i], step_left[i], skipped);
            right[i] = repeated_addition(right[i], step_right[i], skipped);
        }
        y = reached;
    }
    // The first row is always walked.
    for (;;) {
        const double row = y + 0.5;  // pixel row floor(y + 0.5)
        if (row >= height)
            return;
        if (row >= 0)
            walk_span(xl, xr, left, right, map + (size_t)(int)row * (size_t)width * 3, width);
        xl += sxl;
        xr += sxr;
        for (int i = 0; i < 3; ++i) {
            left[i] += step_left[i];
            right[i] += step_right[i];
        }
        y += 1.0;
        if (!(y <= y_end))
            return;
    }
}
