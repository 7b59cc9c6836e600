#include "triangulate.h"

#include "newell_normal.h"
#include "scene.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

struct point2 {
    double x, y;
};

// Twice the signed area of the triangle a, b, c: positive when it turns
// counter-clockwise.
double orient(point2 a, point2 b, point2 c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The polygon's corners projected into its own plane, counter-clockwise
// seen from the side its Newell normal points to.  Returns false when the
// polygon has no plane: no area, or coordinates that are not finite.
bool project_to_plane(const ac_point3 *p, int n, std::vector<point2> &q, double &extent)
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
    const double fx = std::fabs(nx), fy = std::fabs(ny), fz = std::fabs(nz);
    if (fx <= fy && fx <= fz)
        ax = 1;
    else if (fy <= fz)
        ay = 1;
    else
        az = 1;
    double e1x = ay * nz - az * ny, e1y = az * nx - ax * nz, e1z = ax * ny - ay * nx;
    const double e1len = std::sqrt(e1x * e1x + e1y * e1y + e1z * e1z);
    e1x /= e1len, e1y /= e1len, e1z /= e1len;
    const double e2x = ny * e1z - nz * e1y, e2y = nz * e1x - nx * e1z, e2z = nx * e1y - ny * e1x;

    q.resize(n);
    extent = 0;
    for (int i = 0; i < n; ++i) {
        const double dx = p[i].x - ox, dy = p[i].y - oy, dz = p[i].z - oz;
        q[i].x = dx * e1x + dy * e1y + dz * e1z;
        q[i].y = dx * e2x + dy * e2y + dz * e2z;
        extent = std::max(extent, std::max(std::fabs(q[i].x), std::fabs(q[i].y)));
    }
    return extent > 0 && std::isfinite(extent);
}

// Ear clipping on a ring of corners (Meisters 1975, "Polygons have ears").
// Every step cuts off one corner with one triangle, so the loop ends after
// exactly n - 3 cuts whatever the input; when no proper ear is left (the
// outline is degenerate or crosses itself, or rounding hides the ear) the
// step cuts the flattest corner instead, then the most convex one.
struct ear_clipper {
    const std::vector<point2> &q;
    double eps;  // below this, twice an area counts as none
    std::vector<int> prev, next;
    // The corners that did not turn counter-clockwise at the start.  Inside
    // a simple polygon, a triangle of three corners that holds any other
    // corner holds one of these (Meisters' lemma), and a cut only makes its
    // neighbours' turns more convex; so testing ears against these alone is
    // enough, and a convex polygon is cut in linear time.
    std::vector<int> concave;
    std::vector<char> gone;
    std::vector<int> &out;

    ear_clipper(const std::vector<point2> &q_, double extent, std::vector<int> &out_)
        : q(q_), eps(extent * extent * 1e-12), prev(q_.size()), next(q_.size()), gone(q_.size(), 0), out(out_)
    {
        const int n = static_cast<int>(q.size());
        for (int i = 0; i < n; ++i) {
            prev[i] = (i + n - 1) % n;
            next[i] = (i + 1) % n;
        }
        for (int i = 0; i < n; ++i)
            if (!(corner_turn(i) > eps))
                concave.push_back(i);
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
        for (int r : concave) {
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

    void cut(int b)
    {
        out.push_back(prev[b]);
        out.push_back(b);
        out.push_back(next[b]);
        next[prev[b]] = next[b];
        prev[next[b]] = prev[b];
        gone[b] = 1;
    }

    // The corner to cut when no ear is found in a whole round.
    int fallback_corner(int start) const
    {
        int flattest = start, most_convex = start;
        double flat_turn = std::fabs(corner_turn(start)), convex_turn = corner_turn(start);
        for (int b = next[start]; b != start; b = next[b]) {
            const double t = corner_turn(b);
            if (std::fabs(t) < flat_turn || std::isnan(flat_turn))
                flattest = b, flat_turn = std::fabs(t);
            if (t > convex_turn || std::isnan(convex_turn))
                most_convex = b, convex_turn = t;
        }
        return flat_turn <= eps ? flattest : most_convex;
    }

    void run()
    {
        int remaining = static_cast<int>(q.size());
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
        out.push_back(a);
        out.push_back(next[a]);
        out.push_back(next[next[a]]);
    }
};

}  // namespace

void triangulate_polygon(const ac_point3 *points, int count, std::vector<int> &triangles)
{
    if (count < 3)
        return;
    assert(points);
    if (count > 3) {
        std::vector<point2> q;
        double extent = 0;
        if (project_to_plane(points, count, q, extent)) {
            ear_clipper(q, extent, triangles).run();
            return;
        }
    }
    // Three corners, or a polygon without a plane: a fan from corner 0.  It
    // uses every corner, so each corner's texture coordinate is still drawn.
    for (int i = 1; i + 1 < count; ++i) {
        triangles.push_back(0);
        triangles.push_back(i);
        triangles.push_back(i + 1);
    }
}

extern "C" {

ac_list *surface_get_triangulations(ac_surface *surface)
{
    if (!surface)
        return nullptr;
    std::vector<ac_svertex *> corners;
    for (ac_list *node = surface->vertices; node; node = node->next)
        corners.push_back(static_cast<ac_svertex *>(node->item));
    const int n = static_cast<int>(corners.size());
    if (n < 3)
        return nullptr;

    std::vector<ac_point3> points(n);
    for (int i = 0; i < n; ++i) {
        const ac_vertex *v = corners[i]->vertex;
        points[i] = ac_point3{v->x, v->y, v->z};
    }
    std::vector<int> triangles;
    triangles.reserve(3 * (n - 2));
    triangulate_polygon(points.data(), n, triangles);

    const host_surface *from = host_of(surface);
    ac_list *list = nullptr;
    for (size_t t = 0; t < triangles.size(); t += 3) {
        ac_surface *tri = new_surface();
        for (int k = 0; k < 3; ++k) {
            const ac_svertex *c = corners[triangles[t + k]];
            surface_add_vertex(tri, c->vertex, c->u, c->v);
        }
        tri->col = surface->col;
        // A triangle covers area whatever the surface was drawn as.
        host_of(tri)->flags = from->flags & ~SURFACE_TYPE_MASK;
        // Comes after the loop, since the normal follows from the three corners.
        scene_calc_surface_normal(tri);
        list_add_item(&list, tri);
    }
    return list;
}

void ac_surfacelist_free(ac_list **list)
{
    if (!list)
        return;
    // Surfaces go before the list, whose nodes this walk still reads.
    for (ac_list *node = *list; node; node = node->next)
        scene_delete_surface(static_cast<ac_surface *>(node->item));
    list_free(list);
}

}  // extern "C"
