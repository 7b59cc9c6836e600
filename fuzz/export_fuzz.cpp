// A whole export of any model the .ac or .obj reader accepts, through the
// plug-in as the host loads it, into an empty directory.  It must end in one of two
// ways: "Done." with one complete sculpt map under each mesh object's name,
// or "Error exporting model." with nothing but complete maps left behind.
// Either way nothing is written anywhere else.
#include "fuzz_support.h"

#include "common/output_name.h"
#include "standin/standin.h"

#include <cstring>
#include <set>

namespace {

const unsigned char SCULPT_MAP_HEADER[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 64, 0, 24, 0};

// The file names the walk gives its maps, in walk order: a name an earlier
// map has takes the first free number.  The walk may stop at the first one
// that cannot be formed.
void expected_names(ac_object *object, const std::string &file_name, bool per_object,
                    std::set<std::string> *names, bool *all_formed)
{
    if (ac_object_get_type(object) == AC_OBJECT_MESH && ac_object_get_num_vertices(object) > 0 && *all_formed) {
        char name[OUTPUT_NAME_MAX];
        bool formed = form_output_name(object, file_name.c_str(), per_object, name);
        for (int number = 2;
             formed && per_object && names->count(std::filesystem::path(name).filename().string()); ++number)
            formed = form_numbered_output_name(object, file_name.c_str(), per_object, number, name);
        if (formed)
            names->insert(std::filesystem::path(name).filename().string());
        else
            *all_formed = false;
    }
    for (ac_list *n = ac_object_get_childrenlist(object); n; n = n->next)
        expected_names(static_cast<ac_object *>(n->item), file_name, per_object, names, all_formed);
}

int count_meshes(ac_object *object)
{
    int count = ac_object_get_type(object) == AC_OBJECT_MESH;
    for (ac_list *n = ac_object_get_childrenlist(object); n; n = n->next)
        count += count_meshes(static_cast<ac_object *>(n->item));
    return count;
}

void check_complete_map(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fuzz::check(bytes.size() == 12306, file.string() + " holds " + std::to_string(bytes.size()) + " bytes");
    fuzz::check(std::equal(SCULPT_MAP_HEADER, SCULPT_MAP_HEADER + 18, bytes.begin()),
                file.string() + " has a wrong header");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::keep_messages();
    fuzz::load_plugin(QELMPRIMS_PLUGIN_PATH);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A .ac model if it starts like one, else a .obj model.
    const bool ac = size >= 4 && std::memcmp(data, "AC3D", 4) == 0;
    const std::string path = fuzz::write_input(ac ? "input.ac" : "input.obj", data, size);
    std::string error;
    ac_object *root = ac ? read_ac_file(path, &error) : read_obj_file(path, &error);
    if (!root)
        return 0;
    host_scene_set(root);

    const std::filesystem::path out = fuzz::scratch() / "out";
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
    const std::string file_name = (out / "prim.tga").string();
    std::set<std::string> expected;
    bool all_formed = true;
    expected_names(root, file_name, count_meshes(root) > 1, &expected, &all_formed);

    fuzz::messages().clear();
    const host_exporter *exporter = host_find_exporter("SCULPTY");
    fuzz::check(exporter != nullptr, "the plug-in registers no SCULPTY exporter");
    const int result = exporter->exporter(file_name.c_str(), host_scene_root());
    host_scene_set(nullptr);

    const std::vector<std::string> &shown = fuzz::messages();
    std::set<std::string> written;
    for (const auto &entry : std::filesystem::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        fuzz::check(expected.count(name) == 1, "an unexpected file " + name + " is left in the directory");
        check_complete_map(entry.path());
        written.insert(name);
    }
    for (const auto &entry : std::filesystem::directory_iterator(fuzz::scratch())) {
        const std::string name = entry.path().filename().string();
        fuzz::check(name == "out" || name == "input.ac" || name == "input.obj",
                    "the export wrote " + entry.path().string() + " outside its directory");
    }
    if (result == 1) {
        fuzz::check(all_formed && written == expected, "\"Done.\" without a map for every mesh object");
        fuzz::check(!shown.empty() && shown.back() == "Done.",
                    "a successful export does not end with \"Done.\"");
    } else {
        fuzz::check(result == 0, "the exporter returned " + std::to_string(result));
        fuzz::check(!shown.empty() && shown.back() == "Error exporting model.",
                    "a failed export does not end with \"Error exporting model.\"");
    }
    return 0;
}
