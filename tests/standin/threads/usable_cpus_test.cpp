// The reader and the saver start no more threads than the CPUs the process
// may use.  Every thread the stand-in starts is counted here: this program
// defines pthread_create, which the host library's calls bind to, and hands
// each call on to the C library's.
#include "standin/standin.h"
#include "standin/threads/usable_cpus.h"
#include "tests/support/scratch_dir.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>

// ThreadSanitizer keeps its own pthread_create in the program, and must see
// every thread start through it: there the count is left out.
#if defined(__SANITIZE_THREAD__)
#define COUNTS_THREADS 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define COUNTS_THREADS 0
#endif
#endif
#ifndef COUNTS_THREADS
#define COUNTS_THREADS 1
#endif

namespace {

std::atomic<int> threads_started{0};

using create_fn = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);

}  // namespace

#if COUNTS_THREADS
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*start)(void *), void *arg)
{
    static const create_fn real = reinterpret_cast<create_fn>(dlsym(RTLD_NEXT, "pthread_create"));
    ++threads_started;
    return real(thread, attr, start, arg);
}
#endif

namespace {

class usable_cpus_test : public scratch_dir {
protected:
    // A grid large enough that the saver formats it in blocks on its makers
    // and the reader parses it in bulk on its crew.
    static ac_object *large_model()
    {
        ac_object *root = host_new_object(AC_OBJECT_WORLD);
        ac_object *grid = host_new_object(AC_OBJECT_MESH);
        const int side = 300;
        std::vector<ac_vertex *> v;
        for (int j = 0; j <= side; ++j)
            for (int i = 0; i <= side; ++i)
                v.push_back(host_add_vertex(grid, float(i), float(j), 0));
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                ac_surface *s = new_surface();
                const int at = j * (side + 1) + i;
                surface_add_vertex(s, v[at], 0, 0);
                surface_add_vertex(s, v[at + 1], 1, 0);
                surface_add_vertex(s, v[at + side + 2], 1, 1);
                surface_add_vertex(s, v[at + side + 1], 0, 1);
                host_add_surface(grid, s);
            }
        host_add_child(root, grid);
        return root;
    }

    // The threads a save and a read of the large model start.
    int threads_of_save_and_read()
    {
        ac_object *root = large_model();
        const int before = threads_started;
        std::string error;
        EXPECT_TRUE(write_ac_file(path("grid.ac"), root, &error)) << error;
        ac_object *read = read_ac_file(path("grid.ac"), &error);
        EXPECT_NE(read, nullptr) << error;
        const int started = threads_started - before;
        host_delete_model(read);
        host_delete_model(root);
        return started;
    }
};

TEST_F(usable_cpus_test, no_thread_on_one_cpu_and_some_on_more)
{
    if (!COUNTS_THREADS)
        GTEST_SKIP() << "ThreadSanitizer's own pthread_create cannot be counted";
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(usable_cpus(), 1u);
    EXPECT_EQ(threads_of_save_and_read(), 0);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);

    // With the CPUs given back, the count sees threads start: it would not
    // pass the line above for want of counting.  Under `taskset -c 0` there
    // is nothing to give back.
    const unsigned cpus = usable_cpus();
    if (cpus < 2)
        GTEST_SKIP() << "the process may use one CPU only";
    const int started = threads_of_save_and_read();
    EXPECT_GT(started, 0);
    // The reader's crew and the saver's makers, each no more than the CPUs.
    EXPECT_LE(started, 2 * int(cpus));
}

TEST(cpu_quota, rounds_the_quota_up_to_whole_cpus)
{
    struct {
        const char *cpu_max;
        unsigned cpus;
    } cases[] = {
        {"max 100000", 0},      {"100000 100000", 1}, {"150000 100000", 2}, {"50000 100000", 1},
        {"400000 100000", 4},   {"", 0},              {"junk", 0},          {"100000 100000 x", 0},
        {"-1 100000", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cpus_of_cpu_max(c.cpu_max), c.cpus) << c.cpu_max;
    // cgroup v1: a quota of -1 sets no limit.
    EXPECT_EQ(cpus_of_quota(-1, 100000), 0u);
    EXPECT_EQ(cpus_of_quota(250000, 100000), 3u);
}

}  // namespace
