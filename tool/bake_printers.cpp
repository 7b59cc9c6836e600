/*
 * Writes the objects of a bake report to standard output, either as a JSON array for programs or
 * as a table followed by its legend. Both forms go through the objects in the report's order and
 * leave the report as it is. Its messages and its failed flag are not shown here, so the caller
 * has to deal with them.
 */
#include "bake_printers.h"

#include "json_text.h"
#include "result_table.h"

#include "standin/standin.h"

#include <cstdio>

void print_bake_json(const bake_report &report)
{
    std::vector<std::string> items;
    for (const baked_object &o : report.objects) {
        const map_assessment &a = o.assessment;
        // Each value is handed over as finished JSON text, which is why null goes in bare while
        // strings pass through json_string first. An object without a name gives null, which keeps
        // it apart from one whose name is empty.
        items.push_back(json_object()
                            .field("object", o.named ? json_string(o.name) : "null")
                            .field("file", json_string(o.file))
                            .field("type", json_string(sculpt_type_name(o.type)))
                            .field("method", json_string(bake_method_name(o.method)))
                            .field("size", prim_figures_json(o.prim.size))
                            .field("position", prim_figures_json(o.prim.position))
                            .field("largest", a.measured ? json_number(a.largest_percent) : "null")
                            .field("rms", a.measured ? json_number(a.rms_percent) : "null")
                            .field("viewer", json_string(a.viewer.refused ? "refused" : "accepted"))
                            .field("folded", folded_json(a))
                            .text());
    }
    // Written with fputs because names may hold percent signs, which printf would take for
    // conversions.
    std::fputs(json_array_lines(items).c_str(), stdout);
}

void print_bake_table(const bake_report &report)
{
    // With no rows the legend would explain nothing, so nothing is printed. The JSON form has no
    // such return, since its reader expects an array either way.
    if (report.objects.empty())
        return;
    // The columns check shows too come in check's order.
    std::vector<std::vector<std::string>> rows;
    // The eleven headings and the cells of each row below are matched by position alone, so a
    // column has to be added or moved in both lists.
    rows.push_back({"#", "object", "largest", "rms", "viewer", "prim size", "type", "position", "folded", "method", "file"});
    for (const baked_object &o : report.objects) {
        const map_assessment &a = o.assessment;
        const std::string who = o.named && !o.name.empty() ? printable(o.name, 100) : "(unnamed)";
        // Piece 2 of object 3 shows as 3.2. An object with a single prim has piece 0 and shows as
        // plain 3.
        rows.push_back({std::to_string(o.number) + (o.piece ? "." + std::to_string(o.piece) : ""), who,
                        deviation_cell(a, a.largest_percent), deviation_cell(a, a.rms_percent),
                        a.viewer.refused ? "refused" : "accepted", prim_size_text(o.prim.size),
                        sculpt_type_name(o.type), prim_position_text(o.prim.position), folded_cell(a),
                        bake_method_name(o.method), printable(o.file)});
    }
    print_table(rows);
    // This text is a printf format without arguments, so a percent sign added to it must be
    // doubled.
    std::printf("\n"
                "largest, rms: distance between the prim and the object, measured both ways, in\n"
                "  percent of the object's longest side; - when the viewer refuses the map\n"
                "viewer: whether the viewer builds the shape, or shows a placeholder sphere instead\n"
                "type: the stitching type to give the prim in-world\n"
                "folded: the share of the prim's area facing inward, against the object's outside\n"
                "method: layout, the map follows the object's texture layout; fit, the prim's grid\n"
                "  was laid on the surface itself (#: object.piece for each piece given a prim)\n"
                "prim size, position: the prim's size X x Y x Z and the position X, Y, Z of its centre\n"
                "  to set in-world, in the model's units taken as metres; world X is the model's -x,\n"
                "  Y its z, Z its y\n");
}
