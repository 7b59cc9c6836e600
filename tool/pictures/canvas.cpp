#include "canvas.h"

#include "common/replace_file.h"
#include "write_failure.h"

#include "standin/standin.h"

#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

canvas::canvas(int w, int h, rgb background) : width(w), height(h), pixels(size_t(w) * h * 3)
{
    fill_rect(*this, 0, 0, w, h, background);
}

void canvas::set(int x, int y, rgb colour)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    uint8_t *p = &pixels[3 * (size_t(y) * width + x)];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
}

void fill_rect(canvas &c, int x0, int y0, int x1, int y1, rgb colour)
{
    for (int y = std::max(y0, 0); y < std::min(y1, c.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, c.width); ++x)
            c.set(x, y, colour);
}

void draw_line(canvas &c, double x0, double y0, double x1, double y1, rgb colour)
{
    const double steps = std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)));
    for (int i = 0; i <= int(steps); ++i) {
        const double f = steps > 0 ? i / steps : 0;
        c.set(int(std::floor(x0 + f * (x1 - x0) + 0.5)), int(std::floor(y0 + f * (y1 - y0) + 0.5)), colour);
    }
}

int draw_text(canvas &c, int x, int y, const std::string &text, rgb colour, int scale)
{
    // stb_easy_font lays the text out as axis-aligned quads of 16-byte
    // vertices (x, y, z as floats, then a colour); only x and y are used.
    std::vector<char> buffer(text.size() * 300 + 1000);
    std::string copy = text;
    const int quads = stb_easy_font_print(0, 0, &copy[0], nullptr, buffer.data(), int(buffer.size()));
    for (int q = 0; q < quads; ++q) {
        const float *v0 = reinterpret_cast<const float *>(&buffer[q * 64]);
        const float *v2 = reinterpret_cast<const float *>(&buffer[q * 64 + 32]);
        fill_rect(c, x + int(v0[0] * scale), y + int(v0[1] * scale), x + int(v2[0] * scale),
                  y + int(v2[1] * scale), colour);
    }
    return stb_easy_font_width(&copy[0]) * scale;
}

namespace {

void append_bytes(void *context, void *data, int size)
{
    static_cast<std::string *>(context)->append(static_cast<const char *>(data), size_t(size));
}

}  // namespace

bool write_png(const canvas &c, const std::string &path, std::string *error)
{
    // Encoded in memory, then written as a whole by replace_file:
    // stbi_write_png does not look at its writes, so a full disk would cut
    // the picture short, lose the one there before, and still count as
    // success.
    std::string bytes;
    if (!stbi_write_png_to_func(append_bytes, &bytes, c.width, c.height, 3, c.pixels.data(), c.width * 3)) {
        *error = "cannot encode the picture '" + printable(path) + "'";
        return false;
    }
    if (!replace_file_noted(path.c_str(), bytes.data(), bytes.size(), host_note_save_in_progress)) {
        *error = write_failure_text("the picture ", path, errno);
        return false;
    }
    return true;
}
