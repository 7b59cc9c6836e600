// The host's locality-keeping tables against plain reference containers,
// over the layouts that overfill their home buckets: many vertices at one
// point, dense meshes far from the origin, pointers packed 8 bytes apart.
#include "standin/pointer_set.h"
#include "standin/position_index.h"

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
    index.for_each_at(key_of(where.x, where.y, where.z), [&](ac_vertex *v) {
        if (tuple_of(*v) == tuple_of(where))
            found.insert(v);
    });
    return found;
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

TEST(position_index, AgreesWithAMultimapUnderInsertsErasesAndMoves)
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
                    ASSERT_TRUE(index.erase(key_of(gone->x, gone->y, gone->z), gone));
                } else {
                    gone->x += 0.5f;
                    index.erase_anywhere(gone);
                }
                EXPECT_FALSE(index.erase(key_of(gone->x, gone->y, gone->z), gone));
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

TEST(pointer_set, AgreesWithAnUnorderedSet)
{
    // Pointers 8 bytes apart overfill their home buckets; records 96 bytes
    // apart, as in the host's pools, fit; heap nodes land anywhere.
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
