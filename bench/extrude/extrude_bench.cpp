// Time per selected surface of one extrusion (and of undoing and redoing
// it), for selections of 1,000 to 64,000 quads: a k x k patch, and a
// checkerboard of the same count spread over twice the area.
//
// In the first families the grid is 2k x 2k, so the object grows with the
// selection, and with it the work a run does once per object (the normals)
// and the share of the scene's tables that no cache holds.  In the last the
// grid is 512 x 512 whatever the selection: the per-object work is then a
// constant that dominates small selections, and what remains per surface
// shows whether a run costs more per surface as the selection grows.  The
// normals alone are timed too, so that the constant can be told apart.
#include "bench/support/grid_object.h"
#include "standin/standin.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

host_plugin *plugin()
{
    static host_plugin *loaded = [] {
        std::string error;
        host_plugin *p = host_load_plugin(QELMPRIMS_PLUGIN_PATH, &error);
        if (!p) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        host_set_message_sink([](host_message_kind, const std::string &) {});
        return p;
    }();
    return loaded;
}

// A side x side grid of unit squares facing +z, surfaces row by row.
std::vector<ac_surface *> make_grid(int side)
{
    std::vector<ac_surface *> surfaces;
    ac_object *object = grid_object(side, &surfaces);
    object_calc_normals_force(object);
    host_add_child(host_scene_root(), object);
    return surfaces;
}

void select_patch(const std::vector<ac_surface *> &grid, int side, int k)
{
    const int start = (side - k) / 2;
    for (int j = start; j < start + k; ++j)
        for (int i = start; i < start + k; ++i)
            selection_add(grid[static_cast<size_t>(j * side + i)]);
}

// k*k squares, every other one in rows of 2k across k rows.
void select_checkerboard(const std::vector<ac_surface *> &grid, int side, int k)
{
    const int top = (side - k) / 2;
    for (int j = top; j < top + k; ++j)
        for (int i = 0; i < 2 * k; i += 2)
            selection_add(grid[static_cast<size_t>(j * side + i + (j & 1))]);
}

enum {
    FIXED_SIDE = 512
};

// A fresh scene of one side x side grid with k x k of its squares selected,
// as a patch or as a checkerboard.
std::vector<ac_surface *> start_scene(int side, int k, bool scattered)
{
    host_scene_set(nullptr);
    std::vector<ac_surface *> grid = make_grid(side);
    if (scattered)
        select_checkerboard(grid, side, k);
    else
        select_patch(grid, side, k);
    return grid;
}

// The command as the Surface menu runs it.
void run_extrude()
{
    int result = 0;
    std::string error;
    host_run_command_line("ac3d qelmprims_extrudesurface", &result, &error);
}

// Reports time per selected surface beside the time per run.
void count_per_surface(benchmark::State &state, int k)
{
    state.counters["surfaces"] = static_cast<double>(k) * k;
    state.counters["per_surface"] = benchmark::Counter(static_cast<double>(k) * k,
                                                       benchmark::Counter::kIsIterationInvariantRate
                                                           | benchmark::Counter::kInvert);
}

template <bool scattered, bool fixed_grid>
void extrude(benchmark::State &state)
{
    plugin();
    const int k = static_cast<int>(state.range(0));
    const int side = fixed_grid ? FIXED_SIDE : 2 * k;
    for (auto _ : state) {
        state.PauseTiming();
        start_scene(side, k, scattered);
        state.ResumeTiming();

        run_extrude();

        state.PauseTiming();
        if (history_size() != 1 || selection_surfaces().size() != static_cast<size_t>(k) * k)
            state.SkipWithError("the extrusion did not run");
        host_scene_set(nullptr);
        state.ResumeTiming();
    }
    count_per_surface(state, k);
}

// Undoing and redoing one checkerboard extrusion.
template <bool fixed_grid>
void undo_redo(benchmark::State &state)
{
    plugin();
    const int k = static_cast<int>(state.range(0));
    const int side = fixed_grid ? FIXED_SIDE : 2 * k;
    for (auto _ : state) {
        state.PauseTiming();
        start_scene(side, k, true);
        run_extrude();
        state.ResumeTiming();

        history_undo();
        history_redo();

        state.PauseTiming();
        if (history_done() != 1 || selection_surfaces().size() != static_cast<size_t>(k) * k)
            state.SkipWithError("the extrusion did not come back");
        host_scene_set(nullptr);
        state.ResumeTiming();
    }
    count_per_surface(state, k);
}

// The part of a run in the fixed grid that does not depend on the
// selection: the host recalculating the normal of every surface of the
// object, once per run (and once per undo or redo).  Timed on the grid as
// the largest checkerboard extrusion leaves it, the dearest case.
void normals_of_512_grid(benchmark::State &state)
{
    plugin();
    std::vector<ac_surface *> grid = start_scene(FIXED_SIDE, 253, true);
    run_extrude();
    ac_object *object = object_of_surface(grid.front());
    for (auto _ : state)
        object_calc_normals_force(object);
    state.counters["surfaces"] = host_object_surface_count(object);
    host_scene_set(nullptr);
}

// k from 32 (1,024 quads) to 253 (64,009), by about the square root of 2.
void sizes(benchmark::internal::Benchmark *b)
{
    for (int k : {32, 45, 64, 90, 128, 181, 253})
        b->Arg(k);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(extrude<false, false>)->Name("extrude_patch")->Apply(sizes);
BENCHMARK(extrude<true, false>)->Name("extrude_checkerboard")->Apply(sizes);
BENCHMARK(undo_redo<false>)->Name("undo_redo_checkerboard")->Apply(sizes);
BENCHMARK(extrude<false, true>)->Name("extrude_patch_in_512_grid")->Apply(sizes);
BENCHMARK(extrude<true, true>)->Name("extrude_checkerboard_in_512_grid")->Apply(sizes);
BENCHMARK(undo_redo<true>)->Name("undo_redo_checkerboard_in_512_grid")->Apply(sizes);
BENCHMARK(normals_of_512_grid)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
