#include "obj_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool write_sculpt_obj(const sculpt_mesh &mesh, sculpt_vec3 size, const std::string &path, std::string *error)
{
    // Through a file beside the target that takes its place only when
    // complete, so a full disk leaves no cut mesh and keeps the one there.
    const std::string temp = path + ".part";
    FILE *file = std::fopen(temp.c_str(), "w");
    if (!file) {
        *error = "cannot create '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::fprintf(file, "# sculpted prim, %d x %d segments\n", mesh.t_segments, mesh.s_segments);
    for (const sculpt_vec3 &p : mesh.positions)
        std::fprintf(file, "v %.9g %.9g %.9g\n", p.x * size.x, p.y * size.y, p.z * size.z);
    for (size_t i = 0; i < mesh.u.size(); ++i)
        std::fprintf(file, "vt %.9g %.9g\n", mesh.u[i], mesh.v[i]);
    const std::vector<int> triangles = sculpt_mesh_triangles(mesh);
    for (size_t i = 0; i < triangles.size(); i += 3) {
        const int a = triangles[i] + 1, b = triangles[i + 1] + 1, c = triangles[i + 2] + 1;
        std::fprintf(file, "f %d/%d %d/%d %d/%d\n", a, a, b, b, c, c);
    }
    const bool written = !std::ferror(file);
    if (std::fclose(file) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        *error = "could not finish writing '" + path + "' (is the disk full?)";
        return false;
    }
    return true;
}
