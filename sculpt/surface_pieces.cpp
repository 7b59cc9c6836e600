/*
 * Welds a flat list of triangle corners into numbered vertices, groups the triangles that share
 * vertices into pieces by disjoint sets, and then edits each piece in place. Vertex numbers are
 * local to their piece, and edges are compared by those numbers alone, so a new vertex has to be
 * shared by number to keep the surface joined. A piece's loops are derived from its triangles:
 * splitting, winding and refining find them afresh, while closing holes takes the list as it
 * stands and strikes off what it closes. Loops and area must therefore be current before holes are
 * closed.
 */
#include "surface_pieces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <unordered_map>

namespace {

// Corners within this share of the box's diagonal of each other are one
// vertex: a modeller's pole or seam points written apart by rounding
// (cos(pi/2) is 6e-17, not 0) close the surface as they were meant to.
constexpr double WELD_SHARE = 1e-7;

struct cell_key {
    int64_t x, y, z;
    bool operator==(const cell_key &o) const { return x == o.x && y == o.y && z == o.z; }
};
struct cell_hash {
    size_t operator()(const cell_key &k) const
    {
        // The casts to unsigned let the products wrap, where signed ones would overflow. A
        // collision costs only time, since operator== decides whether two cells are the same.
        return size_t(uint64_t(k.x) * 0x9E3779B97F4A7C15ull ^ (uint64_t(k.y) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full
                      ^ uint64_t(k.z) * 0x165667B19E3779F9ull);
    }
};

// Vertices by position, those within `tolerance` of each other taken as
// one, through cells of that size.
struct welder {
    double tolerance;
    std::unordered_map<cell_key, int, cell_hash> first;  // a cell's latest vertex
    std::vector<int> next;                               // the vertex before it in its cell
    std::vector<point3> positions;

    cell_key cell_of(point3 p) const
    {
        return {int64_t(std::floor(p.x / tolerance)), int64_t(std::floor(p.y / tolerance)),
                int64_t(std::floor(p.z / tolerance))};
    }
    // Returns the vertex already standing within `tolerance` of `p` on each axis, or adds one. The
    // match is against the position a vertex was first given, and the first found wins, so the
    // result depends on order: with a tolerance of 1, x = 0, 0.8, 1.6 gives two vertices (1.6 is
    // too far from 0), but 0.8 coming first gives one.
    int number(point3 p)
    {
        const cell_key c = cell_of(p);
        // A cell is as wide as the tolerance, so a vertex close enough on every axis is at most
        // one cell away on each; looking in p's own cell alone would miss a match just across a
        // cell wall.
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const auto at = first.find({c.x + dx, c.y + dy, c.z + dz});
                    for (int i = at == first.end() ? -1 : at->second; i >= 0; i = next[size_t(i)]) {
                        const point3 q = positions[size_t(i)];
                        if (std::fabs(q.x - p.x) <= tolerance && std::fabs(q.y - p.y) <= tolerance
                            && std::fabs(q.z - p.z) <= tolerance)
                            return i;
                    }
                }
        const int i = int(positions.size());
        positions.push_back(p);
        // emplace leaves an existing entry alone, so `at->second` is still the cell's previous
        // vertex. It has to go into `next` before `i` replaces it, or the new vertex would link to
        // itself and the search above would never end.
        const auto [at, added] = first.emplace(c, i);
        next.push_back(added ? -1 : at->second);
        if (!added)
            at->second = i;
        return i;
    }
};

double triangle_area(point3 a, point3 b, point3 c)
{
    const point3 e = minus(b, a), f = minus(c, a);
    const point3 n = {e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x};
    return 0.5 * std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
}

// The number standing for i's set. Each step points a member at its grandparent, which shortens
// the path for later calls without changing which set anything is in.
int find_root(std::vector<int> &parent, int i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// Adds one vertex and as many triangles as the loop has edges: a loop of four gives four triangles
// round its centre. The loop stays in `piece->loops`, so the caller has to take it out; closing it
// twice would lay a second fan over the first.
void close_loop(surface_piece *piece, const std::vector<int> &loop)
{
    point3 centre = {0, 0, 0};
    for (int v : loop)
        centre = {centre.x + piece->positions[v].x, centre.y + piece->positions[v].y,
                  centre.z + piece->positions[v].z};
    const double n = double(loop.size());
    centre = {centre.x / n, centre.y / n, centre.z / n};
    const int middle = int(piece->positions.size());
    piece->positions.push_back(centre);
    const double added = loop_span_area(*piece, loop);
    // The loop runs through its edges as their one triangle does; the fan
    // runs through them the other way, as a neighbour sharing them would.
    for (size_t i = 0; i < loop.size(); ++i)
        piece->triangles.push_back({loop[(i + 1) % loop.size()], loop[i], middle});
    piece->area += added;
    piece->spanned_area += added;
    ++piece->spanned;
}

}  // namespace

std::vector<surface_piece> split_into_pieces(const std::vector<point3> &corners)
{
    point3 low = corners.empty() ? point3{0, 0, 0} : corners[0], high = low;
    for (const point3 &p : corners) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const double diagonal = std::sqrt((high.x - low.x) * (high.x - low.x) + (high.y - low.y) * (high.y - low.y)
                                      + (high.z - low.z) * (high.z - low.z));
    welder weld{diagonal > 0 ? WELD_SHARE * diagonal : 1e-300, {}, {}, {}};
    std::vector<std::array<int, 3>> triangles;
    triangles.reserve(corners.size() / 3);
    // One or two corners left over at the end make no triangle and are passed over.
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        std::array<int, 3> t;
        for (int k = 0; k < 3; ++k)
            t[k] = weld.number(corners[i + k]);
        // Tested on welded numbers, so a sliver whose corners fall within the tolerance goes too.
        // This keeps three different vertices in every triangle, which the edge keys further down
        // rely on.
        if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2])
            triangles.push_back(t);
    }

    const std::vector<point3> &positions = weld.positions;
    std::vector<int> parent(positions.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (const auto &t : triangles)
        for (int k = 1; k < 3; ++k) {
            // One shared vertex is enough to join, so two cones touching at their tips are one
            // piece, though no edge connects them.
            const int a = find_root(parent, t[0]), b = find_root(parent, t[k]);
            if (a != b)
                parent[b] = a;
        }
    std::unordered_map<int, int> piece_of_root;
    std::vector<surface_piece> pieces;
    // One table serves all the pieces, because a vertex belongs to one set and so to one piece.
    // Vertices that only dropped triangles used keep -1 and reach no piece.
    std::vector<int> local(positions.size(), -1);
    for (const auto &t : triangles) {
        const int root = find_root(parent, t[0]);
        // The size is read before the new piece is added, so it is the index that piece will have.
        const auto [at, added] = piece_of_root.emplace(root, int(pieces.size()));
        if (added)
            pieces.emplace_back();
        surface_piece &piece = pieces[size_t(at->second)];
        std::array<int, 3> mapped;
        for (int k = 0; k < 3; ++k) {
            if (local[t[k]] < 0) {
                local[t[k]] = int(piece.positions.size());
                piece.positions.push_back(positions[t[k]]);
            }
            mapped[k] = local[t[k]];
        }
        piece.triangles.push_back(mapped);
        piece.area += triangle_area(positions[t[0]], positions[t[1]], positions[t[2]]);
    }
    for (surface_piece &piece : pieces)
        piece.loops = boundary_loops(piece);
    // Stable, so pieces of equal area stay in the order their first triangles came in.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const surface_piece &a, const surface_piece &b) { return a.area > b.area; });
    return pieces;
}

std::vector<std::vector<int>> boundary_loops(const surface_piece &piece)
{
    // An edge run through one way only is open; a triangle beside it runs
    // through it a -> b, and the loop continues from b.
    std::unordered_map<uint64_t, int> directed;
    directed.reserve(piece.triangles.size() * 3);
    // The order of the two vertices counts here: 2 -> 5 and 5 -> 2 have different keys, which is
    // how an edge's two directions are told apart.
    auto key = [](int a, int b) { return uint64_t(uint32_t(a)) << 32 | uint32_t(b); };
    for (const auto &t : piece.triangles)
        for (int k = 0; k < 3; ++k)
            ++directed[key(t[k], t[(k + 1) % 3])];
    std::vector<std::vector<int>> next(piece.positions.size());
    for (const auto &t : piece.triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = t[k], b = t[(k + 1) % 3];
            // Two neighbours that run their shared edge the same way both find its reverse
            // missing, so the edge counts as open twice. Loops thus mark real openings only where
            // the winding agrees.
            if (!directed.count(key(b, a)))
                next[size_t(a)].push_back(b);
        }
    std::vector<std::vector<int>> loops;
    // A vertex where several openings touch has several edges leaving it, hence the inner repeat:
    // the lone triangles (0, 1, 2) and (0, 3, 4) give the loops 0 3 4 and then 0 1 2, both from
    // start 0.
    for (size_t start = 0; start < next.size(); ++start)
        while (!next[start].empty()) {
            std::vector<int> loop;
            int at = int(start);
            while (!next[size_t(at)].empty()) {
                loop.push_back(at);
                // Each edge is taken out as it is followed, so the walk ends and no edge serves
                // two loops. Only a return to `start` closes a loop; a vertex passed midway may
                // occur in it twice.
                const int to = next[size_t(at)].back();
                next[size_t(at)].pop_back();
                at = to;
                if (at == int(start))
                    break;
            }
            if (loop.size() >= 3)
                loops.push_back(loop);
        }
    return loops;
}

// Uses the same centre, the mean of the loop's vertices, as close_loop does, so the area reported
// is the area its fan adds. A unit square gives four triangles of 0.25, so 1; a loop that leaves
// its plane gives more than its flat outline would.
double loop_span_area(const surface_piece &piece, const std::vector<int> &loop)
{
    point3 centre = {0, 0, 0};
    for (int v : loop)
        centre = {centre.x + piece.positions[v].x, centre.y + piece.positions[v].y,
                  centre.z + piece.positions[v].z};
    const double n = double(loop.size());
    centre = {centre.x / n, centre.y / n, centre.z / n};
    double area = 0;
    for (size_t i = 0; i < loop.size(); ++i)
        area += triangle_area(centre, piece.positions[loop[i]], piece.positions[loop[(i + 1) % loop.size()]]);
    return area;
}

void span_small_holes(surface_piece *piece, double share, int keep)
{
    std::vector<std::pair<double, size_t>> by_area;
    for (size_t i = 0; i < piece->loops.size(); ++i)
        by_area.push_back({loop_span_area(*piece, piece->loops[i]), i});
    std::sort(by_area.begin(), by_area.end());
    // Taken before anything is closed, so the fans' own area doesn't raise it. With area 100,
    // share 0.05 and loops spanning 1, 2 and 8, the limit is 5: `keep` 1 closes the first two,
    // `keep` 2 only the first.
    const double limit = share * piece->area;
    std::vector<char> closed(piece->loops.size(), 0);
    int open = int(piece->loops.size());
    for (const auto &[area, i] : by_area) {
        // The loops come in rising order of area, so once one is too large the rest are as well.
        if (open <= keep || area >= limit)
            break;
        // close_loop reads the loop by reference out of `piece->loops`, so that list is left whole
        // until the closing is done and rebuilt afterwards, in its old order.
        close_loop(piece, piece->loops[i]);
        closed[i] = 1;
        --open;
    }
    std::vector<std::vector<int>> left;
    for (size_t i = 0; i < piece->loops.size(); ++i)
        if (!closed[i])
            left.push_back(piece->loops[i]);
    piece->loops = left;
}

void span_holes_down_to(surface_piece *piece, int keep)
{
    // An infinite share takes the size limit away, leaving the count of open loops to end the
    // closing.
    span_small_holes(piece, INFINITY, keep);
}

// Walks from triangle to triangle across shared edges, only noting in `turn` which to reverse.
// Corners are swapped after every edge has agreed, so an early return of false leaves the piece
// untouched.
bool wind_piece_one_way(surface_piece *piece)
{
    const size_t count = piece->triangles.size();
    // The triangles on each undirected edge.
    std::unordered_map<uint64_t, std::vector<int>> on_edge;
    on_edge.reserve(count * 3);
    auto undirected = [](int a, int b) {
        return uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b));
    };
    for (size_t f = 0; f < count; ++f)
        for (int k = 0; k < 3; ++k)
            on_edge[undirected(piece->triangles[f][k], piece->triangles[f][(k + 1) % 3])].push_back(int(f));
    auto runs = [&](int f, int a, int b) {  // whether triangle f runs a -> b
        const auto &t = piece->triangles[size_t(f)];
        for (int k = 0; k < 3; ++k)
            if (t[k] == a && t[(k + 1) % 3] == b)
                return true;
        return false;
    };
    std::vector<signed char> turn(count, -1);  // -1 not reached, 0 keep, 1 turn
    // Parts of a piece may meet at a vertex alone, where the walk can't cross, so each triangle
    // still unreached starts a walk of its own and provisionally keeps its winding.
    for (size_t start = 0; start < count; ++start) {
        if (turn[start] >= 0)
            continue;
        turn[start] = 0;
        std::vector<int> queue = {int(start)};
        for (size_t i = 0; i < queue.size(); ++i) {
            const int f = queue[i];
            const auto &t = piece->triangles[size_t(f)];
            for (int k = 0; k < 3; ++k) {
                // As f will run the edge once turned or not.
                int a = t[k], b = t[(k + 1) % 3];
                if (turn[size_t(f)])
                    std::swap(a, b);
                const std::vector<int> &sharing = on_edge[undirected(a, b)];
                if (sharing.size() > 2)
                    return false;
                for (int g : sharing) {
                    if (g == f)
                        continue;
                    // g must run the edge b -> a.
                    const signed char want = runs(g, b, a) ? 0 : 1;
                    // A triangle reached before must already have the turn this edge asks of it.
                    // Going round a Moebius band, the walk comes back asking for the opposite, and
                    // no winding fits.
                    if (turn[size_t(g)] < 0) {
                        turn[size_t(g)] = want;
                        queue.push_back(g);
                    } else if (turn[size_t(g)] != want) {
                        return false;
                    }
                }
            }
        }
    }
    // Which way round the whole piece goes: closed, the way that encloses
    // a positive volume; open, the way most of its area was wound.
    const bool closed = boundary_loops(*piece).empty();
    double kept = 0, turned = 0, volume = 0;
    for (size_t f = 0; f < count; ++f) {
        const auto &t = piece->triangles[f];
        const point3 a = piece->positions[size_t(t[0])], b = piece->positions[size_t(t[1])],
                     c = piece->positions[size_t(t[2])];
        (turn[f] ? turned : kept) += triangle_area(a, b, c);
        // The signed volume of the tetrahedron from the origin to this triangle. Reversing a
        // triangle changes the sign, so the turn can be counted here without being made. Over a
        // closed surface wound one way the sum is the enclosed volume, wherever the origin lies.
        const double signed_volume = (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x)
                                      + a.z * (b.x * c.y - b.y * c.x)) / 6;
        volume += turn[f] ? -signed_volume : signed_volume;
    }
    const bool all_over = closed ? volume < 0 : turned > kept;
    // `turn` is relative to the triangles the walks began at, so when the whole piece is to go the
    // other way, those marked 0 are the ones swapped. Exchanging two corners reverses the winding:
    // (0, 1, 2) becomes (0, 2, 1).
    for (size_t f = 0; f < count; ++f)
        if (bool(turn[f]) != all_over)
            std::swap(piece->triangles[f][1], piece->triangles[f][2]);
    piece->loops = boundary_loops(*piece);
    return true;
}

// A flat quad written as two triangles is cut along one of its
// diagonals, and which one is the modeller's chance: a harmonic map over
// the midpoint cuts then follows that diagonal (a cube's faces cut one way
// or the other fit 0 % or 3.5 % apart).  Cutting the shared diagonal at
// its middle as well gives a parallelogram's four triangles round its
// centre, the same whichever diagonal it was cut along.  A pair is two
// triangles whose longest edge is the one they share and whose planes
// agree to 1e-6 (a face the modeller made flat); such a shared edge lies
// inside the pair, so it is convex there.
static void cut_flat_quads_at_centre(surface_piece *piece)
{
    const auto &p = piece->positions;
    auto cross = [](point3 e, point3 f) {
        return point3{e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x};
    };
    auto dot = [](point3 a, point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    const size_t count = piece->triangles.size();
    // Each triangle's longest edge, as the corner opposite it.
    std::vector<int> longest(count, 0);
    std::unordered_map<uint64_t, std::vector<size_t>> by_edge;
    auto key = [](int a, int b) { return uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b)); };
    for (size_t f = 0; f < count; ++f) {
        const auto &t = piece->triangles[f];
        double most = -1;
        for (int k = 0; k < 3; ++k) {
            const point3 e = minus(p[size_t(t[(k + 2) % 3])], p[size_t(t[(k + 1) % 3])]);
            // Among equally long edges the first is kept, so each triangle offers just one edge
            // for pairing.
            if (dot(e, e) > most) {
                most = dot(e, e);
                longest[f] = k;
            }
        }
        // Filed under its longest edge alone, so a list of two means that edge is the longest of
        // both triangles.
        by_edge[key(t[(longest[f] + 1) % 3], t[(longest[f] + 2) % 3])].push_back(f);
    }
    std::vector<std::array<int, 3>> cut;
    cut.reserve(count * 2);
    std::vector<char> done(count, 0);
    for (size_t f = 0; f < count; ++f) {
        if (done[f])
            continue;
        const auto &t = piece->triangles[f];
        const int a = t[(longest[f] + 1) % 3], b = t[(longest[f] + 2) % 3];
        const std::vector<size_t> &pair = by_edge[key(a, b)];
        const size_t g = pair.size() == 2 ? (pair[0] == f ? pair[1] : pair[0]) : f;
        bool flat = g != f && !done[g];
        if (flat) {
            const auto &s = piece->triangles[g];
            const point3 n = cross(minus(p[size_t(t[1])], p[size_t(t[0])]), minus(p[size_t(t[2])], p[size_t(t[0])])),
                         m = cross(minus(p[size_t(s[1])], p[size_t(s[0])]), minus(p[size_t(s[2])], p[size_t(s[0])]));
            // Compares squared cosines, which needs no square roots and lets the planes differ by
            // about 0.001 radian. The sign test turns away triangles folded back on each other or
            // wound against each other, and also one without area, whose product is 0.
            flat = dot(n, m) > 0 && dot(n, m) * dot(n, m) >= (1 - 1e-6) * dot(n, n) * dot(m, m);
        }
        if (!flat) {
            cut.push_back(t);
            done[f] = 1;
            continue;
        }
        const int middle = int(piece->positions.size());
        const point3 pa = p[size_t(a)], pb = p[size_t(b)];
        piece->positions.push_back({(pa.x + pb.x) / 2, (pa.y + pb.y) / 2, (pa.z + pb.z) / 2});
        for (size_t h : {f, g}) {
            // The triangle's corners from the one opposite the shared edge.
            const auto &r = piece->triangles[h];
            const int k = longest[h];
            // Both halves keep the triangle's winding. For a square cut as (0, 1, 2) and (0, 2,
            // 3), with m the middle of 0-2, the first gives (1, 2, m) and (1, m, 0), the second
            // (3, 0, m) and (3, m, 2).
            cut.push_back({r[size_t(k)], r[size_t((k + 1) % 3)], middle});
            cut.push_back({r[size_t(k)], middle, r[size_t((k + 2) % 3)]});
            done[h] = 1;
        }
    }
    piece->triangles.swap(cut);
}

void refine_piece(surface_piece *piece, size_t at_least)
{
    if (piece->triangles.empty())
        return;
    // A piece that has enough triangles already is not cut at all, quads included.
    if (piece->triangles.size() < at_least)
        cut_flat_quads_at_centre(piece);
    // Each pass makes four times as many, so the count can end well past `at_least`: a cube of 12
    // becomes 24 by its quads, then 96, and 384 if 100 were asked for.
    while (piece->triangles.size() < at_least) {
        std::unordered_map<uint64_t, int> middles;
        auto middle = [&](int a, int b) {
            const uint64_t key = uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b));
            // Keyed by the edge whichever way it is run, so both neighbours get the same new
            // vertex. A vertex each would open the surface along every edge, as positions are not
            // welded again.
            const auto [at, added] = middles.emplace(key, int(piece->positions.size()));
            if (added) {
                const point3 p = piece->positions[size_t(a)], q = piece->positions[size_t(b)];
                piece->positions.push_back({(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2});
            }
            return at->second;
        };
        std::vector<std::array<int, 3>> cut;
        cut.reserve(piece->triangles.size() * 4);
        for (const auto &t : piece->triangles) {
            const int ab = middle(t[0], t[1]), bc = middle(t[1], t[2]), ca = middle(t[2], t[0]);
            // Three triangles at the corners and one between the midpoints, all in the old
            // winding. They lie in the old triangle's plane and fill it, so the piece's area still
            // holds.
            cut.push_back({t[0], ab, ca});
            cut.push_back({ab, t[1], bc});
            cut.push_back({ca, bc, t[2]});
            cut.push_back({ab, bc, ca});
        }
        piece->triangles.swap(cut);
    }
    // The old loops lack the new midpoints, which now divide each open edge in two.
    piece->loops = boundary_loops(*piece);
}

// Triangle i's corners land at 3i to 3i + 2, so an index built from this list gives its triangles
// the same numbers as the piece does.
std::vector<point3> piece_corners(const surface_piece &piece)
{
    std::vector<point3> corners;
    corners.reserve(piece.triangles.size() * 3);
    for (const auto &t : piece.triangles)
        for (int v : t)
            corners.push_back(piece.positions[size_t(v)]);
    return corners;
}
