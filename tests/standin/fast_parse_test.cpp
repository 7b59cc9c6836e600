#include "standin/model_files/fast_parse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

uint32_t bits_of(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// The word read in place, as the reader's fast path reads a vertex line,
// against strtof on the same text, bit for bit (so -0 and 0 differ).
void expect_as_strtof(const std::string &word)
{
    float fast = 0;
    ASSERT_TRUE(fast_parse::floats(word, &fast, 1)) << word;
    const float slow = std::strtof(word.c_str(), nullptr);
    EXPECT_EQ(bits_of(fast), bits_of(slow)) << word << ": " << fast << " against " << slow;
}

}  // namespace

TEST(fast_parse, decimals_read_exactly_as_strtof_reads_them)
{
    // Halfway and near-halfway cases at the edges of the short form (2^24,
    // ten places, nineteen digits), and words just beyond it.
    for (const char *word : {"0",
                             "-0",
                             "0.0",
                             "-0.000",
                             "1",
                             "16777216",
                             "16777217",
                             "16777218",
                             "16777219",
                             "1677721.7",
                             "0.1",
                             "0.0000000001",
                             "0.00000000001",
                             "-0.3",
                             "3.4028234e38",
                             "1.00000005960464477539062501",
                             "1.000000059604644775",
                             "1.000000059604644776",
                             "0.0137",
                             "0.00341234",
                             "9999999999.5",
                             "1234567890123456789",
                             "12345678901234567890",
                             "7.038531e-26",
                             "00000000000000000000001.5"})
        expect_as_strtof(word);

    // Random words of the form modellers write: a sign or none, an integer
    // part with leading zeros now and then, and a fraction or none.
    std::mt19937 random(12345);
    auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>('0' + random() % 10);
        return s;
    };
    for (int i = 0; i < 200000; ++i) {
        std::string word = random() % 2 ? "-" : "";
        word += digits(1 + static_cast<int>(random() % 9));
        if (random() % 4)
            word += "." + digits(1 + static_cast<int>(random() % 12));
        expect_as_strtof(word);
        if (HasFailure())
            break;
    }
}

TEST(fast_parse, only_whole_lines_of_plain_numbers_are_taken)
{
    // Beside the short form, fast_float's reading or none (the reader's
    // general path then takes the word).
    for (const char *word : {"1.", ".5", "-.5", "1.5e3", "1E-5", "00.5", "-16777217.0"}) {
        float fast;
        if (fast_parse::floats(word, &fast, 1)) {
            EXPECT_EQ(bits_of(fast), bits_of(std::strtof(word, nullptr))) << word;
        }
    }
    float out[3];
    for (const char *line : {"+1", "1.5x", "1..5", "-", "1 2", "1e", "0x10", "nan", "inf", "1e39"})
        EXPECT_FALSE(fast_parse::floats(line, out, 1)) << line;
    ASSERT_TRUE(fast_parse::floats(" 1.5\t-2  0.25 ", out, 3));
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(out[1], -2.0f);
    EXPECT_EQ(out[2], 0.25f);
}
