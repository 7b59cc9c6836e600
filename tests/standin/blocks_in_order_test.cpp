#include "standin/threads/blocks_in_order.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <thread>
#include <vector>

// Every block is made once and handed on in order, however the makers'
// finishing times fall (the later blocks here are the quicker to make),
// and never more than a window of them is made ahead of the taker.
TEST(blocks_in_order, each_block_once_in_order_within_a_window)
{
    for (size_t count : {0, 1, 2, 3, 17, 200}) {
        std::atomic<size_t> made{0}, most_ahead{0};
        std::atomic<size_t> taken{0};
        std::vector<std::string> out;
        blocks_in_order(
            count,
            [&](size_t b, std::string &text) {
                EXPECT_TRUE(text.empty());
                const size_t ahead = ++made - taken;
                for (size_t m = most_ahead; ahead > m && !most_ahead.compare_exchange_weak(m, ahead);) {
                }
                std::this_thread::sleep_for(std::chrono::microseconds(b % 5 == 0 ? 2000 : 50));
                text = "block " + std::to_string(b);
            },
            [&](const std::string &text) {
                out.push_back(text);
                ++taken;
            });
        ASSERT_EQ(out.size(), count);
        for (size_t b = 0; b < count; ++b)
            EXPECT_EQ(out[b], "block " + std::to_string(b));
        EXPECT_EQ(made.load(), count);
        EXPECT_LE(most_ahead.load(), size_t(8)) << count;  // twice the four makers at most
    }
}

// What a maker or the taker throws reaches the caller on its own thread,
// after every maker has stopped (an exception leaving a thread would end
// the process), and what was handed on before it is a prefix in order.
TEST(blocks_in_order, a_throw_reaches_the_caller_and_stops_the_makers)
{
    for (const bool in_maker : {true, false}) {
        SCOPED_TRACE(in_maker ? "a maker throws" : "the taker throws");
        std::vector<std::string> out;
        EXPECT_THROW(blocks_in_order(
                         200,
                         [&](size_t b, std::string &text) {
                             if (in_maker && b == 7)
                                 throw std::bad_alloc();
                             text = "block " + std::to_string(b);
                         },
                         [&](const std::string &text) {
                             if (!in_maker && out.size() == 3)
                                 throw std::bad_alloc();
                             out.push_back(text);
                         }),
                     std::bad_alloc);
        ASSERT_LE(out.size(), 7u);
        for (size_t b = 0; b < out.size(); ++b)
            EXPECT_EQ(out[b], "block " + std::to_string(b));
    }
}
