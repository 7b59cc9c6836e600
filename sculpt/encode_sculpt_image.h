// A sculpt map's file bytes: a Targa file laid out as the exporter writes
// its own (18-byte header, 24-bit uncompressed, rows from the bottom, each
// pixel blue, green, red), or an 8-bit RGB PNG of the same picture.  Both
// are lossless, which a sculpt map must stay until the viewer reads it.
#pragma once

#include "sculpt_image.h"

#include <cstdint>
#include <vector>

std::vector<uint8_t> encode_sculpt_targa(const sculpt_image &image);
// Empty when the encoder fails (it only does when out of memory).
std::vector<uint8_t> encode_sculpt_png(const sculpt_image &image);
