// The whole way from a sculpt map file to the prim the viewer builds,
// before the grid is read from it: what the world does with the upload,
// and the halving the viewer applies to a large sculpt texture.
//
// The world stores an uploaded texture losslessly only up to 128 x 128
// pixels in area, and scales every upload to sides that are powers of two.
// The viewer keeps at most 128 x 128 = 16,384 pixels of a sculpt texture:
// a larger map is halved on both sides, each pixel the average of the
// 2 x 2 block it stands for, until it fits, and only then is the grid
// read (sculpt_decode.h) and the prim stitched.  preview, check and bake
// all read a map through this, so that what they measure is what the
// world shows.
#pragma once

#include "sculpt_image.h"

#include <string>

constexpr int VIEWER_SCULPT_PIXELS = 128 * 128;
constexpr int LOSSLESS_UPLOAD_PIXELS = 128 * 128;

struct viewer_reading {
    sculpt_image image;  // what the viewer reads the grid from
    int halvings = 0;    // how many times the map was halved to fit
    bool lossless = true;      // the world keeps the upload losslessly
    bool power_of_two = true;  // the sides are powers of two, as the world keeps them
};

// The map as the viewer has it when it builds the prim.
viewer_reading viewer_reads(const sculpt_image &map);

// One map halved on both sides, each pixel the rounded average of its
// 2 x 2 block (a side of 1 stays 1, its pairs averaged along the other).
sculpt_image halve_sculpt_image(const sculpt_image &map);

// What the way to the viewer changes of a `width` x `height` map, as a
// clause for a message ("the viewer halves this 256 x 256 map to
// 128 x 128 before it reads it; ..."); empty when it reaches the viewer as
// it is.
std::string viewer_path_text(int width, int height, const viewer_reading &reading);
