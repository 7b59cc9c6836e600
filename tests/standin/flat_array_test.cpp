// The fixed-length arrays of the stand-in's lookup tables, on both sides of
// the size from which they are mapped on huge pages of their own.
#include "standin/containers/flat_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <utility>

namespace {

// 2 MiB of uint64_t: the smallest array that is mapped rather than taken
// from malloc.
constexpr size_t MAPPED = (size_t(1) << 21) / sizeof(uint64_t);

TEST(flat_array, an_empty_array_holds_nothing)
{
    flat_array<uint64_t> none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.size(), 0u);
    flat_array<uint64_t> zero(0, 5);
    EXPECT_TRUE(zero.empty());
}

TEST(flat_array, every_element_starts_as_the_fill_and_keeps_what_is_written)
{
    // Below, at and above the mapping size, the last one not a whole
    // number of huge pages.
    for (size_t size : {size_t(1), size_t(1000), MAPPED - 1, MAPPED, 3 * MAPPED + 17}) {
        SCOPED_TRACE(size);
        flat_array<uint64_t> a(size, 0x0123456789abcdefu);
        ASSERT_EQ(a.size(), size);
        size_t wrong = 0;
        for (size_t i = 0; i < size; ++i)
            wrong += a[i] != 0x0123456789abcdefu;
        EXPECT_EQ(wrong, 0u);
        for (size_t i = 0; i < size; ++i)
            a[i] = i * 3;
        const flat_array<uint64_t> &read = a;
        for (size_t i = 0; i < size; ++i)
            wrong += read[i] != i * 3;
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(flat_array, moving_hands_the_elements_over)
{
    for (size_t size : {size_t(10), MAPPED + 1}) {
        SCOPED_TRACE(size);
        flat_array<uint64_t> a(size, 7);
        a[size - 1] = 9;
        flat_array<uint64_t> b(std::move(a));
        EXPECT_TRUE(a.empty());
        ASSERT_EQ(b.size(), size);
        EXPECT_EQ(b[0], 7u);
        EXPECT_EQ(b[size - 1], 9u);

        // Assigning swaps: the old elements go with the source, which
        // gives them back when it goes (the leak checker would see them).
        flat_array<uint64_t> c(3, 1);
        c = std::move(b);
        ASSERT_EQ(c.size(), size);
        EXPECT_EQ(c[size - 1], 9u);
        EXPECT_EQ(b.size(), 3u);
        EXPECT_EQ(b[2], 1u);
    }
}

TEST(flat_array, a_size_past_what_memory_can_hold_is_refused)
{
    EXPECT_THROW(flat_array<uint64_t>(SIZE_MAX / sizeof(uint64_t), 0), std::bad_alloc);
    EXPECT_THROW(flat_array<uint64_t>(SIZE_MAX / sizeof(uint64_t) - (size_t(1) << 21) + 1, 0),
                 std::bad_alloc);
}

}  // namespace
