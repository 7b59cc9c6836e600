// A triangle drawn as one or two halves with a horizontal edge.
//
// Byte-exact: the four compare-and-exchange steps and their order decide
// which of two corners on one row comes first, and with it the result where
// corners coincide; the split corner is computed in the operation order
// written, ((A - C) * r) * t + A, which rounds differently from any
// rearrangement of it.
#include "rasterizer.h"

#include <assert.h>

namespace {

inline void exchange(const corner_record *&p, const corner_record *&q)
{
    const corner_record *t = p;
    p = q;
    q = t;
}

inline bool finite_and_in_range(double v)
{
    // The same bound as the half's: a pixel index that fits 32 bits.
    return v >= -2147483647.0 && v <= 2147483647.0;  // false for NaN too
}

}  // namespace

void draw_triangle(corner_record a, corner_record b, corner_record c, unsigned char *map, int width,
                   int height)
{
    draw_triangle_at(a, b, c, map, width, height);
}

void draw_triangle_at(const corner_record &a, const corner_record &b, const corner_record &c,
                      unsigned char *map, int width, int height)
{
    assert(map && width > 0 && height > 0);
    // Walked literally, such a triangle would never end (or its halves would
    // be drawn by one side only), so it is left out whole.
    if (!finite_and_in_range(a.x) || !finite_and_in_range(a.y) || !finite_and_in_range(b.x)
        || !finite_and_in_range(b.y) || !finite_and_in_range(c.x) || !finite_and_in_range(c.y))
        return;

    // The working slots A, B, C point at the corners; exchanging two slots
    // exchanges whole corner records.
    const corner_record *A = &a, *B = &b, *C = &c;
    if (A->y == C->y)
        exchange(B, C);
    if (C->y < A->y)
        exchange(A, C);
    if (C->y < B->y)
        exchange(B, C);
    if (B->y < A->y)
        exchange(A, B);

    if (A->y == B->y || B->y == C->y) {
        fill_triangle_half_at(*A, *B, *C, map, width, height);
        return;
    }

    // D: the point of edge A-C on the row of B.
    const double r = 1.0 / (A->y - C->y);
    const double dy = A->y - B->y;
    const double t = dy < 0 ? -dy : dy;
    corner_record D;
    D.x = ((A->x - C->x) * r) * t + A->x;
    D.y = B->y;
    D.c0 = ((A->c0 - C->c0) * r) * t + A->c0;
    D.c1 = ((A->c1 - C->c1) * r) * t + A->c1;
    D.c2 = ((A->c2 - C->c2) * r) * t + A->c2;

    // The second half writes the row of B last, so its values stay there.
    fill_triangle_half_at(*A, *B, D, map, width, height);
    fill_triangle_half_at(D, *B, *C, map, width, height);
}
