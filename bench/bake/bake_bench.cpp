// What a bake costs per object, beside what the exporter's drawing of the
// same object costs (the peer), for a 32 x 32 sculpty, a model of 20,000
// triangles and one of 500,000.  Reading:
// - Bake/*: the object's textured triangles read and a 64 x 64 map baked
//   (the texture-space index built and every pixel looked up).
// - Fit/*: the same object baked by the fit instead, its layout unread:
//   the triangles read, welded and split into pieces, the type found, the
//   harmonic maps solved (each pair of poles offered), the grid spread and
//   every pixel looked up; on one core, as the fit runs.
// - Draw/*: the exporter's two drawing passes into its zeroed 512 x 512
//   map, compiled from the plug-in's sources, without the file.
// - Assess/*: the baked map measured against the object both ways, the
//   viewer's verdict and its pixels counted, as bake prints them.
// The objects are UV spheres of N x N quads, loaded through the stand-in.
#include "export/position_map.h"
#include "sculpt/bake_map.h"
#include "sculpt/fit_map.h"
#include "sculpt/fit_pieces.h"
#include "sculpt/map_assessment.h"
#include "standin/standin.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Written as a Wavefront file and read back, as the tool reads models.
ac_object *sphere_model(int n)
{
    static std::map<int, ac_object *> loaded;
    if (loaded.count(n))
        return loaded[n];
    char path[] = "/tmp/qelmprims-bake-bench-XXXXXX.obj";
    const int fd = mkstemps(path, 4);
    if (fd < 0)
        std::abort();
    FILE *out = fdopen(fd, "w");
    const double pi = std::acos(-1.0);
    std::fprintf(out, "o sphere\n");
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double lon = 2 * pi * i / n, lat = pi * j / n - pi / 2;
            std::fprintf(out, "v %.7g %.7g %.7g\nvt %.7g %.7g\n", std::cos(lat) * std::cos(lon),
                         std::sin(lat), std::cos(lat) * std::sin(lon), double(i) / n, double(j) / n);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i + 1, b = a + 1, c = b + n + 1, d = a + n + 1;
            std::fprintf(out, "f %d/%d %d/%d %d/%d %d/%d\n", a, a, b, b, c, c, d, d);
        }
    std::fclose(out);
    std::string error;
    ac_object *root = host_load_model(path, &error);
    unlink(path);
    if (!root) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    ac_object *object = static_cast<ac_object *>(ac_object_get_childrenlist(root)->item);
    loaded[n] = object;
    return object;
}

// 32 x 32 quads is the bundled sculpty; 100 x 100 quads are 20,000
// triangles, 500 x 500 quads 500,000.
void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(32)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
}

void Bake(benchmark::State &state)
{
    ac_object *object = sphere_model(int(state.range(0)));
    bake_request request;
    for (auto _ : state) {
        const textured_surface surface = read_textured_surface(object);
        baked_map map;
        std::string error;
        if (!bake_sculpt_map(surface, request, &map, &error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(map.image.rgb.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Bake)->Apply(sizes);

void Fit(benchmark::State &state)
{
    ac_object *object = sphere_model(int(state.range(0)));
    for (auto _ : state) {
        const fit_plan plan = plan_fit(read_textured_surface(object), true, SCULPT_SPHERE);
        baked_map map;
        std::string error;
        bake_request size;
        size.type = plan.pieces.at(0).type;
        if (!fit_sculpt_map(plan.pieces[0].piece, size, &map, &error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(map.image.rgb.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Fit)->Apply(sizes);

void Draw(benchmark::State &state)
{
    ac_object *object = sphere_model(int(state.range(0)));
    host_set_progress_sink([](const host_progress_event &) {});
    std::vector<unsigned char> map(POSITION_MAP_BYTES);
    for (auto _ : state) {
        std::memset(map.data(), 0, map.size());
        sample_position_map(object, map.data());
        benchmark::DoNotOptimize(map.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Draw)->Apply(sizes);

void Assess(benchmark::State &state)
{
    ac_object *object = sphere_model(int(state.range(0)));
    const textured_surface surface = read_textured_surface(object);
    baked_map map;
    std::string error;
    bake_sculpt_map(surface, bake_request(), &map, &error);
    for (auto _ : state) {
        const model_reference model = make_model_reference(surface);
        const map_assessment a = assess_sculpt_map(map.image, SCULPT_SPHERE, map.frame, model);
        benchmark::DoNotOptimize(a.largest_percent);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Assess)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
