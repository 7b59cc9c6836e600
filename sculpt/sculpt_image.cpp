#include "sculpt_image.h"

#include "png_bounds.h"
#include "standin/standin.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a decoder gives as its reason is outside text like any other (stb
// quotes a chunk's type, which a file may make an escape sequence): it goes
// through the one printable filter.
std::string describe(const std::string &path, const char *what)
{
    return "cannot read sculpt map '" + printable(path) + "': " + printable(what ? what : "");
}

// The largest map taken: the viewer scales every sculpt texture down to at
// most 128 x 128 before it reads it, and uploads stop at 2048 a side; 4096 a
// side leaves room and bounds what one file can make this program allocate
// (48 MB of pixels, before a single byte of them is read).
constexpr int MAX_SIDE = 4096;

// Bytes of run-length data needed for `pixels` pixels of `bytes_per_pixel`
// bytes, walked packet by packet (a header byte whose top bit says repeat,
// and 1 + the low seven bits as the count), so that data cut short is caught
// before the decoder, which would make up the missing pixels, sees it.
// Returns 0 when `data` ends first.
size_t run_length_extent(const uint8_t *data, size_t size, size_t pixels, int bytes_per_pixel)
{
    size_t at = 0, made = 0;
    while (made < pixels) {
        if (at >= size)
            return 0;
        const uint8_t header = data[at++];
        const size_t count = size_t(header & 0x7f) + 1;
        const size_t payload = header & 0x80 ? size_t(bytes_per_pixel) : count * bytes_per_pixel;
        if (size - at < payload)
            return 0;
        at += payload;
        made += count;
    }
    return at;
}

// Reads up to `wanted` bytes, fewer only at the end of the file.  The
// buffer grows with what arrives, not with what was asked for, so a short
// file that declares a large image costs only its own length.
size_t read_up_to(FILE *file, std::vector<uint8_t> &bytes, size_t wanted)
{
    size_t total = 0;
    uint8_t chunk[65536];
    while (total < wanted) {
        const size_t got = std::fread(chunk, 1, std::min(sizeof chunk, wanted - total), file);
        if (got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
        total += got;
    }
    return total;
}

// A PNG larger than this (compressed) is not a sculpt map of at most
// MAX_SIDE a side worth reading: its pixels, 48 MB at the most, compress.
constexpr size_t MAX_PNG_BYTES = size_t(64) << 20;

bool read_png(const std::string &path, FILE *file, std::vector<uint8_t> &bytes, sculpt_image *image,
              std::string *error)
{
    read_up_to(file, bytes, MAX_PNG_BYTES);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels)) {
        *error = describe(path, stbi_failure_reason());
        return false;
    }
    if (width > MAX_SIDE || height > MAX_SIDE) {
        *error = describe(path, ("it is " + std::to_string(width) + " x " + std::to_string(height)
                                 + " pixels; a sculpt map is at most " + std::to_string(MAX_SIDE) + " a side")
                                    .c_str());
        return false;
    }
    if (stbi_is_16_bit_from_memory(bytes.data(), int(bytes.size()))) {
        *error = describe(path, "it is a 16-bit PNG; a sculpt map needs 8 bits a channel");
        return false;
    }
    // stb inflates as much as the data makes; the check stops at what the
    // header declares, so stb then makes no more.
    std::string why;
    if (!png_within_declared_size(bytes, &why)) {
        *error = describe(path, why.c_str());
        return false;
    }
    stbi_uc *pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, 3);
    if (!pixels) {
        *error = describe(path, stbi_failure_reason());
        return false;
    }
    // stb hands the rows top first; the viewer counts from the bottom.
    image->width = width;
    image->height = height;
    image->rgb.resize(size_t(width) * height * 3);
    const size_t row_bytes = size_t(width) * 3;
    for (int y = 0; y < height; ++y)
        std::copy(pixels + size_t(height - 1 - y) * row_bytes, pixels + size_t(height - y) * row_bytes,
                  image->rgb.begin() + y * row_bytes);
    stbi_image_free(pixels);
    return true;
}

bool read_sculpt_image_from(const std::string &path, const std::unique_ptr<FILE, int (*)(FILE *)> &file,
                            sculpt_image *image, std::string *error);

}  // namespace

bool read_sculpt_image(const std::string &path, sculpt_image *image, std::string *error)
{
    std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        *error = describe(path, std::strerror(errno));
        return false;
    }
    return read_sculpt_image_from(path, file, image, error);
}

bool read_regular_sculpt_image(const std::string &path, sculpt_image *image, std::string *error)
{
    // Opening without waiting: a FIFO opened for reading would wait for a
    // writer, and a device's open may wait too.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = describe(path, std::strerror(errno));
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *error = describe(path, "it is not a regular file");
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE *)> file(fdopen(fd, "rb"), std::fclose);
    if (!file) {
        *error = describe(path, std::strerror(errno));
        close(fd);
        return false;
    }
    return read_sculpt_image_from(path, file, image, error);
}

namespace {

bool read_sculpt_image_from(const std::string &path, const std::unique_ptr<FILE, int (*)(FILE *)> &file,
                            sculpt_image *image, std::string *error)
{
    // The header first: the size it declares bounds everything read after
    // it, so neither a huge file nor a huge declared size is taken on trust.
    std::vector<uint8_t> bytes;
    read_up_to(file.get(), bytes, 18);

    // A PNG (as bake writes them) is taken when it is 8 bits a channel: the
    // viewer reads sculpt maps from lossless pictures of that depth.
    static const uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= 8 && std::equal(png_signature, png_signature + 8, bytes.begin()))
        return read_png(path, file.get(), bytes, image, error);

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
    const int header_width = bytes[12] | bytes[13] << 8, header_height = bytes[14] | bytes[15] << 8;
    if (header_width == 0 || header_height == 0) {
        *error = describe(path, "it declares no pixels (a width or height of 0)");
        return false;
    }
    if (header_width > MAX_SIDE || header_height > MAX_SIDE) {
        *error = describe(path, ("it declares " + std::to_string(header_width) + " x "
                                 + std::to_string(header_height) + " pixels; a sculpt map is at most "
                                 + std::to_string(MAX_SIDE) + " a side")
                                    .c_str());
        return false;
    }

    // Then the image ID and exactly the pixel data the header promises.
    // stb would read past the end of a cut-off file as zeros, which would
    // pass for black pixels, so data that ends early is refused here.
    const int bytes_per_pixel = depth / 8;
    const size_t pixels = size_t(header_width) * header_height;
    read_up_to(file.get(), bytes, bytes[0]);
    const size_t data_start = bytes.size();
    bool cut_short = data_start < 18 + size_t(bytes[0]);
    if (!cut_short && image_type == 2) {
        const size_t wanted = pixels * bytes_per_pixel;
        cut_short = read_up_to(file.get(), bytes, wanted) < wanted;
    } else if (!cut_short) {
        // A run-length packet covers at least one pixel, so the data is at
        // most a header byte and a pixel for every pixel.
        read_up_to(file.get(), bytes, pixels * (bytes_per_pixel + 1));
        const size_t used = run_length_extent(bytes.data() + data_start, bytes.size() - data_start, pixels,
                                              bytes_per_pixel);
        cut_short = used == 0;
        if (!cut_short)
            bytes.resize(data_start + used);
    }
    if (cut_short) {
        *error = describe(path, "the file is cut short (its pixels end early)");
        return false;
    }

    int width = 0, height = 0, channels = 0;
    stbi_uc *pixels_read = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels,
                                                 3);
    if (!pixels_read) {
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
        std::copy(pixels_read + size_t(height - 1 - y) * row_bytes,
                  pixels_read + size_t(height - y) * row_bytes, image->rgb.begin() + y * row_bytes);
    stbi_image_free(pixels_read);
    // stb honours the top-origin bit but not the right-to-left one.
    if (bytes[17] & 0x10)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width / 2; ++x)
                std::swap_ranges(image->rgb.begin() + y * row_bytes + 3 * x,
                                 image->rgb.begin() + y * row_bytes + 3 * x + 3,
                                 image->rgb.begin() + y * row_bytes + 3 * (width - 1 - x));
    return true;
}

}  // namespace
