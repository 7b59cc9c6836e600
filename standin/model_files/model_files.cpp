// Choosing a model reader by the file's extension.
#include "standin/scene/scene.h"
#include "standin/standin.h"

#include <cctype>

namespace {

std::string lower_extension(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string ext = path.substr(dot);
    for (char &c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

ac_object *host_load_model(const std::string &path, std::string *error)
{
    const std::string ext = lower_extension(path);
    if (ext == ".ac")
        return read_ac_file(path, error);
    if (ext == ".obj")
        return read_obj_file(path, error);
    if (error)
        *error = printable(path) + ": not a model file this host reads (it reads .ac and .obj)";
    return nullptr;
}

void host_delete_model(ac_object *root)
{
    scene_delete_object(root);
}

bool host_open_model(const std::string &path, std::string *error)
{
    ac_object *root = host_load_model(path, error);
    if (!root)
        return false;
    host_scene_set(root);
    return true;
}

int host_material_count(ac_object *root)
{
    return root ? static_cast<int>(root->materials.size()) : 0;
}
