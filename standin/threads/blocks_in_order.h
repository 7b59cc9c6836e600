// Text made in blocks by a few threads and handed on in order: the writer
// of a large model formats its vertices and surfaces this way, which is
// most of a save's time, while the thread that called it writes the blocks
// already made.
//
// At most a window of blocks stands made and not yet handed on, so the
// memory held is a few blocks whatever the count.  The blocks' text is the
// same as one thread would make, in the same order: each block depends on
// its index alone.
#pragma once

#include "standin/threads/usable_cpus.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// Calls make(b, text) for each b below `count`, each on an empty string,
// and take(text) with the blocks' text in the order of b.  `make` runs on
// other threads, several at once, and must only read what they share;
// `take` runs on the calling thread.
template <typename Make, typename Take>
void blocks_in_order(size_t count, Make make, Take take)
{
    // Four makers keep ahead of one writer (formatting costs some four
    // times what writing does); more would mostly wait for the window.  No
    // more than the CPUs the process may use: under `taskset -c 0` threads
    // would only take turns.
    const unsigned makers = std::min(4u, usable_cpus());
    // Every block in turn on this thread: where threads would not pay, or
    // none can be had.
    auto on_this_thread = [&] {
        std::string text;
        for (size_t b = 0; b < count; ++b) {
            text.clear();
            make(b, text);
            take(text);
        }
    };
    if (makers < 2 || count < 2) {
        on_this_thread();
        return;
    }
    const size_t window = 2 * size_t(makers);
    std::mutex lock;
    std::condition_variable made, taken;
    size_t next = 0, handed_on = 0;
    // What a maker threw (memory running out, most likely): the first is
    // passed on to the caller from its own thread, as one thread would have
    // thrown it, and the makers stop.  An exception may not leave a thread
    // function: that ends the process.
    std::exception_ptr failure;
    bool stop = false;
    std::vector<std::string> texts(count);
    std::vector<char> ready(count, 0);

    auto maker = [&] {
        for (;;) {
            size_t b;
            {
                std::unique_lock<std::mutex> hold(lock);
                taken.wait(hold, [&] { return stop || next >= count || next < handed_on + window; });
                if (stop || next >= count)
                    return;
                b = next++;
            }
            std::string text;
            try {
                make(b, text);
            } catch (...) {
                {
                    std::lock_guard<std::mutex> hold(lock);
                    if (!failure)
                        failure = std::current_exception();
                    stop = true;
                }
                made.notify_all();
                taken.notify_all();
                return;
            }
            {
                std::lock_guard<std::mutex> hold(lock);
                texts[b].swap(text);
                ready[b] = 1;
            }
            made.notify_all();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(makers);
    try {
        for (unsigned i = 0; i < makers; ++i)
            threads.emplace_back(maker);
    } catch (const std::system_error &) {
        // The system gives no more threads: those started do the work.
    }
    if (threads.empty()) {
        on_this_thread();
        return;
    }
    // The makers are stopped and joined before anything leaves, whether a
    // maker failed or `take` threw here.
    auto finish = [&] {
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        taken.notify_all();
        for (std::thread &t : threads)
            t.join();
    };
    try {
        for (size_t b = 0; b < count; ++b) {
            std::string text;
            {
                std::unique_lock<std::mutex> hold(lock);
                made.wait(hold, [&] { return ready[b] != 0 || failure; });
                if (!ready[b])
                    break;
                text.swap(texts[b]);
            }
            take(text);
            {
                std::lock_guard<std::mutex> hold(lock);
                handed_on = b + 1;
            }
            taken.notify_all();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (failure)
        std::rethrow_exception(failure);
}
