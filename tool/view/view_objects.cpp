/*
 * Builds the records the page is written from, in three ways: baking a mesh object, showing it
 * with a given map, or showing a map alone. The bake runs once for each of PREFERRED_TYPES, and
 * the results are then regrouped by piece, so that one view object holds the same piece under the
 * different types. A given map is a single image measured as each type in turn. Where there is a
 * model, the figures go through the ranking and advice that check uses; a map alone has nothing to
 * be measured against.
 */
#include "view_objects.h"

#include "check_printers.h"
#include "view_prims.h"

#include "sculpt/encode_sculpt_image.h"
#include "standin/standin.h"

#include <memory>

namespace {

view_map page_map(const sculpt_image &image, const std::string &file)
{
    return {file, image.width, image.height, encode_sculpt_png(image)};
}

std::string who_is(int number, const char *name)
{
    return "object " + std::to_string(number) + " (" + (name && *name ? printable(name, 100) : "unnamed") + ")";
}

// The type that fits best, ranked as check ranks them, and check's advice
// on the object from the same figures.
void rank_and_advise(view_object &object, int number, const std::vector<map_assessment> &figures,
                     const prim_placement &placed, point3 extent)
{
    checked_object checked;
    checked.number = number;
    checked.name = object.name;
    checked.named = object.named;
    checked.prim = placed;
    checked.unclamped_size = extent;
    checked.all = figures;
    // `checked.all` is a copy, so the caller's figures keep their order. front() needs at least
    // one figure, which both callers provide.
    rank_assessments(checked.all);
    checked.chosen = checked.all.front();
    object.ranked = true;
    object.best = checked.chosen.type;
    check_report alone;
    alone.objects.push_back(checked);
    object.advice = check_advice(alone, true);
}

point3 world_extent(const map_frame &frame)
{
    // Swaps the frame's y and z into world axes: a span of (2, 3, 5) becomes (2, 5, 3). An extent
    // has no direction, so no sign changes.
    return {frame.span.x, frame.span.z, frame.span.y};
}

}  // namespace

std::vector<view_object> view_baked_object(ac_object *object, int number, const view_bake_request &request,
                                           std::vector<run_message> *messages)
{
    const char *name = ac_object_get_name(object);
    const std::string who = who_is(number, name);
    const textured_surface surface = read_textured_surface(object);
    // Each type baked as bake bakes it when given that type.
    std::vector<object_bake> bakes;
    size_t pieces = 0;
    for (sculpt_type type : PREFERRED_TYPES) {
        object_bake_request asked;
        asked.method = request.method;
        asked.automatic_type = false;
        asked.map.width = request.width;
        asked.map.height = request.height;
        asked.map.type = type;
        bakes.push_back(bake_object(surface, asked, who));
        // The largest count among the types: with 2, 3 and 2 prims there are 3 view objects, the
        // third holding one type.
        pieces = std::max(pieces, bakes.back().prims.size());
    }
    if (pieces == 0) {
        messages->push_back({true, "cannot bake " + who + ": " + bakes.front().error});
        return {};
    }

    std::vector<view_object> objects;
    // Filled at the first layout prim and reused for later types and pieces; a fitted prim is
    // measured against its own surface instead.
    std::unique_ptr<model_reference> whole;
    for (size_t k = 0; k < pieces; ++k) {
        view_object shown;
        shown.named = name != nullptr;
        shown.name = std::string(name ? name : "") + (pieces > 1 ? " piece " + std::to_string(k + 1) : "");
        std::vector<map_assessment> figures;
        prim_placement placed;
        point3 extent = {0, 0, 0};
        for (const object_bake &bake : bakes) {
            if (bake.prims.size() <= k)
                continue;  // the fit made fewer prims for this type
            const baked_prim &prim = bake.prims[k];
            // A layout bake's prim stands for the whole object, whatever
            // the type: its tree is built once.
            model_reference fitted;
            if (prim.method != BAKE_LAYOUT)
                fitted = make_model_reference(prim.surface);
            else if (!whole)
                whole = std::make_unique<model_reference>(make_model_reference(surface));
            const model_reference &reference = prim.method != BAKE_LAYOUT ? fitted : *whole;
            // The map goes in first, so that size() - 1 below is its index. The type's own index
            // would not do, since a type without this piece is skipped.
            shown.maps.push_back(page_map(prim.map.image, ""));
            shown.prims.push_back(make_view_prim(prim.map.image, prim.type, int(shown.maps.size()) - 1,
                                                 &prim.map.frame, &reference, &prim.assessment));
            figures.push_back(prim.assessment);
            // The first type that has this piece sets the size, position and model shown for it.
            if (figures.size() == 1) {
                placed = place_prim(prim.map.frame);
                extent = world_extent(prim.map.frame);
                set_view_model(shown, reference.triangles);
            }
        }
        shown.size = placed.size;
        shown.position = placed.position;
        rank_and_advise(shown, number, figures, placed, extent);
        objects.push_back(std::move(shown));
    }
    // `objects` is not empty here, as `pieces` is above 0. With each_best, the first object's best
    // type decides which bake's notices are passed on, even when later pieces rank another type
    // first.
    const sculpt_type first = request.each_best ? objects.front().best : request.type;
    for (size_t i = 0; i < bakes.size(); ++i)
        if (PREFERRED_TYPES[i] == first)
            for (const std::string &notice : bakes[i].notices)
                messages->push_back({false, notice});
    return objects;
}

view_object view_object_with_map(ac_object *object, int number, const sculpt_image &map, const std::string &file)
{
    const char *name = ac_object_get_name(object);
    const textured_surface surface = read_textured_surface(object);
    const model_reference reference = make_model_reference(surface);
    const map_frame frame = bake_frame(surface.drawn_low, surface.drawn_high);
    view_object shown;
    shown.named = name != nullptr;
    shown.name = name ? name : "";
    shown.maps.push_back(page_map(map, file));
    std::vector<map_assessment> figures;
    for (sculpt_type type : PREFERRED_TYPES) {
        figures.push_back(assess_sculpt_map(map, type, frame, reference));
        // Index 0 throughout, as the types share the one map. The address of the last figure is
        // good for this call; the next push_back may move it.
        shown.prims.push_back(make_view_prim(map, type, 0, &frame, &reference, &figures.back()));
    }
    const prim_placement placed = place_prim(frame);
    shown.size = placed.size;
    shown.position = placed.position;
    rank_and_advise(shown, number, figures, placed, world_extent(frame));
    set_view_model(shown, reference.triangles);
    return shown;
}

view_object view_map_alone(const sculpt_image &map, const std::string &file)
{
    view_object shown;
    shown.name = file;
    shown.named = true;
    shown.maps.push_back(page_map(map, file));
    // With null for frame, reference and figures nothing is measured, and the object stays
    // unranked, at its default size of 1 and position of 0.
    for (sculpt_type type : PREFERRED_TYPES)
        shown.prims.push_back(make_view_prim(map, type, 0, nullptr, nullptr, nullptr));
    return shown;
}
