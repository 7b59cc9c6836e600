#include "layout_sheet.h"

#include <cmath>

layout_sheet_figures measure_layout_sheet(const textured_surface &surface)
{
    layout_sheet_figures figures;
    for (size_t i = 0; i + 2 < surface.corners.size(); i += 3) {
        const textured_corner &a = surface.corners[i], &b = surface.corners[i + 1], &c = surface.corners[i + 2];
        const double area = 0.5 * ((b.u - a.u) * (c.v - a.v) - (c.u - a.u) * (b.v - a.v));
        figures.covered += std::fabs(area);
        figures.net += area;
    }
    return figures;
}

bool layout_is_one_sheet(const layout_sheet_figures &figures)
{
    // A layout wound the other way round is a sheet all the same, so the
    // net area counts by its size.
    return figures.covered >= SHEET_COVER_LOW && figures.covered <= SHEET_COVER_HIGH
           && std::fabs(figures.net) >= SHEET_NET_SHARE * figures.covered;
}
