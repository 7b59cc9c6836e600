#include "sculpt_image.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

std::string describe(const std::string &path, const char *what)
{
    return "cannot read sculpt map '" + path + "': " + what;
}

}  // namespace

bool read_sculpt_image(const std::string &path, sculpt_image *image, std::string *error)
{
    std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        *error = describe(path, "the file cannot be opened");
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);

    // Targa has no signature, so the header is checked here before stb sees
    // the bytes: stb would also take other formats and other depths, which
    // the viewer's sculpt path does not.
    if (bytes.size() < 18) {
        *error = describe(path, "it is too short to be a Targa file");
        return false;
    }
    const int colour_map_type = bytes[1];
    const int image_type = bytes[2];
    const int depth = bytes[16];
    if (colour_map_type != 0 || (image_type != 2 && image_type != 10)) {
        *error = describe(path, "it is not a true-colour Targa file (save it as 24-bit TGA)");
        return false;
    }
    if (depth != 24 && depth != 32) {
        *error = describe(
            path, ("it has " + std::to_string(depth) + " bits a pixel; a sculpt map needs 24 or 32").c_str());
        return false;
    }

    // stb reads past the end of a cut-off file as zeros, which would pass
    // for black pixels; an uncompressed file's length is known, so check it.
    const size_t header_width = bytes[12] | bytes[13] << 8, header_height = bytes[14] | bytes[15] << 8;
    if (image_type == 2
        && bytes.size() < 18 + size_t(bytes[0]) + header_width * header_height * (depth / 8)) {
        *error = describe(path, "the file is cut short (its pixels end early)");
        return false;
    }

    int width = 0, height = 0, channels = 0;
    stbi_uc *pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, 3);
    if (!pixels) {
        *error = describe(path, stbi_failure_reason());
        return false;
    }
    // stb hands the rows top first whatever the file's origin; the viewer
    // counts from the bottom.
    image->width = width;
    image->height = height;
    image->rgb.resize(size_t(width) * height * 3);
    const size_t row_bytes = size_t(width) * 3;
    for (int y = 0; y < height; ++y)
        std::copy(pixels + size_t(height - 1 - y) * row_bytes, pixels + size_t(height - y) * row_bytes,
                  image->rgb.begin() + y * row_bytes);
    stbi_image_free(pixels);
    // stb honours the top-origin bit but not the right-to-left one.
    if (bytes[17] & 0x10)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width / 2; ++x)
                std::swap_ranges(image->rgb.begin() + y * row_bytes + 3 * x,
                                 image->rgb.begin() + y * row_bytes + 3 * x + 3,
                                 image->rgb.begin() + y * row_bytes + 3 * (width - 1 - x));
    return true;
}
