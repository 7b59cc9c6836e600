// Baking a sculpt map from a model: every pixel the viewer reads holds the
// model's surface point at the texture coordinate of the grid vertex that
// reads it, each axis coloured over its own extent.
#pragma once

#include "map_frame.h"
#include "sculpt_decode.h"
#include "sculpt_image.h"
#include "textured_surface.h"

#include <string>

// Sizes a bake makes: each side a power of two from 8 to 512, and from
// 1,024 to 65,536 pixels in all, the range the viewer builds full grids
// from.
constexpr int BAKE_MIN_SIDE = 8;
constexpr int BAKE_MAX_SIDE = 512;
constexpr int BAKE_MIN_PIXELS = 1024;
constexpr int BAKE_MAX_PIXELS = 65536;
bool bake_size_allowed(int width, int height);
// Parses "WxH" (or "WXH"); false when it is not two whole numbers so joined.
bool parse_bake_size(const std::string &text, int *width, int *height);

struct bake_request {
    int width = 64;
    int height = 64;
    sculpt_type type = SCULPT_SPHERE;
};

// The texture coordinate a pixel stands for: (x / W, y / H), except that
// the last column of a plane and the last row of any type but the torus
// stand for 1, since those are where the viewer reads t = T and s = S (the
// others wrap that vertex round to column or row 0).
double bake_pixel_u(int x, const bake_request &request);
double bake_pixel_v(int y, const bake_request &request);

// A channel's byte for a position `value` along an axis from `low` over
// `extent`: round(255 (value - low) / extent), 128 for an axis of no extent.
uint8_t bake_channel(double value, double low, double extent);

struct baked_map {
    sculpt_image image;
    map_frame frame;
    int uncovered = 0;  // pixels whose coordinate no triangle covers
};

// False, with `error` saying why, when the surface has nothing to sample:
// no vertices, or no triangle with any area in texture space.
bool bake_sculpt_map(const textured_surface &surface, const bake_request &request, baked_map *out,
                     std::string *error);
