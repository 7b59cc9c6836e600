// A raster of its own size drawn twice, over an all-0 and an all-255
// background: a pixel that both draws agree on was written, whatever its
// value, since every write replaces all three bytes.
#pragma once

#include "export/rasterizer.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

struct drawing {
    int width = 0, height = 0;
    std::vector<int> pixels;  // per pixel: -1 untouched, else b0 | b1 << 8 | b2 << 16

    bool written(int x, int y) const { return pixels[y * width + x] >= 0; }
    std::array<int, 3> at(int x, int y) const
    {
        int p = pixels[y * width + x];
        return {p & 255, (p >> 8) & 255, (p >> 16) & 255};
    }
    int count() const
    {
        int n = 0;
        for (int p : pixels)
            n += p >= 0;
        return n;
    }
    // One line a row, '.' untouched and '#' written: readable in a failure.
    std::string coverage() const
    {
        std::string s;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                s += written(x, y) ? '#' : '.';
            s += '\n';
        }
        return s;
    }
};

template <class Draw>
drawing draw_on_raster(int width, int height, Draw draw)
{
    std::vector<unsigned char> dark(size_t(width) * height * 3, 0), light(dark.size(), 255);
    draw(dark.data(), width, height);
    draw(light.data(), width, height);
    drawing d;
    d.width = width;
    d.height = height;
    for (int i = 0; i < width * height; ++i) {
        bool same = std::memcmp(&dark[i * 3], &light[i * 3], 3) == 0;
        d.pixels.push_back(same ? dark[i * 3] | dark[i * 3 + 1] << 8 | dark[i * 3 + 2] << 16 : -1);
    }
    return d;
}

inline corner_record corner(double x, double y, double c0, double c1, double c2)
{
    return corner_record{x, y, c0, c1, c2};
}
inline corner_record corner(double x, double y, double c)
{
    return corner_record{x, y, c, c, c};
}

inline drawing triangle_on_raster(int width, int height, corner_record a, corner_record b, corner_record c)
{
    return draw_on_raster(width, height,
                          [&](unsigned char *map, int w, int h) { draw_triangle(a, b, c, map, w, h); });
}
