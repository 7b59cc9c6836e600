// Input made to hang the tool, to cost it time or memory without bound, or
// to leave files behind.  Each case sets up its directory, runs the tool in
// a child that an alarm ends after a generous time (a hang or a quadratic
// path fails the case; nothing here times the tool), and checks its exit
// status, what it said, and the files before and after: the earlier ones
// as they were, and only the new ones the case names.
#include "tests/support/dir_contents.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace {

enum {
    EXIT_OK = 0,
    EXIT_FAILED = 1,
    EXIT_USAGE = 2
};

// Far beyond what any case takes on a slow, shared machine.
constexpr unsigned GENEROUS_SECONDS = 120;

const char *const SPHERE = QELMPRIMS_EXAMPLES "/sphere.ac";

struct hostile_case {
    const char *name;
    std::function<void(const std::string &dir)> setup;
    std::vector<std::string> args;  // "@" stands for the case's directory
    int status;
    std::vector<std::string> says;  // each found in standard error, then output, in this order
    std::vector<std::string> made;  // the regular files the run adds
    std::string stdout_path = {};   // standard output to this file; empty: kept
};

void write_text(const std::string &path, const std::string &text)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// `count` one-triangle objects, all named "a".
std::string objects_named_alike(int count)
{
    std::string text = "AC3Db\nOBJECT world\nkids " + std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i)
        text += "OBJECT poly\nname \"a\"\nnumvert 3\n0 0 0\n1 0 0\n0 1 0\nnumsurf 1\nSURF 0x10\nmat 0\nrefs 3\n"
                "0 0 0\n1 1 0\n2 0 1\nkids 0\n";
    return text;
}

void put_big_endian(std::string &out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char(value >> shift & 0xff);
}

void put_chunk(std::string &out, const std::string &type, const std::string &data)
{
    put_big_endian(out, uint32_t(data.size()));
    const std::string typed = type + data;
    out += typed;
    put_big_endian(out, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(typed.data()), uInt(typed.size()))));
}

// A 64 x 64 RGB PNG whose one image chunk holds `raw` bytes of zeros
// compressed (64 rows of a filter byte and 192 samples are what the header
// declares), then the chunks `after` (type and data), then `tail`.
std::string png_of(size_t raw, const std::vector<std::pair<std::string, std::string>> &after = {{"IEND", ""}},
                   const std::string &tail = "")
{
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    put_big_endian(header, 64);
    put_big_endian(header, 64);
    header += std::string("\x08\x02\x00\x00\x00", 5);
    put_chunk(out, "IHDR", header);
    const std::vector<Bytef> zeros(raw, 0);
    std::vector<Bytef> packed(compressBound(uLong(raw)));
    uLongf size = uLongf(packed.size());
    compress2(packed.data(), &size, zeros.data(), uLong(raw), 9);
    put_chunk(out, "IDAT", std::string(packed.begin(), packed.begin() + long(size)));
    for (const auto &[type, data] : after)
        put_chunk(out, type, data);
    return out + tail;
}

// A quad cut in two, its texture coordinates as given for each corner.
std::string quad_with_texture(const std::string &uv0, const std::string &uv1, const std::string &uv2,
                              const std::string &uv3)
{
    return "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nname \"q\"\nnumvert 4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n"
           "numsurf 2\nSURF 0x10\nmat 0\nrefs 3\n0 " + uv0 + "\n1 " + uv1 + "\n2 " + uv2 + "\nSURF 0x10\nmat 0\n"
           "refs 3\n0 " + uv0 + "\n2 " + uv2 + "\n3 " + uv3 + "\nkids 0\n";
}

// `count` small triangles spread through a unit cube, each laid out in
// texture space at random over the whole square: in texture space every
// triangle overlaps most others.
std::string soup_laid_out_at_random(int count)
{
    uint32_t state = 2463534242u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(state) / 4294967296.0;
    };
    std::string text = "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nname \"soup\"\nnumvert "
                       + std::to_string(3 * count) + "\n";
    char line[128];
    for (int t = 0; t < count; ++t) {
        const double x = next(), y = next(), z = next();
        for (int k = 0; k < 3; ++k) {
            std::snprintf(line, sizeof line, "%.5f %.5f %.5f\n", x + 0.02 * next(), y + 0.02 * next(),
                          z + 0.02 * next());
            text += line;
        }
    }
    text += "numsurf " + std::to_string(count) + "\n";
    for (int t = 0; t < count; ++t) {
        text += "SURF 0x10\nmat 0\nrefs 3\n";
        for (int k = 0; k < 3; ++k) {
            std::snprintf(line, sizeof line, "%d %.4f %.4f\n", 3 * t + k, next(), next());
            text += line;
        }
    }
    return text + "kids 0\n";
}

constexpr size_t DECLARED = 64 * (1 + 64 * 3);

std::vector<std::string> numbered_maps(const std::string &stem, int count)
{
    std::vector<std::string> names = {stem + "_p.tga"};
    for (int k = 2; k <= count; ++k)
        names.push_back(stem + "-" + std::to_string(k) + "_p.tga");
    return names;
}

const hostile_case CASES[] = {
    {"six_thousand_objects_named_alike",
     [](const std::string &dir) { write_text(dir + "/alike.ac", objects_named_alike(6000)); },
     {"export", "@/alike.ac", "-o", "@/p.tga"},
     EXIT_OK,
     {"wrote @/a-6000_p.tga"},
     numbered_maps("a", 6000)},
    {"a_png_that_inflates_far_past_its_size",
     [](const std::string &dir) { write_text(dir + "/bomb.png", png_of(size_t(256) << 20)); },
     {"preview", "@/bomb.png", "-o", "@/out.png"},
     EXIT_USAGE,
     {"cannot read sculpt map '@/bomb.png': its pixel data inflates to more than the picture its header "
      "declares"},
     {}},
    {"a_png_with_data_after_its_end",
     [](const std::string &dir) { write_text(dir + "/tail.png", png_of(DECLARED, {{"IEND", ""}}, "more")); },
     {"preview", "@/tail.png", "-o", "@/out.png"},
     EXIT_USAGE,
     {"cannot read sculpt map '@/tail.png': it has data after its end chunk (IEND)"},
     {}},
    {"a_png_without_its_end",
     [](const std::string &dir) { write_text(dir + "/open.png", png_of(DECLARED, {})); },
     {"preview", "@/open.png", "-o", "@/out.png"},
     EXIT_USAGE,
     {"cannot read sculpt map '@/open.png': it is cut short (it has no end chunk, IEND)"},
     {}},
    {"a_png_chunk_typed_as_an_escape_sequence",
     [](const std::string &dir) {
         write_text(dir + "/esc.png", png_of(DECLARED, {{"\x1b[2J", "x"}, {"IEND", ""}}));
     },
     {"preview", "@/esc.png", "-o", "@/out.png"},
     EXIT_USAGE,
     {"cannot read sculpt map '@/esc.png': \\e[2J PNG chunk not known"},
     {}},
    {"texture_coordinates_at_the_ends_of_float",
     [](const std::string &dir) {
         write_text(dir + "/far.ac", quad_with_texture("-3e38 -3e38", "3e38 1e30", "1e30 3e38", "-1e30 0.5"));
     },
     {"bake", "@/far.ac", "-o", "@/far.tga"},
     EXIT_OK,
     {"@/far.tga"},
     {"far.tga"}},
    {"a_texture_layout_where_every_triangle_overlaps",
     [](const std::string &dir) { write_text(dir + "/soup.ac", soup_laid_out_at_random(100000)); },
     {"bake", "@/soup.ac", "--method", "layout", "-o", "@/soup.tga"},
     EXIT_OK,
     {"@/soup.tga"},
     {"soup.tga"}},
    {"a_scale_whose_prim_passes_every_number",
     [](const std::string &) {},
     {"check", SPHERE, "--scale", "1e308"},
     EXIT_OK,
     {"too large to measure"},
     {}},
    {"output_to_a_full_device",
     [](const std::string &) {},
     {"export", SPHERE, "-o", "@/m.tga"},
     EXIT_FAILED,
     {"cannot write to standard output: No space left on device"},
     {"m.tga"},
     "/dev/full"},
    {"names_with_controls_that_turn_text_round",
     [](const std::string &dir) {
         std::string model = quad_with_texture("0 0", "1 0", "1 1", "0 1");
         model.replace(model.find("\"q\""), 3, "\"exe\xe2\x80\xaegnp.\xc2\x9b\"");
         write_text(dir + "/turned.ac", model);
     },
     {"check", "@/turned.ac", "--json"},
     EXIT_OK,
     {"\"object\": \"exe\\u202egnp.\\u009b\""},
     {}},
    {"names_with_controls_that_turn_text_round_in_the_table",
     [](const std::string &dir) {
         std::string model = quad_with_texture("0 0", "1 0", "1 1", "0 1");
         model.replace(model.find("\"q\""), 3, "\"exe\xe2\x80\xaegnp\"");
         write_text(dir + "/turned.ac", model);
     },
     {"check", "@/turned.ac"},
     EXIT_OK,
     {"exe\\u202egnp"},
     {}},
    {"extrude_of_surfaces_without_area",
     [](const std::string &dir) {
         write_text(dir + "/flat.ac", "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nname \"d\"\nnumvert 3\n0 0 0\n1 0 0\n"
                                      "2 0 0\nnumsurf 1\nSURF 0x10\nmat 0\nrefs 3\n0 0 0\n1 1 0\n2 1 1\nkids 0\n");
     },
     {"extrude", "@/flat.ac", "--select", "#0:0", "-o", "@/out.ac"},
     EXIT_FAILED,
     {"1 of the 1 selected surfaces is degenerate (no area: their corners lie on one line)",
      "Cannot extrude: the selected surfaces face opposite ways."},
     {}},
    {"a_fifo_where_the_picture_goes",
     [](const std::string &dir) {
         write_text(dir + "/map.tga", std::string(sculpt_map_header().begin(), sculpt_map_header().end())
                                          + std::string(12288, '\x40'));
         ASSERT_EQ(mkfifo((dir + "/p.png").c_str(), 0600), 0);
     },
     {"preview", "@/map.tga", "-o", "@/p.png"},
     EXIT_FAILED,
     {"cannot write the picture '@/p.png': No such device or address"},
     {}},
    {"a_fifo_as_the_plug_in",
     [](const std::string &dir) { ASSERT_EQ(mkfifo((dir + "/fifo.p").c_str(), 0600), 0); },
     {"info", "--plugin", "@/fifo.p"},
     EXIT_USAGE,
     {"cannot load plug-in @/fifo.p: it is not a regular file"},
     {}},
};

class hostile_input : public scratch_dir, public ::testing::WithParamInterface<hostile_case> {};

TEST_P(hostile_input, ends_in_time_with_its_status_message_and_files)
{
    const hostile_case &c = GetParam();
    const std::string logs = path("logs");
    std::filesystem::create_directory(logs);
    const std::string work = path("work");
    std::filesystem::create_directory(work);
    write_text(work + "/earlier.tga", "an earlier file\n");
    c.setup(work);
    const auto before = contents(work);

    std::vector<std::string> args;
    for (const std::string &arg : c.args)
        args.push_back(with_dir(arg, work));
    tool_options options;
    options.timeout_seconds = GENEROUS_SECONDS;
    options.stdout_path = c.stdout_path;
    const tool_result result = run_tool(args, logs, options);

    ASSERT_EQ(result.status, c.status) << "(-1: ended by a signal, or not within " << GENEROUS_SECONDS
                                       << " s)\n" << result.err;
    const std::string said_all = result.err + result.out;
    size_t from = 0;
    for (const std::string &said : c.says) {
        const size_t at = said_all.find(with_dir(said, work), from);
        EXPECT_NE(at, std::string::npos) << "the tool did not say \"" << said << "\" after its earlier lines:\n"
                                         << said_all;
        from = at == std::string::npos ? from : at;
    }
    auto after = contents(work);
    for (const std::string &made : c.made) {
        EXPECT_EQ(after.count(made), 1u) << made << " was not written";
        after.erase(made);
    }
    EXPECT_EQ(after, before) << "a file was added, changed or lost";
}

INSTANTIATE_TEST_SUITE_P(cases, hostile_input, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<hostile_case> &info) { return info.param.name; });

}  // namespace

namespace {

// A model whose save takes long enough to be caught in the middle: a grid
// of 700 x 700 quads.
std::string large_grid()
{
    const int n = 700;
    std::string text = "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nname \"g\"\nnumvert "
                       + std::to_string((n + 1) * (n + 1)) + "\n";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            text += std::to_string(i) + " " + std::to_string(j) + " 0\n";
    text += "numsurf " + std::to_string(n * n) + "\n";
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            text += "SURF 0x10\nmat 0\nrefs 4\n" + std::to_string(a) + " 0 0\n" + std::to_string(a + 1) + " 1 0\n"
                    + std::to_string(a + n + 2) + " 1 1\n" + std::to_string(a + n + 1) + " 0 1\n";
        }
    return text + "kids 0\n";
}

// The hidden temporary files in `dir` (".NAME.PID.SUFFIX.tmp").
std::vector<std::string> temporaries(const std::string &dir)
{
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0)
            found.push_back(name);
    }
    return found;
}

class interrupted_save : public scratch_dir {};

// SIGINT, SIGTERM and SIGHUP while the model is being saved: the tool
// ends by that signal, its temporary file is gone, and the earlier file
// is as it was.  The signal is sent once the temporary file appears; a
// save that ended before that (a fast machine) shows as a written file,
// and the case says so rather than passing for what it did not see.
TEST_F(interrupted_save, a_signal_removes_the_temporary_file_and_ends_the_tool_as_it_would)
{
    write_text(path("grid.ac"), large_grid());
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        write_text(path("t.ac"), "the earlier file\n");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(GENEROUS_SECONDS);
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(QELMPRIMS_TOOL_PATH, QELMPRIMS_TOOL_PATH, "extrude", "grid.ac", "--select", "#0:0", "-o", "t.ac",
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        bool sent = false;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (!sent && !temporaries(dir).empty()) {
                kill(child, number);
                sent = true;
            }
            usleep(1000);
        }
        ASSERT_TRUE(sent) << "the save ended before its temporary file was seen";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << "signal " << number;
        EXPECT_EQ(temporaries(dir), std::vector<std::string>{}) << "signal " << number;
        if (WIFSIGNALED(status))
            EXPECT_EQ(read_text(path("t.ac")), "the earlier file\n") << "signal " << number;
    }
}

// A temporary file that a killed process left (its process number no
// longer runs) is removed by the next save of the same target; one of a
// process that runs (this test's), and one for another target, stay.
TEST_F(interrupted_save, the_next_save_removes_what_a_killed_save_left)
{
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string left = ".t.ac." + std::to_string(gone) + ".abcde12345.tmp";
    const std::string running = ".t.ac." + std::to_string(getpid()) + ".abcde12345.tmp";
    const std::string other = ".u.ac." + std::to_string(gone) + ".abcde12345.tmp";
    for (const std::string &name : {left, running, other})
        write_text(path(name), "part of a save\n");
    const tool_result result = run_tool({"extrude", SPHERE, "--select", "#0:0", "-o", path("t.ac")}, path("."));
    ASSERT_EQ(result.status, EXIT_OK) << result.err;
    std::vector<std::string> found = temporaries(dir);
    std::sort(found.begin(), found.end());
    std::vector<std::string> kept = {running, other};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(found, kept);
}

}  // namespace
