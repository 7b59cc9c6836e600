// Reading and saving a large .ac model, side by side with Assimp's importer
// reading the same file with no post-processing, in one run; and reading a
// large .glb through the host (Assimp in a child process, the scene handed
// back and built) against Assimp's own ReadFile of it with the same
// post-processing (none).
//
// The models are grids of quads in one object, as a modeller writes them
// (six significant digits), made once per run in the temporary directory
// and removed at exit: about 34 MB and about 500 MB.  Each read benchmark
// reports our MB/s and Assimp's on the same file, and the ratio
// (assimp_seconds / our_seconds: above 1 is faster than Assimp); the save
// benchmark reports its time against our read of the same model.  The
// memory benchmark reads once in a child process per reader and reports
// each one's peak resident memory above what the process held before.
#include "standin/standin.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A grid of n x n quads over a gently curved sheet; roughly 150 bytes a
// quad.
void write_grid(const std::string &path, int n)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    const int side = n + 1;
    std::fprintf(f,
                 "AC3Db\nMATERIAL \"grid\" rgb 0.8 0.8 0.8  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  "
                 "shi 10  trans 0\nOBJECT world\nkids 1\nOBJECT poly\nname \"grid\"\nnumvert %d\n",
                 side * side);
    std::string line;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const double x = i * 0.0137, y = j * 0.0137, z = 0.25 * std::sin(i * 0.01) * std::cos(j * 0.013);
            line = number(x) + " " + number(y) + " " + number(z) + "\n";
            std::fputs(line.c_str(), f);
        }
    std::fprintf(f, "numsurf %d\n", n * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * side + i;
            const int corners[4] = {a, a + 1, a + side + 1, a + side};
            const int du[4] = {0, 1, 1, 0}, dv[4] = {0, 0, 1, 1};
            line = "SURF 0x10\nmat 0\nrefs 4\n";
            for (int k = 0; k < 4; ++k)
                line += std::to_string(corners[k]) + " " + number(double(i + du[k]) / n) + " "
                        + number(double(j + dv[k]) / n) + "\n";
            std::fputs(line.c_str(), f);
        }
    std::fputs("kids 0\n", f);
    if (std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

struct model_file {
    std::string path;
    double megabytes;
};

// The grid of about `megabytes` MB, made on first use.
const model_file &grid_of(int megabytes)
{
    static std::map<int, model_file> made;
    auto at = made.find(megabytes);
    if (at != made.end())
        return at->second;
    const std::string path = (std::filesystem::temp_directory_path()
                              / ("qelmprims-grid-" + std::to_string(megabytes) + "MB-"
                                 + std::to_string(getpid()) + ".ac"))
                                 .string();
    const int n = static_cast<int>(std::sqrt(megabytes * 1e6 / 148.0));
    write_grid(path, n);
    static bool cleanup = (std::atexit([] {
                               for (const auto &m : made)
                                   std::remove(m.second.path.c_str());
                           }),
                           true);
    (void)cleanup;
    const double size = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    return made.emplace(megabytes, model_file{path, size}).first->second;
}

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

double read_ours(const std::string &path)
{
    const auto start = clock_type::now();
    std::string error;
    ac_object *root = host_load_model(path, &error);
    const double t = seconds_since(start);
    if (!root) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    host_delete_model(root);
    return t;
}

double read_assimp(const std::string &path)
{
    Assimp::Importer importer;
    const auto start = clock_type::now();
    const aiScene *scene = importer.ReadFile(path, 0);
    const double t = seconds_since(start);
    if (!scene) {
        std::fprintf(stderr, "Assimp: %s\n", importer.GetErrorString());
        std::exit(1);
    }
    benchmark::DoNotOptimize(scene);
    return t;
}

// First of all, before any read in this process has filled the host's
// record pools, which a child would inherit and reuse.
long resident_kb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Peak resident memory of one read, in MB above the process's before: in a
// child of its own, since the peak only grows.  A reader that runs a child
// of its own (the host's reader of other formats) counts the larger of the
// two peaks, the child's with `child_extra_mb` added: what it hands back
// lies in memory beside it, outside its resident pages.
double peak_of(bool ours, const std::string &path, double child_extra_mb = 0)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        const long before = resident_kb();
        if (ours)
            read_ours(path);
        else
            read_assimp(path);
        rusage usage, children;
        getrusage(RUSAGE_SELF, &usage);
        getrusage(RUSAGE_CHILDREN, &children);
        double mb = (usage.ru_maxrss - before) / 1024.0;
        if (children.ru_maxrss > 0)
            mb = std::max(mb, (children.ru_maxrss - before) / 1024.0 + child_extra_mb);
        if (write(pipe_ends[1], &mb, sizeof mb) != sizeof mb)
            _exit(1);
        _exit(0);
    }
    close(pipe_ends[1]);
    double mb = -1;
    if (read(pipe_ends[0], &mb, sizeof mb) != sizeof mb)
        mb = -1;
    close(pipe_ends[0]);
    int status;
    waitpid(child, &status, 0);
    return mb;
}

void BM_peak_memory_of_reading_ac(benchmark::State &state)
{
    const model_file &model = grid_of(static_cast<int>(state.range(0)));
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        ours = peak_of(true, model.path);
        theirs = peak_of(false, model.path);
    }
    state.counters["ours_peak_MB"] = ours;
    state.counters["assimp_peak_MB"] = theirs;
    state.counters["ours/assimp"] = ours / theirs;
}
BENCHMARK(BM_peak_memory_of_reading_ac)->Arg(34)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

// Two readers of the same file in each iteration, the first one first one
// time and the other first the next, so that neither always reads a warmer
// cache; the first's time is the benchmark's.  Reports both rates under
// the names given and `speedup`, the other's time over the first's.
template <typename First, typename Other>
void take_turns(benchmark::State &state, const model_file &model, First first, Other other,
                const char *first_name, const char *other_name)
{
    double ones = 0, others = 0;
    bool one_first = true;
    for (auto _ : state) {
        double a, b;
        if (one_first) {
            a = first(model.path);
            b = other(model.path);
        } else {
            b = other(model.path);
            a = first(model.path);
        }
        one_first = !one_first;
        ones += a;
        others += b;
        state.SetIterationTime(a);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["file_MB"] = model.megabytes;
    state.counters[first_name] = model.megabytes * n / ones;
    state.counters[other_name] = model.megabytes * n / others;
    state.counters["speedup"] = others / ones;
}

void BM_read_ac_against_assimp(benchmark::State &state)
{
    take_turns(state, grid_of(static_cast<int>(state.range(0))), read_ours, read_assimp, "ours_MB/s",
               "assimp_MB/s");
}
BENCHMARK(BM_read_ac_against_assimp)
    ->Arg(34)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// The reader's threaded bulk parse against its plain path on one thread
// (QELMPRIMS_READ_THREADS=1).  The reader asks for its threads when it
// starts, so each read takes the setting of the moment.
double read_on_one_thread(const std::string &path)
{
    setenv("QELMPRIMS_READ_THREADS", "1", 1);
    const double t = read_ours(path);
    unsetenv("QELMPRIMS_READ_THREADS");
    return t;
}

void BM_read_ac_bulk_against_one_thread(benchmark::State &state)
{
    take_turns(state, grid_of(static_cast<int>(state.range(0))), read_ours, read_on_one_thread, "bulk_MB/s",
               "one_thread_MB/s");
}
BENCHMARK(BM_read_ac_bulk_against_one_thread)
    ->Arg(1)
    ->Arg(34)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// Saving the model read from the file, against reading it.
void BM_save_ac_against_read(benchmark::State &state)
{
    const model_file &model = grid_of(static_cast<int>(state.range(0)));
    const std::string out = model.path + ".saved.ac";
    double read = 0, saved = 0;
    for (auto _ : state) {
        auto start = clock_type::now();
        std::string error;
        ac_object *root = read_ac_file(model.path, &error);
        read += seconds_since(start);
        // Into a new file each time: replacing one would add the flush to
        // the disk that keeps the earlier file safe.
        std::remove(out.c_str());
        start = clock_type::now();
        if (!write_ac_file(out, root, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        const double t = seconds_since(start);
        saved += t;
        state.SetIterationTime(t);
        host_delete_model(root);
    }
    std::remove(out.c_str());
    const double n = static_cast<double>(state.iterations());
    state.counters["save_MB/s"] = model.megabytes * n / saved;
    state.counters["read_MB/s"] = model.megabytes * n / read;
    state.counters["save/read"] = saved / read;
}
BENCHMARK(BM_save_ac_against_read)
    ->Arg(1)
    ->Arg(34)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

namespace {

// A grid of n x n quads cut into triangles, with normals and texture
// coordinates, as one mesh of a .glb that Assimp's exporter writes: about
// 2 n^2 triangles and (n + 1)^2 vertices.
struct glb_file {
    model_file file;
    size_t vertices, triangles;
};

// Writes the grid's .glb at `path`; in a child process, so that the memory
// the scene and the exporter took is not left to this process, where a
// read measured later would find it ready and seem to take less.
void write_glb(int n, const std::string &path)
{
    const int side = n + 1;
    aiScene scene;
    scene.mRootNode = new aiNode("root");
    aiNode *node = new aiNode("grid");
    node->mParent = scene.mRootNode;
    scene.mRootNode->mNumChildren = 1;
    scene.mRootNode->mChildren = new aiNode *[1]{node};
    node->mNumMeshes = 1;
    node->mMeshes = new unsigned[1]{0};
    scene.mNumMaterials = 1;
    scene.mMaterials = new aiMaterial *[1]{new aiMaterial};
    aiMesh *m = new aiMesh;
    scene.mNumMeshes = 1;
    scene.mMeshes = new aiMesh *[1]{m};
    m->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    m->mNumVertices = static_cast<unsigned>(side * side);
    m->mVertices = new aiVector3D[m->mNumVertices];
    m->mNormals = new aiVector3D[m->mNumVertices];
    m->mTextureCoords[0] = new aiVector3D[m->mNumVertices];
    m->mNumUVComponents[0] = 2;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const unsigned k = static_cast<unsigned>(j * side + i);
            m->mVertices[k] = aiVector3D(i * 0.0137f, 0.25f * std::sin(i * 0.01f) * std::cos(j * 0.013f), j * 0.0137f);
            m->mNormals[k] = aiVector3D(0, 1, 0);
            m->mTextureCoords[0][k] = aiVector3D(float(i) / n, float(j) / n, 0);
        }
    m->mNumFaces = static_cast<unsigned>(2 * n * n);
    m->mFaces = new aiFace[m->mNumFaces];
    unsigned f = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const unsigned a = static_cast<unsigned>(j * side + i), b = a + 1, c = a + side + 1, d = a + side;
            const unsigned corners[2][3] = {{a, d, c}, {a, c, b}};
            for (const auto &t : corners) {
                m->mFaces[f].mNumIndices = 3;
                m->mFaces[f].mIndices = new unsigned[3]{t[0], t[1], t[2]};
                ++f;
            }
        }
    Assimp::Exporter exporter;
    if (exporter.Export(&scene, "glb2", path) != AI_SUCCESS) {
        std::fprintf(stderr, "Assimp: %s\n", exporter.GetErrorString());
        _exit(1);
    }
    _exit(0);
}

const glb_file &glb_of(int n)
{
    static std::map<int, glb_file> made;
    auto at = made.find(n);
    if (at != made.end())
        return at->second;
    const std::string path = (std::filesystem::temp_directory_path()
                              / ("qelmprims-grid-" + std::to_string(n) + "-" + std::to_string(getpid()) + ".glb"))
                                 .string();
    const pid_t writer = fork();
    if (writer == 0)
        write_glb(n, path);
    int status = 0;
    if (writer < 0 || waitpid(writer, &status, 0) != writer || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    static bool cleanup = (std::atexit([] {
                               for (const auto &g : made)
                                   std::remove(g.second.file.path.c_str());
                           }),
                           true);
    (void)cleanup;
    const double size = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    const size_t side = static_cast<size_t>(n) + 1;
    return made.emplace(n, glb_file{model_file{path, size}, side * side, 2 * size_t(n) * n}).first->second;
}

// 707 x 707 quads: a million triangles.
const int MILLION_TRIANGLES = 707;

// First, before any read in this process has filled the host's record
// pools (see peak_of).
void BM_peak_memory_of_reading_glb(benchmark::State &state)
{
    const glb_file &model = glb_of(static_cast<int>(state.range(0)));
    // What the reader's child hands back: a vertex 12 bytes, a surface's
    // record 12, a corner 12 (standin/model_files/scene_transfer.h).
    const double transfer_mb = (12.0 * model.vertices + 12.0 * model.triangles + 36.0 * model.triangles) / (1 << 20);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        ours = peak_of(true, model.file.path, transfer_mb);
        theirs = peak_of(false, model.file.path);
    }
    state.counters["transfer_MB"] = transfer_mb;
    state.counters["ours_peak_MB"] = ours;
    state.counters["assimp_peak_MB"] = theirs;
    state.counters["ours/assimp"] = ours / theirs;
}
BENCHMARK(BM_peak_memory_of_reading_glb)->Arg(MILLION_TRIANGLES)->Iterations(1)->Unit(benchmark::kMillisecond);

// Through the host and by Assimp's ReadFile alone, taking turns as for
// .ac above; ours/assimp is our time over Assimp's.
void BM_read_glb_against_assimp(benchmark::State &state)
{
    const glb_file &model = glb_of(static_cast<int>(state.range(0)));
    take_turns(state, model.file, read_ours, read_assimp, "ours_MB/s", "assimp_MB/s");
    state.counters["triangles"] = static_cast<double>(model.triangles);
    state.counters["ours/assimp"] = 1 / state.counters["speedup"];
}
BENCHMARK(BM_read_glb_against_assimp)
    ->Arg(MILLION_TRIANGLES)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);


}  // namespace
