/*
 * Walks a PNG's chunks in order and inflates the image data into a scratch buffer that is
 * overwritten each time, keeping just the count of bytes. declared_row_bytes works out from the
 * header what that count must be. The walk stops once the count passes it, so the header bounds
 * the work, not the stream. After the loop the end chunk, the end of the file and the exact count
 * are checked.
 */
#include "png_bounds.h"

#include <zlib.h>

#include <cstring>

namespace {

uint32_t big_endian(const uint8_t *p)
{
    // Widened before the shift, so that a top byte of 0x80 or more does not run into the sign of
    // an int.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Bytes of filtered rows a picture of this header holds: each row a filter
// byte and its samples, packed; an interlaced picture (Adam7) as its seven
// passes, each a smaller picture of its own.
// Zero for a header whose colour type or depth PNG does not know.
uint64_t declared_row_bytes(uint32_t width, uint32_t height, int depth, int colour_type, int interlace)
{
    int channels;
    switch (colour_type) {
    case 0: channels = 1; break;
    case 2: channels = 3; break;
    case 3: channels = 1; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return 0;
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return 0;
    auto rows = [&](uint64_t w, uint64_t h) -> uint64_t {
        // An empty pass has no rows, so not even filter bytes.
        if (w == 0 || h == 0)
            return 0;
        // Bits are rounded up to whole bytes: 10 one-bit grey pixels take (10 + 7) / 8 = 2 bytes,
        // 3 with the filter byte.
        return h * (1 + (w * channels * depth + 7) / 8);
    };
    if (interlace == 0)
        return rows(width, height);
    static const int x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    static const int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    uint64_t total = 0;
    for (int pass = 0; pass < 7; ++pass) {
        // Columns from x0 in steps of dx, rounded up: at width 10 the second pass starts at 4 with
        // step 8, giving (6 + 7) / 8 = 1. The comparison keeps the unsigned subtraction from
        // wrapping when the pass starts past the edge.
        const uint64_t w = width > uint32_t(x0[pass]) ? (width - x0[pass] + dx[pass] - 1) / dx[pass] : 0;
        const uint64_t h = height > uint32_t(y0[pass]) ? (height - y0[pass] + dy[pass] - 1) / dy[pass] : 0;
        total += rows(w, h);
    }
    return total;
}

}  // namespace

bool png_within_declared_size(const std::vector<uint8_t> &bytes, std::string *why)
{
    size_t at = 8;  // past the signature
    uint64_t expected = 0;
    bool header = false, ended = false, stream_ended = false;
    uint64_t inflated = 0;
    z_stream z;
    // Null allocator fields make zlib use its own.
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK) {
        *why = "there is no memory to check its pixel data";
        return false;
    }
    // Frees the inflate state on every return below; declared after inflateInit succeeds, so it
    // never ends a stream that was not begun.
    struct end_inflate {
        z_stream &z;
        ~end_inflate() { inflateEnd(&z); }
    } ender{z};
    uint8_t out[65536];

    while (at < bytes.size() && !ended) {
        // A chunk takes at least 12 bytes: length, type and checksum, four each. Checked before
        // any of them is read.
        if (bytes.size() - at < 12) {
            *why = "it is cut short (its last chunk ends early)";
            return false;
        }
        const uint32_t length = big_endian(&bytes[at]);
        const uint8_t *type = &bytes[at + 4];
        // Compares with the bytes left instead of adding to the position, so a huge length cannot
        // wrap; the check above keeps the subtraction from going below zero.
        if (length > 0x7fffffffu || bytes.size() - at - 12 < length) {
            *why = "it is cut short (its last chunk ends early)";
            return false;
        }
        const uint8_t *data = &bytes[at + 8];
        if (!header) {
            // The length must be known to be 13 before data[12] is read below.
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) {
                *why = "it does not start with a header chunk (IHDR)";
                return false;
            }
            expected = declared_row_bytes(big_endian(data), big_endian(data + 4), data[8], data[9], data[12]);
            // Also zero when the width or height is.
            if (expected == 0) {
                *why = "its header chunk (IHDR) declares no picture PNG knows";
                return false;
            }
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (stream_ended && length > 0) {
                *why = "it has image data after the end of its pixel stream";
                return false;
            }
            // One stream may be split anywhere between IDAT chunks, so z carries its state from
            // one to the next. The cast is for zlib's non-const pointer; inflate only reads the
            // input.
            z.next_in = const_cast<Bytef *>(data);
            z.avail_in = length;
            while (z.avail_in > 0 && !stream_ended) {
                z.next_out = out;
                z.avail_out = sizeof out;
                const int status = inflate(&z, Z_NO_FLUSH);
                // Counted before the status is looked at, so the last call's bytes are included;
                // the count can pass the limit by at most one buffer.
                inflated += sizeof out - z.avail_out;
                if (inflated > expected) {
                    *why = "its pixel data inflates to more than the picture its header declares";
                    return false;
                }
                if (status == Z_STREAM_END)
                    stream_ended = true;
                else if (status != Z_OK && status != Z_BUF_ERROR) {
                    *why = "its pixel data is not a valid zlib stream";
                    return false;
                } else if (status == Z_BUF_ERROR && z.avail_out != 0)
                    break;  // wants the next chunk
            }
            // Catches leftover bytes in the chunk where the stream ends; the test above catches
            // later chunks.
            if (stream_ended && z.avail_in > 0) {
                *why = "it has image data after the end of its pixel stream";
                return false;
            }
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        }
        // Chunks of other types come straight here and are stepped over.
        at += 12 + size_t(length);
    }
    if (!ended) {
        *why = "it is cut short (it has no end chunk, IEND)";
        return false;
    }
    if (at != bytes.size()) {
        *why = "it has data after its end chunk (IEND)";
        return false;
    }
    // Too many bytes were refused in the loop, so a mismatch here means too few. The stream must
    // also have ended, since all rows can be out before its closing checksum is read.
    if (!stream_ended || inflated != expected) {
        *why = "its pixel data ends before the picture its header declares";
        return false;
    }
    return true;
}
