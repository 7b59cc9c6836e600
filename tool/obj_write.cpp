/*
 * Turns a sculpt grid into OBJ text: scaled vertices, then texture coordinates, then faces that
 * index both, gathered in one string before the file is touched. Grid order is kept throughout, so
 * position i and texture coordinate i belong to the same vertex.
 */
#include "obj_write.h"

#include "common/replace_file.h"
#include "standin/standin.h"
#include "write_failure.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void append(std::string &out, const char *format, double a, double b = 0, double c = 0)
{
    char line[128];
    const int length = std::snprintf(line, sizeof line, format, a, b, c);
    // snprintf returns the length it wanted, not what fitted, so the min below keeps an overlong
    // line from being read past the buffer.
    if (length > 0)
        out.append(line, std::min(static_cast<size_t>(length), sizeof line - 1));
}

}  // namespace

bool write_sculpt_obj(const sculpt_mesh &mesh, sculpt_vec3 size, const std::string &path, std::string *error)
{
    // Made in memory and written as a whole by replace_file, so a full disk
    // leaves no cut mesh and keeps the one there.
    std::string text = "# sculpted prim, " + std::to_string(mesh.t_segments) + " x "
                       + std::to_string(mesh.s_segments) + " segments\n";
    for (const sculpt_vec3 &p : mesh.positions)
        append(text, "v %.9g %.9g %.9g\n", p.x * size.x, p.y * size.y, p.z * size.z);
    for (size_t i = 0; i < mesh.u.size(); ++i)
        append(text, "vt %.9g %.9g\n", mesh.u[i], mesh.v[i]);
    const std::vector<int> triangles = sculpt_mesh_triangles(mesh);
    for (size_t i = 0; i < triangles.size(); i += 3) {
        // OBJ counts from 1, and one number serves for both v and vt: grid indices 0, 1, 5 become
        // "f 1/1 2/2 6/6".
        const int a = triangles[i] + 1, b = triangles[i + 1] + 1, c = triangles[i + 2] + 1;
        text += "f " + std::to_string(a) + "/" + std::to_string(a) + " " + std::to_string(b) + "/"
                + std::to_string(b) + " " + std::to_string(c) + "/" + std::to_string(c) + "\n";
    }
    if (!replace_file_noted(path.c_str(), text.data(), text.size(), host_note_save_in_progress)) {
        *error = write_failure_text("", path, errno);
        return false;
    }
    return true;
}
