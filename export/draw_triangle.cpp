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

// Exchanges slots p and q where q's corner lies on an earlier row, with
// the rows they hold beside them, so that the next step compares values
// already at hand rather than loading them again through the slots.  The
// rows follow the slots: the smaller is p's afterwards.  (Written with
// selections rather than an exchange under a condition, which has the
// compiler keep each row in one register.)
inline void compare_exchange(const corner_record *&p, double &py, const corner_record *&q, double &qy)
{
    const bool earlier = qy < py;
    const corner_record *first = earlier ? q : p;
    const corner_record *second = earlier ? p : q;
    const double first_y = earlier ? qy : py;
    const double second_y = earlier ? py : qy;
    p = first;
    q = second;
    py = first_y;
    qy = second_y;
}

// The same bound as the half's: a pixel index that fits 32 bits.  A
// corner's x and y follow each other in its record, so the three corners
// are tested as three pairs.
inline bool corners_in_range(const corner_record &a, const corner_record &b, const corner_record &c)
{
    return pairs_within(pair_load(&a.x), pair_load(&b.x), pair_load(&c.x),
                        2147483647.0);  // false for NaN too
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
    if (!corners_in_range(a, b, c))
        return;

    // The working slots A, B, C point at the corners; exchanging two slots
    // exchanges whole corner records.
    const corner_record *A = &a, *B = &b, *C = &c;
    if (a.y == c.y)
        exchange(B, C);
    double ya = A->y, yb = B->y, yc = C->y;
    compare_exchange(A, ya, C, yc);
    compare_exchange(B, yb, C, yc);
    compare_exchange(A, ya, B, yb);

    // One half, or two: the first from A to the row of B, the second from
    // there to C.  The order of the slots tells each half's arrangement:
    // three corners on one row make neither, and draw nothing; otherwise a
    // single half has its apex first where B and C share a row, and last
    // where A and B do; of two halves the first has its apex first (A) and
    // the second last (C).  Each call passes its arrangement as a constant,
    // so that each inlined walk is compiled for its own arrangement: a
    // triangle of a finely divided object is mostly set-up, and choosing
    // corners at run time was a good part of it.
    if (A->y == B->y && B->y == C->y)
        return;
    const walk_raster raster = walk_raster_of(map, width, height);
    if (A->y == B->y || B->y == C->y) {
        if (B->y == C->y)
            walk_triangle_half(*A, *B, *C, true, raster);
        else
            walk_triangle_half(*A, *B, *C, false, raster);
        return;
    }
    // D: the point of edge A-C on the row of B.
    corner_record D;
    const double r = 1.0 / (A->y - C->y);
    const double dy = A->y - B->y;
    const double t = dy < 0 ? -dy : dy;
    D.x = ((A->x - C->x) * r) * t + A->x;
    D.y = B->y;
    D.c0 = ((A->c0 - C->c0) * r) * t + A->c0;
    D.c1 = ((A->c1 - C->c1) * r) * t + A->c1;
    D.c2 = ((A->c2 - C->c2) * r) * t + A->c2;
    walk_triangle_half(*A, *B, D, true, raster);
    // The second half writes the row of B last, so its values stay there.
    walk_triangle_half(D, *B, *C, false, raster);
}
