#include "map_assessment.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

namespace {

// 8 steps a side puts 45 samples on each decoded triangle: points no
// farther than 1/16 of a triangle's longest edge from a sample, so the
// largest distance found is within that of the true largest.
constexpr int PRIM_DIVISIONS = 8;

// The model is sampled as finely while that stays within a budget of
// samples; a model cut finer than that (a subdivided form has hundreds of
// thousands of triangles) is sampled by area instead, the budget's points
// spread evenly over it.  They then lie about a 450th of the way across a
// sphere apart, well within a facet of the prim's grid (a 32nd of the way
// round at the highest level), so the largest distance found stays within
// a small share of a percent of the true one, whatever the model's count.
constexpr int MODEL_SAMPLE_BUDGET = 200000;

// The lower levels' facets are two to five times as wide, and so is what
// they cost a smooth object: a sixteenth of the samples, four times as far
// apart (about a 110th of the way across a sphere), finds their largest
// distance within a small share of a facet.
constexpr int LOWER_LEVEL_SAMPLE_BUDGET = MODEL_SAMPLE_BUDGET / 16;
// And their own triangles sampled at 4 steps a side, 15 samples each:
// within an eighth of a triangle's longest edge of the true largest.
constexpr int LOWER_LEVEL_DIVISIONS = 4;

surface_deviation measure_model_to_prim(const std::vector<point3> &model, const surface_index &prim, int budget)
{
    const double triangles = double(model.size() / 3);
    for (int d = PRIM_DIVISIONS; d > 1; --d)
        if (triangles * (d + 1) * (d + 2) / 2 <= budget)
            return measure_deviation(model, prim, d);
    return measure_deviation_by_area(model, prim, budget);
}

// The share of the prim's area, in percent, whose faces point against the
// model's surface at its nearest point: the prim folds over itself there,
// or is inside out.  The prim's faces are wound as the viewer winds them
// with the Inside Out box unticked, each pointing the way of its
// (b - a) x (c - a); the model's as its surfaces are.
double folded_share(const std::vector<point3> &prim, const model_reference &model)
{
    double total = 0, folded = 0;
    for (size_t i = 0; i + 2 < prim.size(); i += 3) {
        const point3 a = prim[i], b = prim[i + 1], c = prim[i + 2];
        const point3 n = cross(minus(b, a), minus(c, a));
        const double area = std::sqrt(dot(n, n)) / 2;
        if (!(area > 0))
            continue;
        const point3 centre = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
        const surface_point near = nearest_on_surface(model.index, centre);
        if (near.triangle < 0)
            continue;
        const point3 *m = &model.triangles[3 * size_t(near.triangle)];
        const point3 facing = cross(minus(m[1], m[0]), minus(m[2], m[0]));
        total += area;
        if (dot(n, facing) < 0)
            folded += area;
    }
    return total > 0 ? 100 * folded / total : 0;
}

}  // namespace

model_reference make_model_reference(const textured_surface &surface)
{
    model_reference model;
    model.triangles = surface_triangles(surface);
    model.index = build_surface_index(model.triangles);
    // The unit is the surface compared, so vertices it does not draw (those
    // of lines) leave the percentages as they are.
    if (surface.has_drawn_box)
        model.longest = std::max({surface.drawn_high.x - surface.drawn_low.x,
                                  surface.drawn_high.y - surface.drawn_low.y,
                                  surface.drawn_high.z - surface.drawn_low.z});
    return model;
}

map_assessment assess_sculpt_map(const sculpt_image &file_map, sculpt_type type, const map_frame &frame,
                                 const model_reference &model, const std::vector<int> *drawn, int drawn_full)
{
    map_assessment result;
    result.type = type;
    const viewer_reading reading = viewer_reads(file_map);
    const sculpt_image &map = reading.image;
    result.halvings = reading.halvings;
    result.lossless = reading.lossless;
    result.power_of_two = reading.power_of_two;
    result.viewer_path = viewer_path_text(file_map.width, file_map.height, reading);
    if (reading.halvings > 0)
        drawn = nullptr;  // the coverage is the file's pixels', not the halved ones
    result.viewer = viewer_verdict_for(map, type);
    sculpt_options options;
    options.type = type;
    options.level = SCULPT_HIGHEST_LEVEL;
    result.black = count_black_pixels(map, options);

    if (drawn) {
        result.partly_undrawn = 0;
        const sculpt_grid_size size = sculpt_level_size(map.width, map.height, options.level);
        std::set<size_t> read;
        for (int s = 0; s <= size.s; ++s)
            for (int t = 0; t <= size.t; ++t) {
                const sculpt_pixel p = sculpt_pixel_for(t, s, size, map.width, map.height, type, false,
                                                        false);
                read.insert(size_t(p.y) * map.width + p.x);
            }
        for (size_t at : read)
            if ((*drawn)[at] > 0 && (*drawn)[at] < drawn_full)
                ++result.partly_undrawn;
    }

    if (!(model.longest > 0) || model.triangles.empty())
        return result;
    for (int level = SCULPT_LOWEST_LEVEL; level <= SCULPT_HIGHEST_LEVEL; ++level) {
        options.level = level;
        const sculpt_mesh mesh = decode_sculpt_map(map, options);
        std::vector<point3> prim;
        const std::vector<int> triangles = sculpt_mesh_triangles(mesh);
        prim.reserve(triangles.size());
        for (int i : triangles)
            prim.push_back(model_point(frame, mesh.positions[size_t(i)]));
        const surface_deviation out = measure_deviation(
            prim, model.index, level == SCULPT_HIGHEST_LEVEL ? PRIM_DIVISIONS : LOWER_LEVEL_DIVISIONS);
        const surface_deviation back = measure_model_to_prim(
            model.triangles, build_surface_index(prim),
            level == SCULPT_HIGHEST_LEVEL ? MODEL_SAMPLE_BUDGET : LOWER_LEVEL_SAMPLE_BUDGET);
        map_assessment::level_deviation &d = result.levels[level];
        d.prim_to_model_percent = 100 * out.largest / model.longest;
        d.model_to_prim_percent = 100 * back.largest / model.longest;
        d.largest_percent = std::max(d.prim_to_model_percent, d.model_to_prim_percent);
        d.rms_percent = 100 * std::max(out.rms, back.rms) / model.longest;
        double farthest = 0;
        for (const sculpt_vec3 &v : mesh.positions)
            farthest = std::max(farthest, distance_to_surface(model.index, model_point(frame, v)));
        d.vertices_percent = 100 * farthest / model.longest;
        if (level == SCULPT_HIGHEST_LEVEL && model.wound_one_way) {
            result.folded_percent = folded_share(prim, model);
            result.folds_measured = true;
        }
    }
    const map_assessment::level_deviation &top = result.levels[SCULPT_HIGHEST_LEVEL];
    for (int level = SCULPT_LOWEST_LEVEL; level < SCULPT_HIGHEST_LEVEL; ++level)
        if (result.levels[level].vertices_percent > top.vertices_percent + LEVEL_NOTICED_PERCENT
            && result.levels[level].vertices_percent > result.levels[result.worst_level].vertices_percent)
            result.worst_level = level;
    result.prim_to_model_percent = top.prim_to_model_percent;
    result.model_to_prim_percent = top.model_to_prim_percent;
    result.largest_percent = top.largest_percent;
    result.rms_percent = top.rms_percent;
    result.measured = true;
    return result;
}

void rank_assessments(std::vector<map_assessment> &all, const surface_topology *shape)
{
    // The suggested type first, then the preferred order.
    auto preference = [&](sculpt_type type) {
        if (shape && shape->suggests_type && type == shape->suggested)
            return -1;
        return int(std::find(std::begin(PREFERRED_TYPES), std::end(PREFERRED_TYPES), type)
                   - std::begin(PREFERRED_TYPES));
    };
    const auto folded = [](const map_assessment &a) {
        return a.folds_measured && a.folded_percent > FOLDED_NOTICED_PERCENT;
    };
    std::sort(all.begin(), all.end(), [&](const map_assessment &a, const map_assessment &b) {
        if (a.viewer.refused != b.viewer.refused)
            return !a.viewer.refused;
        if (folded(a) != folded(b))
            return !folded(a);
        if (a.largest_percent != b.largest_percent)
            return a.largest_percent < b.largest_percent;
        return preference(a.type) < preference(b.type);
    });
    if (all.empty())
        return;
    // Of those that fit about as well as the best, the preferred leads.
    constexpr double ALIKE_PERCENT = 0.01;
    size_t lead = 0;
    for (size_t i = 1; i < all.size(); ++i)
        if (all[i].viewer.refused == all[0].viewer.refused && folded(all[i]) == folded(all[0])
            && all[i].largest_percent <= all[0].largest_percent + ALIKE_PERCENT
            && preference(all[i].type) < preference(all[lead].type))
            lead = i;
    std::rotate(all.begin(), all.begin() + lead, all.begin() + lead + 1);
}

std::vector<map_assessment> assess_every_type(const sculpt_image &map, const map_frame &frame,
                                              const model_reference &model, const std::vector<int> *drawn,
                                              int drawn_full, const surface_topology *shape)
{
    std::vector<map_assessment> all;
    for (sculpt_type type : PREFERRED_TYPES)
        all.push_back(assess_sculpt_map(map, type, frame, model, drawn, drawn_full));
    rank_assessments(all, shape);
    return all;
}
