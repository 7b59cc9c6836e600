/*
 * Draws a triangle by stepping through its rows and samples one at a time, including those outside
 * the raster, so the cost grows with the triangle's size. The corners are sorted by row and the
 * triangle is cut at the middle one into two halves with a level edge, each filled by the same
 * walk. Both halves draw on one budget of steps; a false result means it ran out and the map may
 * be partly drawn.
 */
#include "literal_walk.h"

#include <cmath>
#include <utility>

namespace {

// Channels are scaled and cut down, so 0.5 gives 127.5 and is stored as 127. NaN passes neither
// range comparison, so it needs its own test before the cast.
void write_pixel(unsigned char *map, int width, int px, int py, const double s[3])
{
    for (int i = 0; i < 3; ++i) {
        double e = s[i] * 255;
        if (e < 0 || std::isnan(e))
            e = 0;
        if (e > 255)
            e = 255;
        map[(py * width + px) * 3 + i] = (unsigned char)std::floor(e);
    }
}

double channel(const corner_record &p, int i)
{
    return i == 0 ? p.c0 : i == 1 ? p.c1 : p.c2;
}

}  // namespace

bool literal_fill_triangle_half(corner_record p0, corner_record p1, corner_record p2, unsigned char *map,
                                int width, int height, long long &budget)
{
    // Exact equality picks the shape; with all three rows equal neither holds and nothing is
    // drawn.
    bool apex_first = p1.y == p2.y && p0.y != p1.y;
    bool apex_last = p1.y != p2.y && p0.y == p1.y && p0.y != p2.y;
    if (!apex_first && !apex_last)
        return true;
    double H = std::fabs(p2.y - p0.y);
    double k = 1 / H;
    corner_record left, right;
    double xl, xr, sxl, sxr, l[3], r[3], sl[3], sr[3];
    if (apex_first) {
        if (p2.x < p1.x) {
            left = p2;
            right = p1;
        } else {
            left = p1;
            right = p2;
        }
        xl = p0.x;
        sxl = (left.x - p0.x) * k;
        xr = p0.x;
        sxr = (right.x - p0.x) * k;
        for (int i = 0; i < 3; ++i) {
            l[i] = channel(p0, i);
            sl[i] = (channel(left, i) - channel(p0, i)) * k;
            r[i] = channel(p0, i);
            sr[i] = (channel(right, i) - channel(p0, i)) * k;
        }
    } else {
        if (p1.x < p0.x) {
            left = p1;
            right = p0;
        } else {
            left = p0;
            right = p1;
        }
        xl = left.x;
        sxl = (p2.x - left.x) * k;
        xr = right.x;
        sxr = (p2.x - right.x) * k;
        for (int i = 0; i < 3; ++i) {
            l[i] = channel(left, i);
            sl[i] = (channel(p2, i) - channel(left, i)) * k;
            r[i] = channel(right, i);
            sr[i] = (channel(p2, i) - channel(right, i)) * k;
        }
    }
    double y = p0.y;
    do {
        if (--budget < 0)
            return false;
        // On an apex row xr equals xl, so w is infinite and d is NaN. The first sample is written
        // from l before d is added, so it stays unaffected.
        double w = 1 / (xr - xl);
        double d[3], s[3];
        for (int i = 0; i < 3; ++i)
            d[i] = (r[i] - l[i]) * w;
        // The pixel index as a mathematical integer: the test never converts
        // a value that would not fit.
        double py = std::floor(y + 0.5);
        double x = xl;
        for (int i = 0; i < 3; ++i)
            s[i] = l[i];
        do {
            if (--budget < 0)
                return false;
            double px = std::floor(x + 0.5);
            if (0 <= px && px <= width - 1 && 0 <= py && py <= height - 1)
                write_pixel(map, width, (int)px, (int)py, s);
            for (int i = 0; i < 3; ++i)
                s[i] += d[i];
            x += 1.0;
        } while (x <= xr);
        // Edges advance by repeated addition, whose rounding shapes the bytes; multiplying by a
        // row number could change them.
        xl += sxl;
        xr += sxr;
        for (int i = 0; i < 3; ++i) {
            l[i] += sl[i];
            r[i] += sr[i];
        }
        y += 1.0;
    } while (y <= H + p0.y);
    return true;
}

bool literal_draw_triangle(corner_record a, corner_record b, corner_record c, unsigned char *map, int width,
                           int height, long long &budget)
{
    corner_record A = a, B = b, C = c;
    if (A.y == C.y)
        std::swap(B, C);
    if (C.y < A.y)
        std::swap(A, C);
    if (C.y < B.y)
        std::swap(B, C);
    if (B.y < A.y)
        std::swap(A, B);
    if (A.y == B.y || B.y == C.y)
        return literal_fill_triangle_half(A, B, C, map, width, height, budget);
    double r = 1 / (A.y - C.y);
    double t = std::fabs(A.y - B.y);
    corner_record D;
    // Both r and the row difference are negative, so the signs cancel: A (0, 0), B (6, 3), C (1,
    // 6) give r = -1/6, t = 3 and D (0.5, 3).
    D.x = ((A.x - C.x) * r) * t + A.x;
    D.y = B.y;
    D.c0 = ((A.c0 - C.c0) * r) * t + A.c0;
    D.c1 = ((A.c1 - C.c1) * r) * t + A.c1;
    D.c2 = ((A.c2 - C.c2) * r) * t + A.c2;
    // Row B.y can be walked by both halves, and then the second overwrites the first.
    return literal_fill_triangle_half(A, B, D, map, width, height, budget)
           && literal_fill_triangle_half(D, B, C, map, width, height, budget);
}
