/*
 * Plans which parts of a model can become sculpted prims and with which stitching type. The
 * surface is split into pieces, those with too small a share of the area are set aside, and the
 * rest are wound one way, have surplus holes closed and are refined. Only then is the shape
 * measured, since closing a hole changes the answer. Each piece kept ends with either a type or a
 * reason for its refusal.
 */
#include "fit_pieces.h"

#include "surface_topology.h"

namespace {

surface_topology topology_of(const surface_piece &piece)
{
    // Only vertex indices are passed on, so corners at the same position count as joined only if
    // they share an index.
    std::vector<std::vector<int>> faces;
    faces.reserve(piece.triangles.size());
    for (const auto &t : piece.triangles)
        faces.push_back({t[0], t[1], t[2]});
    return measure_topology(faces);
}

int loops_left_open(sculpt_type type)
{
    return type == SCULPT_PLANE ? 1 : type == SCULPT_CYLINDER ? 2 : 0;
}

// Why no fit takes the piece's shape, or "" when one does.
std::string shape_fault(const surface_topology &shape)
{
    // The first fault found is the one reported.
    if (shape.shared_edges > 0)
        return "edges that more than two faces share (no sheet makes them)";
    if (!shape.orientable)
        return "a surface with one side only (a Moebius band)";
    if (!shape.consistently_wound)
        return "faces wound against their neighbours (turn them one way)";
    return "";
}

}  // namespace

bool piece_suggests_type(const surface_piece &piece, sculpt_type *type)
{
    // The piece is judged as it stands, without the winding and hole closing that plan_fit does
    // first, so one with mixed winding gets false here. The type is left untouched on false.
    const surface_topology shape = topology_of(piece);
    if (!shape.suggests_type || !shape_fault(shape).empty())
        return false;
    *type = shape.suggested;
    return true;
}

fit_plan plan_fit(const textured_surface &surface, bool automatic, sculpt_type type)
{
    fit_plan plan;
    std::vector<surface_piece> pieces = split_into_pieces(surface_triangles(surface));
    double total = 0;
    for (const surface_piece &p : pieces)
        total += p.area;
    for (surface_piece &p : pieces) {
        // The test is strict, so when the total area is 0 no piece is left out.
        if (p.area < FIT_PIECE_SHARE * total) {
            plan.left_out.push_back(total > 0 ? p.area / total : 0);
            continue;
        }
        fit_piece fit;
        // The area was read and totalled before this move; from here on the piece is reached
        // through fit.
        fit.piece = std::move(p);
        surface_piece &piece = fit.piece;
        // Faces turned one by one in a modeller are turned back first; a
        // piece no winding fits stays as it is and is refused below.
        wind_piece_one_way(&piece);
        if (automatic) {
            // A lone small hole is a closed shape's flaw; with two loops
            // the shape is a tube, whose ends stay open however narrow.
            if (piece.loops.size() == 1)
                span_small_holes(&piece, FIT_HOLE_SHARE, 0);
            if (piece.loops.size() > 2) {
                // Small holes go first, so that the two loops left open are more likely to be the
                // tube's real ends.
                span_small_holes(&piece, FIT_HOLE_SHARE, 2);
                span_holes_down_to(&piece, 2);
            }
        } else if (int(piece.loops.size()) > loops_left_open(type)) {
            span_small_holes(&piece, FIT_HOLE_SHARE, loops_left_open(type));
            span_holes_down_to(&piece, loops_left_open(type));
        }
        refine_piece(&piece, FIT_MIN_TRIANGLES);
        surface_topology shape = topology_of(piece);
        // One handle means a torus, which has no open edge, so a ring with two holes, left open
        // above as if a tube, is closed here and measured again.
        if (shape.handles == 1 && !piece.loops.empty() && (automatic || type == SCULPT_TORUS)) {
            span_holes_down_to(&piece, 0);
            shape = topology_of(piece);
        }
        fit.why = shape_fault(shape);
        if (fit.why.empty() && automatic) {
            if (shape.suggests_type)
                fit.type = shape.suggested;
            else
                fit.why = std::to_string(shape.handles) + " handles (a sculpted prim has at most one)";
        } else if (fit.why.empty()) {
            fit.type = type;
            const int wanted_handles = type == SCULPT_TORUS ? 1 : 0;
            // Closing can only lower the number of loops, so a cylinder asked of a piece with one
            // loop is refused: it needs 2.
            if (int(piece.loops.size()) < loops_left_open(type))
                fit.why = std::string("a ") + sculpt_type_name(type) + " needs "
                          + std::to_string(loops_left_open(type)) + " open edge loops and the piece has "
                          + std::to_string(piece.loops.size());
            else if (shape.handles != wanted_handles)
                fit.why = std::string("a ") + sculpt_type_name(type) + " has "
                          + std::to_string(wanted_handles) + " handles and the piece "
                          + std::to_string(shape.handles);
        }
        // A refused piece stays in the plan with its reason; its type means something only when it
        // fits.
        fit.fits = fit.why.empty();
        plan.pieces.push_back(std::move(fit));
    }
    return plan;
}
