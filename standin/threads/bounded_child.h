// Work that may take unbounded memory or time, run in a child process
// under limits, its result handed back in a file of memory.
//
// A library that reads a format we do not (Assimp) may run out of memory
// on a crafted file, loop, or crash on one its authors never met.  Forked,
// with its address space and processor time limited and a clock kept on
// it from here, such work can only fail: the host goes on
// and tells why.  The child writes its result with plain writes to a
// descriptor of a memory file (memfd), which the caller maps once the
// child has ended well.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

struct child_limits {
    // The address space the child may take beyond what it was forked with
    // (the program and its libraries), and the seconds it may run, on the
    // processor and on the clock.
    size_t memory_bytes;
    double seconds;
};

enum class child_outcome {
    done,           // the work returned true: `result_fd` holds its result
    failed,         // the work returned false: `message` says why
    out_of_memory,  // an allocation failed against the limit
    out_of_time,    // it ran past its seconds and was stopped
    crashed,        // it ended by a signal of its own (a fault, an abort)
    not_started,    // no child could be made: `message` says why
};

struct child_result {
    child_outcome outcome;
    std::string message;  // from the work on failure, or why it did not start
    int signal = 0;       // for `crashed`
    int result_fd = -1;   // for `done`: the caller closes it
};

// Runs work(fd, &message) in a forked child.  The work writes what it
// gives back to fd and returns true, or sets message (a line, at most a
// few KiB are kept) and returns false.  The child never returns to the
// caller's code: it ends with _exit, so no handler of the parent runs
// twice.  Under the address sanitizer, which reserves terabytes of
// address space, the child's memory is not limited.
child_result run_bounded(const child_limits &limits,
                         const std::function<bool(int fd, std::string *message)> &work);

// Half the machine's memory: what a child reading one model may take at
// most, however large its file.
size_t half_the_memory();
