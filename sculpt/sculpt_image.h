// A sculpt map as the viewer reads it: 8-bit red, green and blue per pixel,
// rows from the bottom of the picture up.
//
// Row 0 is the bottom row because the viewer counts rows from there; for a
// bottom-origin Targa file (the kind the exporter writes) that is the first
// row stored in the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sculpt_image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, row 0 = bottom row

    const uint8_t *pixel(int x, int y) const { return &rgb[3 * (size_t(y) * width + x)]; }
};

// Reads a 24- or 32-bit true-colour Targa file, plain or run-length coded,
// its rows and columns stored in either order, or a PNG of 8 bits a channel
// (its colour taken as RGB, as bake writes them).  On failure returns false
// and sets `error` to a sentence naming the file and what is wrong with it.
bool read_sculpt_image(const std::string &path, sculpt_image *image, std::string *error);

// The same for a file that should be a map on disk (one the tool wrote, or
// a file in the way of one): anything but a regular file (a FIFO, a
// device) is refused without opening it in a way that could wait.
bool read_regular_sculpt_image(const std::string &path, sculpt_image *image, std::string *error);
