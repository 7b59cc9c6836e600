#include "map_frame.h"

#include <algorithm>

map_frame exporter_frame(point3 low, point3 high)
{
    const double longest = std::max({high.x - low.x, high.y - low.y, high.z - low.z});
    return {low, {longest, longest, longest}};
}

map_frame bake_frame(point3 low, point3 high)
{
    return {low, {high.x - low.x, high.y - low.y, high.z - low.z}};
}

point3 model_point(const map_frame &frame, sculpt_vec3 local)
{
    // Red is 1 - x', green z', blue y', each read back less a half.
    const double x = 0.5 - double(local.x), z = double(local.y) + 0.5, y = double(local.z) + 0.5;
    return {frame.low.x + x * frame.span.x, frame.low.y + y * frame.span.y, frame.low.z + z * frame.span.z};
}

point3 world_point(point3 model, double scale)
{
    // Adding 0 turns a negated 0 into plain 0, which prints without a sign.
    return {-model.x * scale + 0.0, model.z * scale + 0.0, model.y * scale + 0.0};
}

prim_placement place_prim(const map_frame &frame, double scale)
{
    // The unit cube's centre, decoded, is the frame's centre.
    const point3 centre = world_point(model_point(frame, {0, 0, 0}), scale);
    const point3 span = world_point({-frame.span.x, frame.span.y, frame.span.z}, scale);
    return {
        {std::max(span.x, PRIM_MIN_SIDE), std::max(span.y, PRIM_MIN_SIDE), std::max(span.z, PRIM_MIN_SIDE)},
        centre};
}
