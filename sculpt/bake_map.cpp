#include "bake_map.h"

#include "texture_lookup.h"

#include <cmath>
#include <cstdlib>

namespace {

bool power_of_two(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

bool bake_size_allowed(int width, int height)
{
    if (!power_of_two(width) || !power_of_two(height))
        return false;
    if (width < BAKE_MIN_SIDE || width > BAKE_MAX_SIDE || height < BAKE_MIN_SIDE || height > BAKE_MAX_SIDE)
        return false;
    const long pixels = long(width) * height;
    return pixels >= BAKE_MIN_PIXELS && pixels <= BAKE_MAX_PIXELS;
}

bool parse_bake_size(const std::string &text, int *width, int *height)
{
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 == text.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != x && (text[i] < '0' || text[i] > '9'))
            return false;
    if (x > 4 || text.size() - x - 1 > 4)
        return false;  // no allowed side has more than three digits
    *width = std::atoi(text.substr(0, x).c_str());
    *height = std::atoi(text.substr(x + 1).c_str());
    return true;
}

double bake_pixel_u(int x, const bake_request &request)
{
    if (x == request.width - 1 && request.type == SCULPT_PLANE)
        return 1;
    return double(x) / request.width;
}

double bake_pixel_v(int y, const bake_request &request)
{
    if (y == request.height - 1 && request.type != SCULPT_TORUS)
        return 1;
    return double(y) / request.height;
}

uint8_t bake_channel(double value, double low, double extent)
{
    if (!(extent > 0))
        return 128;
    const double byte = std::round((value - low) / extent * 255);
    return uint8_t(byte < 0 ? 0 : byte > 255 ? 255 : byte);
}

bool bake_sculpt_map(const textured_surface &surface, const bake_request &request, baked_map *out,
                     std::string *error)
{
    if (!surface.has_box) {
        *error = "it has no vertices";
        return false;
    }
    const texture_index index = build_texture_index(surface);
    if (index.usable == 0) {
        *error = "its texture coordinates cover no area (give it a texture layout, e.g. a UV unwrap)";
        return false;
    }
    out->frame = bake_frame(surface.low, surface.high);
    out->uncovered = 0;
    sculpt_image &image = out->image;
    image.width = request.width;
    image.height = request.height;
    image.rgb.assign(size_t(request.width) * request.height * 3, 0);
    const point3 low = surface.low, high = surface.high;
    for (int y = 0; y < request.height; ++y) {
        const double v = bake_pixel_v(y, request);
        for (int x = 0; x < request.width; ++x) {
            const texture_hit hit = surface_point_at(index, bake_pixel_u(x, request), v);
            if (!hit.covered)
                ++out->uncovered;
            const point3 p = hit.position;
            uint8_t *rgb = &image.rgb[3 * (size_t(y) * request.width + x)];
            // Mirrored x: its low end is the box's high side.
            rgb[0] = bake_channel(-p.x, -high.x, high.x - low.x);
            rgb[1] = bake_channel(p.z, low.z, high.z - low.z);
            rgb[2] = bake_channel(p.y, low.y, high.y - low.y);
        }
    }
    return true;
}
