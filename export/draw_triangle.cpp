// A triangle drawn as one or two halves with a horizontal edge.
//
// Byte-exact: the four compare-and-exchange steps and their order decide
// which of two corners on one row comes first, and with it the result where
// corners coincide; the split corner is computed in the operation order
// written, ((A - C) * r) * t + A, which rounds differently from any
// rearrangement of it.
#include "double_pair.h"
#include "rasterizer.h"
#include "triangle_half_walk.h"

#include <assert.h>

namespace {

inline void exchange(const corner_record *&p, const corner_record *&q)
{
    const corner_record *t = p;
    p = q;
    q = t;
}

// The same bound as the half's: a pixel index that fits 32 bits.  A
// corner's x and y follow each other in its record and are tested as one
// pair.
inline bool corner_in_range(const corner_record &p)
{
    return pair_within(pair_load(&p.x), -2147483647.0, 2147483647.0);  // false for NaN too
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
    if (!corner_in_range(a) || !corner_in_range(b) || !corner_in_range(c))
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

    // One half, or two: the first from A to the row of B, the second from
    // there to C.  The halves are walked by one loop, so that the walk is
    // inlined once.
    const corner_record *first[2] = {A, A}, *middle[2] = {B, B}, *last[2] = {C, C};
    int halves = 1;
    corner_record D;
    if (A->y != B->y && B->y != C->y) {
        // D: the point of edge A-C on the row of B.
        const double r = 1.0 / (A->y - C->y);
        const double dy = A->y - B->y;
        const double t = dy < 0 ? -dy : dy;
        D.x = ((A->x - C->x) * r) * t + A->x;
        D.y = B->y;
        D.c0 = ((A->c0 - C->c0) * r) * t + A->c0;
        D.c1 = ((A->c1 - C->c1) * r) * t + A->c1;
        D.c2 = ((A->c2 - C->c2) * r) * t + A->c2;
        // The second half writes the row of B last, so its values stay there.
        last[0] = &D;
        first[1] = &D;
        halves = 2;
    }
    for (int i = 0; i < halves; ++i)
        walk_triangle_half(*first[i], *middle[i], *last[i], map, width, height);
}
