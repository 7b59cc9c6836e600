#include "crease_snap.h"

#include <algorithm>
#include <cmath>
#include <map>


void snap_to_creases(const std::vector<param_segment> &creases, sculpt_type type, grid_warp *warp)
{
    if (creases.empty())
        return;
    const bool wrap_u = type != SCULPT_PLANE, wrap_v = type == SCULPT_TORUS;

    // Buckets of the segments over the parameter square, periodic copies
    // placed where they reach into it.
    constexpr int SIDE = 64;
    std::vector<std::vector<int>> buckets(size_t(SIDE) * SIDE);
    auto cell = [](double x) { return std::clamp(int(std::floor(x * SIDE)), 0, SIDE - 1); };
    for (size_t i = 0; i < creases.size(); ++i) {
        const param_segment &s = creases[i];
        for (int du = wrap_u ? -1 : 0; du <= (wrap_u ? 1 : 0); ++du)
            for (int dv = wrap_v ? -1 : 0; dv <= (wrap_v ? 1 : 0); ++dv) {
                const double lu = std::min(s.u0, s.u1) + du, hu = std::max(s.u0, s.u1) + du;
                const double lv = std::min(s.v0, s.v1) + dv, hv = std::max(s.v0, s.v1) + dv;
                if (hu < 0 || lu > 1 || hv < 0 || lv > 1)
                    continue;
                for (int r = cell(lv); r <= cell(hv); ++r)
                    for (int c = cell(lu); c <= cell(hu); ++c)
                        buckets[size_t(r) * SIDE + c].push_back(int(i) * 9 + (du + 1) * 3 + (dv + 1));
            }
    }
    auto shifted = [&](int entry) {
        param_segment s = creases[size_t(entry / 9)];
        const double du = (entry % 9) / 3 - 1, dv = entry % 3 - 1;
        return param_segment{s.u0 + du, s.v0 + dv, s.u1 + du, s.v1 + dv};
    };

    const int columns = warp->size.t + 1, rows = warp->size.s + 1;
    const int last_t = warp->size.t, last_s = warp->size.s;
    // Whether vertex (t, s) may move along a row (`along_row`) or a column.
    // Poles stay; a border or a loop's vertex moves only along it; a
    // seam's first column (or a torus's first row) moves along itself, its
    // twin on the far side following; the twin itself waits for it.
    auto movable = [&](int t, int s, bool along_row) {
        const bool edge_t = t == 0 || t == last_t, edge_s = s == 0 || s == last_s;
        switch (type) {
            case SCULPT_PLANE:
                return !(edge_t && along_row) && !(edge_s && !along_row);
            case SCULPT_SPHERE:
                return !edge_s && !(edge_t && (along_row || t == last_t));
            case SCULPT_CYLINDER:
                return !(edge_s && !along_row) && !(edge_t && (along_row || t == last_t));
            case SCULPT_TORUS:
                return !(edge_t && (along_row || t == last_t)) && !(edge_s && (!along_row || s == last_s));
        }
        return false;
    };
    const std::vector<double> u = warp->u, v = warp->v;
    std::vector<double> best(u.size(), 0.5);  // share of the line's way moved; under a half
    std::vector<double> to_u = u, to_v = v;
    std::vector<int> seen;
    auto line = [&](int from, int to, bool along_row) {
        const double pu = u[size_t(from)], pv = v[size_t(from)], qu = u[size_t(to)], qv = v[size_t(to)];
        seen.clear();
        for (int r = cell(std::min(pv, qv)); r <= cell(std::max(pv, qv)); ++r)
            for (int c = cell(std::min(pu, qu)); c <= cell(std::max(pu, qu)); ++c)
                for (int entry : buckets[size_t(r) * SIDE + c]) {
                    if (std::find(seen.begin(), seen.end(), entry) != seen.end())
                        continue;
                    seen.push_back(entry);
                    double share;
                    if (!segment_crossing(pu, pv, qu, qv, shifted(entry), &share))
                        continue;
                    // The nearer end moves, if the type lets it.
                    const bool first = share < 0.5;
                    const int moved = first ? from : to;
                    const double way = first ? share : 1 - share;
                    const int t = moved % columns, s = moved / columns;
                    if (!movable(t, s, along_row) || way >= best[size_t(moved)])
                        continue;
                    best[size_t(moved)] = way;
                    to_u[size_t(moved)] = pu + share * (qu - pu);
                    to_v[size_t(moved)] = pv + share * (qv - pv);
                }
    };
    for (int s = 0; s < rows; ++s)
        for (int t = 0; t < columns; ++t) {
            const int at = s * columns + t;
            if (t + 1 < columns)
                line(at, at + 1, true);
            if (s + 1 < rows)
                line(at, at + columns, false);
        }
    // Corners, where three sharp edges or more meet (a cube's), take the
    // nearest vertex that may move both ways, if it is within most of a
    // step: a corner between vertices is cut off whichever lines it lies on.
    std::map<std::pair<double, double>, int> ends;
    for (const param_segment &c : creases) {
        ++ends[{c.u0, c.v0}];
        ++ends[{c.u1, c.v1}];
    }
    for (const auto &[at, count] : ends) {
        if (count < 3)
            continue;
        int nearest = -1;
        double best_distance = INFINITY, best_u = 0, best_v = 0;
        for (int s = 0; s < rows; ++s)
            for (int t = 0; t < columns; ++t) {
                if (!movable(t, s, true) || !movable(t, s, false))
                    continue;
                const size_t i = size_t(s) * columns + t;
                for (int du = wrap_u ? -1 : 0; du <= (wrap_u ? 1 : 0); ++du)
                    for (int dv = wrap_v ? -1 : 0; dv <= (wrap_v ? 1 : 0); ++dv) {
                        const double cu = at.first + du, cv = at.second + dv;
                        const double d = std::hypot(to_u[i] - cu, to_v[i] - cv);
                        if (d < best_distance) {
                            best_distance = d;
                            nearest = int(i);
                            best_u = cu;
                            best_v = cv;
                        }
                    }
            }
        if (nearest < 0)
            continue;
        const int t = nearest % columns, s = nearest / columns;
        const double step = std::hypot(u[size_t(s) * columns + std::min(t + 1, last_t)] - u[size_t(s) * columns + std::max(t - 1, 0)],
                                       v[size_t(std::min(s + 1, last_s)) * columns + t] - v[size_t(std::max(s - 1, 0)) * columns + t])
                            / 2;
        if (best_distance < 0.75 * step) {
            to_u[size_t(nearest)] = best_u;
            to_v[size_t(nearest)] = best_v;
        }
    }
    // The twins on the far side of the seams follow their first ones.
    if (type != SCULPT_PLANE)
        for (int s = 0; s < rows; ++s) {
            to_u[size_t(s) * columns + last_t] = to_u[size_t(s) * columns] + 1;
            to_v[size_t(s) * columns + last_t] = to_v[size_t(s) * columns];
        }
    if (type == SCULPT_TORUS)
        for (int t = 0; t < columns; ++t) {
            to_u[size_t(last_s) * columns + t] = to_u[size_t(t)];
            to_v[size_t(last_s) * columns + t] = to_v[size_t(t)] + 1;
        }
    warp->u = to_u;
    warp->v = to_v;
}
