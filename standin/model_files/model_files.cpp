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

const std::vector<host_model_format> &host_model_formats()
{
    static const std::vector<host_model_format> formats = {
        {".ac", "AC3D", read_ac_file},
        {".obj", "Wavefront OBJ", read_obj_file},
    };
    return formats;
}

std::string host_model_formats_text()
{
    std::string text;
    for (const host_model_format &f : host_model_formats())
        text += (text.empty() ? "" : ", ") + std::string(f.name) + " (" + f.extension + ")";
    return text;
}

ac_object *host_load_model(const std::string &path, std::string *error)
{
    const std::string ext = lower_extension(path);
    for (const host_model_format &f : host_model_formats())
        if (ext == f.extension)
            return f.read(path, error);
    if (error)
        *error = printable(path) + ": not a model file this host reads (it reads " + host_model_formats_text()
                 + ")";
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
