#include "surface_topology.h"

#include "standin/standin.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace {

// Disjoint sets with, for each member, whether its orientation is flipped
// against its set's root: joining two faces that run through a shared edge
// the same way needs one of them flipped, and a set that would need a face
// both flipped and not is not orientable.
struct disjoint_sets {
    std::vector<int> parent;
    std::vector<char> flipped;  // against the parent

    explicit disjoint_sets(size_t n) : parent(n), flipped(n, 0)
    {
        for (size_t i = 0; i < n; ++i)
            parent[i] = int(i);
    }
    // The root of `i`, and in `*flip` whether `i` is flipped against it.
    int find(int i, bool *flip = nullptr)
    {
        bool f = false;
        int root = i;
        while (parent[root] != root) {
            f ^= flipped[root] != 0;
            root = parent[root];
        }
        // Point the path at the root, each member keeping its flip against it.
        bool g = f;
        while (parent[i] != root) {
            const int next = parent[i];
            const bool next_flip = g ^ (flipped[i] != 0);
            parent[i] = root;
            flipped[i] = g;
            i = next;
            g = next_flip;
        }
        if (flip)
            *flip = f;
        return root;
    }
    // Joins the sets of `a` and `b` so that b's flip against a's is
    // `relation`; false when they are one set already that holds the other.
    bool join(int a, int b, bool relation = false)
    {
        bool fa, fb;
        const int ra = find(a, &fa), rb = find(b, &fb);
        if (ra == rb)
            return (fa ^ fb) == relation;
        parent[rb] = ra;
        flipped[rb] = fa ^ fb ^ relation;
        return true;
    }
};

struct half_edge {
    uint64_t key;  // the two vertices, the lower first
    int face;
    bool forward;  // runs from the lower vertex to the higher
};

}  // namespace

surface_topology measure_topology(const std::vector<std::vector<int>> &input)
{
    // Vertices renumbered from 0 in order of use; corners repeated in a row
    // (the last after the first included) dropped.
    std::unordered_map<int, int> number;
    std::vector<std::vector<int>> faces;
    for (const std::vector<int> &face : input) {
        std::vector<int> corners;
        for (int v : face) {
            const int n = number.emplace(v, int(number.size())).first->second;
            if (corners.empty() || corners.back() != n)
                corners.push_back(n);
        }
        while (corners.size() > 1 && corners.back() == corners.front())
            corners.pop_back();
        if (corners.size() >= 3)
            faces.push_back(std::move(corners));
    }

    surface_topology t;
    t.faces = int(faces.size());
    std::vector<char> used(number.size(), 0);
    std::vector<half_edge> half_edges;
    for (int f = 0; f < t.faces; ++f)
        for (size_t k = 0; k < faces[f].size(); ++k) {
            const int a = faces[f][k], b = faces[f][(k + 1) % faces[f].size()];
            used[a] = 1;
            const uint32_t low = uint32_t(std::min(a, b)), high = uint32_t(std::max(a, b));
            half_edges.push_back({uint64_t(low) << 32 | high, f, a < b});
        }
    std::sort(half_edges.begin(), half_edges.end(),
              [](const half_edge &x, const half_edge &y) { return x.key < y.key; });

    // Pieces join faces through their vertices; windings join faces through
    // the edges two of them share.
    const size_t vertex_count = number.size();
    disjoint_sets pieces(vertex_count);
    for (const std::vector<int> &face : faces)
        for (int v : face)
            pieces.join(face[0], v);
    disjoint_sets windings(faces.size());
    std::vector<char> piece_unorientable(vertex_count, 0);
    std::vector<std::pair<int, int>> boundary;
    for (size_t i = 0; i < half_edges.size();) {
        size_t j = i;
        while (j < half_edges.size() && half_edges[j].key == half_edges[i].key)
            ++j;
        ++t.edges;
        if (j - i == 1) {
            boundary.push_back({int(half_edges[i].key >> 32), int(half_edges[i].key & 0xffffffffu)});
        } else if (j - i == 2) {
            const half_edge &a = half_edges[i], &b = half_edges[i + 1];
            const bool same_way = a.forward == b.forward;
            t.consistently_wound = t.consistently_wound && !same_way;
            if (!windings.join(a.face, b.face, same_way))
                piece_unorientable[pieces.find(faces[a.face][0])] = 1;
        } else {
            ++t.shared_edges;
        }
        i = j;
    }

    // Per piece: its vertices, edges, faces and boundary loops.
    struct piece_counts {
        int vertices = 0, edges = 0, faces = 0, loops = 0;
    };
    std::unordered_map<int, piece_counts> per_piece;
    for (size_t v = 0; v < vertex_count; ++v)
        if (used[v]) {
            ++t.vertices;
            ++per_piece[pieces.find(int(v))].vertices;
        }
    for (const std::vector<int> &face : faces)
        ++per_piece[pieces.find(face[0])].faces;
    for (size_t i = 0; i < half_edges.size(); ++i)
        if (i == 0 || half_edges[i].key != half_edges[i - 1].key)
            ++per_piece[pieces.find(int(half_edges[i].key >> 32))].edges;
    // A loop is a chain of boundary edges; loops that touch at a vertex
    // count as one.
    disjoint_sets loops(vertex_count);
    std::vector<char> on_boundary(vertex_count, 0);
    for (const auto &[a, b] : boundary) {
        loops.join(a, b);
        on_boundary[a] = on_boundary[b] = 1;
    }
    for (size_t v = 0; v < vertex_count; ++v)
        if (on_boundary[v] && loops.find(int(v)) == int(v)) {
            ++t.boundary_loops;
            ++per_piece[pieces.find(int(v))].loops;
        }

    t.pieces = int(per_piece.size());
    t.euler_characteristic = t.vertices - t.edges + t.faces;
    for (const auto &[root, p] : per_piece) {
        // An orientable surface of genus g with b boundary loops has Euler
        // characteristic 2 - 2g - b.
        const int twice_genus = 2 - p.loops - (p.vertices - p.edges + p.faces);
        if (piece_unorientable[root])
            t.orientable = false;
        else if (twice_genus > 0)
            t.handles += twice_genus / 2;
    }

    if (t.pieces == 1 && t.shared_edges == 0 && t.orientable) {
        t.suggests_type = true;
        if (t.boundary_loops == 0 && t.handles == 0)
            t.suggested = SCULPT_SPHERE;
        else if (t.boundary_loops == 0 && t.handles == 1)
            t.suggested = SCULPT_TORUS;
        else if (t.boundary_loops == 1 && t.handles == 0)
            t.suggested = SCULPT_PLANE;
        else if (t.boundary_loops == 2 && t.handles == 0)
            t.suggested = SCULPT_CYLINDER;
        else
            t.suggests_type = false;
    }
    return t;
}

surface_topology object_topology(ac_object *object)
{
    // Vertices numbered by position, so that a vertex split along a seam of
    // the texture layout is one vertex of the surface.
    struct position_hash {
        size_t operator()(const std::array<uint32_t, 3> &p) const
        {
            return size_t(p[0]) * 0x9e3779b97f4a7c15ull ^ size_t(p[1]) * 0xc2b2ae3d27d4eb4full ^ p[2];
        }
    };
    std::unordered_map<std::array<uint32_t, 3>, int, position_hash> by_position;
    std::unordered_map<const ac_vertex *, int> vertex_number;
    const auto number_of = [&](const ac_vertex *v) {
        const auto known = vertex_number.find(v);
        if (known != vertex_number.end())
            return known->second;
        // +0.0f: -0 and 0 are one position.
        const float xyz[3] = {v->x + 0.0f, v->y + 0.0f, v->z + 0.0f};
        std::array<uint32_t, 3> bits;
        std::memcpy(bits.data(), xyz, sizeof xyz);
        const int n = by_position.emplace(bits, int(by_position.size())).first->second;
        vertex_number.emplace(v, n);
        return n;
    };
    std::vector<std::vector<int>> faces;
    for (ac_list *node = ac_object_get_surfacelist(object); node; node = node->next) {
        ac_surface *surface = static_cast<ac_surface *>(node->item);
        if (host_surface_is_line(surface))
            continue;
        std::vector<int> corners;
        for (ac_list *corner = surface->vertices; corner; corner = corner->next)
            corners.push_back(number_of(static_cast<ac_svertex *>(corner->item)->vertex));
        faces.push_back(std::move(corners));
    }
    return measure_topology(faces);
}
