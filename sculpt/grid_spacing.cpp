#include "grid_spacing.h"

#include <algorithm>
#include <cmath>

namespace {

// Samples a grid step is measured with: enough that the polylines follow
// the surface's facets, not only the grid's chords.
constexpr int SAMPLES_A_STEP = 8;

// How far (share of a line) a line's k-th crossing may lie from the
// lines' mean for them all to take one grid line: a crease that winds
// about (a cube's rim seen from a corner) still runs along one row, the
// rows between it and the next squeezed or stretched to suit.
constexpr double ANCHOR_SPREAD = 0.125;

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
// the parameter, reaches the given shares of its total (rising, 0 to 1).
std::vector<double> parameters_at_shares(const std::vector<double> &along, const std::vector<double> &shares)
{
    const int count = int(shares.size()) - 1;
    std::vector<double> at(shares.size());
    const double total = along.back();
    const double step = 1.0 / double(along.size() - 1);
    size_t segment = 0;
    for (int k = 0; k <= count; ++k) {
        if (!(total > 0)) {
            at[size_t(k)] = double(k) / count;
            continue;
        }
        const double target = total * shares[size_t(k)];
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

// The running length's share at parameter x (0..1).
double share_at(const std::vector<double> &along, double x)
{
    const double total = along.back();
    if (!(total > 0))
        return x;
    const double at = std::clamp(x, 0.0, 1.0) * double(along.size() - 1);
    const size_t i = std::min(size_t(at), along.size() - 2);
    return (along[i] + (at - double(i)) * (along[i + 1] - along[i])) / total;
}

// Where the lines of one v (a row, `row`) or one u cross the sharp edges,
// as parameters along them, in order; crossings at one point (two edges of
// a crease meeting on the line) once.
std::vector<double> line_crossings(const std::vector<param_segment> &creases, bool row, double at, bool wrap_u,
                                   bool wrap_v)
{
    std::vector<double> found;
    for (const param_segment &c : creases)
        for (int du = wrap_u ? -1 : 0; du <= (wrap_u ? 1 : 0); ++du)
            for (int dv = wrap_v ? -1 : 0; dv <= (wrap_v ? 1 : 0); ++dv) {
                const double u0 = c.u0 + du, u1 = c.u1 + du, v0 = c.v0 + dv, v1 = c.v1 + dv;
                const double a = row ? v0 : u0, b = row ? v1 : u1;  // across the line
                const double p = row ? u0 : v0, q = row ? u1 : v1;  // along it
                if ((a - at) * (b - at) > 0 || a == b)
                    continue;
                const double x = p + (at - a) / (b - a) * (q - p);
                if (x > 0 && x < 1)
                    found.push_back(x);
            }
    std::sort(found.begin(), found.end());
    std::vector<double> once;
    for (double x : found)
        if (once.empty() || x - once.back() > 1e-7)
            once.push_back(x);
    return once;
}

// Equal shares 0..1 of `count` steps, but with whole steps on the
// anchors: where (nearly) every line crosses the sharp edges alike, K
// times, the k-th crossing (its mean share `anchor[k]`) gets a grid line
// of its own, and the steps between are even.  `shares` of each line with
// K crossings are its own crossings; the others take the plain steps.
std::vector<int> anchor_steps(const std::vector<double> &anchor, int count)
{
    std::vector<int> step;
    int previous = 0;
    for (size_t k = 0; k < anchor.size(); ++k) {
        const int left = int(anchor.size() - k);  // anchors from this one on
        int s = int(std::lround(anchor[k] * count));
        s = std::clamp(s, previous + 1, count - left);
        step.push_back(s);
        previous = s;
    }
    return step;
}

std::vector<double> piecewise_shares(const std::vector<double> &at, const std::vector<int> &steps, int count)
{
    std::vector<double> shares(size_t(count) + 1);
    int from_step = 0;
    double from = 0;
    for (size_t k = 0; k <= steps.size(); ++k) {
        const int to_step = k < steps.size() ? steps[k] : count;
        const double to = k < steps.size() ? at[k] : 1;
        for (int s = from_step; s <= to_step; ++s)
            shares[size_t(s)] = to_step > from_step ? from + (to - from) * (s - from_step) / (to_step - from_step) : to;
        from_step = to_step;
        from = to;
    }
    return shares;
}

// The crossings' common count among the lines that cross sharp edges at
// all, when three in four of them have it and it leaves steps enough
// between; 0 otherwise.
size_t common_count(const std::vector<std::vector<double>> &crossings, int count)
{
    std::vector<size_t> counts;
    for (const auto &c : crossings)
        if (!c.empty())
            counts.push_back(c.size());
    if (counts.empty())
        return 0;
    std::sort(counts.begin(), counts.end());
    const size_t k = counts[counts.size() / 2];
    const size_t alike = size_t(std::count(counts.begin(), counts.end(), k));
    return alike * 4 >= counts.size() * 3 && int(k) * 3 <= count ? k : 0;
}

// The shares of `count` steps along each line: even steps, anchored on
// the sharp edges where the lines cross them alike (each crossing's share
// within ANCHOR_SPREAD of its mean over the lines); `anchored` tells which
// lines were.
std::vector<std::vector<double>> line_shares(const std::vector<std::vector<double>> &crossing_shares, int count,
                                             std::vector<char> *anchored)
{
    std::vector<std::vector<double>> shares(crossing_shares.size());
    std::vector<double> plain(size_t(count) + 1);
    for (int k = 0; k <= count; ++k)
        plain[size_t(k)] = double(k) / count;
    anchored->assign(crossing_shares.size(), 0);
    size_t k = common_count(crossing_shares, count);
    std::vector<double> mean(k, 0);
    int lines = 0;
    for (const auto &c : crossing_shares)
        if (k > 0 && c.size() == k) {
            for (size_t i = 0; i < k; ++i)
                mean[i] += c[i];
            ++lines;
        }
    for (double &m : mean)
        m /= std::max(lines, 1);
    for (const auto &c : crossing_shares)
        if (k > 0 && c.size() == k)
            for (size_t i = 0; i < k; ++i)
                if (std::fabs(c[i] - mean[i]) > ANCHOR_SPREAD)
                    k = 0;  // the lines cross different edges: nothing to anchor
    const std::vector<int> steps = anchor_steps(mean, count);
    for (size_t i = 0; i < crossing_shares.size(); ++i) {
        (*anchored)[i] = k > 0 && crossing_shares[i].size() == k;
        shares[i] = (*anchored)[i] ? piecewise_shares(crossing_shares[i], steps, count) : plain;
    }
    return shares;
}

}  // namespace

grid_warp even_grid_warp(const parameter_lookup &lookup, sculpt_grid_size size,
                         const std::vector<param_segment> &creases)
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
    // Sharp edges across the rows (a cube's upright edges) anchor columns:
    // their crossings of the rows, as shares of the summed length.
    std::vector<std::vector<double>> crossing(static_cast<size_t>(measured_rows));
    for (int r = 0; r < measured_rows; ++r)
        for (double u : line_crossings(creases, true, (r + 0.5) / measured_rows, lookup.wrap_u, lookup.wrap_v))
            crossing[size_t(r)].push_back(share_at(across, u));
    std::vector<char> anchored;
    const std::vector<std::vector<double>> column_shares = line_shares(crossing, size.t, &anchored);
    // One spacing for all rows, so that the columns stay one u each: the
    // anchored rows' shares, averaged, or even shares.
    std::vector<double> shares(size_t(size.t) + 1, 0);
    int anchoring = 0;
    for (size_t r = 0; r < column_shares.size(); ++r)
        if (anchored[r]) {
            for (size_t k = 0; k < shares.size(); ++k)
                shares[k] += column_shares[r][k];
            ++anchoring;
        }
    for (size_t k = 0; k < shares.size(); ++k)
        shares[k] = anchoring ? shares[k] / anchoring : double(k) / size.t;
    const std::vector<double> column_u = parameters_at_shares(across, shares);

    // Each column's rows: even shares of its own length, anchored where
    // sharp edges cross the columns alike (a cube's rims round its poles).
    std::vector<std::vector<double>> alongs(static_cast<size_t>(columns)),
        crossings(static_cast<size_t>(columns));
    for (int t = 0; t < columns; ++t) {
        std::vector<double> &along = alongs[size_t(t)];
        along.assign(size_t(size.s) * SAMPLES_A_STEP + 1, 0);
        add_running_length(
            lookup,
            [&](size_t i, double *u, double *v) {
                *u = column_u[size_t(t)];
                *v = double(i) / double(along.size() - 1);
            },
            &along);
        for (double v : line_crossings(creases, false, column_u[size_t(t)], lookup.wrap_u, lookup.wrap_v))
            crossings[size_t(t)].push_back(share_at(along, v));
    }
    const std::vector<std::vector<double>> row_shares = line_shares(crossings, size.s, &anchored);
    for (int t = 0; t < columns; ++t) {
        const std::vector<double> row_v = parameters_at_shares(alongs[size_t(t)], row_shares[size_t(t)]);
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
