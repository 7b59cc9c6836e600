/*
 * Takes the scene's mesh objects that have vertices one at a time, gets a sculpt map for each by
 * baking it or by running the plug-in's exporter, and measures the prim built from that map
 * against the object. `check_model` runs the loop; `check_baked` and `assess_exported` are its two
 * ways to fill a `checked_object`, and both leave the entry to show at the front of `all`.
 * Messages and status gather in one report, which the host's message sink also writes to.
 * `advised_type` reuses the exporter's way on a map that already exists and keeps only the winning
 * type.
 */
#include "model_check.h"

#include "exporter_coverage.h"
#include "texture_lookup.h"
#include "standin/standin.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string object_text(const checked_object &o)
{
    return "object " + std::to_string(o.number) + " ("
           + (o.named && !o.name.empty() ? printable(o.name, 100) : "unnamed") + ")";
}

// One object through bakes of each type tried.  False, with `error`, when
// a bake fails.
bool check_baked(const check_request &request, const textured_surface &surface, const model_reference &reference,
                 checked_object *result, std::string *error, std::vector<run_message> *messages)
{
    bake_request bake;
    bake.width = request.width;
    bake.height = request.height;
    result->exported = false;
    // When the first prim made is not a fit, control falls through to the layout bakes below, with
    // the notices already passed on.
    if (request.method != BAKE_LAYOUT) {
        // As bake makes it: where that is the fit, its prim is the one shown
        // (the largest piece's), with the type the fit took.
        object_bake_request how;
        how.method = request.method;
        how.automatic_type = request.automatic;
        how.map = bake;
        // The type goes in after the copy, which would otherwise overwrite it: `bake` has no type
        // set yet.
        how.map.type = request.type;
        object_bake made = bake_object(surface, how, object_text(*result));
        for (const std::string &notice : made.notices)
            messages->push_back({false, notice});
        if (made.prims.empty()) {
            *error = made.error;
            return false;
        }
        if (made.prims.size() > 1)
            messages->push_back({false, object_text(*result) + ": " + std::to_string(made.prims.size())
                                            + " pieces, each a prim of its own; shown is the largest, bake "
                                              "makes them all"});
        if (made.prims[0].method == BAKE_FIT) {
            baked_prim &prim = made.prims[0];
            result->method = BAKE_FIT;
            result->all.push_back(prim.assessment);
            const map_frame &f = prim.map.frame;
            result->prim = place_prim(f, request.scale);
            // World order is x, z, y of the model's span, and a flat axis stays 0 here while
            // `place_prim` raises it: a span of (2, 0, 1) at scale 1 gives (2, 1, 0) here and a
            // prim of (2, 1, 0.01).
            result->unclamped_size = {f.span.x * request.scale, f.span.z * request.scale, f.span.y * request.scale};
            // The move must come last, since `f` refers to the frame inside `prim.map`.
            if (request.keep_maps)
                result->maps.push_back({prim.type, std::move(prim.map)});
            return true;
        }
    }
    // The bake's pixels depend on the type, so each type gets its own.
    const auto bake_as = [&](sculpt_type candidate, map_assessment *assessment, map_frame *frame) {
        bake.type = candidate;
        baked_map map;
        if (!bake_sculpt_map(surface, bake, &map, error))
            return false;
        *assessment = assess_sculpt_map(map.image, candidate, map.frame, reference);
        *frame = map.frame;
        // Maps of the types tried only for comparison are kept too, and ranking does not reorder
        // them, so find a map by its type and not by its place in `all`.
        if (request.keep_maps)
            result->maps.push_back({candidate, std::move(map)});
        return true;
    };
    // Without `automatic` just the given type passes, so it must be one of PREFERRED_TYPES: `all`
    // would otherwise be empty when its front is read below.
    for (sculpt_type candidate : PREFERRED_TYPES) {
        if (!request.automatic && candidate != request.type)
            continue;
        map_assessment assessment;
        map_frame f;
        if (!bake_as(candidate, &assessment, &f))
            return false;
        result->all.push_back(assessment);
        result->prim = place_prim(f, request.scale);
        result->unclamped_size = {f.span.x * request.scale, f.span.z * request.scale, f.span.y * request.scale};
    }
    rank_assessments(result->all, &result->topology);
    const map_assessment &first = result->all.front();
    // The other types are baked only when the given one was measured, accepted and strays past the
    // limit: 3.5 % starts them, exactly 3 % does not.
    if (!request.automatic && first.measured && !first.viewer.refused && first.largest_percent > LARGE_ERROR_PERCENT)
        for (sculpt_type candidate : PREFERRED_TYPES) {
            map_assessment assessment;
            map_frame f;
            // A bake that fails here only leaves its type out of the comparison; the given type's
            // result stands and the function still succeeds.
            if (candidate != request.type && bake_as(candidate, &assessment, &f))
                result->others.push_back(assessment);
        }
    rank_assessments(result->others, &result->topology);
    return true;
}

// The assessments of a map the plug-in's exporter wrote for `surface`:
// with `automatic` every type, ranked, else the type given, and the others
// when it strays far.
void assess_exported(const sculpt_image &map, const textured_surface &surface, const model_reference &reference,
                     bool automatic, sculpt_type type, checked_object *result)
{
    const map_frame frame = exporter_frame(surface.low, surface.high);
    const std::vector<int> coverage = exporter_block_coverage(surface);
    // The coverage is used only for a 64 by 64 map; at another size the null pointer marks it as
    // not known.
    const std::vector<int> *drawn = map.width == 64 && map.height == 64 ? &coverage : nullptr;
    if (automatic)
        result->all = assess_every_type(map, frame, reference, drawn, EXPORTER_BLOCK_PIXELS, &result->topology);
    else
        result->all.push_back(assess_sculpt_map(map, type, frame, reference, drawn, EXPORTER_BLOCK_PIXELS));
    const map_assessment &first = result->all.front();
    if (!automatic && first.measured && !first.viewer.refused && first.largest_percent > LARGE_ERROR_PERCENT)
        for (sculpt_type candidate : PREFERRED_TYPES)
            if (candidate != type)
                result->others.push_back(
                    assess_sculpt_map(map, candidate, frame, reference, drawn, EXPORTER_BLOCK_PIXELS));
    rank_assessments(result->others, &result->topology);
    // These are at scale 1. `check_model` sets both again with the request's scale, and
    // `advised_type` reads neither.
    result->prim = place_prim(frame);
    result->unclamped_size = {frame.span.x, frame.span.z, frame.span.y};
}

}  // namespace

const map_assessment *better_type(const map_assessment &given, const std::vector<map_assessment> &others)
{
    if (others.empty())
        return nullptr;
    const map_assessment &best = others.front();
    // With the given type at 8 %, a best of 2.5 % is suggested and one of 3.5 % is not, being over
    // the limit. With the given type at 5 %, 2.5 % is not suggested either, as it must be under
    // half.
    if (!best.measured || best.viewer.refused || best.largest_percent > LARGE_ERROR_PERCENT
        || best.largest_percent >= given.largest_percent / 2)
        return nullptr;
    // The result points into `others`, so it holds only while that vector lives unchanged.
    return &best;
}

check_report check_model(const check_request &request)
{
    check_report report;
    std::vector<std::string> dialogs;
    bool exporting = false;
    // The sink refers to this function's locals, so the caller must set another before the host
    // can send a message after the return. Dialogs are held back and reach the report only if an
    // export fails.
    host_set_message_sink([&](host_message_kind kind, const std::string &text) {
        if (kind == host_message_kind::dialog)
            dialogs.push_back(text);
        else if (!exporting)
            report.messages.push_back({false, text});  // the stand-in quotes outside text printable already
    });
    const auto fail = [&](check_status status, const std::string &text) {
        report.messages.push_back({true, text});
        // The status can only rise: an unreadable map (2) is not lowered by a later failure (1).
        report.status = std::max(report.status, status);
    };

    // The mesh objects the exporter writes a map for: those with a vertex.
    std::vector<ac_object *> objects;
    for (ac_object *object : host_mesh_objects(host_scene_root()))
        if (ac_object_get_num_vertices(object) > 0)
            objects.push_back(object);
    // Set before the loop, which can skip objects or stop early, so it may exceed the number of
    // objects in the report.
    report.mesh_objects = int(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        ac_object *object = objects[i];
        const textured_surface surface = read_textured_surface(object);
        checked_object result;
        result.topology = object_topology(object);
        model_reference reference = make_model_reference(surface);
        // Replaces the default of true, so that folds are measured only against a model whose
        // faces tell its outside.
        reference.wound_one_way = result.topology.consistently_wound;
        // Counts only the objects kept above: if the scene's first mesh object has no vertices,
        // the second is number 1.
        result.number = int(i + 1);
        const char *name = ac_object_get_name(object);
        result.named = name != nullptr;
        result.name = name ? name : "";
        result.has_texture_layout = has_texture_layout(surface);
        std::string error;
        if (request.baked) {
            if (!check_baked(request, surface, reference, &result, &error, &report.messages)) {
                fail(CHECK_FAILED, "cannot bake " + object_text(result) + ": " + error);
                // A failed bake costs only its own object, which is left out of the report,
                // whereas a failed export or an unreadable map ends the loop.
                continue;
            }
        } else {
            const std::string map_path = request.scratch_folder + "/map.tga";
            // Alone, so that the map is the object's own, under this name.
            exporting = true;
            const int exported = host_export_object_alone(*request.exporter, map_path, object);
            exporting = false;
            sculpt_image map;
            if (exported != 1) {
                for (const std::string &d : dialogs)
                    fail(CHECK_FAILED, d);
                fail(CHECK_FAILED, "the plug-in could not export object " + std::to_string(i + 1));
                break;
            }
            if (!read_sculpt_image(map_path, &map, &error) || !sculpt_map_size_usable(map.width, map.height)) {
                // The size is tested only after a successful read, so an `error` still empty is
                // taken to mean that the size was refused.
                if (error.empty())
                    error = "the plug-in wrote a sculpt map too small to build a prim from";
                fail(CHECK_UNREADABLE, error);
                break;
            }
            // The next object's export uses the same path, and must not find this map there.
            std::remove(map_path.c_str());
            assess_exported(map, surface, reference, request.automatic, request.type, &result);
            const map_frame frame = exporter_frame(surface.low, surface.high);
            result.prim = place_prim(frame, request.scale);
            result.unclamped_size = {frame.span.x * request.scale, frame.span.z * request.scale,
                                     frame.span.y * request.scale};
        }
        result.chosen = result.all.front();
        // A refused map adds no message: the object stays in the report with its figures and only
        // the status shows the failure.
        if (result.chosen.viewer.refused)
            report.status = std::max(report.status, CHECK_FAILED);
        report.objects.push_back(result);
    }
    return report;
}

sculpt_type advised_type(const sculpt_image &map, ac_object *object)
{
    const textured_surface surface = read_textured_surface(object);
    checked_object result;
    result.topology = object_topology(object);
    model_reference reference = make_model_reference(surface);
    reference.wound_one_way = result.topology.consistently_wound;
    // With `automatic` true the type passed is not read, and no second round of other types is
    // run.
    assess_exported(map, surface, reference, true, SCULPT_SPHERE, &result);
    return result.all.front().type;
}
