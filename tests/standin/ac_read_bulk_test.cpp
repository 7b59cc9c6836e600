// A large object's lines are parsed in bulk on a few threads; the model,
// its normals and every error stand as a read line by line on one thread
// gives them (QELMPRIMS_READ_THREADS=1).
#include "standin/scene/scene.h"
#include "standin/standin.h"
#include "tests/support/scratch_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using scene_ptr = std::unique_ptr<ac_object, void (*)(ac_object *)>;
using lines = std::vector<std::string>;

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// An object of side x side quads over a curved sheet, as a modeller saves
// it: the lines from its OBJECT line to its kids line.
lines grid_object(int side, const std::string &name)
{
    lines out = {"OBJECT poly", "name \"" + name + "\"",
                 "numvert " + std::to_string((side + 1) * (side + 1))};
    for (int j = 0; j <= side; ++j)
        for (int i = 0; i <= side; ++i)
            out.push_back(number(i * 0.0137) + " " + number(j * 0.0137) + " "
                          + number(0.25 * std::sin(i * 0.01) * std::cos(j * 0.013)));
    out.push_back("numsurf " + std::to_string(side * side));
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const int a = j * (side + 1) + i;
            const int corners[4] = {a, a + 1, a + side + 2, a + side + 1};
            out.push_back((i + j) % 3 ? "SURF 0x10" : "SURF 0x20");
            out.push_back("mat " + std::to_string((i * j) % 2));
            out.push_back("refs 4");
            for (int k = 0; k < 4; ++k)
                out.push_back(std::to_string(corners[k]) + " " + number(double(i + (k == 1 || k == 2)) / side)
                              + " " + number(double(j + (k >= 2)) / side));
        }
    out.push_back("kids 0");
    return out;
}

// A file of the given objects under the world.
lines model_of(const std::vector<lines> &objects)
{
    lines out = {
        "AC3Db",
        "MATERIAL \"a\" rgb 0.8 0.8 0.8  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans 0",
        "MATERIAL \"b\" rgb 0.1 0.2 0.3  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans 0",
        "OBJECT world", "kids " + std::to_string(objects.size())};
    for (const lines &o : objects)
        out.insert(out.end(), o.begin(), o.end());
    return out;
}

std::string text_of(const lines &l)
{
    std::string text;
    for (const std::string &line : l)
        text += line + "\n";
    return text;
}

// The 0-based index of the first line that equals `line` after `from`.
size_t find_line(const lines &l, const std::string &line, size_t from = 0)
{
    for (size_t i = from; i < l.size(); ++i)
        if (l[i] == line)
            return i;
    ADD_FAILURE() << "no line " << line;
    return 0;
}

struct read_result {
    scene_ptr root{nullptr, scene_delete_object};
    std::string error;
};

read_result read_with(const std::string &path, const char *threads)
{
    setenv("QELMPRIMS_READ_THREADS", threads, 1);
    read_result r;
    r.root.reset(read_ac_file(path, &r.error));
    unsetenv("QELMPRIMS_READ_THREADS");
    return r;
}

// Every surface's normal, bit for bit, and what is left of each object's
// list of normals due, in tree order.
std::vector<uint32_t> normals_of(ac_object *o)
{
    std::vector<uint32_t> out;
    std::function<void(ac_object *)> walk = [&](ac_object *object) {
        out.push_back(static_cast<uint32_t>(object->normals_due.size()));
        out.push_back(static_cast<uint32_t>(object->normals_due_holes));
        for (ac_list *n = object->surfaces; n; n = n->next) {
            const ac_point3 &p = static_cast<ac_surface *>(n->item)->normal;
            uint32_t bits[3];
            std::memcpy(bits, &p, sizeof bits);
            out.insert(out.end(), bits, bits + 3);
        }
        for (ac_list *n = object->children; n; n = n->next)
            walk(static_cast<ac_object *>(n->item));
    };
    walk(o);
    return out;
}

// Reads the text on one thread and on four: the same model, normals and
// error.  Returns the error.
std::string expect_the_same_read(const std::string &text)
{
    scratch_file file("large.ac", text);
    const read_result one = read_with(file.path(), "1");
    const read_result four = read_with(file.path(), "4");
    EXPECT_EQ(one.error, four.error);
    EXPECT_EQ(one.root == nullptr, four.root == nullptr);
    if (one.root && four.root) {
        EXPECT_TRUE(ac_file_text(one.root.get()) == ac_file_text(four.root.get()));
        EXPECT_TRUE(normals_of(one.root.get()) == normals_of(four.root.get()));
    }
    return one.root ? std::string() : one.error;
}

// The large grid, its vertex lines and its surfaces each many windows of
// the bulk reader, with some or all lines ending in CRLF, a blank line
// between surfaces or a surface without mat line among them, an undefined
// material, a longer surface, an object placed by rot and loc (whose
// normals are worked out once it is placed), and more.
TEST(ac_read_bulk, every_form_of_line_reads_as_on_one_thread)
{
    const lines big = grid_object(240, "big");
    const lines small = grid_object(70, "small");
    struct edit {
        const char *what;
        std::function<void(lines &)> apply;
    };
    const std::vector<edit> edits = {
        {"nothing", [](lines &) {}},
        {"CRLF in a stretch of vertices and of surfaces",
         [](lines &l) {
             for (size_t i = 3000; i < 3400; ++i)
                 l[i] += "\r";
             for (size_t i = l.size() - 90000; i < l.size() - 80000; ++i)
                 l[i] += "\r";
         }},
        {"CRLF everywhere",
         [](lines &l) {
             for (std::string &line : l)
                 line += "\r";
         }},
        {"blank lines, blanks and tabs, a surface without mat line",
         [](lines &l) {
             const size_t surfaces = find_line(l, "numsurf 57600");
             l.erase(l.begin() + static_cast<long>(find_line(l, "SURF 0x20", surfaces + 150000)) + 1);
             l[surfaces + 100001] += " \t ";
             l.insert(l.begin() + static_cast<long>(find_line(l, "SURF 0x10", surfaces + 4000)), "");
             l[10000] = "\t" + l[10000] + "  ";
         }},
        {"an undefined material, a number with an exponent, a longer surface",
         [](lines &l) {
             const size_t surfaces = find_line(l, "numsurf 57600");
             l[surfaces + 7 * 12345 + 2] = "mat 9";
             l[20000] = "1e-3 2.5E+1 -0";
             const size_t at = surfaces + 7 * 30000 + 3;
             l[at] = "refs 300";
             lines corners;
             for (int k = 0; k < 296; ++k)
                 corners.push_back(std::to_string(k * 7) + " 0.5 0.25");
             l.insert(l.begin() + static_cast<long>(at) + 5, corners.begin(), corners.end());
         }},
        {"a surface type and a count only the general path takes",
         [](lines &l) {
             const size_t surfaces = find_line(l, "numsurf 57600");
             l[surfaces + 7 * 5000 + 1] = "SURF 0X1";
             l[surfaces + 7 * 5001 + 1] = "SURF 16";
             l[surfaces + 7 * 5002 + 3] = "refs +4";
             l[surfaces + 7 * 5003 + 4] = "+5 0 0";
         }},
    };
    for (const edit &e : edits) {
        SCOPED_TRACE(e.what);
        lines placed = small;
        placed.insert(placed.begin() + 2, {"rot 0 -1 0 1 0 0 0 0 1", "loc 1 2 3"});
        lines l = model_of({big, placed, small});
        // The edits count from the world's first kid.
        lines head(l.begin(), l.begin() + 5), rest(l.begin() + 5, l.end());
        e.apply(rest);
        head.insert(head.end(), rest.begin(), rest.end());
        EXPECT_EQ(expect_the_same_read(text_of(head)), "");
    }
}

// An error deep in a large file, wherever it stands in a window, is told
// with its line, as one thread tells it.
TEST(ac_read_bulk, an_error_deep_in_a_large_file_names_its_line)
{
    const lines base = model_of({grid_object(240, "big")});
    const size_t surfaces = find_line(base, "numsurf 57600");
    const size_t vertices = find_line(base, "numvert 58081");
    struct error_case {
        size_t line;  // 0-based, as the lines that follow
        std::string text;
        size_t error_line;
        std::string error;
    };
    const std::vector<error_case> cases = {
        {40000, "1 2 x", 40000, "not a number for vertex z: \"x\""},
        {50000, "1 2", 50000,
         "a vertex line holds three numbers (x y z), found 2 values ("
             + std::to_string(58081 - (50000 - vertices - 1)) + " vertices still to come)"},
        {surfaces + 7 * 40000 + 4, "58081 0 0", surfaces + 7 * 40000 + 4,
         "the vertex index 58081 is out of range (0 to 58080)"},
        {surfaces + 7 * 50001 + 1, "SURF 0x3", surfaces + 7 * 50001 + 1,
         "unknown surface type 3 (0 polygon, 1 closed line, 2 line)"},
        {surfaces + 7 * 30000 + 3, "refs 70000", surfaces + 7 * 30000 + 3,
         "the refs count 70000 is out of range (0 to 65535)"},
        {surfaces + 7 * 20000 + 6, "1 0.5", surfaces + 7 * 20000 + 6,
         "a refs line holds a vertex index, u and v, found 2 values (2 refs still to come)"},
        {surfaces + 7 * 10000 + 2, "mat -1", surfaces + 7 * 10000 + 2,
         "the material index -1 is negative; the materials count from 0"},
        {surfaces + 7 * 45000 + 5, std::string("7 0\0 0", 6), surfaces + 7 * 45000 + 5,
         "a NUL byte inside the text"},
        {surfaces + 7 * 57600 + 1, "SURF 0x10", surfaces + 7 * 57600 + 1,
         "unknown token \"SURF\" in an object"},
        {surfaces, "numsurf 57599", surfaces + 7 * 57599 + 1, "unknown token \"SURF\" in an object"},
        {vertices, "numvert 58000", vertices + 58001, "unknown token \""},
    };
    for (const error_case &c : cases) {
        lines l = base;
        l[c.line] = c.text;
        SCOPED_TRACE(c.text);
        const std::string error = expect_the_same_read(text_of(l));
        EXPECT_NE(error.find(":" + std::to_string(c.error_line + 1) + ": " + c.error), std::string::npos)
            << error;
    }
}

// A file cut short anywhere in a large block ends as one thread ends it.
TEST(ac_read_bulk, a_large_file_cut_short_ends_as_on_one_thread)
{
    const std::string text = text_of(model_of({grid_object(240, "big")}));
    for (size_t cut : {size_t(600000), size_t(1500000), text.size() / 2 + 3, text.size() - 40}) {
        SCOPED_TRACE(cut);
        EXPECT_NE(expect_the_same_read(text.substr(0, cut)), "");
    }
}

// Bytes changed anywhere in a large file, a few at a time, with a fixed
// seed: whatever the change makes of the file, it reads, or fails with its
// error and line, as on one thread.
TEST(ac_read_bulk, a_large_file_changed_anywhere_reads_as_on_one_thread)
{
    const std::string text = text_of(model_of({grid_object(130, "changed")}));
    const std::string bytes("\n\r \t09.-+eExS\0\"#", 16);
    std::mt19937 random(20261222);
    for (int round = 0; round < 24; ++round) {
        std::string changed = text;
        const int edits = 1 + round % 3;
        for (int k = 0; k < edits; ++k) {
            const size_t at = 300 + random() % (changed.size() - 300);
            switch (random() % 3) {
                case 0:
                    changed[at] = bytes[random() % bytes.size()];
                    break;
                case 1:
                    changed.erase(at, 1 + random() % 8);
                    break;
                default:
                    changed.insert(at, 1, bytes[random() % bytes.size()]);
            }
        }
        SCOPED_TRACE(round);
        expect_the_same_read(changed);
    }
}

// Through a pipe the file's length is not known and each read gives what
// the pipe holds, often less than asked for.
TEST(ac_read_bulk, a_large_model_through_a_pipe_reads_as_from_the_file)
{
    lines l = model_of({grid_object(240, "big")});
    for (size_t i = 100000; i < 100300; ++i)
        l[i] += "\r";
    const std::string text = text_of(l);
    scratch_file file("large.ac", text);
    const std::string fifo = file.path() + ".fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        for (size_t at = 0; fd >= 0 && at < text.size();) {
            const ssize_t n = write(fd, text.data() + at, std::min<size_t>(text.size() - at, 100000));
            if (n <= 0)
                break;
            at += static_cast<size_t>(n);
        }
        if (fd >= 0)
            close(fd);
    });
    const read_result piped = read_with(fifo, "4");
    writer.join();
    unlink(fifo.c_str());
    const read_result one = read_with(file.path(), "1");
    ASSERT_TRUE(piped.root && one.root) << piped.error << one.error;
    EXPECT_TRUE(ac_file_text(piped.root.get()) == ac_file_text(one.root.get()));
    EXPECT_TRUE(normals_of(piped.root.get()) == normals_of(one.root.get()));
}

}  // namespace
