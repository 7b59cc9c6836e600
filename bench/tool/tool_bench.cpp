// What the tool's extrude costs, each case beside the one it is measured
// against, the tool run as a child process per iteration:
// - Extrude_Load262kQuads: the tool reads a model of 512 x 512 quads and
//   stops at a selection of no such surface, before the plug-in is loaded:
//   the cost of loading.  Extrude_OneSurfaceSaved262kQuads: one surface of
//   it extruded and the model saved.  Their ratio is the extrude's cost in
//   loads.
// - Extrude_Times/N: N runs on a 16 x 16 grid, each extruding the cap of
//   the one before, saved; per_run is the time per run, and max_rss_kb the
//   child's peak memory, so that (max_rss_kb at N) - (at 10) over the runs
//   between is the memory a run keeps.
// - Extrude_SelectArguments/A: A --select arguments each naming the same
//   surface of the 262k-quad model: the run and the save are the same
//   whatever A, so /1000 less /1 over 999 is what an argument costs.
#include "bench/support/grid_object.h"
#include "standin/standin.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// A side x side grid of unit quads, saved as a .ac file.
std::string grid_model(const std::string &dir, int side)
{
    ac_object *root = host_new_object(AC_OBJECT_WORLD);
    ac_object *object = grid_object(side);
    host_object_set_name(object, "grid");
    host_add_child(root, object);
    const std::string path = dir + "/grid" + std::to_string(side) + ".ac";
    std::string error;
    if (!write_ac_file(path, root, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    host_delete_model(root);
    return path;
}

struct scratch {
    std::string dir;
    std::string large, small;
    scratch()
    {
        char pattern[] = "/tmp/qelmprims-tool-bench-XXXXXX";
        dir = mkdtemp(pattern);
        large = dir + "/grid512.ac";
        small = dir + "/grid16.ac";
        // Made in a child: a process's peak memory carries over to the
        // programs it starts, so this one stays small for the tool's peak
        // to be its own.
        const pid_t child = fork();
        if (child == 0) {
            grid_model(dir, 512);
            grid_model(dir, 16);
            _exit(0);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)
            || WEXITSTATUS(status) != 0)
            std::abort();
    }
    ~scratch()
    {
        const std::string command = "rm -rf '" + dir + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    }
};

scratch &files()
{
    static scratch s;
    return s;
}

// Runs the tool with `args`, output thrown away; returns its exit status
// and adds its peak memory to *max_rss_kb.
int run_tool(const std::vector<std::string> &args, long *max_rss_kb = nullptr)
{
    std::vector<char *> argv;
    std::string tool = QELMPRIMS_TOOL_PATH;
    argv.push_back(&tool[0]);
    std::vector<std::string> copy = args;
    for (std::string &a : copy)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (max_rss_kb)
        *max_rss_kb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Extrude_Load262kQuads(benchmark::State &state)
{
    const std::vector<std::string> args = {"extrude",      files().large, "--select",
                                           "#0:999999999", "-o",          files().dir + "/never.ac"};
    for (auto _ : state)
        if (run_tool(args) != 2)
            state.SkipWithError("the tool did not stop at the selection");
}
BENCHMARK(Extrude_Load262kQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

void Extrude_OneSurfaceSaved262kQuads(benchmark::State &state)
{
    const std::vector<std::string> args = {"extrude", files().large, "--select",
                                           "#0:0",    "-o",          files().dir + "/one.ac"};
    for (auto _ : state)
        if (run_tool(args) != 0)
            state.SkipWithError("the extrusion failed");
}
BENCHMARK(Extrude_OneSurfaceSaved262kQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

void Extrude_SelectArguments(benchmark::State &state)
{
    std::vector<std::string> args = {"extrude", files().large, "-o", files().dir + "/select.ac"};
    for (int a = 0; a < state.range(0); ++a) {
        args.push_back("--select");
        args.push_back("#0:131072");  // one surface, so the run is the same
    }
    for (auto _ : state)
        if (run_tool(args) != 0)
            state.SkipWithError("the extrusion failed");
}
BENCHMARK(Extrude_SelectArguments)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void Extrude_Times(benchmark::State &state)
{
    const long runs = long(state.range(0));
    const std::vector<std::string> args = {
        "extrude", files().small,        "--select", "#0:0",
        "--times", std::to_string(runs), "-o",       files().dir + "/times.ac"};
    long rss = 0;
    for (auto _ : state)
        if (run_tool(args, &rss) != 0)
            state.SkipWithError("the extrusion failed");
    state.counters["per_run"] = benchmark::Counter(double(runs), benchmark::Counter::kIsIterationInvariantRate
                                                                     | benchmark::Counter::kInvert);
    state.counters["max_rss_kb"] = double(rss);
}
BENCHMARK(Extrude_Times)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
