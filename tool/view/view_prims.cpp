#include "view_prims.h"

#include "sculpt/sculpt_area.h"
#include "sculpt/viewer_path.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Each face takes the largest distance to the model of seven points on it:
// its corners, the middles of its edges and its own middle.  A baked
// prim's vertices all lie on the model, so a fold between them shows only
// in the points between.  Corners and edges are shared by the faces
// around them and measured once.
std::vector<float> face_distances(const view_grid &grid, const map_frame &frame, const model_reference &model)
{
    const auto percent = [&](point3 p) { return float(100 * distance_to_surface(model.index, p) / model.longest); };
    std::vector<point3> corners;
    corners.reserve(grid.mesh.positions.size());
    std::vector<float> at_corner;
    at_corner.reserve(grid.mesh.positions.size());
    for (const sculpt_vec3 &p : grid.mesh.positions) {
        corners.push_back(model_point(frame, p));
        at_corner.push_back(percent(corners.back()));
    }
    const auto middle = [](point3 a, point3 b) { return point3{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; };
    std::unordered_map<uint64_t, float> at_edge;
    at_edge.reserve(grid.triangles.size());
    const auto edge = [&](int a, int b) {
        const uint64_t key = uint64_t(std::min(a, b)) << 32 | uint32_t(std::max(a, b));
        const auto found = at_edge.find(key);
        if (found != at_edge.end())
            return found->second;
        return at_edge[key] = percent(middle(corners[size_t(a)], corners[size_t(b)]));
    };
    std::vector<float> faces;
    faces.reserve(grid.triangles.size() / 3);
    for (size_t i = 0; i < grid.triangles.size(); i += 3) {
        const int a = grid.triangles[i], b = grid.triangles[i + 1], c = grid.triangles[i + 2];
        const point3 &pa = corners[size_t(a)], &pb = corners[size_t(b)], &pc = corners[size_t(c)];
        const point3 centre = {(pa.x + pb.x + pc.x) / 3, (pa.y + pb.y + pc.y) / 3, (pa.z + pb.z + pc.z) / 3};
        faces.push_back(std::max({at_corner[size_t(a)], at_corner[size_t(b)], at_corner[size_t(c)], edge(a, b),
                                  edge(b, c), edge(c, a), percent(centre)}));
    }
    return faces;
}

}  // namespace

view_prim make_view_prim(const sculpt_image &map, sculpt_type type, int map_index, const map_frame *frame,
                         const model_reference *model, const map_assessment *figures)
{
    view_prim prim;
    prim.type = type;
    prim.map = map_index;
    // The grids are read from the map as the viewer has it: halved first
    // when it is larger than the viewer keeps.
    const viewer_reading reading = viewer_reads(map);
    const sculpt_image &read = reading.image;
    prim.refused = viewer_verdict_for(read, type).refused;
    if (figures) {
        prim.measured = figures->measured;
        prim.largest_percent = figures->largest_percent;
        prim.rms_percent = figures->rms_percent;
    }
    const bool distances = frame && model && model->longest > 0 && !model->triangles.empty();
    for (int level = SCULPT_LOWEST_LEVEL; level <= SCULPT_HIGHEST_LEVEL; ++level)
        for (int setting = 0; setting < 4; ++setting) {
            view_grid grid;
            grid.level = level;
            grid.mirror = setting & 1;
            grid.invert = setting & 2;
            sculpt_options options;
            options.type = type;
            options.level = level;
            options.mirror = grid.mirror;
            options.invert = grid.invert;
            grid.mesh = decode_sculpt_map(read, options);
            // The viewer holds a refusal at any level against every level
            // but the lowest, which it builds from whatever the map gives.
            grid.placeholder = prim.refused && level != SCULPT_LOWEST_LEVEL;
            if (grid.placeholder)
                grid.mesh = sculpt_placeholder(grid.mesh);
            grid.triangles = sculpt_mesh_triangles(grid.mesh);
            if (distances)
                grid.distance = face_distances(grid, *frame, *model);
            prim.grids.push_back(std::move(grid));
        }
    return prim;
}

void set_view_model(view_object &object, const std::vector<point3> &triangles)
{
    struct corner_key {
        float x, y, z;
        bool operator==(const corner_key &o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct corner_hash {
        size_t operator()(const corner_key &k) const
        {
            uint32_t bits[3];
            std::memcpy(bits, &k, sizeof bits);
            return size_t(bits[0]) * 73856093u ^ size_t(bits[1]) * 19349663u ^ size_t(bits[2]) * 83492791u;
        }
    };
    std::unordered_map<corner_key, uint32_t, corner_hash> seen;
    seen.reserve(triangles.size() / 2);
    object.model_positions.clear();
    object.model_indices.clear();
    object.model_indices.reserve(triangles.size());
    for (const point3 &corner : triangles) {
        const point3 w = world_point(corner);
        // Adding 0 makes -0 plain 0, so a corner on a plane of symmetry is one corner.
        const corner_key key = {float(w.x) + 0.0f, float(w.y) + 0.0f, float(w.z) + 0.0f};
        const auto [at, added] = seen.emplace(key, uint32_t(seen.size()));
        if (added)
            object.model_positions.insert(object.model_positions.end(), {key.x, key.y, key.z});
        object.model_indices.push_back(at->second);
    }
}
