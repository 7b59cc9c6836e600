// Runs the qelmprims tool in a child process, as a user would, and
// collects its exit status and what it printed.  The child can be given a
// file-size limit (with SIGXFSZ ignored, so a write past it fails instead
// of killing the process) or run as an unprivileged user.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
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
    bool as_nobody = false;  // drop root to uid/gid 65534 first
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
    std::string out_path = logs + "/tool.out", err_path = logs + "/tool.err";
    pid_t child = fork();
    if (child == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        if (options.as_nobody) {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                _exit(TOOL_CANNOT_DROP);
            if (access(QELMPRIMS_TOOL_PATH, X_OK) != 0)
                _exit(TOOL_CANNOT_DROP);
            for (const std::string &file : readable)
                if (access(file.c_str(), R_OK) != 0)
                    _exit(TOOL_CANNOT_DROP);
        }
        if (options.file_size_limit != RLIM_INFINITY) {
            signal(SIGXFSZ, SIG_IGN);  // an ignored signal stays ignored across exec
            rlimit limit = {options.file_size_limit, options.file_size_limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(126);
        }
        std::vector<char *> argv;
        std::string tool = QELMPRIMS_TOOL_PATH;
        argv.push_back(tool.data());
        std::vector<std::string> copies = args;
        for (std::string &arg : copies)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    tool_result result;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    return result;
}
