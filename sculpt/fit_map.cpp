#include "fit_map.h"

#include "grid_spacing.h"
#include "harmonic_map.h"
#include "parameter_lookup.h"

#include <algorithm>

bool fit_sculpt_map(const surface_piece &piece, const bake_request &request, baked_map *out,
                    std::string *error)
{
    if (piece.triangles.empty()) {
        *error = "it has no surface to fit, only lines or single points (give it polygons)";
        return false;
    }
    surface_parameterization map;
    if (!parameterize_piece(piece, request.type, &map, error))
        return false;
    const parameter_lookup lookup = build_parameter_lookup(piece, map);
    const grid_warp warp =
        even_grid_warp(lookup, sculpt_level_size(request.width, request.height, SCULPT_HIGHEST_LEVEL));

    const textured_surface box = piece_surface(piece);
    start_baked_map(out, request, box.drawn_low, box.drawn_high);
    const std::vector<bake_coordinate> coordinates = bake_pixel_coordinates(request);
    for (size_t i = 0; i < coordinates.size(); ++i) {
        double u, v;
        warp_at(warp, coordinates[i].u, coordinates[i].v, &u, &v);
        paint_bake_pixel(&out->image, i, surface_point_at(lookup, u, v), box.drawn_low, box.drawn_high);
    }
    return true;
}

textured_surface piece_surface(const surface_piece &piece)
{
    textured_surface surface;
    surface.corners.reserve(piece.triangles.size() * 3);
    for (const auto &t : piece.triangles)
        for (int i : t)
            surface.corners.push_back({piece.positions[size_t(i)], 0, 0});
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
