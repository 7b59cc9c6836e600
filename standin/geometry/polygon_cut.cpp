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
          concave(scratch + 2 * n_), concave_count(0), gone((char *)(scratch + 3 * n_)), out(out_), written(0)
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
    // lies inside the triangle or on its edges.  Corners at the same place
    // as one of the triangle's own are let through: an outline that visits
    // a point twice would otherwise never show an ear there.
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
            const point2 pr = q[r];
            if ((pr.x == pa.x && pr.y == pa.y) || (pr.x == pb.x && pr.y == pb.y)
                || (pr.x == pc.x && pr.y == pc.y))
                continue;
            if (orient(pa, pb, pr) >= -eps && orient(pb, pc, pr) >= -eps && orient(pc, pa, pr) >= -eps)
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

    void run()
    {
        int remaining = n;
        // Starting at corner 1 makes the first ear, if it is one, (0, 1, 2):
        // a convex quad is cut along the same diagonal as a fan from corner 0.
        int cur = 1;
        int misses = 0;
        while (remaining > 3) {
            if (is_ear(cur)) {
                const int after = next[cur];
                cut(cur);
                --remaining;
                // Moving on past the next corner spreads the cuts around the
                // outline instead of fanning them all from one corner.
                cur = next[after];
                misses = 0;
            } else if (++misses >= remaining) {
                const int b = fallback_corner(cur);
                cur = next[b];
                cut(b);
                --remaining;
                misses = 0;
            } else {
                cur = next[cur];
            }
        }
        // The last three, rotated so the smallest index leads, winding kept.
        int a = cur;
        if (next[a] < a && next[a] < next[next[a]])
            a = next[a];
        else if (next[next[a]] < a && next[next[a]] < next[a])
            a = next[next[a]];
        emit(a, next[a], next[next[a]]);
    }
};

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

int polygon_cut(const ac_point3 *points, int count, int *triangles)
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
        ear_clipper clipper(q, count, extent, scratch, triangles);
        clipper.run();
        cut = count - 2;
    } else {
        cut = fan(count, triangles);
    }
    free(block);
    return cut;
}
