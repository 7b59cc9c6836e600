// Reading Wavefront .obj files through tinyobjloader.
//
// tinyobjloader groups the faces into shapes (one per "o" or "g") and
// resolves relative indices; each shape becomes a mesh object under the
// root.  Faces stay the polygons they are (no triangulation), each corner
// with its own texture coordinate, and a position that several faces of an
// object use is one vertex of that object.
//
// A pass of our own over the lines comes first.  It gives every problem a
// line number, which tinyobjloader does not always do, and it reads the
// numbers with strtof: the host stores 32-bit floats rounded once from the
// decimal text, while tinyobjloader rounds through a double.  Its positions
// and texture coordinates are the ones used.
#include "scene.h"
#include "standin.h"

#include <tiny_obj_loader.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// tinyobjloader counts a face's corners in one byte.
const int MAX_FACE_CORNERS = 255;

struct obj_numbers {
    std::vector<ac_point3> positions;
    std::vector<float> u, v;
};

class obj_checker {
public:
    explicit obj_checker(const std::string &path) : path_(path) {}

    bool check(std::istream &in, obj_numbers *numbers, std::string *error)
    {
        std::string text;
        while (std::getline(in, text)) {
            ++line_;
            if (!text.empty() && text.back() == '\r')
                text.pop_back();
            if (!check_line(text, numbers)) {
                if (error)
                    *error = error_;
                return false;
            }
        }
        return true;
    }

private:
    const std::string path_;
    int line_ = 0;
    std::string error_;
    size_t normals_ = 0;

    bool fail(const std::string &what)
    {
        error_ = path_ + ":" + std::to_string(line_) + ": " + what;
        return false;
    }

    bool number(const std::string &word, float *value)
    {
        const char *s = word.c_str();
        char *end = nullptr;
        *value = std::strtof(s, &end);
        if (end == s || *end != '\0')
            return fail("not a number: \"" + word + "\"");
        if (!std::isfinite(*value))
            return fail("\"" + word + "\" is not a finite number");
        return true;
    }

    // An index as the file writes it: 1-based, or negative to count back
    // from the last one defined; it must name one defined before it.
    bool index(const std::string &word, size_t defined, const char *what)
    {
        const char *s = word.c_str();
        char *end = nullptr;
        errno = 0;
        const long i = std::strtol(s, &end, 10);
        if (end == s || *end != '\0' || errno == ERANGE)
            return fail(std::string("not a ") + what + " index: \"" + word + "\"");
        const long long n = static_cast<long long>(defined);
        if (i == 0 || i > n || (i < 0 && -static_cast<long long>(i) > n))
            return fail(std::string("the ") + what + " index " + word + " is out of range ("
                        + std::to_string(defined) + " defined so far)");
        return true;
    }

    bool check_line(const std::string &text, obj_numbers *numbers)
    {
        std::istringstream in(text);
        std::string key;
        if (!(in >> key) || key[0] == '#')
            return true;
        std::vector<std::string> words;
        for (std::string w; in >> w;)
            words.push_back(w);
        float f[3] = {0, 0, 0};
        if (key == "v") {
            // x y z, then optionally w, or a colour r g b (and w).
            const size_t n = words.size();
            if (n != 3 && n != 4 && n != 6 && n != 7)
                return fail("a vertex takes x y z, optionally followed by w or a colour r g b");
            for (size_t k = 0; k < n; ++k) {
                float value;
                if (!number(words[k], &value))
                    return false;
                if (k < 3)
                    f[k] = value;
            }
            numbers->positions.push_back(ac_point3{f[0], f[1], f[2]});
        } else if (key == "vt") {
            if (words.empty() || words.size() > 3)
                return fail("a texture coordinate takes one to three numbers (u [v [w]])");
            float value[3] = {0, 0, 0};
            for (size_t k = 0; k < words.size(); ++k)
                if (!number(words[k], &value[k]))
                    return false;
            numbers->u.push_back(value[0]);
            numbers->v.push_back(value[1]);
        } else if (key == "vn") {
            if (words.size() != 3)
                return fail("a normal takes three numbers");
            for (size_t k = 0; k < 3; ++k)
                if (!number(words[k], &f[k]))
                    return false;
            ++normals_;
        } else if (key == "f" || key == "l") {
            const bool face = key == "f";
            if (words.size() < (face ? 3u : 2u))
                return fail(face ? "a face needs at least three corners"
                                 : "a line needs at least two points");
            if (face && words.size() > static_cast<size_t>(MAX_FACE_CORNERS))
                return fail("a face of " + std::to_string(words.size())
                            + " corners; this reader takes at most " + std::to_string(MAX_FACE_CORNERS));
            for (const std::string &corner : words)
                if (!check_corner(corner, *numbers))
                    return false;
        }
        // Other statements (o, g, s, usemtl, mtllib, ...) carry nothing
        // that could be malformed in a way that matters here.
        return true;
    }

    // v, v/vt, v//vn or v/vt/vn.
    bool check_corner(const std::string &corner, const obj_numbers &numbers)
    {
        std::string part[3];
        int parts = 0;
        size_t start = 0;
        while (true) {
            if (parts == 3)
                return fail("a corner has more than three parts: \"" + corner + "\"");
            const size_t slash = corner.find('/', start);
            part[parts++] = corner.substr(start,
                                          slash == std::string::npos ? std::string::npos : slash - start);
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        if (!index(part[0], numbers.positions.size(), "vertex"))
            return false;
        if (parts > 1 && !part[1].empty() && !index(part[1], numbers.u.size(), "texture coordinate"))
            return false;
        if (parts > 2 && !part[2].empty() && !index(part[2], normals_, "normal"))
            return false;
        return true;
    }
};

// Builds one mesh object from a shape: its faces (and polylines), with the
// positions it uses made into vertices of its own, once each.
ac_object *object_of_shape(const tinyobj::shape_t &shape, const obj_numbers &numbers)
{
    ac_object *object = scene_new_object(AC_OBJECT_MESH);
    if (!shape.name.empty()) {
        object->name = shape.name;
        object->has_name = true;
    }
    std::unordered_map<int, ac_vertex *> vertex_of;
    auto vertex = [&](int index) {
        ac_vertex *&v = vertex_of[index];
        if (!v) {
            const ac_point3 &p = numbers.positions[static_cast<size_t>(index)];
            v = scene_new_vertex(p.x, p.y, p.z);
            scene_append_vertex(object, v);
        }
        return v;
    };
    auto corner = [&](ac_surface *s, const tinyobj::index_t &i) {
        float u = 0, v = 0;
        if (i.texcoord_index >= 0 && static_cast<size_t>(i.texcoord_index) < numbers.u.size()) {
            u = numbers.u[static_cast<size_t>(i.texcoord_index)];
            v = numbers.v[static_cast<size_t>(i.texcoord_index)];
        }
        scene_append_corner(s, vertex(i.vertex_index), u, v);
    };

    size_t at = 0;
    for (size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f) {
        const size_t n = shape.mesh.num_face_vertices[f];
        ac_surface *s = new_surface();
        for (size_t k = 0; k < n; ++k)
            corner(s, shape.mesh.indices[at + k]);
        at += n;
        scene_calc_surface_normal(s);
        scene_append_surface(object, s);
    }
    at = 0;
    for (size_t l = 0; l < shape.lines.num_line_vertices.size(); ++l) {
        const size_t n = static_cast<size_t>(shape.lines.num_line_vertices[l]);
        ac_surface *s = new_surface();
        host_of(s)->flags = 2;  // an open line
        for (size_t k = 0; k < n; ++k)
            corner(s, shape.lines.indices[at + k]);
        at += n;
        scene_append_surface(object, s);
    }
    return object;
}

// Every index that tinyobjloader hands over names a number we read.
bool indices_in_range(const tinyobj::shape_t &shape, const obj_numbers &numbers)
{
    auto ok = [&](const std::vector<tinyobj::index_t> &indices) {
        for (const tinyobj::index_t &i : indices)
            if (i.vertex_index < 0 || static_cast<size_t>(i.vertex_index) >= numbers.positions.size()
                || (i.texcoord_index >= 0 && static_cast<size_t>(i.texcoord_index) >= numbers.u.size()))
                return false;
        return true;
    };
    size_t corners = 0, points = 0;
    for (unsigned char n : shape.mesh.num_face_vertices)
        corners += n;
    for (int n : shape.lines.num_line_vertices)
        points += n < 0 ? 0 : static_cast<size_t>(n);
    return corners == shape.mesh.indices.size() && points == shape.lines.indices.size()
           && ok(shape.mesh.indices) && ok(shape.lines.indices);
}

}  // namespace

ac_object *read_obj_file(const std::string &path, std::string *error)
{
    auto fail = [&](const std::string &why) -> ac_object * {
        if (error)
            *error = why;
        return nullptr;
    };
    obj_numbers numbers;
    std::string text;
    {
        // Read errors are told apart from the end: a directory opens, then
        // fails its first read, and must not pass for an empty model.
        std::FILE *f = std::fopen(path.c_str(), "rb");
        if (!f)
            return fail(path + ": cannot open the file: " + std::strerror(errno));
        char buffer[1 << 16];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        const bool read = !std::ferror(f);
        const int reason = errno;
        std::fclose(f);
        if (!read)
            return fail(path + ": cannot read the file: " + std::strerror(reason));
    }
    {
        std::istringstream in(text);
        if (!obj_checker(path).check(in, &numbers, error))
            return nullptr;
    }

    tinyobj::ObjReaderConfig config;
    config.triangulate = false;
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    // Parsed from the text, so no material file is opened: materials play no
    // part in the scene, and a "mtllib" line may name any file at all, such
    // as a device that never ends (/dev/zero) and would hang the reader.
    if (!reader.ParseFromString(text, std::string(), config)) {
        std::string why = reader.Error();
        while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
            why.pop_back();
        return fail(path + ": " + (why.empty() ? "cannot read the file" : why));
    }

    std::unique_ptr<ac_object, void (*)(ac_object *)> root(scene_new_object(AC_OBJECT_WORLD),
                                                           scene_delete_object);
    for (const tinyobj::shape_t &shape : reader.GetShapes()) {
        if (!indices_in_range(shape, numbers))
            return fail(path
                        + ": the faces do not match the vertices read (a file the reader cannot follow)");
        scene_add_child(root.get(), object_of_shape(shape, numbers));
    }
    return root.release();
}
