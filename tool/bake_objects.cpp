#include "bake_objects.h"

#include "map_files.h"
#include "map_previews.h"

#include "pictures/preview_picture.h"
#include "sculpt/encode_sculpt_image.h"
#include "standin/standin.h"

namespace {

// The preview picture beside a written map; false, with the message
// given, when it cannot be written or would replace a map.
void write_picture(const bake_objects_request &request, const baked_object &result, bake_report *report)
{
    sculpt_options options;
    options.type = request.map.type;
    const std::string picture = picture_name(result.file);
    if (picture_would_replace_map(picture, request.files)) {
        report->messages.push_back({true, picture_over_map_text(picture)});
        report->failed = true;
        return;
    }
    const sculpt_vec3 size = {float(result.prim.size.x), float(result.prim.size.y), float(result.prim.size.z)};
    preview_result shown;
    std::string error;
    if (!preview_sculpt_map(result.file, options, &shown, &error)
        || !write_preview_png(shown, result.file, options, size, picture, &error)) {
        report->messages.push_back({true, error});
        report->failed = true;
        return;
    }
    report->messages.push_back({false, "wrote " + printable(picture)});
}

}  // namespace

bake_report bake_objects(const bake_objects_request &request)
{
    bake_report report;
    for (size_t i = 0; i < request.objects.size(); ++i) {
        ac_object *object = request.objects[i];
        baked_object result;
        result.number = int(i + 1);
        const char *name = ac_object_get_name(object);
        result.named = name != nullptr;
        result.name = name ? name : "";
        result.file = request.files[i];

        const textured_surface surface = read_textured_surface(object);
        baked_map map;
        std::string error;
        if (!bake_sculpt_map(surface, request.map, &map, &error)) {
            report.messages.push_back({true, "cannot bake object " + std::to_string(i + 1) + " ("
                                                 + (name && *name ? printable(name, 100) : "unnamed")
                                                 + "): " + error});
            report.failed = true;
            continue;
        }
        const std::vector<uint8_t> bytes = request.png ? encode_sculpt_png(map.image) : encode_sculpt_targa(map.image);
        if (bytes.empty() || !write_map_file(result.file, bytes, &error)) {
            if (bytes.empty())
                error = "cannot encode the map of object " + std::to_string(i + 1) + " as PNG";
            report.messages.push_back({true, error});
            report.failed = true;
            continue;
        }
        result.prim = place_prim(map.frame);
        result.assessment = assess_sculpt_map(map.image, request.map.type, map.frame, make_model_reference(surface));
        if (result.assessment.viewer.refused)
            report.failed = true;
        if (request.preview)
            write_picture(request, result, &report);
        report.objects.push_back(result);
    }
    return report;
}
