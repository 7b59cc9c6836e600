/*
 * Turns one piece of surface into a sculpt map by solving a layout of it over the grid's square
 * and reading surface points back through that layout. For a sphere, each pole pair tried is
 * solved, painted and measured against the piece, and the closest prim is kept; the other types
 * are solved once. Both ways paint through the same routine, which colours over the box of the
 * piece's triangles. The caller's map is written only on success.
 */
#include "fit_map.h"

#include "crease_snap.h"
#include "grid_spacing.h"
#include "harmonic_map.h"
#include "parameter_lookup.h"


#include <algorithm>
#include <cmath>

namespace {

void fill_map(const surface_piece &piece, const surface_parameterization &map, const bake_request &request,
              const textured_surface &box, baked_map *out)
{
    const parameter_lookup lookup = build_parameter_lookup(piece, map);
    const std::vector<param_segment> creases = crease_segments(piece, map);
    // The warp takes the highest level's grid because that level claims its pixels first in
    // bake_pixel_coordinates. It must be spread and then snapped before any pixel is sampled
    // through it.
    grid_warp warp =
        even_grid_warp(lookup, sculpt_level_size(request.width, request.height, SCULPT_HIGHEST_LEVEL), creases);
    snap_to_creases(creases, map.type, &warp);
    start_baked_map(out, request, box.drawn_low, box.drawn_high);
    const std::vector<bake_coordinate> coordinates = bake_pixel_coordinates(request);
    for (size_t i = 0; i < coordinates.size(); ++i) {
        double u, v;
        warp_at(warp, coordinates[i].u, coordinates[i].v, &u, &v);
        // The box here has to be the one given to start_baked_map, or the frame would decode these
        // bytes to other places.
        paint_bake_pixel(&out->image, i, surface_point_at(lookup, u, v), box.drawn_low, box.drawn_high);
    }
}

// A quick measure of how far a candidate's prim strays, to choose between
// candidates: the prim's quads' middles from the piece, and the piece's
// vertices (a few thousand of them at most) from the prim, the larger.
double candidate_stray(const baked_map &map, const surface_piece &piece, const surface_index &model)
{
    // The type is fixed because only sphere candidates are ever compared.
    sculpt_options options;
    options.type = SCULPT_SPHERE;
    const sculpt_mesh mesh = decode_sculpt_map(map.image, options);
    std::vector<point3> prim;
    for (int i : sculpt_mesh_triangles(mesh))
        prim.push_back(model_point(map.frame, mesh.positions[size_t(i)]));
    // Both directions are needed: quads can all lie close to the piece while a part of it, such as
    // a thin spike, is missed by the prim.
    double worst = 0;
    for (size_t i = 0; i + 5 < prim.size(); i += 6) {
        // Two triangles a quad: corners 0, 1, 2 and 0, 2, 3.
        const point3 a = prim[i], b = prim[i + 1], c = prim[i + 2], d = prim[i + 5];
        worst = std::max(worst, distance_to_surface(model, {(a.x + b.x + c.x + d.x) / 4, (a.y + b.y + c.y + d.y) / 4,
                                                            (a.z + b.z + c.z + d.z) / 4}));
    }
    const surface_index shape = build_surface_index(prim);
    // With 10,000 vertices the step is 2 and 5,000 are measured; below 8,000 it is 1. The floor of
    // 1 keeps the loop advancing on small pieces.
    const size_t step = std::max<size_t>(1, piece.positions.size() / 4000);
    for (size_t i = 0; i < piece.positions.size(); i += step)
        worst = std::max(worst, distance_to_surface(shape, piece.positions[i]));
    return worst;
}

}  // namespace

bool fit_sculpt_map(const surface_piece &piece, const bake_request &request, baked_map *out,
                    std::string *error)
{
    if (piece.triangles.empty()) {
        *error = "it has no surface to fit, only lines or single points (give it polygons)";
        return false;
    }
    const textured_surface box = piece_surface(piece);
    if (request.type == SCULPT_SPHERE) {
        // Each pair of poles offered is fitted and measured; the closest wins.
        std::vector<std::pair<int, int>> poles = sphere_pole_candidates(piece);
        // A finely cut piece takes the first pair alone: each pair costs
        // two solves over all its vertices.
        if (piece.triangles.size() > FIT_CANDIDATES_UP_TO && poles.size() > 1)
            poles.resize(1);
        // The index is built only when there are pairs to compare; a lone pair is never measured.
        const surface_index model = poles.size() > 1 ? build_surface_index(surface_triangles(box)) : surface_index();
        double best = INFINITY;
        for (const auto &[south, north] : poles) {
            surface_parameterization map;
            // A pair that fails may leave its message in error even though a later pair fits, so
            // error counts only when the result is false.
            if (!parameterize_sphere_between(piece, south, north, &map, error))
                continue;
            baked_map candidate;
            fill_map(piece, map, request, box, &candidate);
            // A lone pair scores 0, which beats the infinite start, so it is taken as it is.
            const double largest = poles.size() > 1 ? candidate_stray(candidate, piece, model) : 0;
            if (largest < best) {
                best = largest;
                *out = std::move(candidate);
            }
        }
        if (poles.empty())
            *error = "the surface has no two points apart to put the poles on";
        return best < INFINITY;
    }
    surface_parameterization map;
    if (!parameterize_piece(piece, request.type, &map, error))
        return false;
    fill_map(piece, map, request, box, out);
    return true;
}

textured_surface piece_surface(const surface_piece &piece)
{
    textured_surface surface;
    surface.corners.reserve(piece.triangles.size() * 3);
    for (const auto &t : piece.triangles)
        for (int i : t)
            surface.corners.push_back({piece.positions[size_t(i)], 0, 0});
    // The box grows from triangle corners, not from the piece's whole vertex list, so a vertex no
    // triangle uses cannot widen it and squeeze the colours. The first corner seeds both ends;
    // with no triangles both box flags stay false.
    for (const textured_corner &c : surface.corners) {
        const point3 p = c.position;
        if (!surface.has_drawn_box) {
            surface.drawn_low = surface.drawn_high = p;
            surface.has_drawn_box = true;
        }
        surface.drawn_low = {std::min(surface.drawn_low.x, p.x), std::min(surface.drawn_low.y, p.y),
                             std::min(surface.drawn_low.z, p.z)};
        surface.drawn_high = {std::max(surface.drawn_high.x, p.x), std::max(surface.drawn_high.y, p.y),
                              std::max(surface.drawn_high.z, p.z)};
    }
    surface.low = surface.drawn_low;
    surface.high = surface.drawn_high;
    surface.has_box = surface.has_drawn_box;
    return surface;
}
