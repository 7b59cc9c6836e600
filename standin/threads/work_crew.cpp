/*
 * Threads sleep on handed_ until round_ differs from the last round they saw, so a spurious wakeup
 * runs nothing twice. The last thread to finish brings running_ to zero and wakes wait(). With no
 * threads, running_ stays zero and wait() returns at once.
 */
#include "standin/threads/work_crew.h"

#include <system_error>

work_crew::work_crew(unsigned most)
{
    threads_.reserve(most);
    try {
        for (unsigned i = 0; i < most; ++i)
            threads_.emplace_back([this, i] { run(i); });
    } catch (const std::system_error &) {
        // The system gives no more threads: those started make the crew.
    }
}

work_crew::~work_crew()
{
    wait();
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    handed_.notify_all();
    for (std::thread &t : threads_)
        t.join();
}

void work_crew::start(std::function<void(unsigned)> job)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The threads call job_ without holding lock_, so the previous job must have finished
        // before this assignment replaces it.
        job_ = std::move(job);
        running_ = size();
        ++round_;
    }
    handed_.notify_all();
}

void work_crew::wait()
{
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [&] { return running_ == 0; });
}

void work_crew::run(unsigned i)
{
    unsigned long seen = 0;
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        handed_.wait(hold, [&] { return stop_ || round_ != seen; });
        if (stop_)
            return;
        seen = round_;
        hold.unlock();
        job_(i);
        hold.lock();
        if (--running_ == 0)
            done_.notify_one();
    }
}
