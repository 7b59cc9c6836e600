#include "surface_area.h"

#include "../host/ac_host.h"

#include <math.h>

namespace {

float distance(const ac_vertex *p, const ac_vertex *q)
{
    float dx = p->x - q->x, dy = p->y - q->y, dz = p->z - q->z;
    return static_cast<float>(sqrt(dx * dx + dy * dy + dz * dz));
}

// Heron's formula.  The side lengths and half-perimeter stay 32-bit floats
// as the extrusion's sums do; the product is taken in double so that thin
// triangles do not lose it to rounding.  The threshold is on the squared
// area: below it (about 3.16e-9 in area) the triangle counts as flat, and a
// product that rounding made slightly negative never reaches sqrt.
float triangle_area(ac_surface *triangle)
{
    const ac_vertex *p0 = surface_get_svertex_at(triangle, 0)->vertex;
    const ac_vertex *p1 = surface_get_svertex_at(triangle, 1)->vertex;
    const ac_vertex *p2 = surface_get_svertex_at(triangle, 2)->vertex;
    float a = distance(p0, p1), b = distance(p1, p2), c = distance(p2, p0);
    float s = (a + b + c) * 0.5f;
    double h = static_cast<double>(s) * (static_cast<double>(s) - a) * (static_cast<double>(s) - b)
               * (static_cast<double>(s) - c);
    const float threshold = 1e-17f;
    if (h < static_cast<double>(threshold) || h != h)
        return 0;
    return static_cast<float>(sqrt(h));
}

}  // namespace

float surface_area(ac_surface *surface)
{
    if (!surface)
        return 0;
    if (surface->num_vertices == 3)
        return triangle_area(surface);
    ac_list *triangles = surface_get_triangulations(surface);
    if (!triangles)
        return 0;
    float sum = 0;  // a 32-bit sum, in the triangulation's order
    for (ac_list *node = triangles; node; node = node->next)
        sum += triangle_area(static_cast<ac_surface *>(node->item));
    ac_surfacelist_free(&triangles);
    return sum;
}
