// One polygon of 65,535 corners (a circle: every corner turns so little
// that the ear test counts it as flat) exported and extruded through the
// built plug-in, beside the floor: the same 65,535 corners as a fan of
// 65,533 triangles, which the host need not cut.  Also the host's cut of
// the circle alone, and the same cut by walking the ring
// (polygon_cut_by_walk), at 4,096 corners where the walk still finishes.
#include "standin/geometry/polygon_cut.h"
#include "standin/standin.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

enum {
    CORNERS = 65535
};

// Everything the runs share: the loaded plug-in and a scratch directory for exported files. The
// constructor aborts if loading fails, so no later code has to test `plugin`. The destructor
// removes the directory and clears both sinks while the plug-in is still loaded, and unloads it
// last.
struct plugin_host {
    host_plugin *plugin = nullptr;
    std::string dir;
    plugin_host()
    {
        std::string error;
        plugin = host_load_plugin(QELMPRIMS_PLUGIN_PATH, &error);
        if (!plugin) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        host_set_message_sink([](host_message_kind, const std::string &) {});
        host_set_progress_sink([](const host_progress_event &) {});
        // mkdtemp fills in the X's in place, so the pattern has to be a writable array; `dir`
        // keeps its own copy of the result.
        char pattern[] = "/tmp/qelmprims-bench-XXXXXX";
        dir = mkdtemp(pattern);
    }
    ~plugin_host()
    {
        std::string command = "rm -rf '" + dir + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", dir.c_str());
        host_set_message_sink({});
        host_set_progress_sink({});
        host_unload_plugin(plugin);
    }
};

plugin_host &host()
{
    // Built on the first call and kept until the program exits. Both callers ask for it ahead of
    // their loops, so loading is never timed.
    static plugin_host loaded;
    return loaded;
}

// The unit circle of `n` corners as one surface, or as a fan of triangles
// from corner 0; texture coordinates follow the corners round the square.
ac_object *circle(int n, bool fan)
{
    ac_object *object = host_new_object(AC_OBJECT_MESH);
    host_object_set_name(object, "circle");
    std::vector<ac_vertex *> v;
    std::vector<float> u, w;
    for (int i = 0; i < n; ++i) {
        // The last corner, n - 1, stops one step short of the full turn, so corner 0 is not
        // repeated. With 65,535 corners a step is about 0.000096 radians: the cosine at corner 1
        // already rounds to 1 as a float, and only y tells it from corner 0.
        const double a = 2 * M_PI * i / n;
        v.push_back(host_add_vertex(object, float(std::cos(a)), float(std::sin(a)), 0));
        u.push_back(float(0.5 + 0.5 * std::cos(a)));
        w.push_back(float(0.5 + 0.5 * std::sin(a)));
    }
    if (!fan) {
        ac_surface *s = new_surface();
        for (int i = 0; i < n; ++i)
            surface_add_vertex(s, v[i], u[i], w[i]);
        host_add_surface(object, s);
    } else {
        // Yields n - 2 triangles that share the vertices made above: for n = 5 they are (0,1,2),
        // (0,2,3) and (0,3,4).
        for (int i = 1; i + 1 < n; ++i) {
            ac_surface *s = new_surface();
            for (int k : {0, i, i + 1})
                surface_add_vertex(s, v[k], u[k], w[k]);
            host_add_surface(object, s);
        }
    }
    object_calc_normals_force(object);
    return object;
}

// Builds a new scene for each iteration and clears it again with the clock stopped, leaving the
// exporter's lookup, the path string and the export itself in the measured time.
void export_circle(benchmark::State &state, bool fan)
{
    plugin_host &h = host();
    for (auto _ : state) {
        state.PauseTiming();
        ac_object *root = host_new_object(AC_OBJECT_WORLD);
        host_add_child(root, circle(CORNERS, fan));
        host_scene_set(root);
        state.ResumeTiming();
        if (host_find_exporter("SCULPTY")->exporter((h.dir + "/circle.tga").c_str(), root) != 1)
            state.SkipWithError("export failed");
        state.PauseTiming();
        host_scene_set(nullptr);
        state.ResumeTiming();
    }
}

void extrude_circle(benchmark::State &state, bool fan)
{
    host();
    for (auto _ : state) {
        state.PauseTiming();
        // Starts from an empty scene, so that the history check below sees this run alone.
        host_scene_set(nullptr);
        ac_object *object = circle(CORNERS, fan);
        host_add_child(host_scene_root(), object);
        // Selects one surface for the circle but 65,533 for the fan, so the fan's time includes
        // extruding each triangle.
        for (ac_list *n = ac_object_get_surfacelist(object); n; n = n->next)
            selection_add(static_cast<ac_surface *>(n->item));
        state.ResumeTiming();
        int result = 0;
        std::string error;
        host_run_command_line("ac3d qelmprims_extrudesurface", &result, &error);
        state.PauseTiming();
        // One history entry is the sign that the command did its work.
        if (history_size() != 1)
            state.SkipWithError("the extrusion did not run");
        host_scene_set(nullptr);
        state.ResumeTiming();
    }
}

void Export_Circle(benchmark::State &state) { export_circle(state, false); }
void Export_CircleAsFan(benchmark::State &state) { export_circle(state, true); }
void Extrude_Circle(benchmark::State &state) { extrude_circle(state, false); }
void Extrude_CircleAsFan(benchmark::State &state) { extrude_circle(state, true); }

// The same positions as circle() gives its vertices, without a host object, so that the cut can be
// timed alone.
std::vector<ac_point3> circle_points(int n)
{
    std::vector<ac_point3> p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        p.push_back({float(std::cos(a)), float(std::sin(a)), 0});
    }
    return p;
}

// The cutter is a template argument, so both algorithms run through the same loop on the same
// points.
template <int (*cut)(const ac_point3 *, int, int *)>
void Cut_Circle(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<ac_point3> p = circle_points(n);
    // A polygon of n corners cuts into n - 2 triangles, or 3n - 6 indices; 4,096 corners need
    // 12,282 of the 12,288 places.
    std::vector<int> triangles(3 * size_t(n));
    for (auto _ : state)
        benchmark::DoNotOptimize(cut(p.data(), n, triangles.data()));
}

BENCHMARK(Export_Circle)->Unit(benchmark::kMillisecond);
BENCHMARK(Export_CircleAsFan)->Unit(benchmark::kMillisecond);
// Fixed at one iteration, so the library does not repeat the extrusion to fill its minimum time.
BENCHMARK(Extrude_Circle)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Extrude_CircleAsFan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Cut_Circle<polygon_cut>)->Name("Cut_Circle")->Arg(4096)->Arg(CORNERS)->Unit(benchmark::kMillisecond);
BENCHMARK(Cut_Circle<polygon_cut_by_walk>)->Name("Cut_Circle_by_walk")->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
