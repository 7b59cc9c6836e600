#include "standin/geometry/polygon_cut.h"

#include "standin/geometry/newell_normal.h"

#include <math.h>
#include <stdlib.h>

namespace {

struct point2 {
    double x, y;
};

double larger(double a, double b)
{
    return a < b ? b : a;
}

// Twice the signed area of the triangle a, b, c: positive when it turns
// counter-clockwise.
double orient(point2 a, point2 b, point2 c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The polygon's corners projected into its own plane (into `q`, room for
// `n`), counter-clockwise seen from the side its Newell normal points to.
// Returns false when the polygon has no plane: no area, or coordinates
// that are not finite.
bool project_to_plane(const ac_point3 *p, int n, point2 *q, double &extent)
{
    // Newell's normal, and the projection below, about the first corner.
    const double ox = p[0].x, oy = p[0].y, oz = p[0].z;
    newell_normal sum(p[0]);
    for (int i = 0; i < n; ++i)
        sum.add_edge(p[i], p[(i + 1) % n]);
    double nx, ny, nz;
    if (!sum.unit(&nx, &ny, &nz))
        return false;

    // An in-plane basis e1, e2 with e1 x e2 = n: e1 is perpendicular to n
    // and to the axis n is least aligned with, e2 = n x e1.
    double ax = 0, ay = 0, az = 0;
    const double fx = fabs(nx), fy = fabs(ny), fz = fabs(nz);
    if (fx <= fy && fx <= fz)
        ax = 1;
    else if (fy <= fz)
        ay = 1;
    else
        az = 1;
    double e1x = ay * nz - az * ny, e1y = az * nx - ax * nz, e1z = ax * ny - ay * nx;
    const double e1len = sqrt(e1x * e1x + e1y * e1y + e1z * e1z);
    e1x /= e1len, e1y /= e1len, e1z /= e1len;
    const double e2x = ny * e1z - nz * e1y, e2y = nz * e1x - nx * e1z, e2z = nx * e1y - ny * e1x;

    extent = 0;
    for (int i = 0; i < n; ++i) {
        const double dx = p[i].x - ox, dy = p[i].y - oy, dz = p[i].z - oz;
        q[i].x = dx * e1x + dy * e1y + dz * e1z;
        q[i].y = dx * e2x + dy * e2y + dz * e2z;
        extent = larger(extent, larger(fabs(q[i].x), fabs(q[i].y)));
    }
    return extent > 0 && __builtin_isfinite(extent);
}

// Whether another corner at `pr` keeps the triangle pa, pb, pc from being
// an ear: it lies inside or on an edge.  Corners at the same place as one of
// the triangle's own are let through: an outline that visits a point twice
// would otherwise never show an ear there.
bool spoils_ear(point2 pa, point2 pb, point2 pc, point2 pr, double eps)
{
    if ((pr.x == pa.x && pr.y == pa.y) || (pr.x == pb.x && pr.y == pb.y) || (pr.x == pc.x && pr.y == pc.y))
        return false;
    return orient(pa, pb, pr) >= -eps && orient(pb, pc, pr) >= -eps && orient(pc, pa, pr) >= -eps;
}

// Writes the last three corners of a ring, `cur` and the two after it,
// rotated so the smallest index leads, winding kept; returns `written` + 3.
int emit_last_three(int cur, const int *next, int *out, int written)
{
    int a = cur;
    if (next[a] < a && next[a] < next[next[a]])
        a = next[a];
    else if (next[next[a]] < a && next[next[a]] < next[a])
        a = next[next[a]];
    out[written++] = a;
    out[written++] = next[a];
    out[written++] = next[next[a]];
    return written;
}

// Ear clipping on a ring of corners (Meisters 1975, "Polygons have ears").
// Every step cuts off one corner with one triangle, so the loop ends after
// exactly n - 3 cuts whatever the input; when no proper ear is left (the
// outline is degenerate or crosses itself, or rounding hides the ear) the
// step cuts the flattest corner instead, then the most convex one.
struct ear_clipper {
    const point2 *q;
    int n;
    double eps;  // below this, twice an area counts as none
    int *prev, *next;
    // The corners that did not turn counter-clockwise at the start.  Inside
    // a simple polygon, a triangle of three corners that holds any other
    // corner holds one of these (Meisters' lemma), and a cut only makes its
    // neighbours' turns more convex; so testing ears against these alone is
    // enough, and a convex polygon is cut in linear time.
    int *concave;
    int concave_count;
    char *gone;
    int *out;
    int written;

    // `scratch` holds 3 * n ints and n chars.
    ear_clipper(const point2 *q_, int n_, double extent, int *scratch, int *out_)
        : q(q_), n(n_), eps(extent * extent * 1e-12), prev(scratch), next(scratch + n_),
          concave(scratch + 2 * n_), concave_count(0), gone((char *)(scratch + 3 * n_)), out(out_), written(0), remaining(n_),
          // Starting at corner 1 makes the first ear, if it is one, (0, 1, 2):
          // a convex quad is cut along the same diagonal as a fan from corner 0.
          cur(1), work(0)
    {
        for (int i = 0; i < n; ++i) {
            prev[i] = (i + n - 1) % n;
            next[i] = (i + 1) % n;
            gone[i] = 0;
        }
        for (int i = 0; i < n; ++i)
            if (!(corner_turn(i) > eps))
                concave[concave_count++] = i;
    }

    double corner_turn(int b) const { return orient(q[prev[b]], q[b], q[next[b]]); }

    // A corner is an ear when it turns counter-clockwise and no other corner
    // spoils it (spoils_ear).
    bool is_ear(int b) const
    {
        const int a = prev[b], c = next[b];
        const point2 pa = q[a], pb = q[b], pc = q[c];
        if (orient(pa, pb, pc) <= eps)
            return false;
        for (int k = 0; k < concave_count; ++k) {
            const int r = concave[k];
            if (gone[r] || r == a || r == b || r == c)
                continue;
            if (spoils_ear(pa, pb, pc, q[r], eps))
                return false;
        }
        return true;
    }

    void emit(int a, int b, int c)
    {
        out[written++] = a;
        out[written++] = b;
        out[written++] = c;
    }

    void cut(int b)
    {
        emit(prev[b], b, next[b]);
        next[prev[b]] = next[b];
        prev[next[b]] = prev[b];
        gone[b] = 1;
    }

    // The corner to cut when no ear is found in a whole round.
    int fallback_corner(int start) const
    {
        int flattest = start, most_convex = start;
        double flat_turn = fabs(corner_turn(start)), convex_turn = corner_turn(start);
        for (int b = next[start]; b != start; b = next[b]) {
            const double t = corner_turn(b);
            if (fabs(t) < flat_turn || __builtin_isnan(flat_turn))
                flattest = b, flat_turn = fabs(t);
            if (t > convex_turn || __builtin_isnan(convex_turn))
                most_convex = b, convex_turn = t;
        }
        return flat_turn <= eps ? flattest : most_convex;
    }

    // Where the walk is: the corners left, and the corner it tests next.
    int remaining;
    int cur;
    long work;  // corners looked at so far

    // Walks until the polygon is cut, or until it has looked at more than
    // `budget` corners (counted after each cut): then it returns false, and
    // remaining, cur and the ring say where it stopped.
    bool run(long budget)
    {
        int misses = 0;
        while (remaining > 3) {
            work += 1 + concave_count;
            if (is_ear(cur)) {
                const int after = next[cur];
                cut(cur);
                --remaining;
                // Moving on past the next corner spreads the cuts around the
                // outline instead of fanning them all from one corner.
                cur = next[after];
                misses = 0;
                if (work > budget && remaining > 3)
                    return false;
            } else if (++misses >= remaining) {
                work += remaining;
                const int b = fallback_corner(cur);
                cur = next[b];
                cut(b);
                --remaining;
                misses = 0;
                if (work > budget && remaining > 3)
                    return false;
            } else {
                cur = next[cur];
            }
        }
        written = emit_last_three(cur, next, out, written);
        return true;
    }
};

// The same cut as ear_clipper::run, corner for corner, without its
// quadratic walks.  run() tests corners in ring order from `cur` until one
// is an ear, or cuts the fallback corner after a whole round of misses
// starting at the corner before `cur`; a corner's answer only changes when
// its neighbours change or a concave corner inside its triangle is cut.  So
// this keeps every corner's answer up to date (the ears in a bit set, found
// in ring order, which is index order from `cur` round to it), finds the
// corners inside a triangle through a grid of the concave corners, and
// re-tests a corner refused for a concave corner only when that one goes.
// The fallback's flattest and most convex corners come from two segment
// trees over the turns, ties going to the first in ring order from the
// start corner, as in fallback_corner.
//
// Needs every turn finite: the projected extent at most 1e150 keeps each
// product of differences below 1e301.
struct ear_index {
    const point2 *q;
    int n;
    double eps, extent;
    int *prev, *next;
    char *gone, *concave;
    int concave_count;
    double *turn;
    // Concave corners by grid cell: cell c holds items[start[c] .. start[c+1]).
    int side;
    double x0, y0, scale_x, scale_y;
    int *start, *items;
    // The corner that refused each corner (-1: none), and for each corner the
    // corners it refused, in a doubly linked list.
    int *blocker, *waiting, *wait_next, *wait_prev;
    // Ears: bit sets in levels, a bit above for each word below.
    enum { LEVELS = 6 };
    unsigned long long *bits[LEVELS];
    int words[LEVELS];
    int levels;
    // Segment trees over the corners (leaves at size + i): the index of the
    // flattest and of the most convex corner below each node.
    int size;
    int *flat_tree, *convex_tree;
    int *out;
    int written;

    double flat_of(int i) const { return gone[i] ? __builtin_inf() : fabs(turn[i]); }
    double convex_of(int i) const { return gone[i] ? -__builtin_inf() : turn[i]; }

    int better_flat(int i, int j) const
    {
        if (i < 0) return j;
        if (j < 0) return i;
        const double a = flat_of(i), b = flat_of(j);
        if (a < b) return i;
        if (b < a) return j;
        return i < j ? i : j;
    }
    int better_convex(int i, int j) const
    {
        if (i < 0) return j;
        if (j < 0) return i;
        const double a = convex_of(i), b = convex_of(j);
        if (a > b) return i;
        if (b > a) return j;
        return i < j ? i : j;
    }

    void update_trees(int i)
    {
        int k = size + i;
        for (k >>= 1; k >= 1; k >>= 1) {
            flat_tree[k] = better_flat(flat_tree[2 * k], flat_tree[2 * k + 1]);
            convex_tree[k] = better_convex(convex_tree[2 * k], convex_tree[2 * k + 1]);
        }
    }

    // The best corner with index in [lo, hi) by `better` (one of the two
    // above, over its own tree), or -1.
    int query(const int *tree, int (ear_index::*better)(int, int) const, int lo, int hi) const
    {
        int best = -1;
        for (lo += size, hi += size; lo < hi; lo >>= 1, hi >>= 1) {
            if (lo & 1) best = (this->*better)(best, tree[lo++]);
            if (hi & 1) best = (this->*better)(best, tree[--hi]);
        }
        return best;
    }
    int query_flat(int lo, int hi) const { return query(flat_tree, &ear_index::better_flat, lo, hi); }
    int query_convex(int lo, int hi) const { return query(convex_tree, &ear_index::better_convex, lo, hi); }

    void set_ear(int i, bool ear)
    {
        for (int level = 0; level < levels; ++level) {
            unsigned long long &word = bits[level][i >> 6];
            const unsigned long long bit = 1ull << (i & 63);
            if (ear) {
                const bool was_empty = word == 0;
                word |= bit;
                if (!was_empty) return;
            } else {
                if (!(word & bit)) return;
                word &= ~bit;
                if (word != 0) return;
            }
            i >>= 6;
        }
    }

    // The first ear with index at least `from`, or -1.
    int next_ear(int from) const
    {
        int level = 0, pos = from;
        for (;;) {
            if (level == levels) return -1;
            const int w = pos >> 6;
            if (w >= words[level]) return -1;
            const unsigned long long found = bits[level][w] & (~0ull << (pos & 63));
            if (found) {
                pos = (w << 6) + __builtin_ctzll(found);
                break;
            }
            ++level;
            pos = w + 1;
        }
        while (level > 0) {
            --level;
            pos = (pos << 6) + __builtin_ctzll(bits[level][pos]);
        }
        return pos;
    }

    // Cells only grow with the coordinate, so a point inside a box is in a
    // cell between the box corners' cells.
    int cell_x(double x) const { return clamp_cell((x - x0) * scale_x); }
    int cell_y(double y) const { return clamp_cell((y - y0) * scale_y); }
    int clamp_cell(double f) const
    {
        if (!(f >= 0)) return 0;
        if (f >= side - 1) return side - 1;
        return (int)f;
    }

    void build_grid()
    {
        x0 = y0 = 0;
        double x1 = 0, y1 = 0;
        bool first = true;
        for (int i = 0; i < n; ++i) {
            if (!concave[i]) continue;
            if (first) x0 = x1 = q[i].x, y0 = y1 = q[i].y, first = false;
            if (q[i].x < x0) x0 = q[i].x;
            if (q[i].x > x1) x1 = q[i].x;
            if (q[i].y < y0) y0 = q[i].y;
            if (q[i].y > y1) y1 = q[i].y;
        }
        scale_x = x1 > x0 ? side / (x1 - x0) : 0;
        scale_y = y1 > y0 ? side / (y1 - y0) : 0;
        const int cells = side * side;
        for (int c = 0; c <= cells; ++c) start[c] = 0;
        for (int i = 0; i < n; ++i)
            if (concave[i]) ++start[cell_of(i)];
        // Each cell's end, then filled backwards to each cell's beginning.
        for (int c = 0; c + 1 < cells; ++c) start[c + 1] += start[c];
        start[cells] = start[cells - 1];
        for (int i = n - 1; i >= 0; --i)
            if (concave[i]) items[--start[cell_of(i)]] = i;
    }
    int cell_of(int i) const { return cell_y(q[i].y) * side + cell_x(q[i].x); }

    void unwait(int b)
    {
        const int r = blocker[b];
        if (r < 0) return;
        if (wait_prev[b] >= 0) wait_next[wait_prev[b]] = wait_next[b];
        else waiting[r] = wait_next[b];
        if (wait_next[b] >= 0) wait_prev[wait_next[b]] = wait_prev[b];
        blocker[b] = -1;
    }

    void wait_on(int b, int r)
    {
        blocker[b] = r;
        wait_prev[b] = -1;
        wait_next[b] = waiting[r];
        if (waiting[r] >= 0) wait_prev[waiting[r]] = b;
        waiting[r] = b;
    }

    // A concave corner inside the triangle a, b, c by ear_clipper::is_ear's
    // test, or -1.  `t` is the triangle's doubled area, above eps.
    int blocking_corner(int a, int b, int c, double t) const
    {
        const point2 pa = q[a], pb = q[b], pc = q[c];
        // A corner passing the test has barycentric coordinates above
        // -eps / t each (the three doubled areas add up to t), so it lies
        // within 3 eps / t of the box's width outside the triangle's box;
        // twice that and a little of the extent cover rounding.
        double lx = pa.x, hx = pa.x, ly = pa.y, hy = pa.y;
        if (pb.x < lx) lx = pb.x;
        if (pb.x > hx) hx = pb.x;
        if (pc.x < lx) lx = pc.x;
        if (pc.x > hx) hx = pc.x;
        if (pb.y < ly) ly = pb.y;
        if (pb.y > hy) hy = pb.y;
        if (pc.y < ly) ly = pc.y;
        if (pc.y > hy) hy = pc.y;
        const double width = larger(hx - lx, hy - ly);
        const double margin = 6 * (eps / t) * width + extent * 1e-9;
        const int cx0 = cell_x(lx - margin), cx1 = cell_x(hx + margin);
        const int cy0 = cell_y(ly - margin), cy1 = cell_y(hy + margin);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx) {
                const int cell = cy * side + cx;
                for (int k = start[cell]; k < start[cell + 1]; ++k) {
                    const int r = items[k];
                    if (gone[r] || r == a || r == b || r == c)
                        continue;
                    if (spoils_ear(pa, pb, pc, q[r], eps))
                        return r;
                }
            }
        return -1;
    }

    // Tests corner b again, as ear_clipper::is_ear would now.
    void retest(int b)
    {
        unwait(b);
        const int a = prev[b], c = next[b];
        const double t = orient(q[a], q[b], q[c]);
        turn[b] = t;
        bool ear = false;
        if (t > eps) {
            const int r = concave_count > 0 ? blocking_corner(a, b, c, t) : -1;
            if (r >= 0) wait_on(b, r);
            else ear = true;
        }
        set_ear(b, ear);
    }

    void emit(int a, int b, int c)
    {
        out[written++] = a;
        out[written++] = b;
        out[written++] = c;
    }

    void cut(int b)
    {
        const int a = prev[b], c = next[b];
        emit(a, b, c);
        next[a] = c;
        prev[c] = a;
        gone[b] = 1;
        unwait(b);
        set_ear(b, false);
        update_trees(b);
        retest(a);
        update_trees(a);
        retest(c);
        update_trees(c);
        // Corners refused for b alone may be ears now.
        while (waiting[b] >= 0) {
            const int w = waiting[b];
            retest(w);
        }
    }

    int fallback_corner(int from) const
    {
        int flattest = better_flat(-1, query_flat(from, n));
        const int flat_before = query_flat(0, from);
        if (flat_before >= 0 && (flattest < 0 || flat_of(flat_before) < flat_of(flattest)))
            flattest = flat_before;
        int most_convex = query_convex(from, n);
        const int convex_before = query_convex(0, from);
        if (convex_before >= 0 && (most_convex < 0 || convex_of(convex_before) > convex_of(most_convex)))
            most_convex = convex_before;
        return flat_of(flattest) <= eps ? flattest : most_convex;
    }

    int remaining, cur;

    void run()
    {
        // Concave as the walk saw the corners at the start.
        for (int i = 0; i < n; ++i) {
            concave[i] = !(orient(q[(i + n - 1) % n], q[i], q[(i + 1) % n]) > eps);
            concave_count += concave[i];
        }
        for (int i = 0; i < n; ++i)
            turn[i] = gone[i] ? 0 : orient(q[prev[i]], q[i], q[next[i]]);
        build_grid();
        for (int i = 0; i < n; ++i) waiting[i] = -1, blocker[i] = -1;
        for (int k = 0; k < 2 * size; ++k) flat_tree[k] = convex_tree[k] = -1;
        for (int i = 0; i < n; ++i) flat_tree[size + i] = convex_tree[size + i] = i;
        for (int k = size - 1; k >= 1; --k) {
            flat_tree[k] = better_flat(flat_tree[2 * k], flat_tree[2 * k + 1]);
            convex_tree[k] = better_convex(convex_tree[2 * k], convex_tree[2 * k + 1]);
        }
        for (int i = 0; i < n; ++i)
            if (!gone[i]) retest(i);

        while (remaining > 3) {
            int b = next_ear(cur);
            if (b < 0) b = next_ear(0);
            if (b >= 0) {
                const int after = next[b];
                cut(b);
                cur = next[after];
            } else {
                b = fallback_corner(prev[cur]);
                cur = next[b];
                cut(b);
            }
            --remaining;
        }
        written = emit_last_three(cur, next, out, written);
    }
};

// Runs ear_index on from where `walk` stopped; false when its memory could
// not be had (the caller then lets the walk go on).
bool cut_indexed(const point2 *q, int n, double extent, const ear_clipper &walk)
{
    ear_index e;
    e.q = q;
    e.n = n;
    e.eps = extent * extent * 1e-12;
    e.extent = extent;
    e.out = walk.out;
    e.written = walk.written;
    e.remaining = walk.remaining;
    e.cur = walk.cur;
    e.concave_count = 0;
    e.side = 1;
    while (e.side < 2048 && (double)e.side * e.side < 4.0 * n) e.side *= 2;
    e.size = 1;
    while (e.size < n) e.size *= 2;
    e.levels = 0;
    int w = n;
    size_t bit_words = 0;
    do {
        w = (w + 63) / 64;
        e.words[e.levels++] = w;
        bit_words += (size_t)w;
    } while (w > 1 && e.levels < ear_index::LEVELS);
    const size_t nn = (size_t)n, cells = (size_t)e.side * e.side;
    const size_t ints = 8 * nn + (cells + 1) + 4 * (size_t)e.size;
    void *block = calloc(1, bit_words * 8 + nn * sizeof(double) + ints * sizeof(int) + 2 * nn);
    if (!block)
        return false;
    unsigned long long *words = (unsigned long long *)block;
    for (int level = 0; level < e.levels; ++level) {
        e.bits[level] = words;
        words += e.words[level];
    }
    e.turn = (double *)words;
    int *p = (int *)(e.turn + nn);
    e.prev = p, p += nn;
    e.next = p, p += nn;
    e.items = p, p += nn;
    e.blocker = p, p += nn;
    e.waiting = p, p += nn;
    e.wait_next = p, p += nn;
    e.wait_prev = p, p += nn;
    p += nn;
    e.start = p, p += cells + 1;
    e.flat_tree = p, p += 2 * (size_t)e.size;
    e.convex_tree = p, p += 2 * (size_t)e.size;
    e.gone = (char *)p;
    e.concave = e.gone + nn;
    for (int i = 0; i < n; ++i) {
        e.prev[i] = walk.prev[i];
        e.next[i] = walk.next[i];
        e.gone[i] = walk.gone[i];
    }
    e.run();
    free(block);
    return true;
}

// Three corners, or a polygon without a plane: a fan from corner 0.  It
// uses every corner, so each corner's texture coordinate is still drawn.
int fan(int count, int *triangles)
{
    int written = 0;
    for (int i = 1; i + 1 < count; ++i) {
        triangles[written++] = 0;
        triangles[written++] = i;
        triangles[written++] = i + 1;
    }
    return count - 2;
}

}  // namespace

namespace {

// The walk goes on as long as it has looked at fewer than `budget` corners
// (-1: to the end), then hands over to ear_index.
int cut_polygon(const ac_point3 *points, int count, int *triangles, long budget)
{
    if (count < 3 || !points || !triangles)
        return 0;
    if (count == 3)
        return fan(count, triangles);
    // Most surfaces have few corners: their scratch lives on the stack.
    enum {
        SMALL = 16
    };
    point2 small_points[SMALL];
    int small_scratch[3 * SMALL + SMALL / sizeof(int) + 1];
    point2 *q = small_points;
    int *scratch = small_scratch;
    void *block = nullptr;
    if (count > SMALL) {
        const size_t n = (size_t)count;
        block = malloc(n * sizeof(point2) + 3 * n * sizeof(int) + n + sizeof(int));
        if (!block)
            return fan(count, triangles);  // every corner still drawn
        q = (point2 *)block;
        scratch = (int *)(q + n);
    }
    double extent = 0;
    int cut = 0;
    if (project_to_plane(points, count, q, extent)) {
        ear_clipper walk(q, count, extent, scratch, triangles);
        // The index needs every turn finite.
        if (budget < 0 || extent > 1e150)
            walk.run(__LONG_MAX__);
        else if (!walk.run(budget) && !cut_indexed(q, count, extent, walk))
            walk.run(__LONG_MAX__);
        cut = count - 2;
    } else {
        cut = fan(count, triangles);
    }
    free(block);
    return cut;
}

}  // namespace

int polygon_cut(const ac_point3 *points, int count, int *triangles)
{
    // A polygon the walk cuts in about linear time (convex, or nearly) is cut
    // by it; building the index would cost more.
    return cut_polygon(points, count, triangles, 16 * (long)count + 256);
}

int polygon_cut_by_walk(const ac_point3 *points, int count, int *triangles)
{
    return cut_polygon(points, count, triangles, -1);
}

int polygon_cut_indexed(const ac_point3 *points, int count, int *triangles)
{
    return cut_polygon(points, count, triangles, 0);
}
