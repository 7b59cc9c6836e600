// The list of surfaces that use one vertex: six in the vertex record itself,
// more on the heap, in the order they came, back in the record once they
// are down to three.
#include "standin/scene/surface_users.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

ac_surface surfaces[100];

std::vector<ac_surface *> contents(const surface_users &users)
{
    return std::vector<ac_surface *>(users.begin(), users.end());
}

TEST(surface_users, keeps_the_order_they_came_in_inside_the_record_and_past_it)
{
    surface_users users;
    EXPECT_TRUE(users.empty());
    std::vector<ac_surface *> expected;
    // 6 fit the record; the 7th moves them to the heap, the 13th and later
    // ones grow it.
    for (int i = 0; i < 40; ++i) {
        users.push_back(&surfaces[i]);
        expected.push_back(&surfaces[i]);
        ASSERT_EQ(contents(users), expected) << i + 1 << " users";
        ASSERT_EQ(users.back(), &surfaces[i]);
        ASSERT_EQ(users[size_t(i)], &surfaces[i]);
    }
    EXPECT_EQ(users.size(), 40u);
}

TEST(surface_users, erasing_keeps_the_order_of_the_others)
{
    // Inside the record and on the heap: first, a middle one, the last.
    for (int count : {6, 20}) {
        SCOPED_TRACE(count);
        surface_users users;
        std::vector<ac_surface *> expected;
        for (int i = 0; i < count; ++i) {
            users.push_back(&surfaces[i]);
            expected.push_back(&surfaces[i]);
        }
        for (size_t at : {size_t(0), size_t(2), size_t(count - 2) - 1}) {
            users.erase_at(at);
            expected.erase(expected.begin() + std::ptrdiff_t(at));
            ASSERT_EQ(contents(users), expected) << "erased at " << at;
        }
        // Emptied and filled again in place.
        while (!users.empty())
            users.erase_at(users.size() - 1);
        users.push_back(&surfaces[99]);
        EXPECT_EQ(contents(users), std::vector<ac_surface *>{&surfaces[99]});
    }
}

// A vertex whose users rise past the record and fall again (walls added
// before the surfaces they replace come out, then undone and redone):
// the list moves to the heap and back as often as that happens, and its
// contents stay right throughout.
TEST(surface_users, moves_back_into_the_record_and_out_again)
{
    surface_users users;
    std::vector<ac_surface *> expected;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        while (users.size() < 8) {
            ac_surface *s = &surfaces[users.size() + 10 * size_t(round)];
            users.push_back(s);
            expected.push_back(s);
            ASSERT_EQ(contents(users), expected);
        }
        while (users.size() > 2) {
            users.erase_at(1);
            expected.erase(expected.begin() + 1);
            ASSERT_EQ(contents(users), expected);
        }
    }
}

}  // namespace
