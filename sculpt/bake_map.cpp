#include "bake_map.h"

#include "texture_lookup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

bool power_of_two(int n)
{
    // Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, but 48 & 47
    // is 32. Zero would pass that test too, hence n > 0.
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

bool bake_size_allowed(int width, int height)
{
    if (!power_of_two(width) || !power_of_two(height))
        return false;
    if (width < BAKE_MIN_SIDE || width > BAKE_MAX_SIDE || height < BAKE_MIN_SIDE || height > BAKE_MAX_SIDE)
        return false;
    // Sides that are each in range can still fail together: 8 x 64 has only 512 pixels, and 512 x
    // 256 has 131,072.
    const long pixels = long(width) * height;
    return pixels >= BAKE_MIN_PIXELS && pixels <= BAKE_MAX_PIXELS;
}

bool parse_bake_size(const std::string &text, int *width, int *height)
{
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 == text.size())
        return false;
    // Anything but a digit fails here, so signs, spaces and a second x are refused.
    for (size_t i = 0; i < text.size(); ++i)
        if (i != x && (text[i] < '0' || text[i] > '9'))
            return false;
    // The cap also keeps atoi far from overflow. A text such as 0x9999 still parses.
    if (x > 4 || text.size() - x - 1 > 4)
        return false;  // no allowed side has more than three digits
    *width = std::atoi(text.substr(0, x).c_str());
    *height = std::atoi(text.substr(x + 1).c_str());
    return true;
}

std::string bake_size_problem(const std::string &text, int *width, int *height)
{
    const std::string sizes = "give WxH with each side a power of two from 8 to 512 and 1024 to 16384 pixels "
                              "in all (e.g. 64x64, 32x128, 128x128)";
    if (!parse_bake_size(text, width, height))
        return "is not a map size: " + sizes;
    if (bake_size_allowed(*width, *height))
        return "";
    if ((long long)*width * *height > BAKE_MAX_PIXELS && *width <= BAKE_MAX_SIDE && *height <= BAKE_MAX_SIDE
        && power_of_two(*width) && power_of_two(*height))
        return "is more than the viewer reads: it halves a sculpt map over 128 x 128 pixels in area before "
               "building the prim, which moves the vertices off the model; " + sizes;
    return "is not a map size the viewer builds a full prim from: " + sizes;
}

std::vector<bake_coordinate> bake_pixel_coordinates(const bake_request &request)
{
    const int width = request.width, height = request.height;
    const size_t pixels = size_t(width) * height;
    std::vector<bake_coordinate> at(pixels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            at[size_t(y) * width + x] = {
                x == width - 1 && request.type == SCULPT_PLANE ? 1 : double(x) / width,
                y == height - 1 && request.type != SCULPT_TORUS ? 1 : double(y) / height};

    // Highest level first: a pixel it reads is its.
    std::vector<char> taken(pixels, 0), seen(pixels), split_u(pixels), split_v(pixels);
    std::vector<bake_coordinate> claim(pixels);
    for (int level = SCULPT_HIGHEST_LEVEL; level > SCULPT_LOWEST_LEVEL; --level) {
        // These marks describe one level only, while taken carries over from the higher levels.
        std::fill(seen.begin(), seen.end(), 0);
        std::fill(split_u.begin(), split_u.end(), 0);
        std::fill(split_v.begin(), split_v.end(), 0);
        const sculpt_grid_size size = sculpt_level_size(width, height, level);
        for (int s = 0; s <= size.s; ++s)
            for (int t = 0; t <= size.t; ++t) {
                const sculpt_pixel p = sculpt_pixel_for(t, s, size, width, height, request.type, false,
                                                        false);
                const size_t i = size_t(p.y) * width + p.x;
                // taken is set only after the whole level has been walked. Setting it at the first
                // visit would hide the later vertices that share the pixel, and their disagreement
                // would go unseen.
                if (taken[i])
                    continue;
                const bake_coordinate c = {double(t) / size.t, double(s) / size.s};
                if (!seen[i]) {
                    seen[i] = 1;
                    claim[i] = c;
                    continue;
                }
                // Exact comparison works because equal t or s give the same quotient. Where a
                // sphere's seam brings u = 0 and u = 1 to one pixel, u is split and keeps the
                // pixel's own place, while the common v is still claimed.
                split_u[i] |= claim[i].u != c.u;
                split_v[i] |= claim[i].v != c.v;
            }
        for (size_t i = 0; i < pixels; ++i)
            if (seen[i]) {
                taken[i] = 1;
                if (!split_u[i])
                    at[i].u = claim[i].u;
                if (!split_v[i])
                    at[i].v = claim[i].v;
            }
    }
    return at;
}

uint8_t bake_channel(double value, double low, double extent)
{
    if (!(extent > 0))
        return 128;
    const double byte = std::round((value - low) / extent * 255);
    // Not a number (a span no double holds) reads as the low end rather
    // than reaching a conversion it has no value in.
    return uint8_t(byte > 255 ? 255 : byte >= 0 ? byte : 0);
}

void start_baked_map(baked_map *out, const bake_request &request, point3 low, point3 high)
{
    out->frame = bake_frame(low, high);
    out->uncovered = 0;
    out->columns_reversed = false;
    out->image.width = request.width;
    out->image.height = request.height;
    out->image.rgb.assign(size_t(request.width) * request.height * 3, 0);
}

void paint_bake_pixel(sculpt_image *image, size_t pixel, point3 p, point3 low, point3 high)
{
    uint8_t *rgb = &image->rgb[3 * pixel];
    // Mirrored x: its low end is the box's high side.
    rgb[0] = bake_channel(-p.x, -high.x, high.x - low.x);
    rgb[1] = bake_channel(p.z, low.z, high.z - low.z);
    rgb[2] = bake_channel(p.y, low.y, high.y - low.y);
}

bool layout_runs_the_other_way(const textured_surface &surface)
{
    // A triangle's prim face points along P_u x P_v, the surface's
    // derivatives along the texture axes, which is the triangle's own
    // normal times the sign of its area in texture space: a triangle laid
    // out clockwise comes out facing inward.
    double total = 0, reversed = 0;
    for (size_t i = 0; i + 2 < surface.corners.size(); i += 3) {
        const textured_corner &a = surface.corners[i], &b = surface.corners[i + 1], &c = surface.corners[i + 2];
        const double texture_area = (b.u - a.u) * (c.v - a.v) - (c.u - a.u) * (b.v - a.v);
        if (texture_area == 0)
            continue;
        const point3 ab = {b.position.x - a.position.x, b.position.y - a.position.y, b.position.z - a.position.z};
        const point3 ac = {c.position.x - a.position.x, c.position.y - a.position.y, c.position.z - a.position.z};
        const point3 n = {ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x};
        const double area = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        total += area;
        if (texture_area < 0)
            reversed += area;
    }
    return reversed > total / 2;
}

bool bake_sculpt_map(const textured_surface &surface, const bake_request &request, baked_map *out,
                     std::string *error)
{
    if (!surface.has_box) {
        *error = "it has no vertices";
        return false;
    }
    if (!surface.has_drawn_box) {
        *error = "it has no surface to bake, only lines or single points (give it polygons)";
        return false;
    }
    const texture_index index = build_texture_index(surface);
    if (index.usable == 0) {
        *error = "its texture coordinates cover no area (give it a texture layout, e.g. a UV unwrap)";
        return false;
    }
    // The frame spans the triangles sampled: a vertex that only a line, or
    // nothing, uses is never drawn, and would only squeeze the colours.
    start_baked_map(out, request, surface.drawn_low, surface.drawn_high);
    sculpt_image &image = out->image;
    const point3 low = surface.drawn_low, high = surface.drawn_high;
    const std::vector<bake_coordinate> coordinates = bake_pixel_coordinates(request);
    // A layout that runs the other way round would give a prim inside out:
    // its columns are read from the other side, so that the prim faces the
    // way its model does with the Inside Out box unticked.
    out->columns_reversed = layout_runs_the_other_way(surface);
    for (size_t i = 0; i < coordinates.size(); ++i) {
        const double u = out->columns_reversed ? 1 - coordinates[i].u : coordinates[i].u;
        const texture_hit hit = surface_point_at(index, u, coordinates[i].v);
        if (!hit.covered)
            ++out->uncovered;
        paint_bake_pixel(&image, i, hit.position, low, high);
    }
    return true;
}
