// How many CPUs this process may run on at once: what the reader and the
// saver size their threads by.
//
// std::thread::hardware_concurrency() counts the machine's CPUs, not the
// ones the process may use: under `taskset -c 0`, or in a container given
// one CPU's worth of time, a count of the machine would start threads that
// only wait for each other.
#pragma once

#include <string>

// The CPUs of the process's affinity mask (sched_getaffinity), fewer where
// a CPU quota of its control group (cgroup v2 cpu.max, or v1
// cpu.cfs_quota_us over cpu.cfs_period_us, on its own group or an
// ancestor) allows less time than that: the quota over the period, rounded
// up.  At least 1.
unsigned usable_cpus();

// The CPUs a quota of `quota` over `period` microseconds gives, rounded up
// (1.5 CPUs' time is 2: two threads use it, with waits); 0 where there is
// no limit (a quota that is negative, "max" in cgroup v2).
unsigned cpus_of_quota(long long quota, long long period);
// The same for the text of a cgroup v2 cpu.max file ("max 100000",
// "150000 100000"); 0 for no limit or a text not of that form.
unsigned cpus_of_cpu_max(const std::string &text);
