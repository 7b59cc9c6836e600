// The position map of one object: every surface drawn into it by its texture
// coordinates, with the normalised surface position as colour.
//
// Byte-exact, and the split between float and double is part of it:
// - the box, the extents, the largest extent m and the scale s = 1 / m are
//   32-bit floats, as the host's positions are.  (Whether max - min or 1 / m
//   is computed in float, or in double and then rounded to float, gives the
//   same float, since double carries more than twice float's precision; what
//   must not happen is keeping either in double.)
// - each channel is computed in double from those floats: the difference
//   from the min corner, the product with s and 1 - x' are double
//   operations, and the result is not rounded back to float;
// - the map position is u * K and v * K in double, K a double constant.
// Rounding any of the double values to float, or keeping s in double, moves
// channel values across byte boundaries.
#include "position_map.h"

#include "double_pair.h"
#include "rasterizer.h"

namespace {

// The float box corner and scale, widened to double once (exactly) rather
// than for every corner, the pass factor beside them.
struct normalisation {
    double_pair min_xy;
    double min_z;
    double_pair scale, pass_scale;
};

// The record's x and y, and a vertex's x and y, follow each other in
// memory (as do u and v), and each pair of them goes through the same
// operations, so they are worked out as pairs (double_pair.h): the same
// doubles as one by one.
corner_record corner_of(const ac_svertex *sv, const normalisation &n)
{
    const ac_vertex *v = sv->vertex;
    corner_record c;
    pair_store(&c.x, pair_mul(pair_load_floats(&sv->u), n.pass_scale));
    const double_pair xy = pair_mul(pair_sub(pair_load_floats(&v->x), n.min_xy), n.scale);
    const double z = ((double)v->z - n.min_z) * pair_low(n.scale);
    // The sculpt map's axes: mirrored x, then z, then y.
    c.c0 = 1.0 - pair_low(xy);
    c.c1 = z;
    c.c2 = pair_high(xy);
    return c;
}

const ac_svertex *corner_at(ac_list *corners, int index)
{
    return (const ac_svertex *)list_get_item(corners, index);
}

// The three corners are fetched before any record is worked out: a host
// call between two records would have the doubles of the first saved and
// restored around it, since a call may change any register that holds one.
void draw_corners(ac_list *corners, int p, int q, int r, const normalisation &n, unsigned char *map)
{
    const ac_svertex *at_p = corner_at(corners, p);
    const ac_svertex *at_q = corner_at(corners, q);
    const ac_svertex *at_r = corner_at(corners, r);
    const corner_record a = corner_of(at_p, n);
    const corner_record b = corner_of(at_q, n);
    const corner_record c = corner_of(at_r, n);
    draw_triangle_at(a, b, c, map, POSITION_MAP_SIZE, POSITION_MAP_SIZE);
}

// Triangles and quads are cut here, quads as the fan (0, 1, 2), (0, 2, 3)
// whatever their shape; every other surface goes through the host's
// triangulation, asked for afresh in each pass.  The second triangle of a
// quad fetches its corners as the first did; a corner record the host
// hands out again is the same corner, so its record is not worked out
// twice.  A quad's six fetches come first, in the order the two triangles
// make them, for the reason draw_corners gives: drawing calls no host
// function, so the host sees the same calls in the same order.  Inlined in
// the pass's loop, the only caller.
[[gnu::always_inline]] inline void draw_surface(ac_surface *surface, const normalisation &n,
                                                unsigned char *map)
{
    ac_list *corners = surface->vertices;
    const int count = list_count(corners);
    if (count == 3) {
        draw_corners(corners, 0, 1, 2, n, map);
    } else if (count == 4) {
        const ac_svertex *first = corner_at(corners, 0);
        const ac_svertex *second = corner_at(corners, 1);
        const ac_svertex *third = corner_at(corners, 2);
        const ac_svertex *again_first = corner_at(corners, 0);
        const ac_svertex *again_third = corner_at(corners, 2);
        const ac_svertex *fourth = corner_at(corners, 3);
        corner_record a = corner_of(first, n);
        const corner_record b = corner_of(second, n);
        corner_record c = corner_of(third, n);
        const corner_record d = corner_of(fourth, n);
        draw_triangle_at(a, b, c, map, POSITION_MAP_SIZE, POSITION_MAP_SIZE);
        if (again_first != first)
            a = corner_of(again_first, n);
        if (again_third != third)
            c = corner_of(again_third, n);
        draw_triangle_at(a, c, d, map, POSITION_MAP_SIZE, POSITION_MAP_SIZE);
    } else {
        ac_list *triangles = surface_get_triangulations(surface);
        const int triangle_count = list_count(triangles);
        for (int j = 0; j < triangle_count; ++j) {
            ac_surface *triangle = (ac_surface *)list_get_item(triangles, j);
            draw_corners(triangle->vertices, 0, 1, 2, n, map);
        }
        ac_surfacelist_free(&triangles);
    }
}

// One pass over the surfaces, the progress bar from `done_before` on.
void draw_pass(ac_list *surfaces, int count, int done_before, const normalisation &n, unsigned char *map)
{
    int i = 0;
    for (ac_list *node = surfaces; node; node = node->next, ++i) {
        set_progress_bar_tick(count, done_before + i / 2);
        draw_surface((ac_surface *)node->item, n, map);
    }
}

}  // namespace

void sample_position_map(ac_object *object, unsigned char *map)
{
    ac_object *geometry = ac_object_is_subdivided(object) ? ac_object_get_subdivision(object) : object;

    float max_corner[3], min_corner[3];
    object_bounding_box(geometry, max_corner, min_corner);
    float extent[3];
    for (int i = 0; i < 3; ++i) {
        const float e = max_corner[i] - min_corner[i];
        extent[i] = e < 0 ? -e : e;
    }
    float m = extent[0];
    if (extent[1] > m)
        m = extent[1];
    if (extent[2] > m)
        m = extent[2];
    normalisation n;
    n.min_xy = pair_of(min_corner[0], min_corner[1]);
    n.min_z = min_corner[2];
    // A box of one point gives infinity: its channels come out not-a-number
    // and the rasterizer writes them as 0.  The scale is a float, then
    // widened.
    const float scale = 1.0f / m;
    n.scale = pair_both(scale);

    // The enlarged pass draws at 1.01 times the map's size, first, so that
    // each region's edges towards larger u and v get a margin of up to 5.12
    // pixels that the exact pass then leaves as it is.
    const double enlarged_pass_scale = 517.12;
    const double exact_pass_scale = 512.0;
    ac_list *surfaces = ac_object_get_surfacelist(geometry);
    const int count = surfaces ? list_count(surfaces) : 0;
    if (count > 0) {
        n.pass_scale = pair_both(enlarged_pass_scale);
        draw_pass(surfaces, count, 0, n, map);
        n.pass_scale = pair_both(exact_pass_scale);
        draw_pass(surfaces, count, count / 2, n, map);
    }
    set_progress_bar(0);
}
