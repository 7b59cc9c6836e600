#include "grid_spacing.h"

#include <algorithm>
#include <cmath>

namespace {

// Samples a grid step is measured with: enough that the polylines follow
// the surface's facets, not only the grid's chords.
constexpr int SAMPLES_A_STEP = 8;

double distance(point3 a, point3 b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Adds to `along` the running length of the surface line through the
// parameters (u(i), v(i)) for i = 0 .. along.size() - 1; the line's length.
template <class line>
double add_running_length(const parameter_lookup &lookup, line at, std::vector<double> *along)
{
    double total = 0;
    point3 previous = {0, 0, 0};
    for (size_t i = 0; i < along->size(); ++i) {
        double u, v;
        at(i, &u, &v);
        const point3 p = surface_point_at(lookup, u, v);
        if (i > 0)
            total += distance(p, previous);
        (*along)[i] += total;
        previous = p;
    }
    return total;
}

// The parameters 0..1 at which a running length, sampled at equal steps of
// the parameter, reaches equal shares of its total: `count` + 1 of them.
std::vector<double> equal_shares(const std::vector<double> &along, int count)
{
    std::vector<double> at(size_t(count) + 1);
    const double total = along.back();
    const double step = 1.0 / double(along.size() - 1);
    size_t segment = 0;
    for (int k = 0; k <= count; ++k) {
        if (!(total > 0)) {
            at[size_t(k)] = double(k) / count;
            continue;
        }
        const double target = total * k / count;
        while (segment + 2 < along.size() && along[segment + 1] < target)
            ++segment;
        const double gap = along[segment + 1] - along[segment];
        const double f = gap > 0 ? std::clamp((target - along[segment]) / gap, 0.0, 1.0) : 0;
        at[size_t(k)] = (double(segment) + f) * step;
    }
    at.front() = 0;
    at.back() = 1;
    return at;
}

}  // namespace

grid_warp even_grid_warp(const parameter_lookup &lookup, sculpt_grid_size size)
{
    grid_warp warp;
    warp.size = size;
    const int columns = size.t + 1, rows = size.s + 1;
    warp.u.resize(size_t(columns) * rows);
    warp.v.resize(warp.u.size());

    // The columns' u: equal shares of the length round (or across) the
    // surface, summed over rows of one v each, so that each row counts by
    // its length.
    std::vector<double> across(size_t(size.t) * SAMPLES_A_STEP + 1, 0);
    const int measured_rows = 2 * size.s;
    for (int r = 0; r < measured_rows; ++r) {
        const double v = (r + 0.5) / measured_rows;
        add_running_length(
            lookup,
            [&](size_t i, double *u, double *w) {
                *u = double(i) / double(across.size() - 1);
                *w = v;
            },
            &across);
    }
    const std::vector<double> column_u = equal_shares(across, size.t);

    // Each column's rows: equal shares of its own length.
    std::vector<double> along(size_t(size.s) * SAMPLES_A_STEP + 1);
    for (int t = 0; t < columns; ++t) {
        std::fill(along.begin(), along.end(), 0);
        add_running_length(
            lookup,
            [&](size_t i, double *u, double *v) {
                *u = column_u[size_t(t)];
                *v = double(i) / double(along.size() - 1);
            },
            &along);
        const std::vector<double> row_v = equal_shares(along, size.s);
        for (int s = 0; s < rows; ++s) {
            warp.u[size_t(s) * columns + t] = column_u[size_t(t)];
            warp.v[size_t(s) * columns + t] = row_v[size_t(s)];
        }
    }
    return warp;
}

void warp_at(const grid_warp &warp, double gu, double gv, double *u, double *v)
{
    const int columns = warp.size.t + 1;
    const double x = std::clamp(gu, 0.0, 1.0) * warp.size.t, y = std::clamp(gv, 0.0, 1.0) * warp.size.s;
    const int t = std::min(int(x), warp.size.t - 1), s = std::min(int(y), warp.size.s - 1);
    const double fx = x - t, fy = y - s;
    auto at = [&](const std::vector<double> &values, int dt, int ds) {
        return values[size_t(s + ds) * columns + t + dt];
    };
    auto mix = [&](const std::vector<double> &values) {
        return (1 - fy) * ((1 - fx) * at(values, 0, 0) + fx * at(values, 1, 0))
               + fy * ((1 - fx) * at(values, 0, 1) + fx * at(values, 1, 1));
    };
    *u = mix(warp.u);
    *v = mix(warp.v);
}
