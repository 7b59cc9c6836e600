// A few threads kept for the length of one task, each running its share of
// every job the calling thread hands them: for a reader that parses a large
// stretch of text in pieces, again and again, where a thread started for
// each stretch would cost more than the piece it parses.
//
// The calling thread hands a job over with start() and goes on with its own
// work; wait() returns once every thread of the crew has run it.  What the
// crew's threads read must not change in between, and what each writes must
// be its own; the mutex that start() and wait() take orders everything
// before start() ahead of the jobs and the jobs ahead of what follows
// wait().
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class work_crew {
public:
    // Up to `most` threads; fewer, or none, where the system gives no more.
    explicit work_crew(unsigned most);
    // Waits for a job handed over, then stops the threads.
    ~work_crew();
    work_crew(const work_crew &) = delete;
    work_crew &operator=(const work_crew &) = delete;

    unsigned size() const { return static_cast<unsigned>(threads_.size()); }

    // Has each thread i of the crew run job(i), and returns at once.  The
    // job must not throw: an exception may not leave a thread function,
    // which would end the process.
    void start(std::function<void(unsigned)> job);
    // Returns once every thread has run the job handed over last (at once
    // when none is).
    void wait();

private:
    std::mutex lock_;
    std::condition_variable handed_, done_;
    std::function<void(unsigned)> job_;
    unsigned long round_ = 0;  // jobs handed over so far
    unsigned running_ = 0;     // threads still running the last
    bool stop_ = false;
    std::vector<std::thread> threads_;

    void run(unsigned i);
};
