// Reading Wavefront .obj files.
//
// An "o" statement starts an object under the root, named by the rest of
// its line.  A "g" statement starts a group of faces: outside any "o", a
// mesh object under the root; inside an "o", a mesh object among the
// "o"'s children, so the file's object keeps its name and each group its
// own; as the export takes parents before children, its maps and their
// names are those of every part made an object of the root.  A group is
// named by its group names joined by a space: "g left side" puts the faces
// in the groups "left" and "side", and their object is "left side".  The
// faces and lines of an "o" before its first "g" are its own mesh; an "o"
// whose faces all stand in groups becomes a group object holding them,
// which adds no mesh.  The faces and lines before the first "o" or "g"
// belong to an unnamed object, and a part with neither makes no object.
//
// Faces stay the polygons they are (no triangulation), each corner with
// its own texture coordinate, and a position that several faces of an
// object use is one vertex of that object; faces and lines come in the
// order of the file.  The scene has one material, the host's default,
// which every surface takes: the reader reads no .mtl file.
//
// The text comes line by line through a bounded buffer (text_lines.h), so
// memory holds the file's numbers and the scene, never its text.  Numbers
// are read as strtof reads them (text_numbers.h): the host stores 32-bit
// floats rounded once from the decimal text.  Indices may be relative
// (negative), and must name a number defined before them.
//
// What the file holds that the host cannot keep (points, vertex colours,
// material assignments, free-form geometry, statements this reader does
// not know) is counted, and each kind is told once as a notice when the
// model has been read.  A backslash at the end of a line continues the
// statement onto the next line.  A file with no statement of the format at all is
// refused: it is not a model (text with no "v" or "f" line, random bytes).
#include "standin/scene/scene.h"
#include "standin/standin.h"
#include "standin/model_files/text_lines.h"
#include "standin/model_files/text_numbers.h"
#include "standin/messages/with_thousands.h"

#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace {

// A surface's corner count is a 16-bit field of the host's surface record
// (host/ac_records.h).
const size_t MAX_CORNERS = UINT16_MAX;

struct failure {};  // thrown after the error text is set; caught in read()

// Statements of the format that carry free-form curves and surfaces, which
// the host has no form for.
const std::string_view FREE_FORM[] = {"vp",   "cstype", "deg",  "bmat", "step", "curv", "curv2", "surf",
                                      "parm", "trim",   "hole", "scrv", "sp",   "end",  "con"};
// Display and rendering attributes: part of the format, not of the shape.
const std::string_view ATTRIBUTES[] = {"mg",     "lod",    "bevel",      "c_interp",  "d_interp",
                                       "usemap", "maplib", "shadow_obj", "trace_obj", "ctech",
                                       "stech",  "call",   "csh"};

template <size_t N>
bool is_one_of(std::string_view word, const std::string_view (&words)[N])
{
    for (std::string_view w : words)
        if (word == w)
            return true;
    return false;
}

class obj_reader {
public:
    explicit obj_reader(const std::string &path) : path_(path), shown_path_(printable(path)) {}

    ac_object *read(std::string *error, std::vector<std::string> *notices)
    {
        if (!lines_.open(path_, error))
            return nullptr;
        std::unique_ptr<ac_object, void (*)(ac_object *)> root(scene_new_object(AC_OBJECT_WORLD),
                                                               scene_delete_object);
        root_ = root.get();
        // The material 0 that every surface takes, so that the model saves
        // as a .ac file that defines what its surfaces name.
        root_->materials.emplace_back();
        try {
            std::string_view line;
            bool any_line = false;
            while (next_statement(&line)) {
                any_line = any_line || line.find_first_not_of(" \t") != std::string_view::npos;
                read_line(line);
            }
            if (!recognised_) {
                error_ = shown_path_ + ": not a Wavefront OBJ file: "
                         + (any_line            ? "no line of it is an OBJ statement"
                            : lines_.line() > 0 ? "it holds blank lines only, no OBJ statement"
                                                : "the file is empty")
                         + " (an .obj file holds lines such as \"v 0 1 2\" for a vertex and \"f 1 2 3\" "
                           "for a face)";
                throw failure{};
            }
        } catch (const failure &) {
            if (error)
                *error = error_;
            return nullptr;
        } catch (const std::bad_alloc &) {
            if (error)
                *error = shown_path_ + ":" + std::to_string(lines_.line())
                         + ": not enough memory to hold the model";
            return nullptr;
        }
        tell(notices);
        return root.release();
    }

private:
    const std::string path_;
    const std::string shown_path_;  // as messages quote it
    text_lines lines_{"a Wavefront OBJ file"};
    std::vector<std::string_view> words_;
    std::string joined_;  // a statement continued over lines
    std::string error_;
    bool recognised_ = false;

    std::vector<ac_point3> positions_;
    std::vector<float> u_, v_;
    size_t normals_ = 0;

    ac_object *root_ = nullptr;
    ac_object *object_ = nullptr;  // the one faces go to; null until the part's first
    std::string name_;             // of the part, from its "o" or "g"
    bool has_name_ = false;
    // The current "o": its object once made, and its name until then.  A
    // "g" after it puts the faces that follow in a child of that object.
    bool in_o_ = false, in_o_group_ = false;
    ac_object *o_object_ = nullptr;
    std::string o_name_;
    // The current object's vertex for each position, valid where its stamp
    // is the object's: one table for the whole file, no lookups.
    struct vertex_use {
        ac_vertex *vertex;
        uint32_t stamp;
    };
    std::vector<vertex_use> vertex_of_;
    uint32_t stamp_ = 0;

    // What is read and not kept.
    size_t points_ = 0, colours_ = 0, material_uses_ = 0, free_form_ = 0, unknown_ = 0;
    int first_unknown_line_ = 0;
    std::string first_unknown_;

    // A word of the file as an error quotes it.
    static std::string shown(std::string_view word) { return printable(word, 200); }

    [[noreturn]] void fail(const std::string &what)
    {
        error_ = shown_path_ + ":" + std::to_string(lines_.line()) + ": " + what;
        throw failure{};
    }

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

    // Where a backslash at the end of the line (blanks aside) continues it
    // onto the next, as the format allows; npos when none does.  A
    // backslash in a comment continues nothing.
    static size_t continuation_at(std::string_view line)
    {
        const size_t last = line.find_last_not_of(" \t");
        if (last == std::string_view::npos || line[last] != '\\')
            return std::string_view::npos;
        for (size_t i = 0; i < last; ++i)
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
                return std::string_view::npos;
        // The blanks before it go too: the join makes one blank.
        const size_t kept = line.find_last_not_of(" \t", last == 0 ? 0 : last - 1);
        return last == 0 || kept == std::string_view::npos ? 0 : kept + 1;
    }

    // The next statement: a line, or lines joined where a backslash ends
    // one, the backslash and the line end between them taken as a blank.
    bool next_statement(std::string_view *line)
    {
        if (!next_line(line))
            return false;
        size_t at = continuation_at(*line);
        if (at == std::string_view::npos)
            return true;
        joined_.assign(line->data(), at);
        while (true) {
            joined_ += ' ';
            std::string_view more;
            if (!next_line(&more))
                break;
            at = continuation_at(more);
            joined_.append(more.data(), at == std::string_view::npos ? more.size() : at);
            if (joined_.size() > text_lines::MAX_LINE)
                fail("a statement continued over lines (by backslashes) longer than "
                     + std::to_string(text_lines::MAX_LINE >> 20) + " MiB: not a Wavefront OBJ file");
            if (at == std::string_view::npos)
                break;
        }
        *line = joined_;
        return true;
    }

    // Words between blanks, up to a word that starts a comment.
    void split(std::string_view s)
    {
        words_.clear();
        size_t i = 0;
        const size_t n = s.size();
        while (true) {
            while (i < n && (s[i] == ' ' || s[i] == '\t'))
                ++i;
            if (i == n || s[i] == '#')
                return;
            size_t j = i;
            while (j < n && s[j] != ' ' && s[j] != '\t')
                ++j;
            words_.push_back(s.substr(i, j - i));
            i = j;
        }
    }

    float number(std::string_view word)
    {
        float value;
        if (!text_numbers::parse_float(word, &value))
            fail("not a number: \"" + shown(word) + "\"");
        if (!std::isfinite(value))
            fail("\"" + shown(word) + "\" is not a finite number");
        return value;
    }

    // An index as the file writes it: 1-based, or negative to count back
    // from the last one defined; it must name one defined before it.
    size_t index(std::string_view word, size_t defined, const char *what)
    {
        long i;
        bool out_of_range;
        if (!text_numbers::parse_long(word, &i, &out_of_range) || out_of_range)
            fail(std::string("not a ") + what + " index: \"" + shown(word) + "\"");
        const long long n = static_cast<long long>(defined);
        if (i == 0 || i > n || (i < 0 && -static_cast<long long>(i) > n))
            fail(std::string("the ") + what + " index " + shown(word) + " is out of range ("
                 + std::to_string(defined) + " defined so far)");
        return static_cast<size_t>(i > 0 ? i - 1 : n + i);
    }

    void read_line(std::string_view line)
    {
        split(line);
        if (words_.empty())
            return;
        const std::string_view key = words_[0];
        const size_t values = words_.size() - 1;
        if (key == "v") {
            // x y z, then optionally w, or a colour r g b (and w).
            if (values != 3 && values != 4 && values != 6 && values != 7)
                fail("a vertex takes x y z, optionally followed by w or a colour r g b");
            float p[3];
            for (size_t k = 0; k < values; ++k) {
                const float value = number(words_[1 + k]);
                if (k < 3)
                    p[k] = value;
            }
            if (positions_.size() >= static_cast<size_t>(INT_MAX))
                fail("more vertices than the host can count");
            positions_.push_back(ac_point3{p[0], p[1], p[2]});
            if (values >= 6)
                ++colours_;
        } else if (key == "vt") {
            if (values < 1 || values > 3)
                fail("a texture coordinate takes one to three numbers (u [v [w]])");
            float uv[3] = {0, 0, 0};
            for (size_t k = 0; k < values; ++k)
                uv[k] = number(words_[1 + k]);
            u_.push_back(uv[0]);
            v_.push_back(uv[1]);
        } else if (key == "vn") {
            if (values != 3)
                fail("a normal takes three numbers");
            for (size_t k = 0; k < 3; ++k)
                number(words_[1 + k]);
            ++normals_;
        } else if (key == "f" || key == "l") {
            const bool face = key == "f";
            if (values < (face ? 3u : 2u))
                fail(face ? "a face needs at least three corners" : "a line needs at least two points");
            if (values > MAX_CORNERS)
                fail(std::string("a ") + (face ? "face" : "line") + " of " + with_thousands(values)
                     + " corners: the host holds at most 65,535 in a surface");
            read_surface(face);
        } else if (key == "p") {
            if (values < 1)
                fail("a point statement needs at least one vertex");
            for (size_t k = 1; k <= values; ++k)
                corner(words_[k], nullptr);
            points_ += values;
        } else if (key == "o" || key == "g") {
            // A new part, named by the rest of the line ("o"), or by its
            // group names joined by spaces ("g").
            object_ = nullptr;
            name_.clear();
            if (values > 0) {
                if (key == "o") {
                    const char *from = words_[1].data();
                    name_.assign(from,
                                 static_cast<size_t>(words_.back().data() + words_.back().size() - from));
                } else {
                    for (size_t k = 1; k <= values; ++k)
                        name_ += (k > 1 ? " " : "") + std::string(words_[k]);
                }
            }
            has_name_ = !name_.empty();
            if (key == "o") {
                in_o_ = true;
                in_o_group_ = false;
                o_object_ = nullptr;
                o_name_ = name_;
            } else {
                in_o_group_ = in_o_;
            }
        } else if (key == "usemtl") {
            ++material_uses_;
        } else if (key == "s" || key == "mtllib") {
            // Smoothing groups and the material library name nothing the
            // host keeps: it works out its own normals, and reads no .mtl
            // file (one named may be anything, even a device that never
            // ends).
        } else if (is_one_of(key, FREE_FORM)) {
            ++free_form_;
        } else {
            // Display attributes, and words that are no statement of the
            // format at all.
            if (unknown_++ == 0) {
                first_unknown_line_ = lines_.line();
                first_unknown_ = printable(key, 40);
            }
            if (!is_one_of(key, ATTRIBUTES))
                return;
        }
        recognised_ = true;
    }

    // v, v/vt, v//vn or v/vt/vn: the vertex of the current object for the
    // position, and the texture coordinate (0, 0 when none is given).
    ac_vertex *corner(std::string_view word, float *uv)
    {
        std::string_view part[3];
        int parts = 0;
        while (true) {
            if (parts == 3)
                fail("a corner has more than three parts: \"" + shown(word) + "\"");
            const size_t slash = word.find('/');
            part[parts++] = word.substr(0, slash);
            if (slash == std::string_view::npos)
                break;
            word.remove_prefix(slash + 1);
        }
        const size_t position = index(part[0], positions_.size(), "vertex");
        if (parts > 1 && !part[1].empty()) {
            const size_t t = index(part[1], u_.size(), "texture coordinate");
            if (uv) {
                uv[0] = u_[t];
                uv[1] = v_[t];
            }
        } else if (uv) {
            uv[0] = uv[1] = 0;
        }
        if (parts > 2 && !part[2].empty())
            index(part[2], normals_, "normal");
        if (!uv)
            return nullptr;
        if (vertex_of_.size() < positions_.size())
            vertex_of_.resize(positions_.size(), vertex_use{nullptr, 0});
        vertex_use &use = vertex_of_[position];
        if (use.stamp != stamp_ || !use.vertex) {
            const ac_point3 &p = positions_[position];
            use.vertex = scene_new_vertex(p.x, p.y, p.z);
            use.stamp = stamp_;
            scene_append_vertex(object_, use.vertex);
        }
        return use.vertex;
    }

    // An object of `type` appended to `parent`'s children, named `name`
    // unless that is empty.
    static ac_object *new_object(ac_object *parent, int type, const std::string &name)
    {
        std::unique_ptr<ac_object, void (*)(ac_object *)> object(scene_new_object(type), scene_delete_object);
        if (!name.empty()) {
            object->name = name;
            object->has_name = true;
        }
        scene_add_child(parent, object.get());
        return object.release();
    }

    void read_surface(bool face)
    {
        if (!object_) {
            ac_object *parent = root_;
            if (in_o_group_) {
                // The "o" had no faces before its first group: it holds
                // groups only.
                if (!o_object_)
                    o_object_ = new_object(root_, AC_OBJECT_GROUP, o_name_);
                parent = o_object_;
            }
            object_ = new_object(parent, AC_OBJECT_MESH, has_name_ ? name_ : std::string());
            if (in_o_ && !in_o_group_)
                o_object_ = object_;
            ++stamp_;
        }
        if (object_->num_surfaces == INT_MAX)
            fail("more surfaces in one object than the host can count");
        std::unique_ptr<ac_surface, void (*)(ac_surface *)> s(new_surface(), scene_delete_surface);
        if (!face)
            host_of(s.get())->flags = 2;  // an open line
        for (size_t k = 1; k < words_.size(); ++k) {
            float uv[2];
            ac_vertex *v = corner(words_[k], uv);
            scene_append_corner(s.get(), v, uv[0], uv[1]);
        }
        // Worked out once the surface is in the object, which files its
        // normal as due, so that it is not due again.
        ac_surface *read = s.release();
        scene_append_surface(object_, read);
        if (face)
            scene_calc_surface_normal(read);
    }

    void tell(std::vector<std::string> *notices) const
    {
        auto say = [&](size_t n, const std::string &text) {
            if (n > 0 && notices)
                notices->push_back(with_thousands(n) + " " + text);
        };
        say(points_, std::string(points_ == 1 ? "point" : "points") + " in " + shown_path_
                         + (points_ == 1 ? " is" : " are")
                         + " not kept: the modeller has no point primitive");
        say(colours_, std::string(colours_ == 1 ? "vertex colour" : "vertex colours") + " in " + shown_path_
                          + (colours_ == 1 ? " is" : " are")
                          + " not kept: the modeller has no vertex colours");
        say(material_uses_,
            std::string(material_uses_ == 1 ? "material assignment" : "material assignments")
                + " (usemtl) in " + shown_path_ + (material_uses_ == 1 ? " is" : " are")
                + " not kept: the host reads no .mtl file, so every surface takes material 0");
        say(free_form_, std::string(free_form_ == 1 ? "free-form curve or surface statement"
                                                    : "free-form curve and surface statements")
                            + " in " + shown_path_ + (free_form_ == 1 ? " is" : " are")
                            + " not kept: the modeller has polygons and lines only");
        say(unknown_, std::string(unknown_ == 1 ? "line" : "lines") + " in " + shown_path_
                          + (unknown_ == 1 ? " is" : " are")
                          + " not kept: " + (unknown_ == 1 ? "a statement" : "statements")
                          + " this reader does not use (the first, on line "
                          + std::to_string(first_unknown_line_) + ": \"" + first_unknown_ + "\")");
    }
};

}  // namespace

ac_object *read_obj_file(const std::string &path, std::string *error)
{
    std::vector<std::string> notices;
    ac_object *root = obj_reader(path).read(error, &notices);
    for (const std::string &notice : notices)
        display_message(notice.c_str());
    return root;
}
