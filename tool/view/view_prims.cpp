#include "view_prims.h"

#include "sculpt/sculpt_area.h"

#include <cstring>
#include <unordered_map>

namespace {

// Three steps a side: ten points on each face, its middle among them.
constexpr int FACE_DIVISIONS = 3;

}  // namespace

view_prim make_view_prim(const sculpt_image &map, sculpt_type type, int map_index, const map_frame *frame,
                         const model_reference *model, const map_assessment *figures)
{
    view_prim prim;
    prim.type = type;
    prim.map = map_index;
    prim.refused = viewer_verdict_for(map, type).refused;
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
            grid.mesh = decode_sculpt_map(map, options);
            // The viewer holds a refusal at any level against every level
            // but the lowest, which it builds from whatever the map gives.
            grid.placeholder = prim.refused && level != SCULPT_LOWEST_LEVEL;
            if (grid.placeholder)
                grid.mesh = sculpt_placeholder(grid.mesh);
            grid.triangles = sculpt_mesh_triangles(grid.mesh);
            if (distances) {
                // Each face takes the largest distance of points spread over
                // it, its corners, edges and middle, as check samples the
                // prim: a fold between vertices that lie on the model shows.
                grid.distance.reserve(grid.triangles.size() / 3);
                std::vector<point3> face(3);
                for (size_t i = 0; i < grid.triangles.size(); i += 3) {
                    for (int k = 0; k < 3; ++k)
                        face[k] = model_point(*frame, grid.mesh.positions[size_t(grid.triangles[i + k])]);
                    const surface_deviation d = measure_deviation(face, model->index, FACE_DIVISIONS);
                    grid.distance.push_back(float(100 * d.largest / model->longest));
                }
            }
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
