// The Windows test host's float conversions against the C++ library's,
// which the stand-in host uses: a model read and saved by the two hosts is
// the same text only while these agree on every float.
#include "windows/testhost/ac_numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

float float_of(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

std::string library_text(float value)
{
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string host_text(float value)
{
    char text[FLOAT_TEXT_MAX];
    const int length = format_float(value, text);
    return std::string(text, static_cast<size_t>(length));
}

// Spread over every exponent, with the powers of two (where the float
// below is twice as close) and the subnormals among them.
TEST(ac_numbers, every_float_tried_formats_as_to_chars_and_reads_back_as_strtof)
{
    std::mt19937 random(16);
    int checked = 0;
    for (uint32_t exponent = 0; exponent < 255; ++exponent)
        for (int k = 0; k < 400; ++k) {
            const uint32_t fraction = k < 4 ? static_cast<uint32_t>(k) : random() & 0x7fffff;
            const uint32_t bits = (random() & 0x80000000u) | exponent << 23 | fraction;
            const float value = float_of(bits);
            const std::string text = library_text(value);
            ASSERT_EQ(host_text(value), text) << std::hex << bits;
            float read = 0;
            ASSERT_EQ(parse_float(text.c_str(), &read), 1) << text;
            ASSERT_EQ(std::memcmp(&read, &value, 4), 0) << text;
            ++checked;
        }
    EXPECT_EQ(checked, 255 * 400);
    EXPECT_EQ(host_text(float_of(0x80000000u)), "-0");
    EXPECT_EQ(host_text(float_of(0x7f800000u)), "inf");
}

TEST(ac_numbers, decimal_texts_round_as_strtof_does)
{
    const char *const texts[] = {
        "0.097545",
        "-0.490393",
        ".5",
        "5.",
        "+3",
        "-0",
        "1e-45",
        "7e-46",
        "7.1e-46",
        "3.4028235e38",
        "1.0000000596046448",
        "1.000000059604644775390625",                                  // a tie: to even
        "1.00000005960464477539062500000000000000000000000000000001",  // just past it
        "33554434.5",
        "123456789012345678901234567890",
        "0.000000000000000000000000000000000000000000001401298464",
    };
    for (const char *text : texts) {
        float read = 0;
        ASSERT_EQ(parse_float(text, &read), 1) << text;
        const float expected = std::strtof(text, nullptr);
        EXPECT_EQ(std::memcmp(&read, &expected, 4), 0) << text;
    }
    std::mt19937_64 random(17);
    for (int k = 0; k < 20000; ++k) {
        const std::string text = std::to_string(random() % 100000000000ull) + "e"
                                 + std::to_string(int(random() % 80) - 50);
        const float expected = std::strtof(text.c_str(), nullptr);
        float read = 0;
        // Beyond the largest float: infinite, and said so.
        ASSERT_EQ(parse_float(text.c_str(), &read), expected - expected == 0 ? 1 : 2) << text;
        EXPECT_EQ(std::memcmp(&read, &expected, 4), 0) << text;
    }
}

TEST(ac_numbers, refuses_what_is_not_a_decimal_number)
{
    const char *const words[] = {"", "-", ".", "1e", "1e+", "1x", "0x10", "inf", "nan", "1 2", "--1"};
    for (const char *word : words) {
        float read = 0;
        EXPECT_EQ(parse_float(word, &read), 0) << word;
    }
    float read = 0;
    EXPECT_EQ(parse_float("3.5e38", &read), 2);  // beyond the largest float
    long long value = 0;
    EXPECT_EQ(parse_long("0x1f", 0, &value), 1);
    EXPECT_EQ(value, 31);
    EXPECT_EQ(parse_long("010", 0, &value), 1);
    EXPECT_EQ(value, 8);
    EXPECT_EQ(parse_long("010", 10, &value), 1);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(parse_long("0x", 0, &value), 0);
    EXPECT_EQ(parse_long("12a", 10, &value), 0);
    EXPECT_EQ(parse_long("99999999999999999999", 10, &value), 2);
}

}  // namespace
