// The pool the stand-in's vertex, surface and corner records come from, on
// pools of the tests' own.  How records are laid out is checked where the
// pool is in use (the normal build and the sanitized build that keeps the
// pool); that a released or never handed-out slot cannot be touched is
// checked where the pool is poisoned.
#include "standin/containers/record_pool.h"

#include <gtest/gtest.h>

#if defined(QELMPRIMS_RECORDS_POISONED)
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

// 40 bytes: a size that is no power of two, as the records' are not.
constexpr size_t SIZE = 40;
using pool_40 = record_pool<SIZE, 8>;

// A macro, so that the skip returns from the test itself.
#define SKIP_UNLESS_POOLED(pool)                                                                             \
    do {                                                                                                     \
        if (!(pool).pooled())                                                                                \
            GTEST_SKIP() << "records are separate allocations in this build (AddressSanitizer "              \
                            "without QELMPRIMS_POOL_POISON, or valgrind)";                                   \
    } while (0)

void fill(void *record, uint32_t tag)
{
    uint32_t words[SIZE / 4];
    for (uint32_t &w : words)
        w = tag;
    std::memcpy(record, words, SIZE);
}

bool holds(const void *record, uint32_t tag)
{
    uint32_t words[SIZE / 4];
    std::memcpy(words, record, SIZE);
    return std::all_of(std::begin(words), std::end(words), [&](uint32_t w) { return w == tag; });
}

TEST(record_pool, records_keep_their_bytes_through_any_order_of_making_and_releasing)
{
    // Every live record is filled with a tag of its own: two live records
    // that overlapped, or a slot handed out twice, would spoil a tag.
    pool_40 pool;
    struct live_record {
        void *address;
        uint32_t tag;
    };
    std::vector<live_record> live;
    std::mt19937 random(12345);
    uint32_t next_tag = 1;
    for (int step = 0; step < 40000; ++step) {
        // More making than releasing at first, then the reverse, so the
        // pool grows over several chunks, reuses slots and empties.
        const bool make = live.empty() || random() % 100 < (step < 20000 ? 60u : 40u);
        if (make) {
            void *r = pool.allocate();
            ASSERT_EQ(reinterpret_cast<uintptr_t>(r) % 8, 0u);
            fill(r, next_tag);
            live.push_back({r, next_tag++});
        } else {
            const size_t i = random() % live.size();
            ASSERT_TRUE(holds(live[i].address, live[i].tag)) << "step " << step;
            pool.release(live[i].address);
            live[i] = live.back();
            live.pop_back();
        }
    }
    for (const live_record &r : live) {
        ASSERT_TRUE(holds(r.address, r.tag));
        pool.release(r.address);
    }
}

TEST(record_pool, records_of_wide_alignment_are_aligned)
{
    record_pool<24, 64> pool;
    std::vector<void *> records;
    for (int i = 0; i < 300; ++i) {
        records.push_back(pool.allocate());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(records.back()) % 64, 0u);
    }
    for (void *r : records)
        pool.release(r);
}

TEST(record_pool, a_released_slot_is_handed_out_first)
{
    pool_40 pool;
    SKIP_UNLESS_POOLED(pool);
    void *a = pool.allocate(), *b = pool.allocate(), *c = pool.allocate();
    pool.release(b);
    pool.release(a);
    EXPECT_EQ(pool.allocate(), a);
    EXPECT_EQ(pool.allocate(), b);
    void *d = pool.allocate();
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
    EXPECT_NE(d, c);
    for (void *r : {a, b, c, d})
        pool.release(r);
}

TEST(record_pool, records_made_one_after_another_sit_one_after_another)
{
    pool_40 pool;
    SKIP_UNLESS_POOLED(pool);
    // The first chunk holds a page's worth, 102 slots of 40 bytes.
    std::vector<char *> records;
    for (int i = 0; i < 100; ++i)
        records.push_back(static_cast<char *>(pool.allocate()));
    for (size_t i = 1; i < records.size(); ++i)
        ASSERT_EQ(records[i] - records[i - 1], std::ptrdiff_t(SIZE)) << i;
    for (char *r : records)
        pool.release(r);
}

// Each chunk holds what fits in its power of two of bytes, from a page up
// to 4 MiB: a chunk a little over 2 MiB would be mapped as 4 MiB, and its
// first record past the half would make a whole huge page resident.
TEST(record_pool, chunks_fill_powers_of_two_of_bytes_up_to_4_mib)
{
    pool_40 pool;
    SKIP_UNLESS_POOLED(pool);
    std::vector<size_t> expected;
    size_t total = 0;
    for (size_t bytes = 4096; bytes <= (size_t(4) << 20); bytes *= 2) {
        expected.push_back(bytes / SIZE);
        total += bytes / SIZE;
    }
    expected.push_back((size_t(4) << 20) / SIZE);
    total += expected.back();
    // A chunk is a run of records each right after the one before.
    std::vector<char *> records;
    for (size_t i = 0; i < total; ++i)
        records.push_back(static_cast<char *>(pool.allocate()));
    std::vector<size_t> runs = {1};
    for (size_t i = 1; i < records.size(); ++i) {
        if (records[i] - records[i - 1] == std::ptrdiff_t(SIZE))
            ++runs.back();
        else
            runs.push_back(1);
    }
    EXPECT_EQ(runs, expected);
    for (char *r : records)
        pool.release(r);
}

TEST(record_pool, once_every_record_is_released_the_next_ones_are_laid_out_afresh_in_the_same_chunks)
{
    pool_40 pool;
    SKIP_UNLESS_POOLED(pool);
    // 5000 records span six chunks (102, 204, 409, 819, 1638 and 3276 slots).
    std::vector<void *> first;
    for (int i = 0; i < 5000; ++i)
        first.push_back(pool.allocate());
    std::vector<void *> shuffled = first;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (void *r : shuffled)
        pool.release(r);
    // In the order of the first time, not the reverse order of releasing.
    std::vector<void *> second;
    for (int i = 0; i < 5000; ++i)
        second.push_back(pool.allocate());
    EXPECT_EQ(second, first);
    for (void *r : second)
        pool.release(r);
}

TEST(record_pool, releasing_null_changes_nothing)
{
    pool_40 pool;
    SKIP_UNLESS_POOLED(pool);
    void *a = pool.allocate(), *b = pool.allocate();
    pool.release(nullptr);
    // Had the null counted as a release, this one would empty the pool and
    // the next record would be laid over a, which is still live.
    pool.release(b);
    EXPECT_EQ(pool.allocate(), b);
    pool.release(a);
    pool.release(b);
}

#if defined(QELMPRIMS_RECORDS_POISONED)

TEST(record_pool_poisoned, only_records_handed_out_may_be_touched)
{
    pool_40 pool;
    ASSERT_TRUE(pool.pooled());
    char *a = static_cast<char *>(pool.allocate());
    EXPECT_EQ(__asan_region_is_poisoned(a, SIZE), nullptr);
    EXPECT_TRUE(__asan_address_is_poisoned(a + SIZE));  // the next slot, never handed out
    pool.release(a);
    EXPECT_TRUE(__asan_address_is_poisoned(a));
    EXPECT_TRUE(__asan_address_is_poisoned(a + SIZE - 1));
    char *again = static_cast<char *>(pool.allocate());
    ASSERT_EQ(again, a);
    EXPECT_EQ(__asan_region_is_poisoned(a, SIZE), nullptr);
    pool.release(again);
}

TEST(record_pool_poisoned_death, a_record_read_after_its_release_is_reported)
{
    EXPECT_DEATH(
        {
            pool_40 pool;
            void *kept = pool.allocate();  // so the release does not empty the pool
            volatile char *r = static_cast<char *>(pool.allocate());
            r[8] = 1;
            pool.release(const_cast<char *>(r));
            char read = r[8];
            (void)read;
            pool.release(kept);
        },
        "use-after-poison");
}

TEST(record_pool_poisoned_death, a_record_released_twice_stops_the_program)
{
    EXPECT_DEATH(
        {
            pool_40 pool;
            void *r = pool.allocate();
            pool.release(r);
            pool.release(r);
        },
        "released twice");
}

#endif

}  // namespace
