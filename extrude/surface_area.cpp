#include "surface_area.h"

#include "../host/ac_host.h"

#include <math.h>

namespace {

// The differences are taken in double from the 32-bit positions, so the
// side length is rounded once, at the end.
double distance(const ac_vertex *p, const ac_vertex *q)
{
    double dx = static_cast<double>(p->x) - q->x, dy = static_cast<double>(p->y) - q->y,
           dz = static_cast<double>(p->z) - q->z;
    return sqrt(dx * dx + dy * dy + dz * dz);
}

// Heron's formula, wholly in double: the side lengths, the half-perimeter
// and the product.  In 32-bit floats the roundings of the sides and of s
// would multiply into the product: the two triangles of a square of side 2
// would come to 2.0000004 each, and the extrusion would then move an ulp
// past a vertex standing at the offset point instead of onto it.  Only the
// area is rounded to 32 bits, as the sums it goes into are.  The threshold
// is on the squared area: below it (about 3.16e-9 in area) the triangle
// counts as flat, and a product that rounding made slightly negative never
// reaches sqrt.
float triangle_area(ac_surface *triangle)
{
    const ac_vertex *p0 = surface_get_svertex_at(triangle, 0)->vertex;
    const ac_vertex *p1 = surface_get_svertex_at(triangle, 1)->vertex;
    const ac_vertex *p2 = surface_get_svertex_at(triangle, 2)->vertex;
    double a = distance(p0, p1), b = distance(p1, p2), c = distance(p2, p0);
    double s = (a + b + c) * 0.5;
    double h = s * (s - a) * (s - b) * (s - c);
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
