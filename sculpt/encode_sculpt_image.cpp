/*
 * Builds a map's file bytes in memory, as a Targa or a PNG. The Targa keeps the row order but
 * swaps red and blue; the PNG keeps the channels but reverses the rows.
 */
#include "encode_sculpt_image.h"

#include <stb/stb_image_write.h>

#include <algorithm>

std::vector<uint8_t> encode_sculpt_targa(const sculpt_image &image)
{
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Low byte first: a side of 300 becomes 44, 1.
    for (int side : {image.width, image.height}) {
        bytes.push_back(uint8_t(side & 0xff));
        bytes.push_back(uint8_t(side >> 8 & 0xff));
    }
    bytes.push_back(24);
    bytes.push_back(0);  // no alpha, origin at the lower left
    bytes.reserve(bytes.size() + image.rgb.size());
    for (size_t i = 0; i < image.rgb.size(); i += 3)
        bytes.insert(bytes.end(), {image.rgb[i + 2], image.rgb[i + 1], image.rgb[i]});
    return bytes;
}

namespace {

// The PNG writer's callback: context is the caller's vector, and adding at its end keeps the bytes
// right however many pieces arrive.
void append(void *context, void *data, int size)
{
    auto *out = static_cast<std::vector<uint8_t> *>(context);
    const uint8_t *from = static_cast<const uint8_t *>(data);
    out->insert(out->end(), from, from + size);
}

}  // namespace

std::vector<uint8_t> encode_sculpt_png(const sculpt_image &image)
{
    // A PNG's rows run from the top; the map's row 0 is the bottom one.
    std::vector<uint8_t> top_first(image.rgb.size());
    const size_t row = size_t(image.width) * 3;
    for (int y = 0; y < image.height; ++y)
        std::copy(image.rgb.begin() + size_t(y) * row, image.rgb.begin() + size_t(y + 1) * row,
                  top_first.begin() + size_t(image.height - 1 - y) * row);
    std::vector<uint8_t> bytes;
    if (!stbi_write_png_to_func(append, &bytes, image.width, image.height, 3, top_first.data(), int(row)))
        bytes.clear();
    return bytes;
}
