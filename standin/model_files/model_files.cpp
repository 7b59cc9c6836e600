// Choosing a model reader by the file's extension.
#include "standin/scene/scene.h"
#include "standin/standin.h"

#include <cctype>
#include <deque>
#include <string>

#include <sys/stat.h>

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

// The formats users exchange most, first after the host's own and under
// the names they know them by; Assimp's other formats follow under its
// names.
const struct {
    const char *extension, *name;
} EXCHANGED[] = {{".glb", "glTF"},    {".gltf", "glTF"}, {".dae", "COLLADA"}, {".fbx", "FBX"},
                 {".stl", "STL"},     {".ply", "PLY"},   {".3ds", "3DS"}, {".x3d", "X3D"},
                 {".blend", "Blender"}};

// How many of the formats the line for help texts names; the rest are
// counted.
const size_t NAMED_IN_TEXT = 2 + 6;

}  // namespace

const std::vector<host_model_format> &host_model_formats()
{
    // The names of Assimp's formats live here, for as long as the list.
    static std::deque<std::string> names;
    static const std::vector<host_model_format> formats = [] {
        std::vector<host_model_format> list = {
            {".ac", "AC3D", read_ac_file},
            {".obj", "Wavefront OBJ", read_obj_file},
        };
        const std::vector<std::string> theirs = assimp_extensions();
        auto listed = [&](const std::string &ext) {
            for (const host_model_format &f : list)
                if (ext == f.extension)
                    return true;
            return false;
        };
        for (const auto &e : EXCHANGED)
            for (const std::string &ext : theirs)
                if (ext == e.extension && !listed(ext))
                    list.push_back({e.extension, e.name, read_assimp_file});
        for (const std::string &ext : theirs)
            if (!listed(ext)) {
                names.push_back(ext);
                const char *extension = names.back().c_str();
                names.push_back(assimp_format_name(ext));
                list.push_back({extension, names.back().c_str(), read_assimp_file});
            }
        return list;
    }();
    return formats;
}

std::string host_model_formats_text()
{
    const std::vector<host_model_format> &formats = host_model_formats();
    std::string text;
    size_t named = 0;
    // Extensions of one format stand together: "glTF (.glb, .gltf)".
    for (size_t i = 0; i < formats.size() && named < NAMED_IN_TEXT; ++i) {
        if (i > 0 && std::string(formats[i].name) == formats[i - 1].name)
            continue;
        std::string extensions = formats[i].extension;
        for (size_t j = i + 1; j < formats.size() && std::string(formats[j].name) == formats[i].name; ++j)
            extensions += std::string(", ") + formats[j].extension;
        text += (text.empty() ? "" : ", ") + std::string(formats[i].name) + " (" + extensions + ")";
        ++named;
    }
    size_t rest = 0;
    for (size_t i = 0; i < formats.size(); ++i)
        if (i == 0 || std::string(formats[i].name) != formats[i - 1].name)
            ++rest;
    if (rest > named)
        text += " and " + std::to_string(rest - named) + " more formats that \"qelmprims info\" lists";
    return text;
}

ac_object *host_load_model(const std::string &path, std::string *error)
{
    // A folder opens as a file does, and would fail only on its first
    // read, with the system's words for it.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (error)
            *error = printable(path) + ": is a directory, not a model file: name a model file in it";
        return nullptr;
    }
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
