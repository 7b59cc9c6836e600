// Runs the qelmprims tool in a child process, as a user would, and
// collects its exit status and what it printed.  The child can be given a
// working directory, a file-size limit (a write past it fails, as on a full
// disk), a limit on its address space, or run as an unprivileged user.
#pragma once

#include "tests/support/child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct tool_result {
    int status = -1;  // the exit status; -1 when the child did not exit
    std::string out, err;
};

struct tool_options {
    rlim_t file_size_limit = RLIM_INFINITY;
    bool as_nobody = false;                      // drop root to uid/gid 65534 first
    std::string working_dir;                     // the child's working directory; empty: the test's
    rlim_t address_space_limit = RLIM_INFINITY;  // RLIMIT_AS, in bytes
    std::string stdout_path;                     // standard output to this file (/dev/full); empty: kept
    std::string program;                         // another copy of the tool (an installed one); empty: the built
    unsigned timeout_seconds = 0;                // SIGALRM ends a child still running after this; 0: none
};

// Exit status of a child that could not become an unprivileged user able
// to reach the tool, its plug-in and the model: the caller skips.
enum {
    TOOL_CANNOT_DROP = 77
};

// The words of the row that starts with `number` in a table the tool
// printed (info, check), or nothing if there is none.
inline std::vector<std::string> table_row(const std::string &out, int number)
{
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string word; words >> word;)
            row.push_back(word);
        if (!row.empty() && row[0] == std::to_string(number))
            return row;
    }
    return {};
}

inline std::string slurp(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// `logs` is a directory for the child's output files; `readable` are the
// files an unprivileged child must be able to read.
inline tool_result run_tool(const std::vector<std::string> &args, const std::string &logs,
                            const tool_options &options = {}, const std::vector<std::string> &readable = {})
{
    const std::string out_path = logs + "/tool.out", err_path = logs + "/tool.err";
    tool_result result;
    result.status = run_in_child([&] {
        const std::string &to = options.stdout_path.empty() ? out_path : options.stdout_path;
        const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            return 126;
        if (!options.working_dir.empty() && chdir(options.working_dir.c_str()) != 0)
            return 126;
        if (options.as_nobody) {
            if (!become_nobody() || access(QELMPRIMS_TOOL_PATH, X_OK) != 0)
                return int(TOOL_CANNOT_DROP);
            for (const std::string &file : readable)
                if (access(file.c_str(), R_OK) != 0)
                    return int(TOOL_CANNOT_DROP);
        }
        if (options.file_size_limit != RLIM_INFINITY && !limit_file_size(options.file_size_limit))
            return 126;
        if (options.address_space_limit != RLIM_INFINITY) {
            const rlimit limit = {options.address_space_limit, options.address_space_limit};
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                return 126;
        }
        if (options.timeout_seconds > 0)
            alarm(options.timeout_seconds);  // the alarm outlives the exec
        std::vector<char *> argv;
        std::string tool = options.program.empty() ? std::string(QELMPRIMS_TOOL_PATH) : options.program;
        argv.push_back(tool.data());
        std::vector<std::string> copies = args;
        for (std::string &arg : copies)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        return 127;
    });
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    return result;
}
