// Running work in a child process under limits (see bounded_child.h).
//
// The child reports on a pipe: "M" as soon as an allocation fails (from a
// new handler, which takes no memory to write it), then "D" when the work
// is done or "F" and the work's message when it failed.  The parent reads
// the pipe until the child's end closes, with a clock: past the seconds
// the child is killed.  Its processor time is limited as well, so that a
// child which stops reading the clock's kill (it cannot) or spins with the
// parent held up elsewhere still ends.
#include "standin/threads/bounded_child.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BOUNDED_CHILD_NO_MEMORY_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BOUNDED_CHILD_NO_MEMORY_LIMIT 1
#endif
#endif

namespace {

// Kept of the child's message: a line for the user, not a log.
const size_t MESSAGE_KEPT = 4096;

int report_fd = -1;  // the child's end of the pipe, for the new handler

void out_of_memory()
{
    const char mark = 'M';
    if (write(report_fd, &mark, 1) < 0) {
        // Nothing more to do: the allocation fails all the same.
    }
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}

// The address space the process holds now, in bytes.
size_t address_space()
{
    long pages = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return static_cast<size_t>(pages) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

void lower_limit(int resource, rlim_t value)
{
    rlimit limit;
    if (getrlimit(resource, &limit) != 0)
        return;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < value)
        return;
    limit.rlim_cur = value;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < value)
        limit.rlim_cur = limit.rlim_max;
    setrlimit(resource, &limit);
}

[[noreturn]] void run_child(const child_limits &limits, int report,
                            const std::function<bool(int, std::string *)> &work, int out, pid_t parent)
{
    report_fd = report;
    // Ends with the parent, should the parent be stopped while it waits
    // (an interrupt of the tool).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(1);
    // No core file in the user's folder from a reader that crashed, and a
    // write past the limit fails instead of ending the child unexplained.
    lower_limit(RLIMIT_CORE, 0);
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    // An interrupt ends the child plainly: the parent's handlers (which
    // clean up the parent's own files) are not the child's to run.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(sig, SIG_DFL);
    lower_limit(RLIMIT_FSIZE, limits.memory_bytes);
#ifndef BOUNDED_CHILD_NO_MEMORY_LIMIT
    lower_limit(RLIMIT_AS, address_space() + limits.memory_bytes);
#endif
    const rlim_t cpu = static_cast<rlim_t>(std::ceil(limits.seconds)) + 1;
    rlimit limit = {cpu, cpu + 1};
    setrlimit(RLIMIT_CPU, &limit);
    std::set_new_handler(out_of_memory);

    std::string message;
    bool ok = false;
    try {
        ok = work(out, &message);
    } catch (const std::bad_alloc &) {
        message = "not enough memory";
    } catch (const std::exception &e) {
        message = e.what();
    }
    std::string report_text = ok ? "D" : "F" + message.substr(0, MESSAGE_KEPT);
    const char *at = report_text.data();
    size_t left = report_text.size();
    while (left > 0) {
        const ssize_t n = write(report, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        at += n;
        left -= static_cast<size_t>(n);
    }
    _exit(ok ? 0 : 1);
}

}  // namespace

size_t half_the_memory()
{
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0)
        return size_t(4) << 30;
    return static_cast<size_t>(pages) / 2 * static_cast<size_t>(size);
}

child_result run_bounded(const child_limits &limits, const std::function<bool(int fd, std::string *message)> &work)
{
    child_result result;
    result.outcome = child_outcome::not_started;
    const int out = memfd_create("qelmhost-result", MFD_CLOEXEC);
    if (out < 0) {
        result.message = std::string("no memory file for the result: ") + std::strerror(errno);
        return result;
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        result.message = std::string("no pipe to the reader: ") + std::strerror(errno);
        close(out);
        return result;
    }
    // What the parent has buffered must not be written twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        result.message = std::string("no process for the reader: ") + std::strerror(errno);
        close(out);
        close(report[0]);
        close(report[1]);
        return result;
    }
    if (child == 0) {
        close(report[0]);
        run_child(limits, report[1], work, out, parent);
    }
    close(report[1]);

    using clock = std::chrono::steady_clock;
    const clock::time_point deadline =
        clock::now() + std::chrono::milliseconds(static_cast<long long>(limits.seconds * 1000));
    std::string said;
    bool timed_out = false;
    while (true) {
        const long long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) {
            timed_out = true;
            break;
        }
        pollfd p = {report[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, 1 << 30)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            timed_out = true;
            break;
        }
        char buffer[1024];
        const ssize_t n = read(report[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (said.size() < MESSAGE_KEPT + 2)
            said.append(buffer, static_cast<size_t>(n));
    }
    close(report[0]);
    if (timed_out)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    if (timed_out || (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))) {
        result.outcome = child_outcome::out_of_time;
    } else if (!said.empty() && said[0] == 'M') {
        result.outcome = child_outcome::out_of_memory;
    } else if (WIFSIGNALED(status)) {
        result.outcome = child_outcome::crashed;
        result.signal = WTERMSIG(status);
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && said == "D") {
        result.outcome = child_outcome::done;
        result.result_fd = out;
        return result;
    } else {
        result.outcome = child_outcome::failed;
        result.message = said.size() > 1 && said[0] == 'F' ? said.substr(1) : "it ended without a word";
    }
    close(out);
    return result;
}
