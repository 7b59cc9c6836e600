// Hand-made sculpt maps for the tests: an image filled by a function of the
// pixel, and the bytes of a Targa file holding it.
#pragma once

#include "sculpt/sculpt_image.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using rgb_of = std::function<std::array<uint8_t, 3>(int x, int y)>;

inline sculpt_image make_image(int width, int height, const rgb_of &colour)
{
    sculpt_image image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::array<uint8_t, 3> c = colour(x, y);
            image.rgb.insert(image.rgb.end(), c.begin(), c.end());
        }
    return image;
}

// The 18-byte header of a true-colour Targa file of 24 bits a pixel, bottom
// row first; image type 2 is plain, 10 run-length coded.
inline std::vector<uint8_t> image_bytes_header(int width, int height, uint8_t image_type)
{
    // clang-format off
    return {0, 0, image_type, 0, 0, 0, 0, 0, 0, 0, 0, 0,
            uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), 24, 0};
    // clang-format on
}

// A true-colour Targa file of `image` (row 0 at the bottom of the picture),
// stored bottom row first or top row first, each row left to right or
// right to left, with 24 or 32 bits a pixel.
inline std::vector<uint8_t> targa_bytes(const sculpt_image &image, bool top_origin = false, int depth = 24,
                                        bool right_to_left = false)
{
    std::vector<uint8_t> bytes = {
        0,
        0,
        2,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        uint8_t(image.width),
        uint8_t(image.width >> 8),
        uint8_t(image.height),
        uint8_t(image.height >> 8),
        uint8_t(depth),
        uint8_t((top_origin ? 0x20 : 0) | (right_to_left ? 0x10 : 0) | (depth == 32 ? 8 : 0))};
    for (int row = 0; row < image.height; ++row) {
        const int y = top_origin ? image.height - 1 - row : row;
        for (int column = 0; column < image.width; ++column) {
            const uint8_t *p = image.pixel(right_to_left ? image.width - 1 - column : column, y);
            bytes.insert(bytes.end(), {p[2], p[1], p[0]});
            if (depth == 32)
                bytes.push_back(255);
        }
    }
    return bytes;
}

inline void write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}
