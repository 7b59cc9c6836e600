#include "host/ac_host.h"
#include "standin/scene/lists.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<void *> items_of(ac_list *list)
{
    std::vector<void *> items;
    for (; list; list = list->next)
        items.push_back(list->item);
    return items;
}

int x[6];

}  // namespace

TEST(lists, null_list_is_empty)
{
    EXPECT_EQ(list_count(nullptr), 0);
    EXPECT_EQ(list_get_item(nullptr, 0), nullptr);
    ac_list *none = nullptr;
    list_free(&none);  // harmless
    EXPECT_EQ(none, nullptr);
}

TEST(lists, add_item_appends_and_starts_a_null_list)
{
    ac_list *list = nullptr;
    for (int i = 0; i < 5; ++i)
        list_add_item(&list, &x[i]);
    EXPECT_EQ(list_count(list), 5);
    EXPECT_EQ(items_of(list), (std::vector<void *>{&x[0], &x[1], &x[2], &x[3], &x[4]}));
    // Reading by index in order and out of order.
    EXPECT_EQ(list_get_item(list, 0), &x[0]);
    EXPECT_EQ(list_get_item(list, 3), &x[3]);
    EXPECT_EQ(list_get_item(list, 1), &x[1]);
    EXPECT_EQ(list_get_item(list, 4), &x[4]);
    EXPECT_EQ(list_get_item(list, 5), nullptr);
    EXPECT_EQ(list_get_item(list, -1), nullptr);
    list_free(&list);
    EXPECT_EQ(list, nullptr);
}

TEST(lists, union_keeps_the_items_of_the_first_that_are_in_the_second_in_the_firsts_order)
{
    ac_list *a = nullptr, *b = nullptr;
    for (int i : {4, 0, 2, 5, 2})
        list_add_item(&a, &x[i]);
    for (int i : {2, 3, 4})
        list_add_item(&b, &x[i]);
    ac_list *u = list_union(a, b);
    EXPECT_EQ(items_of(u), (std::vector<void *>{&x[4], &x[2], &x[2]}));
    EXPECT_EQ(list_count(u), 3);
    // The second list grows after its items were looked up once.
    list_add_item(&b, &x[5]);
    ac_list *v = list_union(a, b);
    EXPECT_EQ(items_of(v), (std::vector<void *>{&x[4], &x[2], &x[5], &x[2]}));
    EXPECT_EQ(list_union(a, nullptr), nullptr);
    EXPECT_EQ(list_union(nullptr, b), nullptr);
    for (ac_list **l : {&a, &b, &u, &v})
        list_free(l);
}

// Past 16 items the second list is looked up in a set: the list's cached
// set when list_add_item made it, one made for the call when it was linked
// by hand.  Either way the result is the same as searching it directly.
TEST(lists, union_with_a_long_second_list_keeps_the_same_items_in_the_same_order)
{
    static int many[64];
    ac_list *a = nullptr, *cached = nullptr;
    // a: every third item, one twice, and some that b will not have.
    for (int i : {60, 0, 3, 33, 9, 3, 50, 63, 12})
        list_add_item(&a, &many[i]);
    for (int i = 0; i < 40; ++i)
        list_add_item(&cached, &many[i]);
    std::vector<ac_list> by_hand(40);
    for (int i = 0; i < 40; ++i)
        by_hand[size_t(i)] = {&many[i], i + 1 < 40 ? &by_hand[size_t(i) + 1] : nullptr};

    const std::vector<void *> expected = {&many[0], &many[3], &many[33], &many[9], &many[3], &many[12]};
    ac_list *u = list_union(a, cached);
    EXPECT_EQ(items_of(u), expected);
    ac_list *w = list_union(a, &by_hand[0]);
    EXPECT_EQ(items_of(w), expected);

    // The cached set follows the list as it grows.
    list_add_item(&cached, &many[50]);
    ac_list *v = list_union(a, cached);
    EXPECT_EQ(items_of(v),
              (std::vector<void *>{&many[0], &many[3], &many[33], &many[9], &many[3], &many[50], &many[12]}));
    for (ac_list **l : {&a, &cached, &u, &w, &v})
        list_free(l);
}

TEST(lists, lists_made_by_hand_are_counted_and_extended_by_their_links)
{
    ac_list third{&x[2], nullptr}, second{&x[1], &third}, first{&x[0], &second};
    EXPECT_EQ(list_count(&first), 3);
    EXPECT_EQ(list_get_item(&first, 2), &x[2]);
    ac_list *b = nullptr;
    list_add_item(&b, &x[2]);
    list_add_item(&b, &x[0]);
    ac_list *u = list_union(&first, b);
    EXPECT_EQ(items_of(u), (std::vector<void *>{&x[0], &x[2]}));
    ac_list *w = list_union(b, &first);
    EXPECT_EQ(items_of(w), (std::vector<void *>{&x[2], &x[0]}));
    for (ac_list **l : {&b, &u, &w})
        list_free(l);
}

TEST(lists, a_freed_head_node_leaves_no_trace_for_the_next_list_that_gets_its_address)
{
    // Lists are made and freed over and over, as the extrude does; a list
    // whose head reuses a freed node's address must start afresh.
    for (int round = 0; round < 100; ++round) {
        ac_list *list = nullptr;
        list_add_item(&list, &x[round % 6]);
        ASSERT_EQ(list_count(list), 1);
        ASSERT_EQ(list_get_item(list, 1), nullptr);
        list_free(&list);
    }
    ac_list *list = nullptr;
    list_add_item(&list, &x[0]);
    ac_list *head = list;
    list_cache_forget(head);  // what code that frees nodes itself does first
    list_add_item(&list, &x[1]);
    EXPECT_EQ(list_count(list), 2);
    list_free(&list);
}
