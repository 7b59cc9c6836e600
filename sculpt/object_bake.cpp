/*
 * Turns one textured surface into sculpt prims, by sampling its texture layout or by fitting a
 * grid to the pieces of the surface. bake_object first turns away a surface with nothing drawn,
 * then follows the method asked for. The automatic method tries the layout when it looks like one
 * sheet, then the fit, and falls back on the layout when the fit gives no prim. Both ways fill the
 * same object_bake, so an empty prims list means failure and error says why, while notices carry
 * what a partly successful fit left behind.
 */
#include "object_bake.h"

#include "fit_map.h"
#include "fit_pieces.h"
#include "layout_sheet.h"
#include "surface_pieces.h"

#include <cstdio>

namespace {

// The share is a fraction of one, kept to two significant digits: 0.0123 gives "1.2 %".
std::string percent_text(double share)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2g %%", 100 * share);
    return text;
}

// The type a layout bake takes without one given: the one the surface's
// shape suggests, when it is one piece that suggests one; else the
// viewer's default.
sculpt_type layout_type(const textured_surface &surface)
{
    const std::vector<surface_piece> pieces = split_into_pieces(surface_triangles(surface));
    sculpt_type type = SCULPT_SPHERE;
    // With several pieces no single one can speak for the whole, so the sphere stays. The call's
    // result is not looked at: the sphere also stands whenever the call leaves type alone.
    if (pieces.size() == 1)
        piece_suggests_type(pieces[0], &type);
    return type;
}

// The layout's bake; false, with `error`, when it has nothing to sample.
bool bake_by_layout(const textured_surface &surface, const object_bake_request &request, baked_prim *prim,
                    std::string *error)
{
    // A copy, because the request is const and the type may be replaced; the other settings pass
    // through as asked.
    bake_request map = request.map;
    if (request.automatic_type)
        map.type = layout_type(surface);
    // A failure returns before the method, type and surface are set, so a caller may use the prim
    // only after true.
    if (!bake_sculpt_map(surface, map, &prim->map, error))
        return false;
    prim->method = BAKE_LAYOUT;
    prim->type = map.type;
    prim->surface = surface;
    prim->assessment = assess_sculpt_map(prim->map.image, map.type, prim->map.frame, make_model_reference(surface));
    return true;
}

// Each planned piece is fitted on its own, and a failure does not stop the rest. The error is
// written only when no piece gave a prim; otherwise failures show as notices.
void fit_pieces(const textured_surface &surface, const object_bake_request &request, const std::string &who,
                object_bake *result)
{
    const fit_plan plan = plan_fit(surface, request.automatic_type, request.map.type);
    if (!plan.left_out.empty()) {
        std::string shares;
        // At most five shares are spelled out: seven pieces left out give five percentages and
        // then the dots.
        for (size_t i = 0; i < plan.left_out.size() && i < 5; ++i)
            shares += (i ? ", " : "") + percent_text(plan.left_out[i]);
        if (plan.left_out.size() > 5)
            shares += ", ...";
        const bool one = plan.left_out.size() == 1;
        result->notices.push_back(who + ": " + std::to_string(plan.left_out.size()) + (one ? " piece" : " pieces")
                                  + " under " + percent_text(FIT_PIECE_SHARE) + " of its area "
                                  + (one ? "gets" : "get") + " no prim (" + shares + " of the area)");
    }
    std::string failures;
    for (size_t i = 0; i < plan.pieces.size(); ++i) {
        const fit_piece &piece = plan.pieces[i];
        const std::string which = plan.pieces.size() > 1 ? who + ", piece " + std::to_string(i + 1) : who;
        if (piece.piece.spanned > 0)
            result->notices.push_back(which + ": " + std::to_string(piece.piece.spanned)
                                      + (piece.piece.spanned == 1 ? " hole" : " holes") + " spanned as if closed ("
                                      + percent_text(piece.piece.spanned_area / piece.piece.area)
                                      + " of the area)");
        // Starts as the plan's reason, which stands when the piece does not fit, since the test
        // below then skips fit_sculpt_map.
        std::string error = piece.why;
        baked_prim prim;
        bake_request map = request.map;
        map.type = piece.type;
        if (piece.fits && fit_sculpt_map(piece.piece, map, &prim.map, &error)) {
            prim.method = BAKE_FIT;
            prim.type = piece.type;
            // Set before the assessment, which reads it: the prim is measured against its own
            // piece, not the whole object.
            prim.surface = piece_surface(piece.piece);
            prim.assessment =
                assess_sculpt_map(prim.map.image, piece.type, prim.map.frame, make_model_reference(prim.surface));
            result->prims.push_back(std::move(prim));
            continue;
        }
        const std::string text = "no fit for " + (plan.pieces.size() > 1 ? "piece " + std::to_string(i + 1) : "it")
                                 + ": " + error;
        // A lone piece needs no notice, as its failure leaves no prims and so reaches the caller
        // as the error.
        if (plan.pieces.size() > 1)
            result->notices.push_back(which + ": " + text);
        failures += (failures.empty() ? "" : "; ") + text;
    }
    // Every piece either gave a prim or added to failures, so empty failures here mean that the
    // plan held no pieces.
    if (result->prims.empty())
        result->error = failures.empty() ? "it has no surface to fit, only lines or single points (give it polygons)"
                                         : failures;
}

}  // namespace

// Compares with bake_method_name, so the spellings live in one place. The match is exact, and
// without one the method is left untouched.
bool parse_bake_method(const std::string &name, bake_method *method)
{
    for (bake_method candidate : {BAKE_AUTO, BAKE_LAYOUT, BAKE_FIT})
        if (name == bake_method_name(candidate)) {
            *method = candidate;
            return true;
        }
    return false;
}

const char *bake_method_name(bake_method method)
{
    switch (method) {
        case BAKE_AUTO:
            return "auto";
        case BAKE_LAYOUT:
            return "layout";
        case BAKE_FIT:
            return "fit";
    }
    return "unknown";
}

object_bake bake_object(const textured_surface &surface, const object_bake_request &request, const std::string &who)
{
    object_bake result;
    if (!surface.has_box) {
        result.error = "it has no vertices";
        return result;
    }
    if (!surface.has_drawn_box) {
        result.error = "it has no surface to bake, only lines or single points (give it polygons)";
        return result;
    }
    // A layout asked for by name is kept whatever its assessment says, and its failure does not
    // lead on to the fit.
    if (request.method == BAKE_LAYOUT) {
        baked_prim prim;
        if (bake_by_layout(surface, request, &prim, &result.error))
            result.prims.push_back(std::move(prim));
        return result;
    }
    baked_prim by_layout;
    bool laid_out = false;
    if (request.method == BAKE_AUTO && layout_is_one_sheet(measure_layout_sheet(surface))) {
        // A sheet by its areas; kept where its prim follows the object, as
        // check's test has it.
        std::string ignored;
        // The error is dropped because failure is not final here: the fit still follows. A prim
        // that bakes but misses the test below stays in by_layout for the fallback.
        laid_out = bake_by_layout(surface, request, &by_layout, &ignored);
        if (laid_out && by_layout.assessment.measured && !by_layout.assessment.viewer.refused
            && by_layout.assessment.largest_percent <= SHEET_LARGEST_PERCENT) {
            result.prims.push_back(std::move(by_layout));
            return result;
        }
    }
    fit_pieces(surface, request, who, &result);
    // Bakes the layout now if the sheet test passed it over or its first bake failed; a prim
    // already in by_layout is not made twice.
    if (result.prims.empty() && !laid_out && request.method == BAKE_AUTO) {
        std::string ignored;
        laid_out = bake_by_layout(surface, request, &by_layout, &ignored);
    }
    if (result.prims.empty() && laid_out && request.method == BAKE_AUTO) {
        // No fit takes the shape as the type asked for; the layout's own
        // prim is the best there is.
        result.notices.push_back(who + ": baked by its texture layout, since " + result.error);
        // Cleared only after the notice has quoted it, so that a result with a prim carries no
        // error.
        result.error.clear();
        result.prims.push_back(std::move(by_layout));
    }
    return result;
}
