// Baking a sculpt map from a model: every pixel the viewer reads holds the
// model's surface point at the texture coordinate of the grid vertex that
// reads it, each axis coloured over its own extent.
#pragma once

#include "map_frame.h"
#include "sculpt_decode.h"
#include "sculpt_image.h"
#include "textured_surface.h"

#include <string>
#include <vector>

// Sizes a bake makes: each side a power of two from 8 to 512 (the world
// keeps an upload's sides at powers of two), and from 1,024 pixels in all,
// below which the viewer builds no full grid, to 16,384, above which it
// halves the map before reading it (viewer_path.h), moving its vertices
// off the model by more than the bake's half colour step.
constexpr int BAKE_MIN_SIDE = 8;
constexpr int BAKE_MAX_SIDE = 512;
constexpr int BAKE_MIN_PIXELS = 1024;
constexpr int BAKE_MAX_PIXELS = 16384;
bool bake_size_allowed(int width, int height);
// Parses "WxH" (or "WXH"); false when it is not two whole numbers so joined.
bool parse_bake_size(const std::string &text, int *width, int *height);
// Why `text` (a --size) gives no size a bake makes, as a message after
// "--size TEXT "; empty when it does, with the size in `width`, `height`.
std::string bake_size_problem(const std::string &text, int *width, int *height);

struct bake_request {
    int width = 64;
    int height = 64;
    sculpt_type type = SCULPT_SPHERE;
};

// The texture coordinate each pixel stands for, row 0 at the bottom, W x H
// pairs (u, v): the coordinate (t / T, s / S) of the grid vertex that reads
// it at the levels of 8, 16 and 32 sides (the highest of them that reads
// it), so that every vertex of those levels lies on the model at its own
// coordinate.  Where several vertices of that level read one pixel and
// differ along an axis (the seam's wrapped column or row, a sphere's pole
// row), that axis takes the pixel's own place instead: x / W and y / H, or
// 1 for the last column of a plane and the last row of any type but the
// torus, where the viewer reads t = T and s = S.  Pixels no such level
// reads take their own place too.
//
// With power-of-two sides whose grids divide them (64x64, 32x128 and the
// like) the two agree on every pixel.  Other shapes (128x64, say) give
// grids such as 46 x 22 that land between pixels; the highest level's
// coordinate then wins over the lower levels' where they share a pixel.
struct bake_coordinate {
    double u, v;
};
std::vector<bake_coordinate> bake_pixel_coordinates(const bake_request &request);

// A channel's byte for a position `value` along an axis from `low` over
// `extent`: round(255 (value - low) / extent), 128 for an axis of no extent.
uint8_t bake_channel(double value, double low, double extent);

struct baked_map {
    sculpt_image image;
    map_frame frame;
    int uncovered = 0;  // pixels whose coordinate no triangle covers
    // The layout ran the other way round (most of the surface's area laid
    // out clockwise), so the columns were sampled from u = 1 down.
    bool columns_reversed = false;
};

// Whether most of the surface's area (in space) is laid out clockwise in
// texture space, which makes its prim face inward.
bool layout_runs_the_other_way(const textured_surface &surface);

// Sizes `out`'s image for the request, every pixel black, its frame the
// box low..high.
void start_baked_map(baked_map *out, const bake_request &request, point3 low, point3 high);

// Colours pixel `pixel` (row 0 at the bottom) with the model point `p` in
// the box low..high, as every bake colours it.
void paint_bake_pixel(sculpt_image *image, size_t pixel, point3 p, point3 low, point3 high);

// False, with `error` saying why, when the surface has nothing to sample:
// no vertices, or no triangle with any area in texture space.
bool bake_sculpt_map(const textured_surface &surface, const bake_request &request, baked_map *out,
                     std::string *error);
