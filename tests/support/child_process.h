// Work that must not change the test's own process runs in a child: giving
// up root, a file-size limit, an exec.  A test forks through run_in_child
// and reads what the child did from its exit status and the files it left.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// Gives up root for user and group 65534 (nobody), who owns nothing the
// test made unless the test hands it over; false if that failed.
inline bool become_nobody()
{
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

// Limits the size of every file the process writes to `bytes`.  SIGXFSZ is
// ignored, so a write past the limit fails as a full disk would instead of
// killing the process; an ignored signal stays ignored across exec.
inline bool limit_file_size(rlim_t bytes)
{
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {bytes, bytes};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Runs `body` in a forked child, which exits with what `body` returns.
// Returns that exit status, or -1 if the child could not be started or did
// not exit (a signal ended it).
inline int run_in_child(const std::function<int()> &body)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0)
        _exit(body());
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
