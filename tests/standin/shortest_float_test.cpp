#include "standin/model_files/shortest_float.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <string>

namespace {

float float_of(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// put_shortest_float against std::to_chars on the same float, character
// for character; the bytes it may write past its end are left out.
void expect_as_to_chars(float value)
{
    char mine[64], theirs[64];
    const char *end = put_shortest_float(mine, value);
    const char *their_end = std::to_chars(theirs, theirs + sizeof theirs, value).ptr;
    ASSERT_EQ(std::string(mine, static_cast<size_t>(end - mine)),
              std::string(theirs, static_cast<size_t>(their_end - theirs)));
}

}  // namespace

// Where the integer path, the fixed and scientific forms, the span's ends
// and the library's own range meet.
TEST(shortest_float, edges_of_each_form_as_to_chars)
{
    for (uint32_t bits : {0x00000000u, 0x80000000u, 0x00000001u, 0x007fffffu, 0x00800000u, 0x7f7fffffu,
                          0x7f800000u, 0xff800000u, 0x7fc00000u, 0x2b000000u, 0x2b7fffffu, 0x2b800000u,
                          0x4b000000u, 0x4b7fffffu, 0x4b800000u, 0x3f800000u, 0x3f7fffffu, 0x3f800001u})
        expect_as_to_chars(float_of(bits));
    for (float value : {0.1f, 0.2f, 0.3f, 1e-4f, 9.999e-5f, 1e-5f, 0.001953125f, 1.5e-7f, 10000.f, 100000.f,
                        123456.f, 1200000.f, 12345678.f, 16777215.f, 16777216.f, 3.4028235e38f, -2.5f})
        expect_as_to_chars(value);
}

// The floats a model is mostly made of: integers, fractions of a power of
// two, and an even spread of every bit pattern (all 2^32 of them agree;
// this is a sample that runs in a moment).
TEST(shortest_float, model_values_and_a_spread_of_every_float_as_to_chars)
{
    for (int i = -100000; i <= 100000; ++i) {
        expect_as_to_chars(static_cast<float>(i));
        expect_as_to_chars(static_cast<float>(i) / 512);
        expect_as_to_chars(static_cast<float>(i) / 1000);
    }
    for (uint64_t bits = 0; bits < (uint64_t(1) << 32); bits += 4093)
        expect_as_to_chars(float_of(static_cast<uint32_t>(bits)));
}
