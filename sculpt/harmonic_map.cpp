#include "harmonic_map.h"

#include <Eigen/Eigenvalues>
#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <queue>
#include <unordered_map>

namespace {

using sparse = Eigen::SparseMatrix<double>;

// The cotangent weight of each triangle's edge opposite corner k (Pinkall
// and Polthier), half the cotangent of the angle there, clamped to a small
// positive floor: with every weight positive each solved value is a
// weighted mean of its neighbours, so a mapping onto a convex border
// folds no triangle (Tutte, Floater), and near-degenerate triangles cannot
// make the system indefinite.
std::vector<double> cotangent_weights(const surface_piece &piece)
{
    std::vector<double> w(piece.triangles.size() * 3);
    for (size_t f = 0; f < piece.triangles.size(); ++f) {
        const auto &t = piece.triangles[f];
        for (int k = 0; k < 3; ++k) {
            const point3 a = piece.positions[t[k]], b = piece.positions[t[(k + 1) % 3]],
                         c = piece.positions[t[(k + 2) % 3]];
            const point3 e = minus(b, a), g = minus(c, a);
            const double area2 = length(cross(e, g));
            const double cot = dot(e, g) / std::max(area2, 1e-300);
            w[f * 3 + k] = std::clamp(0.5 * cot, 1e-3, 1e3);
        }
    }
    return w;
}

// Solves the weighted Laplace equation for the vertices not `fixed`, the
// fixed ones holding `value`, over the triangles `used` (all when empty).
// Each triangle's edge opposite corner k (index f * 3 + k) may carry a
// jump: the energy of that edge is w (x_a - x_b + jump)^2, a from corner
// k + 1, b from corner k + 2, so that a cut's offsets or a closed one-form
// can be solved for.  Several right-hand sides share one factorization:
// `values` holds one vector per side.
bool solve_laplace(const surface_piece &piece, const std::vector<double> &weights, const std::vector<char> &used,
                   const std::vector<char> &fixed, std::vector<std::vector<double>> *values,
                   const std::vector<double> *jumps)
{
    const size_t n = piece.positions.size();
    std::vector<int> unknown(n, -1);
    int count = 0;
    for (size_t i = 0; i < n; ++i)
        if (!fixed[i])
            unknown[i] = count++;
    if (count == 0)
        return true;
    std::vector<Eigen::Triplet<double>> entries;
    entries.reserve(piece.triangles.size() * 12);
    std::vector<Eigen::VectorXd> rhs(values->size(), Eigen::VectorXd::Zero(count));
    for (size_t f = 0; f < piece.triangles.size(); ++f) {
        if (!used.empty() && !used[f])
            continue;
        const auto &t = piece.triangles[f];
        for (int k = 0; k < 3; ++k) {
            // The edge opposite corner k joins corners k + 1 and k + 2.
            const int ca = (k + 1) % 3, cb = (k + 2) % 3;
            const int a = t[ca], b = t[cb];
            const double w = weights[f * 3 + k];
            // Energy w (x_a + o_a - x_b - o_b)^2: its gradient's terms.
            const double jump = jumps ? (*jumps)[f * 3 + k] : 0;
            const int ia = unknown[a], ib = unknown[b];
            if (ia >= 0) {
                entries.emplace_back(ia, ia, w);
                for (size_t r = 0; r < rhs.size(); ++r)
                    rhs[r][ia] -= w * jump;
            }
            if (ib >= 0) {
                entries.emplace_back(ib, ib, w);
                for (size_t r = 0; r < rhs.size(); ++r)
                    rhs[r][ib] += w * jump;
            }
            if (ia >= 0 && ib >= 0) {
                entries.emplace_back(ia, ib, -w);
                entries.emplace_back(ib, ia, -w);
            } else if (ia >= 0) {
                for (size_t r = 0; r < rhs.size(); ++r)
                    rhs[r][ia] += w * (*values)[r][b];
            } else if (ib >= 0) {
                for (size_t r = 0; r < rhs.size(); ++r)
                    rhs[r][ib] += w * (*values)[r][a];
            }
        }
    }
    sparse matrix(count, count);
    matrix.setFromTriplets(entries.begin(), entries.end());
    // A vertex that no used triangle reaches has an empty row: hold it.
    for (int i = 0; i < count; ++i)
        if (matrix.coeff(i, i) == 0)
            matrix.coeffRef(i, i) = 1;
    Eigen::SimplicialLDLT<sparse> solver(matrix);
    if (solver.info() != Eigen::Success)
        return false;
    for (size_t r = 0; r < rhs.size(); ++r) {
        const Eigen::VectorXd x = solver.solve(rhs[r]);
        if (solver.info() != Eigen::Success)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (unknown[i] >= 0)
                (*values)[r][i] = x[unknown[i]];
    }
    return true;
}

// Vertex neighbours, for the shortest paths.
std::vector<std::vector<int>> neighbours_of(const surface_piece &piece)
{
    std::vector<std::vector<int>> near(piece.positions.size());
    for (const auto &t : piece.triangles)
        for (int k = 0; k < 3; ++k) {
            near[t[k]].push_back(t[(k + 1) % 3]);
            near[t[(k + 1) % 3]].push_back(t[k]);
        }
    for (auto &list : near) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return near;
}

// The shortest chain of edges from any vertex of `from` to any of `to`,
// from its end in `from` on (Dijkstra's algorithm).
std::vector<int> shortest_path(const surface_piece &piece, const std::vector<int> &from,
                               const std::vector<char> &to)
{
    const std::vector<std::vector<int>> near = neighbours_of(piece);
    std::vector<double> distance(piece.positions.size(), INFINITY);
    std::vector<int> previous(piece.positions.size(), -1);
    using entry = std::pair<double, int>;
    std::priority_queue<entry, std::vector<entry>, std::greater<entry>> queue;
    for (int v : from) {
        distance[v] = 0;
        queue.push({0, v});
    }
    while (!queue.empty()) {
        const auto [d, v] = queue.top();
        queue.pop();
        if (d > distance[v])
            continue;
        if (to[v]) {
            std::vector<int> path;
            for (int at = v; at >= 0; at = previous[at])
                path.push_back(at);
            std::reverse(path.begin(), path.end());
            return path;
        }
        for (int w : near[v]) {
            const double e = d + length(minus(piece.positions[w], piece.positions[v]));
            if (e < distance[w]) {
                distance[w] = e;
                previous[w] = v;
                queue.push({e, w});
            }
        }
    }
    return {};
}

// The vertex farthest from `from` along the edges (Dijkstra's algorithm).
int farthest_vertex(const surface_piece &piece, const std::vector<std::vector<int>> &near, int from)
{
    std::vector<double> distance(piece.positions.size(), INFINITY);
    using entry = std::pair<double, int>;
    std::priority_queue<entry, std::vector<entry>, std::greater<entry>> queue;
    distance[size_t(from)] = 0;
    queue.push({0, from});
    int last = from;
    while (!queue.empty()) {
        const auto [d, v] = queue.top();
        queue.pop();
        if (d > distance[size_t(v)])
            continue;
        last = v;  // popped in order of distance: the last is the farthest
        for (int w : near[size_t(v)]) {
            const double e = d + length(minus(piece.positions[size_t(w)], piece.positions[size_t(v)]));
            if (e < distance[size_t(w)]) {
                distance[size_t(w)] = e;
                queue.push({e, w});
            }
        }
    }
    return last;
}

uint64_t edge_key(int a, int b)
{
    return uint64_t(uint32_t(a)) << 32 | uint32_t(b);
}

int find_root(std::vector<int> &parent, int i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// The offset of each corner of the used triangles across the cut `path`:
// around each vertex of the path the triangles fall into two fans, split by
// the path's edges; those on the path's left (where a triangle runs through
// a path edge in the path's direction) keep the vertex's value, those on
// its right get 1 more.
std::vector<double> cut_offsets(const surface_piece &piece, const std::vector<char> &used,
                                const std::vector<int> &path)
{
    const size_t corners = piece.triangles.size() * 3;
    std::unordered_map<uint64_t, int> half_edge;  // a -> b: the corner of a in its triangle
    half_edge.reserve(corners);
    for (size_t f = 0; f < piece.triangles.size(); ++f)
        if (used[f])
            for (int k = 0; k < 3; ++k)
                half_edge[edge_key(piece.triangles[f][k], piece.triangles[f][(k + 1) % 3])] = int(f * 3 + k);
    std::unordered_map<uint64_t, char> on_path;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        on_path[edge_key(path[i], path[i + 1])] = 1;
        on_path[edge_key(path[i + 1], path[i])] = 1;
    }
    std::vector<int> parent(corners);
    std::iota(parent.begin(), parent.end(), 0);
    for (size_t f = 0; f < piece.triangles.size(); ++f) {
        if (!used[f])
            continue;
        for (int k = 0; k < 3; ++k) {
            const int a = piece.triangles[f][k], b = piece.triangles[f][(k + 1) % 3];
            if (on_path.count(edge_key(a, b)))
                continue;
            const auto twin = half_edge.find(edge_key(b, a));
            if (twin == half_edge.end())
                continue;
            const int g = twin->second / 3, j = twin->second % 3;  // b -> a is corner j of g
            const int pairs[2][2] = {{int(f * 3 + k), g * 3 + (j + 1) % 3},
                                     {int(f * 3 + (k + 1) % 3), g * 3 + j}};
            for (const auto &p : pairs) {
                const int x = find_root(parent, p[0]), y = find_root(parent, p[1]);
                if (x != y)
                    parent[y] = x;
            }
        }
    }
    std::vector<char> left(corners, 0);
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const auto at = half_edge.find(edge_key(path[i], path[i + 1]));
        if (at == half_edge.end())
            continue;
        const int f = at->second / 3, k = at->second % 3;
        left[find_root(parent, f * 3 + k)] = 1;
        left[find_root(parent, f * 3 + (k + 1) % 3)] = 1;
    }
    std::vector<char> on_cut(piece.positions.size(), 0);
    for (int v : path)
        on_cut[v] = 1;
    std::vector<double> offsets(corners, 0);
    for (size_t f = 0; f < piece.triangles.size(); ++f)
        if (used[f])
            for (int k = 0; k < 3; ++k) {
                const size_t c = f * 3 + k;
                if (on_cut[piece.triangles[f][k]] && !left[find_root(parent, int(c))])
                    offsets[c] = 1;
            }
    return offsets;
}

double signed_uv_area(const surface_parameterization &p, size_t f)
{
    const double *u = &p.u[f * 3], *v = &p.v[f * 3];
    return 0.5 * ((u[1] - u[0]) * (v[2] - v[0]) - (u[2] - u[0]) * (v[1] - v[0]));
}

// u around, v along: u solved with the jump across `path` over the `used`
// triangles, then turned so that the triangles wind counter-clockwise and
// shifted to start at 0.
bool fill_periodic_u(const surface_piece &piece, const std::vector<double> &weights,
                     const std::vector<char> &used, const std::vector<int> &path, const std::vector<double> &v,
                     surface_parameterization *out)
{
    const std::vector<double> offsets = cut_offsets(piece, used, path);
    std::vector<double> jumps(offsets.size());
    for (size_t c = 0; c < offsets.size(); ++c)
        jumps[c] = offsets[c - c % 3 + (c + 1) % 3] - offsets[c - c % 3 + (c + 2) % 3];
    std::vector<char> fixed(piece.positions.size(), 1);
    for (size_t f = 0; f < piece.triangles.size(); ++f)
        if (used[f])
            for (int i : piece.triangles[f])
                fixed[i] = 0;
    // One vertex holds u = 0; the rest follow, since no flux leaves the
    // loops (their values are free) and only differences count.
    fixed[path[path.size() / 2]] = 1;
    std::vector<std::vector<double>> values(1, std::vector<double>(piece.positions.size(), 0));
    if (!solve_laplace(piece, weights, used, fixed, &values, &jumps))
        return false;
    const std::vector<double> &u = values[0];
    const size_t corners = piece.triangles.size() * 3;
    out->u.assign(corners, 0);
    out->v.assign(corners, 0);
    out->pole.assign(corners, 0);
    for (size_t f = 0; f < piece.triangles.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            const int i = piece.triangles[f][k];
            out->u[f * 3 + k] = u[i] + offsets[f * 3 + k];
            out->v[f * 3 + k] = v[i];
        }
    double area = 0;
    for (size_t f = 0; f < piece.triangles.size(); ++f)
        if (used[f])
            area += signed_uv_area(*out, f);
    const double sign = area < 0 ? -1 : 1;
    double low = INFINITY;
    for (size_t c = 0; c < corners; ++c) {
        out->u[c] *= sign;
        if (!out->pole[c])
            low = std::min(low, out->u[c]);
    }
    for (size_t c = 0; c < corners; ++c)
        out->u[c] -= low;
    return true;
}

// The boundary turn at each vertex of a loop: pi less the angles its
// triangles make there; about pi / 2 at a sheet's corner, 0 along a side.
std::vector<double> loop_turns(const surface_piece &piece, const std::vector<int> &loop)
{
    std::unordered_map<int, double> angle;
    for (int v : loop)
        angle[v] = 0;
    for (const auto &t : piece.triangles)
        for (int k = 0; k < 3; ++k) {
            const auto at = angle.find(t[k]);
            if (at == angle.end())
                continue;
            const point3 e = minus(piece.positions[t[(k + 1) % 3]], piece.positions[t[k]]),
                         g = minus(piece.positions[t[(k + 2) % 3]], piece.positions[t[k]]);
            at->second += std::atan2(length(cross(e, g)), dot(e, g));
        }
    std::vector<double> turns;
    for (int v : loop)
        turns.push_back(3.14159265358979323846 - angle[v]);
    return turns;
}

// Four corners of a loop (indices into it, in its order): its sharpest
// turns, a sixth of the way round apart at least; where fewer than four
// turn sharply, the rest split the longest stretches between those chosen.
std::vector<size_t> square_corners(const surface_piece &piece, const std::vector<int> &loop,
                                   const std::vector<double> &along, double perimeter)
{
    const std::vector<double> turns = loop_turns(piece, loop);
    std::vector<size_t> order(loop.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return turns[a] > turns[b]; });
    auto apart = [&](size_t a, size_t b) {
        const double d = std::fabs(along[a] - along[b]);
        return std::min(d, perimeter - d);
    };
    constexpr double SHARP = 3.14159265358979323846 / 6;
    std::vector<size_t> chosen;
    for (size_t i : order) {
        if (chosen.size() == 4 || turns[i] < SHARP)
            break;
        if (std::all_of(chosen.begin(), chosen.end(), [&](size_t c) { return apart(c, i) > perimeter / 6; }))
            chosen.push_back(i);
    }
    if (chosen.empty())
        chosen.push_back(order.empty() ? 0 : order[0]);
    while (chosen.size() < 4) {
        std::sort(chosen.begin(), chosen.end());
        double longest = -1, middle = 0;
        for (size_t k = 0; k < chosen.size(); ++k) {
            const double from = along[chosen[k]];
            double to = k + 1 < chosen.size() ? along[chosen[k + 1]] : along[chosen[0]] + perimeter;
            if (to - from > longest) {
                longest = to - from;
                middle = std::fmod(from + longest / 2, perimeter);
            }
        }
        size_t best = 0;
        for (size_t i = 1; i < loop.size(); ++i)
            if (std::fabs(along[i] - middle) < std::fabs(along[best] - middle))
                best = i;
        if (std::find(chosen.begin(), chosen.end(), best) != chosen.end())
            break;  // a loop of too few vertices
        chosen.push_back(best);
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

bool parameterize_plane(const surface_piece &piece, surface_parameterization *out, std::string *error)
{
    if (piece.loops.size() != 1) {
        *error = "a plane needs a surface with one open edge loop";
        return false;
    }
    const std::vector<int> &loop = piece.loops[0];
    std::vector<double> along(loop.size(), 0);
    for (size_t i = 1; i < loop.size(); ++i)
        along[i] = along[i - 1] + length(minus(piece.positions[loop[i]], piece.positions[loop[i - 1]]));
    const double perimeter = along.back() + length(minus(piece.positions[loop[0]], piece.positions[loop.back()]));
    const std::vector<size_t> corners = square_corners(piece, loop, along, perimeter);
    if (corners.size() < 4) {
        *error = "its open edge has fewer than four vertices";
        return false;
    }
    // The loop runs with the surface on its left, so its sides go round the
    // square counter-clockwise: bottom, right, top, left.
    static const double square[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    std::vector<std::vector<double>> values(2, std::vector<double>(piece.positions.size(), 0));
    std::vector<char> fixed(piece.positions.size(), 0);
    for (int side = 0; side < 4; ++side) {
        const size_t from = corners[size_t(side)], to = corners[size_t(side + 1) % 4];
        const double start = along[from];
        double span = along[to] - start;
        if (span <= 0)
            span += perimeter;
        for (size_t i = from;; i = (i + 1) % loop.size()) {
            double at = along[i] - start;
            if (at < 0)
                at += perimeter;
            const double f = i == to ? 1 : span > 0 ? at / span : 0;
            const int vertex = loop[i];
            if (!fixed[vertex] || i == from) {
                values[0][vertex] = square[side][0] + f * (square[side + 1][0] - square[side][0]);
                values[1][vertex] = square[side][1] + f * (square[side + 1][1] - square[side][1]);
            }
            fixed[vertex] = 1;
            if (i == to)
                break;
        }
    }
    const std::vector<double> weights = cotangent_weights(piece);
    if (!solve_laplace(piece, weights, {}, fixed, &values, nullptr)) {
        *error = "the surface's layout could not be solved";
        return false;
    }
    const size_t count = piece.triangles.size() * 3;
    out->u.resize(count);
    out->v.resize(count);
    out->pole.assign(count, 0);
    for (size_t f = 0; f < piece.triangles.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            out->u[f * 3 + k] = values[0][piece.triangles[f][k]];
            out->v[f * 3 + k] = values[1][piece.triangles[f][k]];
        }
    return true;
}

bool parameterize_cylinder(const surface_piece &piece, surface_parameterization *out, std::string *error)
{
    if (piece.loops.size() != 2) {
        *error = "a cylinder needs a surface with two open edge loops";
        return false;
    }
    const size_t n = piece.positions.size();
    std::vector<char> fixed(n, 0), end(n, 0);
    std::vector<std::vector<double>> values(1, std::vector<double>(n, 0));
    for (int v : piece.loops[0])
        fixed[v] = 1;
    for (int v : piece.loops[1]) {
        fixed[v] = end[v] = 1;
        values[0][v] = 1;
    }
    const std::vector<double> weights = cotangent_weights(piece);
    const std::vector<int> path = shortest_path(piece, piece.loops[0], end);
    if (path.size() < 2 || !solve_laplace(piece, weights, {}, fixed, &values, nullptr)) {
        *error = "the surface's layout could not be solved";
        return false;
    }
    const std::vector<char> used(piece.triangles.size(), 1);
    if (!fill_periodic_u(piece, weights, used, path, values[0], out)) {
        *error = "the surface's layout could not be solved";
        return false;
    }
    return true;
}

bool parameterize_sphere(const surface_piece &piece, int south, int north, surface_parameterization *out,
                         std::string *error)
{
    if (!piece.loops.empty()) {
        *error = "a sphere needs a closed surface";
        return false;
    }
    const size_t n = piece.positions.size();
    std::vector<char> fixed(n, 0), end(n, 0);
    std::vector<std::vector<double>> values(1, std::vector<double>(n, 0));
    fixed[south] = fixed[north] = end[north] = 1;
    values[0][north] = 1;
    const std::vector<double> weights = cotangent_weights(piece);
    if (south == north || !solve_laplace(piece, weights, {}, fixed, &values, nullptr)) {
        *error = "the surface's layout could not be solved";
        return false;
    }
    // Round the poles u has no value: their fans are left out of its solve,
    // which leaves a tube whose loops are the fans' rims.
    std::vector<char> used(piece.triangles.size(), 1);
    for (size_t f = 0; f < piece.triangles.size(); ++f)
        for (int i : piece.triangles[f])
            if (i == south || i == north)
                used[f] = 0;
    const std::vector<int> path = shortest_path(piece, {south}, end);
    if (path.size() < 3 || !fill_periodic_u(piece, weights, used, path, values[0], out)) {
        *error = "the surface's layout could not be solved";
        return false;
    }
    for (size_t f = 0; f < piece.triangles.size(); ++f) {
        if (used[f])
            continue;
        // The fans had no part in u's solve, so their corners on the cut
        // hold its left side's value: each rim edge is unwrapped to run
        // the short way round.
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j) {
                const size_t a = f * 3 + k, b = f * 3 + j;
                const int ia = piece.triangles[f][k], ib = piece.triangles[f][j];
                if (ia != south && ia != north && ib != south && ib != north && out->u[b] - out->u[a] > 0.5)
                    out->u[a] += 1;
            }
        // A pole's corner takes the mean u of the other two until the
        // lookup gives it the u asked for.
        double sum = 0;
        int others = 0;
        for (int k = 0; k < 3; ++k) {
            const int i = piece.triangles[f][k];
            out->pole[f * 3 + k] = i == south || i == north;
            if (!out->pole[f * 3 + k]) {
                sum += out->u[f * 3 + k];
                ++others;
            }
        }
        for (int k = 0; k < 3; ++k)
            if (out->pole[f * 3 + k])
                out->u[f * 3 + k] = others ? sum / others : 0;
    }
    return true;
}


// The two closed one-forms a torus's layout takes its periods from, by
// Eppstein's tree-cotree split: a spanning tree of the edges, a spanning
// tree of the faces across the other edges, and the two edges left over,
// each closing a loop of faces.  Each form is 1 on the edges its loop
// crosses (from the face left of the edge to the face right of it), so it
// is closed, and its period round a loop of edges is how often the loop
// crosses that loop of faces.  Per triangle edge, as solve_laplace's
// jumps index them: the form along corner k + 1 -> k + 2.
bool torus_forms(const surface_piece &piece, std::vector<double> forms[2])
{
    const size_t faces = piece.triangles.size();
    std::unordered_map<uint64_t, int> half_edge;  // a -> b: its face
    half_edge.reserve(faces * 3);
    for (size_t f = 0; f < faces; ++f)
        for (int k = 0; k < 3; ++k)
            half_edge[edge_key(piece.triangles[f][k], piece.triangles[f][(k + 1) % 3])] = int(f);
    auto undirected = [](int a, int b) { return edge_key(std::min(a, b), std::max(a, b)); };

    std::unordered_map<uint64_t, char> in_tree;
    {
        const std::vector<std::vector<int>> near = neighbours_of(piece);
        std::vector<char> reached(piece.positions.size(), 0);
        std::vector<int> queue = {piece.triangles[0][0]};
        reached[size_t(queue[0])] = 1;
        for (size_t i = 0; i < queue.size(); ++i)
            for (int w : near[size_t(queue[i])])
                if (!reached[size_t(w)]) {
                    reached[size_t(w)] = 1;
                    in_tree[undirected(queue[i], w)] = 1;
                    queue.push_back(w);
                }
    }
    std::vector<int> parent(faces, -1), depth(faces, 0);
    std::unordered_map<uint64_t, char> in_cotree;
    {
        std::vector<char> reached(faces, 0);
        std::vector<int> queue = {0};
        reached[0] = 1;
        for (size_t i = 0; i < queue.size(); ++i) {
            const int f = queue[i];
            for (int k = 0; k < 3; ++k) {
                const int a = piece.triangles[size_t(f)][k], b = piece.triangles[size_t(f)][(k + 1) % 3];
                const auto twin = half_edge.find(edge_key(b, a));
                if (twin == half_edge.end() || in_tree.count(undirected(a, b)) || reached[size_t(twin->second)])
                    continue;
                reached[size_t(twin->second)] = 1;
                in_cotree[undirected(a, b)] = 1;
                parent[size_t(twin->second)] = f;
                depth[size_t(twin->second)] = depth[size_t(f)] + 1;
                queue.push_back(twin->second);
            }
        }
    }
    // The form's value on each undirected edge, for its lower -> higher end.
    std::unordered_map<uint64_t, double> value[2];
    // Crossing from face `from` to its neighbour `to`: +1 along the edge as `from` runs it.
    auto cross = [&](int from, int to, std::unordered_map<uint64_t, double> &form) {
        for (int k = 0; k < 3; ++k) {
            const int a = piece.triangles[size_t(from)][k], b = piece.triangles[size_t(from)][(k + 1) % 3];
            const auto twin = half_edge.find(edge_key(b, a));
            if (twin != half_edge.end() && twin->second == to) {
                form[undirected(a, b)] += a < b ? 1 : -1;
                return;
            }
        }
    };
    int found = 0;
    for (size_t f = 0; f < faces && found < 3; ++f)
        for (int k = 0; k < 3 && found < 3; ++k) {
            const int a = piece.triangles[f][k], b = piece.triangles[f][(k + 1) % 3];
            const auto twin = half_edge.find(edge_key(b, a));
            if (a > b || twin == half_edge.end() || in_tree.count(undirected(a, b))
                || in_cotree.count(undirected(a, b)))
                continue;
            if (found == 2) {
                ++found;  // more than one handle
                break;
            }
            std::unordered_map<uint64_t, double> &form = value[found++];
            // Across the edge from f to its twin, then back through the
            // face tree: up from the twin to the common ancestor, down to f.
            int x = twin->second, y = int(f);
            cross(int(f), x, form);
            std::vector<int> down;
            while (x != y) {
                if (depth[size_t(x)] >= depth[size_t(y)]) {
                    cross(x, parent[size_t(x)], form);
                    x = parent[size_t(x)];
                } else {
                    down.push_back(y);
                    y = parent[size_t(y)];
                }
            }
            for (auto at = down.rbegin(); at != down.rend(); ++at)
                cross(parent[size_t(*at)], *at, form);
        }
    if (found != 2)
        return false;
    for (int i = 0; i < 2; ++i) {
        forms[i].assign(faces * 3, 0);
        for (size_t f = 0; f < faces; ++f)
            for (int k = 0; k < 3; ++k) {
                const int a = piece.triangles[f][(k + 1) % 3], b = piece.triangles[f][(k + 2) % 3];
                const auto at = value[i].find(undirected(a, b));
                if (at != value[i].end())
                    forms[i][f * 3 + k] = a < b ? at->second : -at->second;
            }
    }
    return true;
}

bool parameterize_torus(const surface_piece &piece, surface_parameterization *out, std::string *error)
{
    std::vector<double> forms[2];
    if (!piece.loops.empty() || !torus_forms(piece, forms)) {
        *error = "a torus needs a closed surface with one handle";
        return false;
    }
    const size_t n = piece.positions.size(), corners = piece.triangles.size() * 3;
    const std::vector<double> weights = cotangent_weights(piece);
    // Each form made harmonic: x minimizing the energy of dx + form, whose
    // edge values, form + x_b - x_a, keep the form's periods.
    std::vector<double> harmonic[2];
    std::vector<char> fixed(n, 0);
    fixed[size_t(piece.triangles[0][0])] = 1;
    for (int i = 0; i < 2; ++i) {
        std::vector<double> jumps(corners);
        for (size_t c = 0; c < corners; ++c)
            jumps[c] = -forms[i][c];
        std::vector<std::vector<double>> values(1, std::vector<double>(n, 0));
        if (!solve_laplace(piece, weights, {}, fixed, &values, &jumps)) {
            *error = "the surface's layout could not be solved";
            return false;
        }
        harmonic[i].resize(corners);
        for (size_t f = 0; f < piece.triangles.size(); ++f)
            for (int k = 0; k < 3; ++k) {
                const int a = piece.triangles[f][(k + 1) % 3], b = piece.triangles[f][(k + 2) % 3];
                harmonic[i][f * 3 + k] = values[0][size_t(b)] - values[0][size_t(a)] + forms[i][f * 3 + k];
            }
    }
    // Any two forms whose periods make a basis lay the torus over the
    // square once; of them the shortest, nearest to square to each other
    // by their energies (Lagrange and Gauss's reduction), twist it least:
    // one runs round the hole, the other round the tube.
    double gram[2][2] = {{0, 0}, {0, 0}};
    for (size_t c = 0; c < corners; ++c)
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                gram[i][j] += weights[c] * harmonic[i][c] * harmonic[j][c];
    long basis[2][2] = {{1, 0}, {0, 1}};
    auto dot_of = [&](const long *a, const long *b) {
        return a[0] * (gram[0][0] * b[0] + gram[0][1] * b[1]) + a[1] * (gram[1][0] * b[0] + gram[1][1] * b[1]);
    };
    for (int round = 0; round < 64; ++round) {
        if (dot_of(basis[1], basis[1]) < dot_of(basis[0], basis[0]))
            std::swap(basis[0], basis[1]);
        const long mu = std::lround(dot_of(basis[0], basis[1]) / dot_of(basis[0], basis[0]));
        if (mu == 0)
            break;
        basis[1][0] -= mu * basis[0][0];
        basis[1][1] -= mu * basis[0][1];
    }
    // u the longer way round (the smaller energy), each triangle's corners
    // from its first by the form along its edges.
    out->u.assign(corners, 0);
    out->v.assign(corners, 0);
    out->pole.assign(corners, 0);
    std::vector<double> *axes[2] = {&out->u, &out->v};
    for (int axis = 0; axis < 2; ++axis) {
        const long *m = basis[axis];
        for (size_t f = 0; f < piece.triangles.size(); ++f) {
            // Corner 1 from corner 0 along the edge opposite corner 2, corner
            // 2 from corner 0 against the edge opposite corner 1.
            const double along01 = m[0] * harmonic[0][f * 3 + 2] + m[1] * harmonic[1][f * 3 + 2];
            const double along20 = m[0] * harmonic[0][f * 3 + 1] + m[1] * harmonic[1][f * 3 + 1];
            (*axes[axis])[f * 3] = 0;
            (*axes[axis])[f * 3 + 1] = along01;
            (*axes[axis])[f * 3 + 2] = -along20;
        }
    }
    // Place each triangle: its first corner where the forms, summed from
    // the first triangle through the face tree, put it.
    std::vector<double> start_u(n, NAN), start_v(n, NAN);
    {
        std::vector<int> queue = {piece.triangles[0][0]};
        start_u[size_t(queue[0])] = start_v[size_t(queue[0])] = 0;
        std::vector<std::vector<std::pair<int, size_t>>> edges(n);  // neighbour, corner index of the edge
        for (size_t f = 0; f < piece.triangles.size(); ++f)
            for (int k = 0; k < 3; ++k) {
                const int a = piece.triangles[f][(k + 1) % 3], b = piece.triangles[f][(k + 2) % 3];
                edges[size_t(a)].push_back({b, f * 3 + k});
            }
        for (size_t i = 0; i < queue.size(); ++i) {
            const int a = queue[i];
            for (const auto &[b, c] : edges[size_t(a)]) {
                if (!std::isnan(start_u[size_t(b)]))
                    continue;
                const long *mu = basis[0], *mv = basis[1];
                start_u[size_t(b)] = start_u[size_t(a)] + mu[0] * harmonic[0][c] + mu[1] * harmonic[1][c];
                start_v[size_t(b)] = start_v[size_t(a)] + mv[0] * harmonic[0][c] + mv[1] * harmonic[1][c];
                queue.push_back(b);
            }
        }
    }
    double area = 0;
    for (size_t f = 0; f < piece.triangles.size(); ++f) {
        const int first = piece.triangles[f][0];
        const double du = std::floor(start_u[size_t(first)]), dv = std::floor(start_v[size_t(first)]);
        for (int k = 0; k < 3; ++k) {
            out->u[f * 3 + k] += start_u[size_t(first)] - du;
            out->v[f * 3 + k] += start_v[size_t(first)] - dv;
        }
        area += signed_uv_area(*out, f);
    }
    if (area < 0)
        for (size_t f = 0; f < piece.triangles.size(); ++f) {
            const double shift = std::floor(-out->u[f * 3]);
            for (int k = 0; k < 3; ++k)
                out->u[f * 3 + k] = -out->u[f * 3 + k] - shift;
        }
    return true;
}

}  // namespace

bool parameterize_sphere_between(const surface_piece &piece, int south, int north, surface_parameterization *out,
                                 std::string *error)
{
    out->type = SCULPT_SPHERE;
    return parameterize_sphere(piece, south, north, out, error);
}

std::vector<std::pair<int, int>> sphere_pole_candidates(const surface_piece &piece)
{
    // The principal axes of the vertices, weighted by the area round each,
    // so that a finely cut part does not pull the axis its way.
    const size_t n = piece.positions.size();
    std::vector<double> weight(n, 0);
    for (const auto &t : piece.triangles) {
        const double a = length(cross(minus(piece.positions[t[1]], piece.positions[t[0]]),
                                      minus(piece.positions[t[2]], piece.positions[t[0]])))
                         / 6;
        for (int i : t)
            weight[i] += a;
    }
    Eigen::Vector3d mean = Eigen::Vector3d::Zero();
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
        mean += weight[i] * Eigen::Vector3d(piece.positions[i].x, piece.positions[i].y, piece.positions[i].z);
        total += weight[i];
    }
    mean /= std::max(total, 1e-300);
    Eigen::Matrix3d spread = Eigen::Matrix3d::Zero();
    for (size_t i = 0; i < n; ++i) {
        const Eigen::Vector3d d =
            Eigen::Vector3d(piece.positions[i].x, piece.positions[i].y, piece.positions[i].z) - mean;
        spread += weight[i] * d * d.transpose();
    }
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> axes(spread);
    std::vector<std::pair<int, int>> candidates;
    for (int k = 2; k >= 0; --k) {
        // An axis hardly shorter than the longest is as good a guess.
        if (k < 2 && !(axes.eigenvalues()[k] >= POLE_AXIS_SHARE * axes.eigenvalues()[2]))
            break;
        const Eigen::Vector3d axis = axes.eigenvectors().col(k);
        // Where the axis line meets the surface first and last: the ends
        // of a shape, and of a vase the middle of its outer and of its
        // inner bottom, the opening letting the line through.
        double first = INFINITY, last = -INFINITY;
        for (const auto &t : piece.triangles) {
            // Moeller and Trumbore's line-triangle intersection.
            const Eigen::Vector3d a(piece.positions[t[0]].x, piece.positions[t[0]].y, piece.positions[t[0]].z),
                b(piece.positions[t[1]].x, piece.positions[t[1]].y, piece.positions[t[1]].z),
                c(piece.positions[t[2]].x, piece.positions[t[2]].y, piece.positions[t[2]].z);
            const Eigen::Vector3d e = b - a, f = c - a, p = axis.cross(f);
            const double det = e.dot(p);
            if (std::fabs(det) < 1e-300)
                continue;
            const Eigen::Vector3d q = mean - a;
            const double x = q.dot(p) / det;
            const Eigen::Vector3d r = q.cross(e);
            const double y = axis.dot(r) / det;
            if (x < 0 || y < 0 || x + y > 1)
                continue;
            const double along = f.dot(r) / det;
            first = std::min(first, along);
            last = std::max(last, along);
        }
        int south = 0, north = 0;
        if (first < last) {
            const Eigen::Vector3d low = mean + first * axis, high = mean + last * axis;
            double to_low = INFINITY, to_high = INFINITY;
            for (size_t i = 0; i < n; ++i) {
                const Eigen::Vector3d at(piece.positions[i].x, piece.positions[i].y, piece.positions[i].z);
                if ((at - low).norm() < to_low) {
                    to_low = (at - low).norm();
                    south = int(i);
                }
                if ((at - high).norm() < to_high) {
                    to_high = (at - high).norm();
                    north = int(i);
                }
            }
        } else {
            // The line misses (a ring round it): the vertices farthest along
            // it, less their distance from it.
            double low = INFINITY, high = -INFINITY;
            for (size_t i = 0; i < n; ++i) {
                const Eigen::Vector3d d =
                    Eigen::Vector3d(piece.positions[i].x, piece.positions[i].y, piece.positions[i].z) - mean;
                const double along = axis.dot(d), off = (d - along * axis).norm();
                if (along + off < low) {
                    low = along + off;
                    south = int(i);
                }
                if (along - off > high) {
                    high = along - off;
                    north = int(i);
                }
            }
        }
        if (south != north)
            candidates.push_back({south, north});
    }
    // The two points farthest apart along the surface (the far end from
    // the first candidate's pole, and the far end from that): the ends of
    // a shape that bends or folds back into itself, such as a vase with its
    // inside, whose second pole is inside it and no axis points at.
    if (!candidates.empty()) {
        const std::vector<std::vector<int>> near = neighbours_of(piece);
        const int a = farthest_vertex(piece, near, candidates[0].first);
        const int b = farthest_vertex(piece, near, a);
        if (a != b)
            candidates.push_back({a, b});
    }
    return candidates;
}

bool parameterize_piece(const surface_piece &piece, sculpt_type type, surface_parameterization *out,
                        std::string *error)
{
    out->type = type;
    switch (type) {
        case SCULPT_PLANE:
            return parameterize_plane(piece, out, error);
        case SCULPT_CYLINDER:
            return parameterize_cylinder(piece, out, error);
        case SCULPT_SPHERE: {
            const std::vector<std::pair<int, int>> poles = sphere_pole_candidates(piece);
            if (poles.empty()) {
                *error = "the surface has no two points apart to put the poles on";
                return false;
            }
            return parameterize_sphere(piece, poles[0].first, poles[0].second, out, error);
        }
        case SCULPT_TORUS:
            return parameterize_torus(piece, out, error);
    }
    *error = "no such stitching type";
    return false;
}
