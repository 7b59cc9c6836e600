// Reading AC3D .ac files, the host's own text format.
//
// The file is a header line "AC3D" and a version ("AC3Db", "AC3DbS"), then
// MATERIAL lines and OBJECT blocks.  An object's block is a sequence of
// lines "token values...", ended by "kids N" and the N child objects.
// Strings are in double quotes.  Vertices are written once per object and
// referred to by index from each surface's refs lines, so a vertex that
// several surfaces share in the file is one vertex here too.
//
// The text comes line by line through a bounded buffer (text_lines.h,
// which also takes the byte-order marks, line ends and end padding that
// different writers leave), each line split into views of its words: one
// path that every line can take.  A vertex or surface line is first tried
// in the plain form modellers write (fast_parse.h), which reads the same
// values without the words, about twice as fast on a large model read on
// one thread.  The vertex and surface lines of a large object are parsed
// in bulk on a few threads where they are of the plain form
// (ac_read_bulk.h, a unit of its own), taking the same lines with the same
// results.  The reader takes any input without
// crashing or hanging: every count is checked against what the rest of the
// file could hold, nothing is sized by a count before its items are read,
// every count and index must fit the host's field that keeps it, nesting
// is limited, and the first problem ends the read with "FILE:LINE: what is
// wrong".
#include "standin/model_files/ac_read_bulk.h"
#include "standin/model_files/fast_parse.h"
#include "standin/scene/scene.h"
#include "standin/standin.h"
#include "standin/model_files/text_lines.h"
#include "standin/model_files/text_numbers.h"
#include "standin/messages/with_thousands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <thread>

namespace {

// Deeper nesting than any model needs; it also bounds the reader's stack.
const int MAX_NESTING = 1000;

// A transformation x' = m x + t, in double so that a chain of them rounds
// to float once.
struct transform {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};

    bool is_identity() const
    {
        for (int i = 0; i < 3; ++i) {
            if (t[i] != 0)
                return false;
            for (int j = 0; j < 3; ++j)
                if (m[i][j] != (i == j ? 1 : 0))
                    return false;
        }
        return true;
    }

    // this after `inner`: x -> this(inner(x)).
    transform after(const transform &inner) const
    {
        transform r;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[i][0] * inner.m[0][j] + m[i][1] * inner.m[1][j] + m[i][2] * inner.m[2][j];
            r.t[i] = m[i][0] * inner.t[0] + m[i][1] * inner.t[1] + m[i][2] * inner.t[2] + t[i];
        }
        return r;
    }
};

struct failure {};  // thrown after the error text is set; caught in read()

// A surface's corner count and material index are 16-bit fields of the
// host's surface record (host/ac_records.h).
const long MAX_CORNERS = UINT16_MAX;
const long MAX_MATERIAL_INDEX = UINT16_MAX;

// After a bulk read that gave few items (the lines are not of the plain
// form, CRLF line ends for one) the next lines are read one by one, twice
// as many each time the next bulk read gives few again.
const int FIRST_PAUSE = 64, LONGEST_PAUSE = 1 << 16;

class ac_reader {
public:
    explicit ac_reader(const std::string &path) : path_(path), shown_path_(printable(path)) {}

    ac_object *read(std::string *error, std::vector<std::string> *notices)
    {
        if (!lines_.open(path_, error))
            return nullptr;
        std::unique_ptr<ac_object, void (*)(ac_object *)> root(scene_new_object(AC_OBJECT_WORLD),
                                                               scene_delete_object);
        try {
            read_header();
            read_top_level(root.get());
        } catch (const failure &) {
            bulk_.settle();
            if (error)
                *error = error_;
            return nullptr;
        } catch (const std::bad_alloc &) {
            bulk_.settle();
            if (error)
                *error = shown_path_ + ":" + std::to_string(lines_.line())
                         + ": not enough memory to hold the model";
            return nullptr;
        }
        tell(root.get(), notices);
        return root.release();
    }

private:
    const std::string path_;
    const std::string shown_path_;  // as messages quote it
    text_lines lines_{"an AC3D file"};
    std::vector<std::string_view> words_;
    std::string error_;
    const std::vector<host_material> *materials_ = nullptr;
    std::vector<ac_vertex *> by_index_;
    long material_limit_ = 1;          // the indices below it need no further check
    bool undefined_material_ = false;  // a surface names one not (yet) defined
    // Last of all, so that its threads are stopped before anything they
    // read goes.
    ac_bulk_reader bulk_{lines_};

    // A word of the file as an error quotes it.
    static std::string shown(std::string_view word) { return printable(word, 200); }

    [[noreturn]] void fail(const std::string &what)
    {
        error_ = shown_path_ + ":" + std::to_string(lines_.line() > 0 ? lines_.line() : 1) + ": " + what;
        throw failure{};
    }

    // The next line; a problem with the file's bytes ends the read.
    bool next_line(std::string_view *line)
    {
        if (lines_.next(line))
            return true;
        if (lines_.failed()) {
            error_ = lines_.error();
            throw failure{};
        }
        return false;
    }

    // Splits a line into words; a word in double quotes may hold spaces and
    // loses its quotes.
    void split(std::string_view s)
    {
        words_.clear();
        size_t i = 0;
        const size_t n = s.size();
        while (i < n) {
            const char c = s[i];
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            if (c == '"') {
                const size_t close = s.find('"', i + 1);
                if (close == std::string_view::npos)
                    fail("a string has no closing quote");
                words_.push_back(s.substr(i + 1, close - i - 1));
                i = close + 1;
                // "a"b would save as two words; the string must end there.
                if (i < n && s[i] != ' ' && s[i] != '\t')
                    fail("text right after a closing quote");
                continue;
            }
            size_t j = i;
            while (j < n && s[j] != ' ' && s[j] != '\t') {
                // The format has no escapes: a quote inside a bare word
                // could not be saved in a form that reads back.
                if (s[j] == '"')
                    fail("a double quote inside a word; a string goes in double quotes as a whole");
                ++j;
            }
            words_.push_back(s.substr(i, j - i));
            i = j;
        }
    }

    // Reads the next line that is not blank into words_; false at the end.
    bool next_words()
    {
        std::string_view line;
        while (next_line(&line)) {
            split(line);
            if (!words_.empty())
                return true;
        }
        return false;
    }

    // The next line that is not blank, not yet split.
    std::string_view need_line(const char *what)
    {
        std::string_view line;
        while (next_line(&line))
            if ((!line.empty() && line[0] != ' ' && line[0] != '\t')
                || line.find_first_not_of(" \t") != std::string_view::npos)
                return line;
        fail(std::string("the file ends early: expected ") + what);
    }

    void need_words(const char *what)
    {
        if (!next_words())
            fail(std::string("the file ends early: expected ") + what);
    }

    void expect_count(size_t n)
    {
        if (words_.size() != n)
            fail("\"" + shown(words_[0]) + "\" takes " + std::to_string(n - 1) + " value"
                 + (n == 2 ? "" : "s") + ", found " + std::to_string(words_.size() - 1));
    }

    float number(std::string_view word, const char *what)
    {
        float value;
        if (!text_numbers::parse_float(word, &value))
            fail(std::string("not a number for ") + what + ": \"" + shown(word) + "\"");
        if (!std::isfinite(value))
            fail(std::string("the ") + what + " \"" + shown(word) + "\" is not a finite number");
        return value;
    }

    long integer(std::string_view word, const char *what, long lowest, long highest, int base = 10)
    {
        long value;
        bool out_of_range;
        if (!text_numbers::parse_long(word, &value, &out_of_range, base))
            fail(std::string("not a whole number for ") + what + ": \"" + shown(word) + "\"");
        if (out_of_range || value < lowest || value > highest)
            fail(std::string("the ") + what + " " + shown(word) + " is out of range ("
                 + std::to_string(lowest) + " to " + std::to_string(highest) + ")");
        return value;
    }

    // A count of items each taking at least `min_bytes` of the file: one
    // the rest of the file cannot hold is refused before anything is read
    // by it.  Nothing is sized by a count before its items are read, so a
    // stream of unknown length is read until it runs out.
    int count(std::string_view word, const char *what, size_t min_bytes, long highest = INT_MAX)
    {
        const long n = integer(word, what, 0, highest);
        if (static_cast<unsigned long>(n) > lines_.bytes_left() / min_bytes)
            fail(std::string("the ") + what + " " + shown(word)
                 + " is more than the rest of the file holds (is the file cut short?)");
        return static_cast<int>(n);
    }

    void read_header()
    {
        std::string_view header;
        if (!next_line(&header))
            fail("the file is empty; an AC3D file starts with \"AC3D\" and a version, such as \"AC3Db\"");
        while (!header.empty() && (header.back() == ' ' || header.back() == '\t'))
            header.remove_suffix(1);
        // The version is letters or digits after "AC3D" ("AC3Db", "AC3Dc",
        // "AC3DbS"), or none: some writers put "AC3D" alone.
        bool version = header.size() >= 4 && header.compare(0, 4, "AC3D") == 0;
        for (size_t i = 4; version && i < header.size(); ++i)
            version = std::isalnum(static_cast<unsigned char>(header[i])) != 0;
        if (!version)
            fail("not an AC3D file: the first line must be \"AC3D\", most often with a version, such as "
                 "\"AC3Db\"");
    }

    void read_top_level(ac_object *root)
    {
        materials_ = &root->materials;
        bool seen_world = false;
        while (next_words()) {
            if (words_[0] == "MATERIAL") {
                root->materials.push_back(read_material());
            } else if (words_[0] == "OBJECT") {
                const int type = object_type();
                if (type == AC_OBJECT_WORLD) {
                    if (seen_world)
                        fail("a second world object; a file has one");
                    seen_world = true;
                    read_object_body(root, transform(), 1);
                } else {
                    ac_object *object = scene_new_object(type);
                    scene_add_child(root, object);
                    read_object_body(object, transform(), 1);
                }
            } else {
                fail("expected MATERIAL or OBJECT, found \"" + shown(words_[0]) + "\"");
            }
        }
    }

    // Every value is kept as the file wrote it, so the material saves back
    // as it was read: modellers write fractional shininess, or more digits
    // than a float holds, and each must be a number.
    host_material read_material()
    {
        host_material m;
        if (words_.size() < 2)
            fail("MATERIAL needs a name");
        m.name = std::string(words_[1]);
        size_t i = 2;
        auto take = [&](std::string *to, int n, const char *what) {
            if (i + static_cast<size_t>(n) > words_.size())
                fail(std::string("MATERIAL ") + what + " needs " + std::to_string(n) + " value"
                     + (n == 1 ? "" : "s"));
            for (int k = 0; k < n; ++k) {
                const std::string_view word = words_[i + static_cast<size_t>(k)];
                number(word, what);
                to[k] = std::string(word);
            }
            i += static_cast<size_t>(n);
        };
        while (i < words_.size()) {
            const std::string_view key = words_[i++];
            if (key == "rgb")
                take(m.rgb, 3, "rgb");
            else if (key == "amb")
                take(m.amb, 3, "amb");
            else if (key == "emis")
                take(m.emis, 3, "emis");
            else if (key == "spec")
                take(m.specular, 3, "spec");
            else if (key == "shi")
                take(&m.shi, 1, "shi");
            else if (key == "trans")
                take(&m.trans, 1, "trans");
            else
                fail("unknown MATERIAL property \"" + shown(key) + "\"");
        }
        return m;
    }

    int object_type()
    {
        expect_count(2);
        const std::string_view t = words_[1];
        if (t == "poly")
            return AC_OBJECT_MESH;
        if (t == "group")
            return AC_OBJECT_GROUP;
        if (t == "light")
            return AC_OBJECT_LIGHT;
        if (t == "world")
            return AC_OBJECT_WORLD;
        fail("unknown object type \"" + shown(t) + "\" (poly, group, light or world)");
    }

    // Reads the lines of one object after its OBJECT line, up to and with
    // its kids.
    void read_object_body(ac_object *object, const transform &parent, int depth)
    {
        transform local;
        // Whether the surfaces' normals were computed as they were read:
        // so they are when nothing is to move the vertices (see place).
        bool normals_done = false;
        while (true) {
            need_words("more of the object, or its \"kids\" line");
            const std::string_view token = words_[0];
            if (token == "name") {
                expect_count(2);
                object->name = std::string(words_[1]);
                object->has_name = true;
            } else if (token == "data") {
                expect_count(2);
                read_data(object, count(words_[1], "data length", 1));
            } else if (token == "texture") {
                expect_count(2);
                object->texture = std::string(words_[1]);
                object->has_texture = true;
            } else if (token == "texrep" || token == "texoff") {
                expect_count(3);
                const std::string what(token);
                float *to = token == "texrep" ? object->texrep : object->texoff;
                to[0] = number(words_[1], what.c_str());
                to[1] = number(words_[2], what.c_str());
                (token == "texrep" ? object->has_texrep : object->has_texoff) = true;
            } else if (token == "rot") {
                expect_count(10);
                for (int k = 0; k < 9; ++k)
                    local.m[k / 3][k % 3] = number(words_[1 + static_cast<size_t>(k)], "rotation");
            } else if (token == "loc") {
                expect_count(4);
                for (int k = 0; k < 3; ++k)
                    local.t[k] = number(words_[1 + static_cast<size_t>(k)], "location");
            } else if (token == "url") {
                expect_count(2);
                object->url = std::string(words_[1]);
                object->has_url = true;
            } else if (token == "crease") {
                expect_count(2);
                object->crease = number(words_[1], "crease angle");
                object->has_crease = true;
            } else if (token == "subdiv") {
                expect_count(2);
                object->subdiv = static_cast<int>(integer(words_[1], "subdivision level", 0, INT_MAX));
            } else if (token == "hidden") {
                object->hidden = true;
            } else if (token == "locked") {
                object->locked = true;
            } else if (token == "folded") {
                object->folded = true;
            } else if (token == "numvert") {
                expect_count(2);
                read_vertices(object, count(words_[1], "vertex count", 6));
            } else if (token == "numsurf") {
                expect_count(2);
                const int n = count(words_[1], "surface count", 14);
                normals_done = parent.after(local).is_identity();
                read_surfaces(object, n, normals_done);
            } else if (token == "kids") {
                expect_count(2);
                const int kids = count(words_[1], "number of kids", 19);
                const transform world = parent.after(local);
                if (kids == 0 && object->num_vertices == 0)
                    keep_placement(object, world);
                place(object, world, normals_done);
                read_kids(object, kids, world, depth);
                return;
            } else {
                fail("unknown token \"" + shown(token) + "\" in an object");
            }
        }
    }

    // `length` bytes of text right after the data line, which may hold
    // line breaks of their own.
    void read_data(ac_object *object, int length)
    {
        object->data.clear();
        if (!lines_.data(static_cast<size_t>(length), &object->data)) {
            if (lines_.failed()) {
                error_ = lines_.error();
                throw failure{};
            }
            fail("the data length " + std::to_string(length)
                 + " is more than the rest of the file holds (is the file cut short?)");
        }
        object->has_data = true;
        // The rest of the line that the data ends on must be empty.
        std::string_view rest;
        if (next_line(&rest) && rest.find_first_not_of(" \t") != std::string_view::npos)
            fail("text after the object's data (is its length right?)");
    }

    void read_vertices(ac_object *object, int n)
    {
        if (object->num_vertices > 0)
            fail("a second numvert in one object");
        scene_defer_position_index(object);
        read_items(
            n, [&](int to_come) { return bulk_.read_vertices(object, to_come); },
            [&](int to_come) { read_vertex(object, to_come); });
    }

    void read_vertex(ac_object *object, int to_come)
    {
        const std::string_view line = need_line("a vertex line (x y z)");
        float p[3];
        if (!fast_parse::floats(line, p, 3)) {
            split(line);
            if (words_.size() != 3)
                fail("a vertex line holds three numbers (x y z), found " + std::to_string(words_.size())
                     + " values (" + std::to_string(to_come) + " vertices still to come)");
            p[0] = number(words_[0], "vertex x");
            p[1] = number(words_[1], "vertex y");
            p[2] = number(words_[2], "vertex z");
        }
        scene_append_vertex(object, scene_new_vertex(p[0], p[1], p[2]));
    }

    // The `n` items of a block: in bulk while they are many and of the
    // plain form, else one by one.
    template <typename Bulk, typename One>
    void read_items(int n, Bulk bulk, One one)
    {
        int pause = 0, next_pause = FIRST_PAUSE;
        for (int i = 0; i < n;) {
            if (pause == 0 && n - i >= AC_BULK_LEAST && bulk_.ready()) {
                const int took = bulk(n - i);
                i += took;
                if (took < AC_BULK_LEAST) {
                    pause = next_pause;
                    next_pause = std::min(2 * next_pause, LONGEST_PAUSE);
                } else {
                    next_pause = FIRST_PAUSE;
                }
                continue;
            }
            one(n - i);
            ++i;
            pause -= pause > 0;
        }
    }

    void read_surfaces(ac_object *object, int n, bool with_normals)
    {
        // Corners refer to vertices by index; the chain gives them in order.
        const long materials = materials_ && !materials_->empty() ? static_cast<long>(materials_->size()) : 1;
        material_limit_ = std::min(materials, MAX_MATERIAL_INDEX + 1);
        by_index_.clear();
        by_index_.reserve(static_cast<size_t>(object->num_vertices));
        for (ac_list *node = object->vertices; node; node = node->next)
            by_index_.push_back(static_cast<ac_vertex *>(node->item));
        read_items(
            n,
            [&](int to_come) {
                return bulk_.read_surfaces(object, to_come, by_index_, material_limit_, with_normals);
            },
            [&](int to_come) { read_surface(object, to_come, with_normals); });
    }

    void read_surface(ac_object *object, int to_come, bool with_normal)
    {
        // Each line is tried first in the plain form that modellers write
        // (fast_parse.h), which reads the same values without splitting it
        // into words; any other form goes through the words, which also
        // word the errors.
        std::string_view line = need_line("a SURF line");
        unsigned flags;
        if (!fast_parse::surf_flags(line, &flags)) {
            split(line);
            // SURF flags are written in hexadecimal, 0x.., so they take C's
            // prefixes; every other whole number is decimal.
            if (words_[0] != "SURF")
                fail("expected SURF, found \"" + shown(words_[0]) + "\" (" + std::to_string(to_come)
                     + " surfaces still to come)");
            expect_count(2);
            flags = static_cast<unsigned>(integer(words_[1], "SURF flags", 0, 0xff, 0));
        }
        if ((flags & SURFACE_TYPE_MASK) > 2)
            fail("unknown surface type " + std::to_string(flags & SURFACE_TYPE_MASK)
                 + " (0 polygon, 1 closed line, 2 line)");

        std::unique_ptr<ac_surface, void (*)(ac_surface *)> s(new_surface(), scene_delete_surface);
        host_of(s.get())->flags = flags;
        // The mat line may be left out: then `line` is the refs line.
        line = need_line("a mat or refs line");
        long value;
        if (fast_parse::keyword_and_count(line, "mat", &value) && value < material_limit_) {
            s->col = static_cast<uint16_t>(value);
            line = need_line("a refs line");
        } else {
            split(line);
            if (words_[0] == "mat") {
                expect_count(2);
                s->col = material_index(words_[1]);
                line = need_line("a refs line");
            }
        }
        // A count of corners the rest of the file cannot hold (six bytes the
        // shortest corner line) goes to count(), which refuses it.
        int refs;
        if (fast_parse::keyword_and_count(line, "refs", &value) && value <= MAX_CORNERS
            && static_cast<uint64_t>(value) <= lines_.bytes_left() / 6) {
            refs = static_cast<int>(value);
        } else {
            split(line);
            if (words_[0] != "refs")
                fail("expected refs, found \"" + shown(words_[0]) + "\"");
            expect_count(2);
            refs = count(words_[1], "refs count", 6, MAX_CORNERS);
        }
        const long highest = static_cast<long>(by_index_.size()) - 1;
        for (int k = 0; k < refs; ++k) {
            line = need_line("a refs line (vertex index, u, v)");
            long index;
            float uv[2];
            if (!fast_parse::index_and_floats(line, &index, uv, 2) || index > highest) {
                split(line);
                if (words_.size() != 3)
                    fail("a refs line holds a vertex index, u and v, found " + std::to_string(words_.size())
                         + " values (" + std::to_string(refs - k) + " refs still to come)");
                if (highest < 0)
                    fail("a surface refers to vertex " + shown(words_[0]) + " of an object without vertices");
                index = integer(words_[0], "vertex index", 0, highest);
                uv[0] = number(words_[1], "texture u");
                uv[1] = number(words_[2], "texture v");
            }
            scene_append_corner(s.get(), by_index_[static_cast<size_t>(index)], uv[0], uv[1]);
        }
        // Worked out once the surface is in the object, which files its
        // normal as due, so that the normal is not due again (the first
        // command that recalculates would otherwise work out every normal
        // of the model anew); and while its corners are still in the cache.
        ac_surface *read = s.release();
        scene_append_surface(object, read);
        if (with_normal)
            scene_calc_surface_normal(read);
    }

    // A surface's index into the file's materials, as its 16-bit field
    // holds it.  An index the file defines no material for is kept as it
    // is (other readers take it, and the model saves back as it was read)
    // and told once, when the model has been read.  A file of more
    // materials keeps them, but no surface can use those past the field's
    // reach: such an index is refused, never wrapped.
    uint16_t material_index(std::string_view word)
    {
        long index;
        bool out_of_range;
        if (!text_numbers::parse_long(word, &index, &out_of_range))
            fail("not a whole number for material index: \"" + shown(word) + "\"");
        if (!out_of_range && index < 0)
            fail("the material index " + shown(word) + " is negative; the materials count from 0");
        if (out_of_range || index > MAX_MATERIAL_INDEX)
            fail("the material index " + shown(word)
                 + " is beyond 65,535, the most a surface of this host holds: the model uses more materials "
                   "than it can keep");
        const long materials = materials_ && !materials_->empty() ? static_cast<long>(materials_->size()) : 1;
        if (index >= materials)
            undefined_material_ = true;
        return static_cast<uint16_t>(index);
    }

    // What the file holds that the host keeps but cannot use, told once:
    // surfaces that name a material the file does not define (counted
    // against every MATERIAL of the file, wherever it stands).
    void tell(ac_object *root, std::vector<std::string> *notices) const
    {
        if (!undefined_material_ || !notices)
            return;
        const size_t materials = std::max<size_t>(root->materials.size(), 1);
        size_t surfaces = 0;
        std::vector<ac_object *> stack{root};
        while (!stack.empty()) {
            ac_object *object = stack.back();
            stack.pop_back();
            for (ac_list *n = object->surfaces; n; n = n->next)
                surfaces += static_cast<ac_surface *>(n->item)->col >= materials;
            for (ac_list *n = object->children; n; n = n->next)
                stack.push_back(static_cast<ac_object *>(n->item));
        }
        if (surfaces == 0)
            return;
        notices->push_back(
            with_thousands(surfaces) + (surfaces == 1 ? " surface" : " surfaces") + " in " + shown_path_
            + (surfaces == 1 ? " names" : " name") + " a material the file does not define (it defines "
            + with_thousands(root->materials.size()) + "): the index is kept as the file gives it");
    }

    void read_kids(ac_object *object, int kids, const transform &world, int depth)
    {
        for (int k = 0; k < kids; ++k) {
            need_words("an OBJECT line for one of the kids");
            if (words_[0] != "OBJECT")
                fail("expected OBJECT, found \"" + shown(words_[0]) + "\" (" + std::to_string(kids - k)
                     + " kids still to come)");
            if (depth + 1 > MAX_NESTING)
                fail("objects are nested more than " + std::to_string(MAX_NESTING) + " levels deep");
            ac_object *child = scene_new_object(object_type());
            scene_add_child(object, child);
            read_object_body(child, world, depth + 1);
        }
    }

    // The rot and loc, in scene space, of an object that has nothing to
    // move by them.
    void keep_placement(ac_object *object, const transform &world)
    {
        for (int k = 0; k < 9; ++k) {
            object->rot[k] = static_cast<float>(world.m[k / 3][k % 3]);
            object->has_rot |= world.m[k / 3][k % 3] != (k % 4 == 0 ? 1 : 0);
        }
        for (int k = 0; k < 3; ++k) {
            object->loc[k] = static_cast<float>(world.t[k]);
            object->has_loc |= world.t[k] != 0;
        }
        for (float value : object->rot)
            if (!std::isfinite(value))
                fail("the object's rot, with its parents', is out of range");
        for (float value : object->loc)
            if (!std::isfinite(value))
                fail("the object's loc, with its parents' rot and loc, is out of range");
    }

    // Moves the object's vertices into scene space and computes its
    // surfaces' normals there, unless they were computed as the surfaces
    // were read and nothing has moved since.
    void place(ac_object *object, const transform &world, bool normals_done)
    {
        if (normals_done && world.is_identity())
            return;
        if (!world.is_identity()) {
            for (ac_list *n = object->vertices; n; n = n->next) {
                ac_vertex *v = static_cast<ac_vertex *>(n->item);
                const double p[3] = {v->x, v->y, v->z};
                float q[3];
                for (int i = 0; i < 3; ++i) {
                    const double r = world.m[i][0] * p[0] + world.m[i][1] * p[1] + world.m[i][2] * p[2]
                                     + world.t[i];
                    q[i] = static_cast<float>(r);
                    if (!std::isfinite(q[i]))
                        fail("a vertex moved by the object's rot and loc is out of range");
                }
                scene_move_vertex(object, v, q[0], q[1], q[2]);
            }
        }
        for (ac_list *n = object->surfaces; n; n = n->next)
            scene_calc_surface_normal(static_cast<ac_surface *>(n->item));
    }
};

}  // namespace

ac_object *read_ac_file(const std::string &path, std::string *error)
{
    std::vector<std::string> notices;
    ac_object *root = ac_reader(path).read(error, &notices);
    for (const std::string &notice : notices)
        display_message(notice.c_str());
    return root;
}
