// An RGB picture in memory with the few drawing operations the preview
// needs: rectangles, lines, text in a small built-in font, and PNG output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct rgb {
    uint8_t r, g, b;
};

struct canvas {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // 3 bytes a pixel, top row first

    canvas(int w, int h, rgb background);
    void set(int x, int y, rgb colour);  // ignores points outside
};

void fill_rect(canvas &c, int x0, int y0, int x1, int y1, rgb colour);  // [x0, x1) x [y0, y1)
void draw_line(canvas &c, double x0, double y0, double x1, double y1, rgb colour);
// Text with its top left corner at (x, y), `scale` pixels per font dot
// (the font is about 7 dots tall).  Returns the text's width in pixels.
int draw_text(canvas &c, int x, int y, const std::string &text, rgb colour, int scale = 2);

bool write_png(const canvas &c, const std::string &path, std::string *error);
