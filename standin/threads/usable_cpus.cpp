// How many CPUs this process may use (usable_cpus.h).
//
// The control groups are found as the kernel documents them
// (Documentation/admin-guide/cgroup-v2.rst and cgroup-v1/cgroups.rst):
// /proc/self/cgroup names the process's group in each hierarchy, and
// /proc/self/mountinfo where each hierarchy is mounted and which part of
// it (a container sees its own group as the mount's root).
#include "standin/threads/usable_cpus.h"

#include <sched.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

unsigned affinity_cpus()
{
    // The mask may be wider than cpu_set_t's 1024 CPUs: grow until the
    // kernel takes it.
    for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
        cpu_set_t *set = CPU_ALLOC(cpus);
        if (!set)
            return 0;
        const size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        const bool got = sched_getaffinity(0, size, set) == 0;
        const int count = got ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (got)
            return static_cast<unsigned>(count);
        if (errno != EINVAL)
            return 0;
    }
    return 0;
}

std::string first_line(const std::string &path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool has_word(const std::string &list, const std::string &word)
{
    std::stringstream words(list);
    for (std::string w; std::getline(words, w, ',');)
        if (w == word)
            return true;
    return false;
}

// The group's folder of one hierarchy, and the top of that hierarchy's
// mount: for v2 (`controller` empty) the cgroup2 mount, else the v1 mount
// with that controller.  Both empty when there is none.
struct group_place {
    std::string folder, top;
};

group_place group_of(const std::string &controller)
{
    std::string group;
    {
        std::ifstream in("/proc/self/cgroup");
        for (std::string line; std::getline(in, line);) {
            const size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
            if (b == std::string::npos)
                continue;
            const std::string controllers = line.substr(a + 1, b - a - 1);
            if (controller.empty() ? line.compare(0, a, "0") == 0 && controllers.empty()
                                   : has_word(controllers, controller)) {
                group = line.substr(b + 1);
                break;
            }
        }
    }
    if (group.empty())
        return {};
    std::ifstream in("/proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        // ID PARENT MAJOR:MINOR ROOT MOUNT OPTIONS [FIELDS...] - TYPE SOURCE SUPER_OPTIONS
        std::stringstream fields(line);
        std::string id, parent, device, root, mount;
        fields >> id >> parent >> device >> root >> mount;
        const size_t dash = line.find(" - ");
        if (dash == std::string::npos)
            continue;
        std::stringstream tail(line.substr(dash + 3));
        std::string type, source, options;
        tail >> type >> source >> options;
        const bool fits = controller.empty() ? type == "cgroup2" : type == "cgroup" && has_word(options, controller);
        if (!fits)
            continue;
        // The group as seen from the mount: below its root.
        std::string below = group;
        if (root != "/") {
            if (group.compare(0, root.size(), root) != 0)
                continue;
            below = group.substr(root.size());
        }
        return {mount + (below == "/" ? "" : below), mount};
    }
    return {};
}

// The smallest limit of the folders from `folder` up to `top`, each read by
// `limit_in` (0: none).
template <typename Limit>
unsigned least_limit(std::string folder, const std::string &top, Limit limit_in)
{
    unsigned least = 0;
    for (;;) {
        const unsigned here = limit_in(folder);
        if (here > 0 && (least == 0 || here < least))
            least = here;
        if (folder.size() <= top.size())
            return least;
        const size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos || slash < top.size())
            return least;
        folder.resize(slash);
    }
}

unsigned quota_cpus()
{
    if (const group_place v2 = group_of(""); !v2.folder.empty()) {
        const unsigned cpus = least_limit(v2.folder, v2.top, [](const std::string &folder) {
            return cpus_of_cpu_max(first_line(folder + "/cpu.max"));
        });
        if (cpus > 0)
            return cpus;
    }
    if (const group_place v1 = group_of("cpu"); !v1.folder.empty())
        return least_limit(v1.folder, v1.top, [](const std::string &folder) {
            const std::string quota = first_line(folder + "/cpu.cfs_quota_us");
            const std::string period = first_line(folder + "/cpu.cfs_period_us");
            if (quota.empty() || period.empty())
                return 0u;
            return cpus_of_quota(std::atoll(quota.c_str()), std::atoll(period.c_str()));
        });
    return 0;
}

}  // namespace

unsigned cpus_of_quota(long long quota, long long period)
{
    if (quota <= 0 || period <= 0)
        return 0;
    const long long cpus = (quota + period - 1) / period;
    return cpus > 0xffff ? 0xffff : static_cast<unsigned>(cpus);
}

unsigned cpus_of_cpu_max(const std::string &text)
{
    long long quota = 0, period = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%lld %lld%c", &quota, &period, &end) != 2)
        return 0;
    return cpus_of_quota(quota, period);
}

unsigned usable_cpus()
{
    unsigned cpus = affinity_cpus();
    if (cpus == 0)
        cpus = 1;
    const unsigned quota = quota_cpus();
    if (quota > 0 && quota < cpus)
        cpus = quota;
    return cpus;
}
