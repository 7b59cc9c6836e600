// What an export costs per object, beside the floor of any export.
//
// The objects are UV spheres of N x N quads whose texture coordinates cover
// the whole square, so every map pixel is drawn in both passes.  Reading:
// - Export/*: through the built plug-in's exporter, file included, as the
//   host runs it; per object (items_per_second is objects).  Export_Sphere32
//   against Floor_All is the cost of a small object against the floor;
//   Export_SphereQuads/512 less /256, over the 393,216 triangles between
//   them, the cost of one triangle of a large one.
// - Draw/*: zeroing the map and drawing one object, linked from the
//   plug-in's own objects, for the split between drawing and writing, and for
//   how the cost grows with the number of triangles and covered pixels.
// - Floor/*: zeroing the map, writing each of its pixels once, and the box
//   filter, each alone and together, and the sculpt-map file written.
// - Progress/*: the export of a 262,144-quad sphere with the host's own
//   progress bar, standard error on a pseudo-terminal that a thread drains
//   as a terminal would, beside the same with standard error on /dev/null.
#include "export/position_map.h"
#include "export/write_sculpt_map.h"
#include "standin/standin.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// A UV sphere of n x n quads on an (n + 1) x (n + 1) grid of vertices, with
// texture coordinates from `low` to `high` in u and v.
ac_object *sphere(int n, const char *name, float low = 0, float high = 1)
{
    ac_object *object = host_new_object(AC_OBJECT_MESH);
    host_object_set_name(object, name);
    const double pi = std::acos(-1.0);
    std::vector<ac_vertex *> grid;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            double longitude = 2 * pi * i / n, latitude = pi * j / n - pi / 2;
            grid.push_back(host_add_vertex(object, float(std::cos(latitude) * std::cos(longitude)),
                                           float(std::sin(latitude)),
                                           float(std::cos(latitude) * std::sin(longitude))));
        }
    auto uv = [&](int k) { return low + (high - low) * float(k) / float(n); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            ac_surface *s = new_surface();
            surface_add_vertex(s, grid[j * (n + 1) + i], uv(i), uv(j));
            surface_add_vertex(s, grid[j * (n + 1) + i + 1], uv(i + 1), uv(j));
            surface_add_vertex(s, grid[(j + 1) * (n + 1) + i + 1], uv(i + 1), uv(j + 1));
            surface_add_vertex(s, grid[(j + 1) * (n + 1) + i], uv(i), uv(j + 1));
            host_add_surface(object, s);
        }
    return object;
}

// The stand-in host with the built plug-in loaded, quiet, and a scratch
// directory for the files.
struct export_host {
    host_plugin *plugin = nullptr;
    std::string dir;
    explicit export_host(bool quiet_progress = true)
    {
        std::string error;
        plugin = host_load_plugin(QELMPRIMS_PLUGIN_PATH, &error);
        if (!plugin) {
            fprintf(stderr, "%s\n", error.c_str());
            abort();
        }
        host_set_message_sink([](host_message_kind, const std::string &) {});
        if (quiet_progress)
            host_set_progress_sink([](const host_progress_event &) {});
        char pattern[] = "/tmp/qelmprims-bench-XXXXXX";
        dir = mkdtemp(pattern);
    }
    ~export_host()
    {
        std::string command = "rm -rf '" + dir + "'";
        if (system(command.c_str()) != 0)
            fprintf(stderr, "could not remove %s\n", dir.c_str());
        host_set_message_sink({});
        host_set_progress_sink({});
        host_unload_plugin(plugin);
    }
    int run(ac_object *root)
    {
        return host_find_exporter("SCULPTY")->exporter((dir + "/sphere.tga").c_str(), root);
    }
};

void export_scene(benchmark::State &state, int objects, int quads, int subdiv)
{
    export_host host;
    ac_object *root = host_new_object(AC_OBJECT_WORLD);
    for (int k = 0; k < objects; ++k) {
        std::string name = "sphere" + std::to_string(k);
        ac_object *s = sphere(quads, name.c_str());
        host_object_set_subdivision(s, subdiv);
        host_add_child(root, s);
    }
    host_scene_set(root);
    if (host.run(root) != 1)  // also builds the subdivided forms, once
        state.SkipWithError("export failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(host.run(root));
    state.SetItemsProcessed(state.iterations() * objects);
    host_scene_set(nullptr);
}

void Export_Sphere32(benchmark::State &state)
{
    export_scene(state, 1, 32, 0);
}
void Export_Sphere32SubdividedTwice(benchmark::State &state)
{
    export_scene(state, 1, 32, 2);
}
void Export_Scene100Spheres32(benchmark::State &state)
{
    export_scene(state, 100, 32, 0);
}
// Spheres of N x N quads, every map pixel drawn in both passes whatever
// N: the difference between two sizes over the difference of their
// triangles is the cost of a triangle, pixels and file apart.
void Export_SphereQuads(benchmark::State &state)
{
    const int n = int(state.range(0));
    export_scene(state, 1, n, 0);
    state.counters["triangles"] = 2.0 * n * n;
}
BENCHMARK(Export_Sphere32)->Unit(benchmark::kMicrosecond);
BENCHMARK(Export_SphereQuads)->RangeMultiplier(2)->Range(64, 512)->Unit(benchmark::kMillisecond);
BENCHMARK(Export_Sphere32SubdividedTwice)->Unit(benchmark::kMicrosecond);
BENCHMARK(Export_Scene100Spheres32)->Unit(benchmark::kMillisecond);

// Standard error on a pseudo-terminal whose other side a thread reads, or
// on /dev/null, while one lives.
class stderr_sink {
public:
    explicit stderr_sink(bool terminal)
    {
        std::fflush(stderr);
        saved_ = dup(2);
        if (terminal) {
            int writer = -1;
            if (openpty(&reader_, &writer, nullptr, nullptr, nullptr) != 0)
                abort();
            reading_ = std::thread([this] { drain(); });
            dup2(writer, 2);
            close(writer);
        } else {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            close(null);
        }
    }
    ~stderr_sink()
    {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        if (reading_.joinable()) {
            stop_ = true;
            reading_.join();
            close(reader_);
        }
    }
    long long bytes() const { return bytes_; }

private:
    void drain()
    {
        char buffer[4096];
        while (!stop_) {
            pollfd p{reader_, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                const ssize_t n = read(reader_, buffer, sizeof buffer);
                if (n > 0)
                    bytes_ += n;
            }
        }
    }
    int saved_ = -1, reader_ = -1;
    std::thread reading_;
    std::atomic<bool> stop_{false};
    std::atomic<long long> bytes_{0};
};

void export_with_progress(benchmark::State &state, bool terminal)
{
    export_host host(false);
    ac_object *root = host_new_object(AC_OBJECT_WORLD);
    host_add_child(root, sphere(512, "sphere"));
    host_scene_set(root);
    {
        stderr_sink sink(terminal);
        for (auto _ : state)
            benchmark::DoNotOptimize(host.run(root));
        state.counters["bytes_to_terminal"] = benchmark::Counter(double(sink.bytes()),
                                                                 benchmark::Counter::kAvgIterations);
    }
    host_scene_set(nullptr);
}
void Progress_Export262kQuadsToTerminal(benchmark::State &state)
{
    export_with_progress(state, true);
}
void Progress_Export262kQuadsToDevNull(benchmark::State &state)
{
    export_with_progress(state, false);
}
BENCHMARK(Progress_Export262kQuadsToTerminal)->Unit(benchmark::kMillisecond);
BENCHMARK(Progress_Export262kQuadsToDevNull)->Unit(benchmark::kMillisecond);

// Zeroing the map and drawing one sphere of N x N quads whose texture spans
// `coverage` of the square in u and in v.
void draw(benchmark::State &state, double coverage)
{
    const int n = int(state.range(0));
    host_scene_root();
    ac_object *object = sphere(n, "sphere", 0, float(coverage));
    std::vector<unsigned char> map(POSITION_MAP_BYTES);
    host_set_progress_sink([](const host_progress_event &) {});
    for (auto _ : state) {
        memset(map.data(), 0, map.size());
        sample_position_map(object, map.data());
        benchmark::ClobberMemory();
    }
    host_set_progress_sink({});
    state.counters["triangles"] = 2.0 * n * n;
    state.counters["covered_pixels"] = std::floor(512 * coverage) * std::floor(512 * coverage);
    state.SetComplexityN(2 * n * n);
    host_delete_model(object);
}
void Draw_SphereFullSquare(benchmark::State &state)
{
    draw(state, 1.0);
}
void Draw_SphereQuarterSide(benchmark::State &state)
{
    draw(state, 0.25);
}
BENCHMARK(Draw_SphereFullSquare)
    ->RangeMultiplier(2)
    ->Range(8, 256)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Draw_SphereQuarterSide)
    ->RangeMultiplier(2)
    ->Range(8, 256)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);
void Draw_Sphere32Coverage(benchmark::State &state)
{
    draw(state, state.range(1) / 8.0);
}
BENCHMARK(Draw_Sphere32Coverage)->ArgsProduct({{32}, {1, 2, 4, 8}})->Unit(benchmark::kMicrosecond);

// The floor: what every export does at least once per object.
void zero_map(unsigned char *map)
{
    memset(map, 0, POSITION_MAP_BYTES);
}

void write_each_pixel(unsigned char *map)
{
    // One channel conversion per byte, as a drawn pixel needs.
    double value = 0;
    for (int p = 0; p < POSITION_MAP_SIZE * POSITION_MAP_SIZE; ++p, value += 1.0 / 262144) {
        for (int k = 0; k < 3; ++k) {
            double e = (value + k * 0.25) * 255;
            e = e > 255 ? 255 : e;
            map[3 * p + k] = (unsigned char)(int)e;
        }
    }
}

void box_filter(const unsigned char *map, unsigned char *out)
{
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) {
            unsigned sum[3] = {0, 0, 0};
            for (int y = 8 * r; y < 8 * r + 8; ++y) {
                const unsigned char *p = map + 3 * (y * POSITION_MAP_SIZE + 8 * c);
                for (int x = 0; x < 8; ++x, p += 3) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
            out[3 * (r * 64 + c)] = (unsigned char)(sum[2] >> 6);
            out[3 * (r * 64 + c) + 1] = (unsigned char)(sum[1] >> 6);
            out[3 * (r * 64 + c) + 2] = (unsigned char)(sum[0] >> 6);
        }
}

void Floor_ZeroMap(benchmark::State &state)
{
    std::vector<unsigned char> map(POSITION_MAP_BYTES);
    for (auto _ : state) {
        zero_map(map.data());
        benchmark::ClobberMemory();
    }
}
void Floor_WriteEachPixelOnce(benchmark::State &state)
{
    std::vector<unsigned char> map(POSITION_MAP_BYTES);
    for (auto _ : state) {
        write_each_pixel(map.data());
        benchmark::ClobberMemory();
    }
}
void Floor_BoxFilter(benchmark::State &state)
{
    std::vector<unsigned char> map(POSITION_MAP_BYTES, 7), out(64 * 64 * 3);
    for (auto _ : state) {
        box_filter(map.data(), out.data());
        benchmark::ClobberMemory();
    }
}
void Floor_All(benchmark::State &state)
{
    std::vector<unsigned char> map(POSITION_MAP_BYTES), out(64 * 64 * 3);
    for (auto _ : state) {
        zero_map(map.data());
        write_each_pixel(map.data());
        box_filter(map.data(), out.data());
        benchmark::ClobberMemory();
    }
}
void Floor_SculptMapFile(benchmark::State &state)
{
    std::vector<unsigned char> map(POSITION_MAP_BYTES, 7);
    char pattern[] = "/tmp/qelmprims-bench-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::string file = dir + "/map.tga";
    for (auto _ : state)
        benchmark::DoNotOptimize(write_sculpt_map(map.data(), file.c_str()));
    unlink(file.c_str());
    rmdir(dir.c_str());
}
BENCHMARK(Floor_ZeroMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(Floor_WriteEachPixelOnce)->Unit(benchmark::kMicrosecond);
BENCHMARK(Floor_BoxFilter)->Unit(benchmark::kMicrosecond);
BENCHMARK(Floor_All)->Unit(benchmark::kMicrosecond);
BENCHMARK(Floor_SculptMapFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
