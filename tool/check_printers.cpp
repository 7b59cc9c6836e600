/*
 * Turns a check report into advice for the user and prints both, as JSON or as a table. The caller
 * gets the advice from check_advice first and hands it to either printer, so the two forms give
 * the same lines. With JSON the advice goes to standard error, which leaves standard output to the
 * array; with the table it follows the legend on standard output. Throughout, a figure that was
 * not measured is shown as null or a dash rather than as a number.
 */
#include "check_printers.h"

#include "json_text.h"
#include "result_table.h"

#include "sculpt/sculpt_area.h"
#include "standin/standin.h"

#include <algorithm>
#include <cstdio>

namespace {

// All three numbers are always passed, and snprintf ignores those the pattern does not use. They
// arrive as doubles, so a pattern needs %g or %f even for a level or a pixel count; %d would be
// undefined behaviour.
std::string format(const char *pattern, double a, double b = 0, double c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// The world makes every side of a prim at least PRIM_MIN_SIDE, so an axis
// the object spans less than that is stretched to it.  A side of no
// extent is the map's flat middle colour whatever the prim's side, so a
// flat sheet stays flat: nothing to warn about.  A thin side that is not
// flat is stretched, its points moved by up to half the difference; past
// this share of the object's longest side, about what the grid's facets
// cost a smooth object anyway, the prim visibly differs from the object.
constexpr double STRETCH_NOTICED_PERCENT = 1;

// What the world cannot hold of a prim whose object spans `extent` and
// whose prim is `prim` (world axes, metres): "" when it holds it all.
std::string size_limit_text(point3 extent, point3 prim)
{
    const double sides[3] = {extent.x, extent.y, extent.z};
    const double longest = std::max({extent.x, extent.y, extent.z});
    bool over = false, stretched = false;
    for (double side : sides) {
        // Strictly greater, so a side of exactly PRIM_MAX_SIDE still fits.
        over = over || side > PRIM_MAX_SIDE;
        // A side of 0 is left out as flat. For the others the allowance grows with the object:
        // with a longest side of 2, half the gap must pass 0.02, so the thin side has to fall more
        // than 0.04 short of the minimum before it counts.
        stretched = stretched
                    || (side > 0 && side < PRIM_MIN_SIDE
                        && (PRIM_MIN_SIDE - side) / 2 > STRETCH_NOTICED_PERCENT / 100 * longest);
    }
    // Tested first, so an object that is too long on one axis and too thin on another is told only
    // of the long one. Both texts are joined straight onto the object's name, which is why this
    // one starts with an apostrophe and the next with a space.
    if (over)
        return "'s prim would be " + prim_size_text(prim) + " m, more than the world takes";
    if (stretched)
        return " spans " + prim_size_text(extent) + " m, and the world stretches its prim to "
               + prim_size_text(prim) + " m";
    return "";
}

// The caller gives the word for a missing name because the advice already puts it in brackets
// while the table cell does not. An empty name counts as missing in both.
std::string shown_name(const checked_object &o, const char *unnamed)
{
    return o.named && !o.name.empty() ? printable(o.name, 100) : unnamed;
}

// The advice on one object, appended to `advice`.
void advise(const checked_object &o, bool automatic, std::vector<std::string> &advice)
{
    // The tests below are independent of each other, so one object can draw several lines of
    // advice or none. Only the causes of a large error exclude one another.
    const map_assessment &a = o.chosen;
    const std::string who = "object " + std::to_string(o.number) + " (" + shown_name(o, "unnamed") + ")";
    if (automatic) {
        std::string others;
        // Starts at 1 because the chosen type has its own place in the sentence. This relies on
        // o.all holding that type first; in another order it would be listed again among the
        // others and the first entry would be lost. A type with 1.2 percent reads as 1.20%, and
        // one the viewer refuses has no figure.
        for (size_t k = 1; k < o.all.size(); ++k)
            others += std::string(k > 1 ? ", " : "") + sculpt_type_name(o.all[k].type) + " "
                      + (o.all[k].viewer.refused ? "refused" : format("%.2f%%", o.all[k].largest_percent));
        advice.push_back(who + ": best as " + sculpt_type_name(a.type)
                         + (a.viewer.refused ? " (refused by the viewer all the same)"
                                             : format(" (largest %.2f%%)", a.largest_percent))
                         + "; " + others);
    }
    // Does not depend on the measurement, so an object without a layout gets this line even when
    // there are no figures for it.
    if (!o.has_texture_layout)
        advice.push_back(who + ": it has no texture coordinates (no face covers any of the texture square), so "
                               "the exporter draws nothing and the viewer reads black: give it a texture layout "
                               "that spreads its surface over the texture square as one sheet (a UV unwrap), or "
                               "let \"qelmprims bake --method fit\" lay the prim's grid on its surface");
    // Folds are measured separately from the distances, so both flags must be set before the share
    // means anything. Past half of the area the prim as a whole is taken to be turned round; a
    // smaller share is taken as a fold in part of it.
    if (a.measured && a.folds_measured && a.folded_percent > FOLDED_NOTICED_PERCENT)
        advice.push_back(who + ": "
                         + (a.folded_percent > 50
                                ? format("the prim is inside out (%.1f%% of its area faces inward, against the "
                                         "object's outside): its texture layout runs the other way round; "
                                         "\"qelmprims bake\" reverses the columns of such a map",
                                         a.folded_percent)
                                : format("%.1f%% of the prim's area folds over itself, facing inward against the "
                                         "object's outside, however near it lies: the texture layout turns "
                                         "over there (faces laid out mirrored); lay them out the way the rest "
                                         "runs",
                                         a.folded_percent)));
    // The highest level in worst_level means that no lower level stands out, so there is nothing
    // to report. The two figures compared are the distances of the vertices, not the largest
    // deviation in the table.
    if (a.measured && a.worst_level != SCULPT_HIGHEST_LEVEL)
        advice.push_back(who + format(": at level %g, as the viewer shows the prim from a distance, its vertices "
                                      "stray %.2f%% from the object, ",
                                      a.worst_level, a.levels[a.worst_level].vertices_percent)
                         + format("against %.2f%% at the highest level: that grid reads pixels that do not hold "
                                  "the surface at its own places (\"qelmprims bake\" writes every pixel so)",
                                  a.levels[SCULPT_HIGHEST_LEVEL].vertices_percent));
    if (!a.viewer_path.empty())
        advice.push_back(who + ": " + a.viewer_path + "; the figures are the prim the viewer builds");
    // Names one cause only, trying the more specific ones first: a better type, undrawn pixels, a
    // part left out, and last the layout itself. A negative partly_undrawn means the count is not
    // known; it does not select the pixel text by itself and is shown there as 0. For the part
    // left out, 6 percent one way against 2 the other qualifies, since 6 is more than 4, while 6
    // against 3 does not and falls through to the layout.
    if (a.measured && !a.viewer.refused && a.largest_percent > LARGE_ERROR_PERCENT) {
        // A type that fits where the given one does not is the likelier
        // cause than anything in the map or the layout.
        if (const map_assessment *better = better_type(a, o.others))
            advice.push_back(who + ": as a " + sculpt_type_name(a.type) + " it strays "
                             + format("%.2f%%", a.largest_percent) + ", as a " + sculpt_type_name(better->type)
                             + " it fits to " + format("%.2f%%", better->largest_percent) + ": try --type "
                             + sculpt_type_name(better->type));
        else if (a.black.black > 0 || a.partly_undrawn > 0)
            advice.push_back(who + ": the large error comes from pixels left undrawn: "
                             + std::to_string(a.black.black) + " pixels the viewer reads are wholly black and "
                             + std::to_string(std::max(a.partly_undrawn, 0))
                             + " more are averaged with undrawn black (their 8 x 8 blocks are only partly "
                               "covered by the texture layout), each pulling a vertex towards a corner of the "
                               "prim; \"qelmprims bake\" leaves no pixel undrawn");
        else if (a.model_to_prim_percent > 2 * a.prim_to_model_percent)
            advice.push_back(who + ": the prim leaves part of the object out ("
                             + format("%.2f%%", a.model_to_prim_percent) + " from the object to the prim, "
                             + format("%.2f%%", a.prim_to_model_percent)
                             + " the other way): the stitching type may not match the texture layout");
        else
            advice.push_back(who
                             + ": the prim does not follow the object, though every pixel read was "
                               "drawn: its texture layout does not lay the surface out as one sheet over "
                               "the texture square, as a sculpted prim's grid needs (faces sharing texture "
                               "space, or the layout leaving parts of the square to faraway faces)");
    }
    // Judged from the size before the world's limits are applied, since the prim's own size no
    // longer shows that it was stretched. It needs no measurement, so a refused map gets the
    // warning too.
    if (const std::string limit = size_limit_text(o.unclamped_size, o.prim.size); !limit.empty())
        advice.push_back("warning: " + who + limit
                         + format("; the world takes %g to %g m a side", PRIM_MIN_SIDE, PRIM_MAX_SIDE)
                         + " (model units are taken as metres: --scale F multiplies them)");
}

// A dash covers three cases: nothing measured, a map the viewer refuses, and no lower level worse
// than the highest. Otherwise level 1 with 3.456 percent reads as 1: 3.46%.
std::string worst_level_cell(const map_assessment &a)
{
    if (!a.measured || a.viewer.refused || a.worst_level == SCULPT_HIGHEST_LEVEL)
        return "-";
    return format("%g: %.2f%%", a.worst_level, a.levels[a.worst_level].vertices_percent);
}

// Largest and RMS at each level of detail, the lowest first.
std::string levels_json(const map_assessment &a)
{
    std::string out = "[";
    // Levels index a.levels directly, so the array must reach SCULPT_HIGHEST_LEVEL itself. An
    // unmeasured map still lists every level, with null for the figures, so a reader finds the
    // same entries each time.
    for (int level = SCULPT_LOWEST_LEVEL; level <= SCULPT_HIGHEST_LEVEL; ++level) {
        const map_assessment::level_deviation &d = a.levels[level];
        // The comma goes in front of every level but the lowest, which leaves none trailing before
        // the closing bracket.
        out += std::string(level > SCULPT_LOWEST_LEVEL ? ", " : "")
               + json_object()
                     .field("level", std::to_string(level))
                     .field("largest", a.measured ? json_number(d.largest_percent) : "null")
                     .field("rms", a.measured ? json_number(d.rms_percent) : "null")
                     .field("vertices", a.measured ? json_number(d.vertices_percent) : "null")
                     .text();
    }
    return out + "]";
}

}  // namespace

// Lines come in the order of the objects, and each names its object by number, so they can be read
// apart from the table. The automatic flag says that the type was picked by trying several, which
// adds the line comparing them.
std::vector<std::string> check_advice(const check_report &report, bool automatic)
{
    std::vector<std::string> advice;
    for (const checked_object &o : report.objects)
        advise(o, automatic, advice);
    return advice;
}

void print_check_json(const check_report &report, const std::vector<std::string> &advice)
{
    std::vector<std::string> items;
    for (const checked_object &o : report.objects) {
        const map_assessment &a = o.chosen;
        // The keys that bake's JSON has are all here, so one reader can take both; file stays null
        // to keep its key. A negative partly_undrawn also becomes null, so that it is not mistaken
        // for a count.
        items.push_back(json_object()
                            .field("object", o.named ? json_string(o.name) : "null")
                            .field("file", "null")
                            .field("type", json_string(sculpt_type_name(a.type)))
                            .field("method", json_string(o.exported ? "export" : bake_method_name(o.method)))
                            .field("size", prim_figures_json(o.prim.size))
                            .field("position", prim_figures_json(o.prim.position))
                            .field("largest", a.measured ? json_number(a.largest_percent) : "null")
                            .field("rms", a.measured ? json_number(a.rms_percent) : "null")
                            .field("viewer", json_string(a.viewer.refused ? "refused" : "accepted"))
                            .field("black", std::to_string(a.black.black))
                            .field("partly_undrawn",
                                   a.partly_undrawn < 0 ? "null" : std::to_string(a.partly_undrawn))
                            .field("read", std::to_string(a.black.read))
                            .field("folded", folded_json(a))
                            .field("levels", levels_json(a))
                            .text());
    }
    std::fputs(json_array_lines(items).c_str(), stdout);
    // Each line is passed as an argument and not as the format, because it holds percent signs and
    // the user's own object names.
    for (const std::string &line : advice)
        std::fprintf(stderr, "%s\n", line.c_str());
}

void print_check_table(const check_report &report, bool automatic, const std::vector<std::string> &advice)
{
    // Leaves before the advice as well, which loses nothing, since advice is only made for objects
    // in the report.
    if (report.objects.empty())
        return;
    std::vector<std::vector<std::string>> rows;
    // Fourteen headings, matched by position with the cells pushed below; the two lists have to
    // change together.
    rows.push_back({"#", "object", "largest", "rms", "area", "viewer", "prim size", "black pixels",
                    "partly undrawn", "type", "position", "folded", "worst level", "method"});
    for (const checked_object &o : report.objects) {
        const map_assessment &a = o.chosen;
        const point3 s = o.prim.size, p = o.prim.position;
        // The pixel counts pass through format as doubles, and %g prints whole numbers below a
        // million in full. The mark for the best type is left off a fit, whose type comes from the
        // shape of the surface and not from comparing types.
        rows.push_back({std::to_string(o.number), shown_name(o, "(unnamed)"), deviation_cell(a, a.largest_percent),
                        deviation_cell(a, a.rms_percent), format("%.4g", a.viewer.area),
                        a.viewer.refused ? "refused: placeholder" : "accepted", prim_size_text(s),
                        format("%g of %g", a.black.black, a.black.read),
                        a.partly_undrawn < 0 ? "-" : std::to_string(a.partly_undrawn),
                        std::string(sculpt_type_name(a.type))
                            + (automatic && o.method != BAKE_FIT ? " (best)" : ""),
                        prim_position_text(p), folded_cell(a), worst_level_cell(a),
                        o.exported ? "export" : bake_method_name(o.method)});
    }
    print_table(rows);
    // Unlike bake's legend this one takes arguments: the two %g are the smallest and largest area,
    // in that order, and literal percent signs are doubled. The colour step of 0.39 is 100 / 256,
    // one step of an eight-bit channel.
    std::printf("\n"
                "largest, rms: distance between the prim's surface and the object's, sampled densely\n"
                "  both ways (the larger way), in percent of the object's longest side (a colour\n"
                "  step is 0.39%% of the prim's side); - when not shown\n"
                "area: the prim's surface in its unit box; the viewer refuses below %g or above %g\n"
                "  and shows a placeholder sphere instead\n"
                "prim size, position: the size to give the prim in-world and where its centre goes,\n"
                "  in world axes (X is the model's -x, Y its z, Z its y), model units as metres\n"
                "black pixels: map pixels the viewer reads that nothing was drawn on, of all it reads\n"
                "  (each pulls a vertex to a corner of the prim)\n"
                "partly undrawn: pixels read whose 8 x 8 block of the exporter's drawing was only\n"
                "  partly drawn, so that black was averaged in\n"
                "folded: the share of the prim's area facing inward, against the object's outside\n"
                "worst level: a lower level of detail whose vertices stray from the object, and how far\n"
                "method: export, the exporter's map; with --bake, layout (by the texture layout) or\n"
                "  fit (the grid laid on the surface, its type the surface's shape)\n",
                SCULPT_MIN_AREA, SCULPT_MAX_AREA);
    // The blank line sets the advice off from the legend and is left out when there is none.
    if (!advice.empty())
        std::printf("\n");
    for (const std::string &line : advice)
        std::printf("%s\n", line.c_str());
}
