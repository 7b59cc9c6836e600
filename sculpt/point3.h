// A point or vector of the model's space in double precision, and the few
// operations on it that the measures and the fit share.
#pragma once

#include <cmath>

struct point3 {
    double x, y, z;
};

inline point3 minus(point3 a, point3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline double dot(point3 a, point3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline point3 cross(point3 a, point3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline double length(point3 a)
{
    return std::sqrt(dot(a, a));
}
