// The host's hash table against plain reference containers: directly, under
// policies that force its rare paths (every key at one home bucket, every
// key with one hash), and through its two locality-keeping uses over the
// layouts that overfill their home buckets: many vertices at one point,
// dense meshes far from the origin, pointers packed 8 bytes apart.
#include "standin/containers/hash_table.h"
#include "standin/containers/pointer_set.h"
#include "standin/scene/position_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace {

// Integer keys with a value beside them.  HOMES and HASHES, when not 0,
// fold the keys onto that many home buckets or hashes.  Untagged, key 0
// marks a vacant slot.
template <uint32_t HOMES, uint32_t HASHES, bool TAGGED = true>
struct folded_keys {
    using key = uint32_t;
    struct entry {
        uint32_t key;
        int value;
    };
    static uint32_t hash(uint32_t k)
    {
        const uint64_t h = (uint64_t(k) + 1) * 0x9E3779B97F4A7C15ull;
        return HASHES ? k % HASHES : static_cast<uint32_t>(h >> 32);
    }
    static size_t home(uint32_t k, uint32_t h) { return HOMES ? k % HOMES : h; }
    static bool matches(const entry &e, uint32_t k) { return e.key == k; }
    static uint32_t key_of(const entry &e) { return e.key; }
    static void prefetch(const entry &) {}
    static constexpr size_t first_buckets = 2;
    static constexpr bool tagged = TAGGED;
    static bool vacant(const entry &e) { return e.key == 0; }
};

template <typename Policy>
class hash_table_test : public ::testing::Test {};

using policies = ::testing::Types<folded_keys<0, 0>,   // spread evenly
                                  folded_keys<1, 0>,   // one home: every key past the first few spills
                                  folded_keys<64, 0>,  // crowded homes, spill chains crossing them
                                  folded_keys<0, 3>,   // tags that agree for different keys
                                  folded_keys<1, 1>>;  // both at once
TYPED_TEST_SUITE(hash_table_test, policies);

// Lookups and growth without erasure, with tags and without.
template <typename Policy>
class hash_table_lookup_test : public ::testing::Test {};

using all_policies = ::testing::Types<folded_keys<0, 0>, folded_keys<1, 0>, folded_keys<64, 0>,
                                      folded_keys<0, 3>, folded_keys<1, 1>, folded_keys<0, 0, false>,
                                      folded_keys<1, 0, false>, folded_keys<64, 0, false>>;
TYPED_TEST_SUITE(hash_table_lookup_test, all_policies);

// Values under `k`, in no particular order.
template <typename Table>
std::multiset<int> values_at(Table &table, uint32_t k)
{
    std::multiset<int> found;
    table.for_each(k, [&](typename Table::entry &e) {
        found.insert(e.value);
        return false;
    });
    return found;
}

TYPED_TEST(hash_table_test, agrees_with_a_multimap_through_growth_and_erasure)
{
    hash_table<TypeParam> table;
    std::multimap<uint32_t, int> reference;
    std::mt19937 random(3);
    // Keys from a small range, so that many repeat; about one insert in
    // three undone, by key or by a search of the whole table.
    std::uniform_int_distribution<uint32_t> some_key(0, 1500);
    for (int i = 0; i < 6000; ++i) {
        const uint32_t k = some_key(random);
        table.insert(k, {k, i});
        reference.emplace(k, i);
        if (i % 3 == 2) {
            const uint32_t gone = some_key(random);
            auto it = reference.find(gone);
            const bool by_key = i % 2;
            const bool erased = by_key
                                    ? table.erase(gone,
                                                  [&](const typename TypeParam::entry &e) {
                                                      return it != reference.end() && e.value == it->second;
                                                  })
                                    : table.erase_anywhere([&](const typename TypeParam::entry &e) {
                                          return it != reference.end() && e.key == gone
                                                 && e.value == it->second;
                                      });
            EXPECT_EQ(erased, it != reference.end()) << "key " << gone;
            if (it != reference.end())
                reference.erase(it);
        }
    }
    EXPECT_EQ(table.size(), reference.size());
    for (uint32_t k = 0; k <= 1501; ++k) {
        std::multiset<int> expected;
        for (auto r = reference.equal_range(k); r.first != r.second; ++r.first)
            expected.insert(r.first->second);
        ASSERT_EQ(values_at(table, k), expected) << "key " << k;
        auto *found = table.find(k);
        ASSERT_EQ(found != nullptr, !expected.empty()) << "key " << k;
        if (found) {
            EXPECT_EQ(found->key, k);
        }
    }
}

TYPED_TEST(hash_table_lookup_test, find_or_insert_adds_once_per_key)
{
    hash_table<TypeParam> table;
    for (int round = 0; round < 3; ++round)
        for (uint32_t k = 1; k <= 2000; ++k)
            ++table.find_or_insert(k, {k, 0}).value;
    EXPECT_EQ(table.size(), 2000u);
    for (uint32_t k = 1; k <= 2000; k += 37)
        ASSERT_EQ(values_at(table, k), std::multiset<int>{3}) << "key " << k;
    EXPECT_EQ(table.find(2001), nullptr);
}

TYPED_TEST(hash_table_test, churn_reuses_erased_slots_and_stays_correct)
{
    // A table that never holds more than a few hundred entries but sees
    // many come and go: erased slots count towards the load, so the table
    // is rebuilt rather than left full of them, and lookups always end.
    hash_table<TypeParam> table;
    std::set<uint32_t> reference;
    for (uint32_t k = 0; k < 40000; ++k) {
        table.insert(k, {k, int(k)});
        reference.insert(k);
        if (k >= 300) {
            const uint32_t gone = k - 300;
            ASSERT_TRUE(table.erase(gone, [](const typename TypeParam::entry &) { return true; })) << gone;
            reference.erase(gone);
        }
    }
    EXPECT_EQ(table.size(), reference.size());
    for (uint32_t k = 39000; k < 40000; ++k)
        ASSERT_EQ(table.find(k) != nullptr, reference.count(k) == 1) << "key " << k;
}

TYPED_TEST(hash_table_lookup_test, reserved_room_keeps_entries_in_place)
{
    hash_table<TypeParam> table;
    table.reserve(1000);
    const auto *first = &table.insert(7, {7, 1});
    for (uint32_t k = 100; k < 1099; ++k)
        table.insert(k, {k, 0});
    EXPECT_EQ(table.find(7), first);
    EXPECT_EQ(table.find(7)->value, 1);
}

TEST(hash_table, empty_table_finds_nothing)
{
    hash_table<folded_keys<0, 0>> table;
    EXPECT_EQ(table.find(1), nullptr);
    EXPECT_FALSE(table.erase(1, [](const folded_keys<0, 0>::entry &) { return true; }));
    EXPECT_FALSE(table.erase_anywhere([](const folded_keys<0, 0>::entry &) { return true; }));
    EXPECT_EQ(table.size(), 0u);
}

using key_tuple = std::tuple<uint32_t, uint32_t, uint32_t>;
key_tuple tuple_of(const ac_vertex &v)
{
    const position_key k = key_of(v.x, v.y, v.z);
    return {k.x, k.y, k.z};
}

// The vertices the index gives for a position, less those of other
// positions that share the hash (the caller compares, as the host does).
std::multiset<ac_vertex *> found_at(position_index &index, const ac_vertex &where)
{
    std::multiset<ac_vertex *> found;
    index.for_each(key_of(where.x, where.y, where.z), [&](ac_vertex *v) {
        if (tuple_of(*v) == tuple_of(where))
            found.insert(v);
        return false;
    });
    return found;
}

bool erase_vertex(position_index &index, ac_vertex *v)
{
    return index.erase(key_of(v->x, v->y, v->z), [v](ac_vertex *e) { return e == v; });
}

struct layout {
    const char *name;
    ac_vertex (*position)(std::mt19937 &, int i);
};

const layout layouts[] = {
    {"grid",
     [](std::mt19937 &, int i) {
         return ac_vertex{float(i % 300), float(i / 300), 0};
     }},
    {"one point",
     [](std::mt19937 &, int) {
         return ac_vertex{1.5f, -2, 3};
     }},
    {"dense far from the origin",
     [](std::mt19937 &r, int) {
         std::uniform_int_distribution<int> d(0, 99);
         return ac_vertex{1000 + d(r) * 0.01f, 1000 + d(r) * 0.01f, 1000};
     }},
    {"scattered",
     [](std::mt19937 &r, int) {
         std::uniform_real_distribution<float> d(-1e6f, 1e6f);
         return ac_vertex{d(r), d(r), d(r)};
     }},
};

}  // namespace

TEST(position_index, agrees_with_a_multimap_under_inserts_erases_and_moves)
{
    for (const layout &l : layouts) {
        SCOPED_TRACE(l.name);
        std::mt19937 random(7);
        const int n = std::string(l.name) == "one point" ? 3000 : 20000;
        std::vector<std::unique_ptr<ac_vertex>> vertices;
        std::multimap<key_tuple, ac_vertex *> reference;
        position_index index;
        std::vector<ac_vertex *> live;
        for (int i = 0; i < n; ++i) {
            vertices.emplace_back(new ac_vertex(l.position(random, i)));
            ac_vertex *v = vertices.back().get();
            index.insert(key_of(v->x, v->y, v->z), v);
            reference.emplace(tuple_of(*v), v);
            live.push_back(v);
            // Now and then one goes, by its key or (moved first, as the
            // plug-in may move a vertex it owns) by a search of the table.
            if (i % 3 == 2) {
                std::uniform_int_distribution<size_t> pick(0, live.size() - 1);
                const size_t at = pick(random);
                ac_vertex *gone = live[at];
                live[at] = live.back();
                live.pop_back();
                auto range = reference.equal_range(tuple_of(*gone));
                for (auto it = range.first; it != range.second; ++it)
                    if (it->second == gone) {
                        reference.erase(it);
                        break;
                    }
                if (i % 2) {
                    ASSERT_TRUE(erase_vertex(index, gone));
                } else {
                    gone->x += 0.5f;
                    ASSERT_TRUE(index.erase_anywhere([gone](ac_vertex *e) { return e == gone; }));
                }
                EXPECT_FALSE(erase_vertex(index, gone));
            }
        }
        EXPECT_EQ(index.size(), reference.size());
        for (size_t i = 0; i < vertices.size(); i += 7) {
            const ac_vertex &where = *vertices[i];
            auto range = reference.equal_range(tuple_of(where));
            std::multiset<ac_vertex *> expected;
            for (auto it = range.first; it != range.second; ++it)
                expected.insert(it->second);
            const std::multiset<ac_vertex *> found = found_at(index, where);
            ASSERT_EQ(found, expected)
                << "vertex " << i << ": " << found.size() << " found, " << expected.size() << " expected";
        }
        // A position nothing stands at, beside each layout's points.
        EXPECT_TRUE(found_at(index, ac_vertex{-7.25f, 1e-3f, 12345.5f}).empty());
    }
}

TEST(position_index, a_moved_vertex_is_found_where_it_stands_once_the_index_grows)
{
    std::vector<std::unique_ptr<ac_vertex>> vertices;
    position_index index;
    vertices.emplace_back(new ac_vertex{1, 2, 3});
    ac_vertex *moved = vertices.back().get();
    index.insert(key_of(1, 2, 3), moved);
    moved->x = 40;
    // Enough others for the index to be rebuilt several times over.
    for (int i = 0; i < 5000; ++i) {
        vertices.emplace_back(new ac_vertex{float(i), -1, 0});
        index.insert(key_of(float(i), -1, 0), vertices.back().get());
    }
    EXPECT_EQ(found_at(index, *moved), std::multiset<ac_vertex *>{moved});
    EXPECT_TRUE(erase_vertex(index, moved));
}

TEST(pointer_set, agrees_with_an_unordered_set)
{
    // Pointers packed 8 bytes apart, records 96 bytes apart as in the
    // host's pools, and heap nodes anywhere.
    std::vector<double> packed(50000);
    std::vector<char> pooled(96 * 50000);
    std::vector<std::unique_ptr<int>> heap;
    for (int i = 0; i < 20000; ++i)
        heap.emplace_back(new int(i));

    std::vector<const void *> all;
    for (size_t i = 0; i < packed.size(); ++i)
        all.push_back(&packed[i]);
    for (size_t i = 0; i < 50000; ++i)
        all.push_back(&pooled[96 * i]);
    for (auto &p : heap)
        all.push_back(p.get());

    std::mt19937 random(11);
    pointer_set set;
    std::unordered_set<const void *> reference;
    for (const void *p : all)
        if (random() % 2) {
            set.insert(p);
            set.insert(p);  // a second insert changes nothing
            reference.insert(p);
        }
    set.insert(nullptr);
    EXPECT_EQ(set.size(), reference.size());
    for (const void *p : all)
        ASSERT_EQ(set.contains(p), reference.count(p) == 1) << p;
    EXPECT_FALSE(set.contains(nullptr));
    EXPECT_FALSE(pointer_set().contains(all.front()));
}
