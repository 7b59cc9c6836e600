#include "map_fidelity.h"

#include "sculpt_area.h"

#include <cmath>

namespace {

// 8 steps a side puts 45 samples on each decoded triangle: points no
// farther than 1/16 of a triangle's longest edge from a sample, so the
// largest distance found is within that of the true largest.
constexpr int SAMPLE_DIVISIONS = 8;

}  // namespace

map_fidelity assess_map(const sculpt_image &map, const model_surface &model, sculpt_type type)
{
    sculpt_options options;
    options.type = type;
    options.level = SCULPT_HIGHEST_LEVEL;
    const sculpt_mesh mesh = decode_sculpt_map(map, options);

    map_fidelity fidelity;
    fidelity.area = sculpt_surface_area(mesh);
    fidelity.rejected = sculpt_area_rejected(fidelity.area, options.level);
    fidelity.black = count_black_pixels(map, options);

    if (!(model.frame.longest > 0) || model.triangles.empty())
        return fidelity;
    std::vector<point3> decoded;
    const std::vector<int> triangles = sculpt_mesh_triangles(mesh);
    decoded.reserve(triangles.size());
    for (int i : triangles)
        decoded.push_back(model_point(model.frame, mesh.positions[i]));
    const surface_deviation deviation = measure_deviation(decoded, build_surface_index(model.triangles),
                                                          SAMPLE_DIVISIONS);
    fidelity.largest_percent = 100 * deviation.largest / model.frame.longest;
    fidelity.rms_percent = 100 * deviation.rms / model.frame.longest;
    fidelity.measured = true;
    return fidelity;
}
