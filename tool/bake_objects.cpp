/*
 * Bakes mesh objects into sculpt map files in two steps, with the naming of the files left to the
 * caller in between. plan_bakes makes the prims in memory and lists an owner for each file name
 * needed; bake_objects then walks the same objects and pieces and takes the names from
 * request.files with one running index. The two walks must count alike, or maps land under the
 * wrong names. A failure becomes a message and sets the report's failed flag, and the work goes on
 * with the next prim or object.
 */
#include "bake_objects.h"

#include "map_files.h"
#include "map_previews.h"

#include "pictures/preview_picture.h"
#include "sculpt/encode_sculpt_image.h"
#include "standin/standin.h"

#include <algorithm>

namespace {

std::string object_text(int number, const char *name)
{
    return "object " + std::to_string(number) + " (" + (name && *name ? printable(name, 100) : "unnamed") + ")";
}

// The preview picture beside a written map; false, with the message
// given, when it cannot be written or would replace a map.
void write_picture(const bake_objects_request &request, const baked_object &result, bake_report *report)
{
    sculpt_options options;
    options.type = result.type;
    const std::string picture = picture_name(result.file);
    // Compared with the whole list of maps, not just those written so far, so a picture cannot
    // take the place of a map whose turn comes later either.
    if (picture_would_replace_map(picture, request.files)) {
        report->messages.push_back({true, picture_over_map_text(picture)});
        report->failed = true;
        return;
    }
    const sculpt_vec3 size = {float(result.prim.size.x), float(result.prim.size.y), float(result.prim.size.z)};
    preview_result shown;
    std::string error;
    // The picture is made from the map's file, so the map must be written first. If the first call
    // fails the second is not tried, and whichever failed has left its reason in error.
    if (!preview_sculpt_map(result.file, options, &shown, &error)
        || !write_preview_png(shown, result.file, options, size, picture, &error)) {
        report->messages.push_back({true, error});
        report->failed = true;
        return;
    }
    report->messages.push_back({false, "wrote " + printable(picture)});
}

}  // namespace

planned_bakes plan_bakes(const std::vector<ac_object *> &objects, const object_bake_request &request)
{
    planned_bakes plan;
    plan.objects = objects;
    for (size_t i = 0; i < objects.size(); ++i) {
        plan.bakes.push_back(bake_object(read_textured_surface(objects[i]), request,
                                         object_text(int(i + 1), ac_object_get_name(objects[i]))));
        // An object without a prim keeps its name, as the exporter counts
        // it, so that the names of the others stay as they would be.
        for (size_t k = 0; k < std::max<size_t>(plan.bakes.back().prims.size(), 1); ++k)
            plan.owners.push_back(objects[i]);
    }
    return plan;
}

bake_report bake_objects(const planned_bakes &plan, const bake_objects_request &request)
{
    bake_report report;
    // Steps through request.files in the order of plan.owners, so the list needs at least as many
    // entries as there are owners.
    size_t file = 0;
    for (size_t i = 0; i < plan.objects.size(); ++i) {
        const object_bake &bake = plan.bakes[i];
        const char *name = ac_object_get_name(plan.objects[i]);
        for (const std::string &notice : bake.notices)
            report.messages.push_back({false, notice});
        if (bake.prims.empty()) {
            report.messages.push_back({true, "cannot bake " + object_text(int(i + 1), name) + ": " + bake.error});
            report.failed = true;
            // Passes over the name kept for the object without a prim. Without this step the maps
            // of the following objects would each take the name before their own.
            ++file;
            continue;
        }
        for (size_t k = 0; k < bake.prims.size(); ++k) {
            const baked_prim &prim = bake.prims[k];
            baked_object result;
            result.number = int(i + 1);
            result.piece = bake.prims.size() > 1 ? int(k + 1) : 0;
            result.named = name != nullptr;
            result.name = name ? name : "";
            // The index moves on before anything can fail, so a map that cannot be written still
            // uses up its name and the next piece keeps its own.
            result.file = request.files[file++];
            result.method = prim.method;
            result.type = prim.type;
            std::string error;
            const std::vector<uint8_t> bytes =
                request.png ? encode_sculpt_png(prim.map.image) : encode_sculpt_targa(prim.map.image);
            // No bytes means that the encoding failed, and then no file is touched. Otherwise the
            // message comes from write_map_file.
            if (bytes.empty() || !write_map_file(result.file, bytes, &error)) {
                if (bytes.empty())
                    error = "cannot encode the map of object " + std::to_string(i + 1) + " as PNG";
                report.messages.push_back({true, error});
                report.failed = true;
                continue;
            }
            result.prim = place_prim(prim.map.frame);
            result.assessment = prim.assessment;
            // A map the viewer refuses is still written, pictured and reported; only the outcome
            // of the run changes.
            if (result.assessment.viewer.refused)
                report.failed = true;
            // Comes after the prim is placed, because the picture takes its proportions from
            // result.prim.size.
            if (request.preview)
                write_picture(request, result, &report);
            report.objects.push_back(result);
        }
    }
    return report;
}
