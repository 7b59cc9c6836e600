// A polygon's normal by Newell's method (Sutherland, Sproull and
// Schumacker 1974; Graphics Gems III, "Newell's method for computing the
// plane equation of a polygon"): the sum over the edges (a, b) of
// ((a.y - b.y)(a.z + b.z), (a.z - b.z)(a.x + b.x), (a.x - b.x)(a.y + b.y)),
// which for a flat polygon is twice its area times its unit normal and for
// a slightly bent one the normal of its best-fit plane.
//
// The sum runs in double over coordinates taken relative to an origin.  An
// origin on the polygon (its first corner) keeps large coordinates from
// swamping the small differences that make the normal; the scene's origin
// gives the sum of the plain coordinates.  Corners are fed edge by edge, so
// a caller walks its own chain or array without copying it.
//
// Plain C library calls only, so that the Windows test host, built on the
// minimal runtime in windows/crt, computes normals with this same header.
#pragma once

#include <math.h>

class newell_normal {
public:
    newell_normal() = default;
    template <typename Point>
    explicit newell_normal(const Point &origin) : ox_(origin.x), oy_(origin.y), oz_(origin.z)
    {}

    // The edge from `a` to `b`; every edge of the closed outline once.
    template <typename Point>
    void add_edge(const Point &a, const Point &b)
    {
        const double ax = a.x - ox_, ay = a.y - oy_, az = a.z - oz_;
        const double bx = b.x - ox_, by = b.y - oy_, bz = b.z - oz_;
        x_ += (ay - by) * (az + bz);
        y_ += (az - bz) * (ax + bx);
        z_ += (ax - bx) * (ay + by);
    }

    // The sum scaled to unit length.  False, leaving the outputs alone,
    // when the polygon has no plane: no area, or coordinates that are not
    // finite.
    bool unit(double *x, double *y, double *z) const
    {
        const double length = sqrt(x_ * x_ + y_ * y_ + z_ * z_);
        if (!(length > 0) || !__builtin_isfinite(length))
            return false;
        *x = x_ / length;
        *y = y_ / length;
        *z = z_ / length;
        return true;
    }

private:
    double ox_ = 0, oy_ = 0, oz_ = 0;
    double x_ = 0, y_ = 0, z_ = 0;
};
