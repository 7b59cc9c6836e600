// The extrude command on any model the .ac reader accepts and any
// selection of its surfaces, then repeat, undo and redo through the host's
// history: every undo brings back exactly the saved text of the scene as
// it was before the step, and every redo exactly the text after it; the
// changed scene, saved, reads back.
//
// The input's first line picks the selection: its k-th character '1'
// selects surface k, counting every mesh object's surfaces in turn, depth
// first.  The rest of the input is the model: .ac if it starts like one,
// else .obj.
#include "fuzz_support.h"

#include <cstring>

namespace {

void select_from_mask(ac_object *root, const std::string &mask)
{
    size_t k = 0;
    for (ac_object *object : host_mesh_objects(root)) {
        std::vector<int> indices;
        const int count = host_object_surface_count(object);
        for (int i = 0; i < count && k < mask.size(); ++i, ++k)
            if (mask[k] == '1')
                indices.push_back(i);
        select_surfaces_by_index(object, indices, nullptr);
    }
}

std::string saved()
{
    return ac_file_text(host_scene_root());
}

void step(bool done, const char *what)
{
    fuzz::check(done, std::string("the history refused to ") + what);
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
    const uint8_t *newline = static_cast<const uint8_t *>(std::memchr(data, '\n', size));
    const size_t mask_size = newline ? static_cast<size_t>(newline - data) : size;
    const std::string mask(reinterpret_cast<const char *>(data), mask_size);
    const size_t model_start = newline ? mask_size + 1 : size;
    const uint8_t *model = data + model_start;
    const size_t model_size = size - model_start;
    const bool ac = model_size >= 4 && std::memcmp(model, "AC3D", 4) == 0;
    const std::string path = fuzz::write_input(ac ? "input.ac" : "input.obj", model, model_size);
    std::string error;
    ac_object *root = ac ? read_ac_file(path, &error) : read_obj_file(path, &error);
    if (!root)
        return 0;
    host_scene_set(root);
    fuzz::messages().clear();

    clear_selection();
    select_from_mask(root, mask);
    const std::string before = saved();
    int result = 0;
    fuzz::check(host_run_command_line("ac3d qelmprims_extrudesurface", &result, &error), error);
    fuzz::check(history_size() == 1 && history_done() == 1, "the command made no entry");
    const std::string extruded = saved();
    step(history_repeat(), "repeat");
    const std::string repeated = saved();
    // What the tool saves after the command must open again.
    const std::string saved_path = fuzz::write_input(
        "extruded.ac", reinterpret_cast<const uint8_t *>(repeated.data()), repeated.size());
    ac_object *reopened = read_ac_file(saved_path, &error);
    fuzz::check(reopened != nullptr, "the extruded scene, saved, does not read back: " + error);
    host_delete_model(reopened);

    step(history_undo(), "undo the repeat");
    fuzz::check(saved() == extruded, "undoing the repeat does not restore the scene");
    step(history_undo(), "undo the extrusion");
    fuzz::check(saved() == before, "undoing the extrusion does not restore the scene");
    step(history_redo(), "redo the extrusion");
    fuzz::check(saved() == extruded, "redoing the extrusion differs from the extrusion");
    step(history_redo(), "redo the repeat");
    fuzz::check(saved() == repeated, "redoing the repeat differs from the repeat");
    step(history_undo() && history_undo(), "undo both again");
    fuzz::check(saved() == before, "undoing both again does not restore the scene");

    // A new command cuts off the two undone entries, destroying them.
    fuzz::check(host_run_command_line("ac3d qelmprims_extrudesurface", &result, &error), error);
    fuzz::check(history_size() == 1, "the undone entries were not cut off");
    step(history_undo(), "undo after the cut");
    fuzz::check(saved() == before, "undoing after the cut does not restore the scene");

    host_scene_set(nullptr);  // the history goes with the scene
    return 0;
}
