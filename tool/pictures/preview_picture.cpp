/*
 * Decodes a sculpt map, judges it as the viewer would, and draws the outcome with a legend.
 * preview_sculpt_map must run first: it fills the preview_result that the other two functions only
 * read. The verdict on the map and the refusal at the level shown are kept apart there, because
 * the lowest level is built even from a refused map. The wording of the refusal and the warning in
 * the picture both depend on that difference.
 */
#include "preview_picture.h"

#include "render_picture.h"
#include "sculpt/sculpt_area.h"

#include "standin/standin.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string format(const char *pattern, double a, double b = 0, double c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

}  // namespace

bool preview_sculpt_map(const std::string &map_path, const sculpt_options &options, preview_result *result,
                        std::string *error)
{
    sculpt_image image;
    if (!read_sculpt_image(map_path, &image, error))
        return false;
    // Both failures return before result is written to, so the caller's preview_result is left as
    // it was.
    if (!sculpt_map_size_usable(image.width, image.height)) {
        *error = "cannot use sculpt map '" + printable(map_path) + "': at " + std::to_string(image.width)
                 + " x " + std::to_string(image.height)
                 + " pixels it is too small to give a grid (use 4 x 4 or more)";
        return false;
    }
    result->width = image.width;
    result->height = image.height;
    const viewer_reading reading = viewer_reads(image);
    result->path_text = viewer_path_text(image.width, image.height, reading);
    result->mesh = decode_sculpt_map(reading.image, options);
    // Measured before the placeholder can take the mesh's place, so area stays that of the decoded
    // grid; refusal_text compares it with the limits.
    result->area = sculpt_surface_area(result->mesh);
    result->verdict = viewer_verdict_for(reading.image, options.type);
    result->refused = result->verdict.refused && options.level != SCULPT_LOWEST_LEVEL;
    if (result->refused)
        result->mesh = sculpt_placeholder(result->mesh);
    return true;
}

std::string refusal_text(const preview_result &result)
{
    const viewer_verdict &v = result.verdict;
    if (!v.refused)
        return "";
    // The level shown when its own area is out of bounds; else the level
    // the map fails at, which the viewer holds against the whole map.
    const bool shown_out = result.refused && (result.area < SCULPT_MIN_AREA || result.area > SCULPT_MAX_AREA);
    // If the shown level is refused but its own area is within the limits, the text quotes
    // refused_area and names its level. The same happens at the lowest level, where result.refused
    // is false.
    const double area = shown_out ? result.area : v.refused_area;
    const bool below = area < SCULPT_MIN_AREA;
    const std::string why = format("its area %.4g", area)
                            + (shown_out ? "" : format(" at level %g", v.refused_level))
                            + format(below ? " is below %g" : " is above %g",
                                     below ? SCULPT_MIN_AREA : SCULPT_MAX_AREA);
    return "the viewer refuses this map (" + why + ") and shows a placeholder sphere"
           + (result.refused ? "" : " at every level but the lowest");
}

bool write_preview_png(const preview_result &result, const std::string &map_name,
                       const sculpt_options &options, sculpt_vec3 size, const std::string &png_path,
                       std::string *error)
{
    float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    for (size_t i = 0; i < result.mesh.positions.size(); ++i) {
        const sculpt_vec3 p = result.mesh.positions[i];
        const float q[3] = {p.x * size.x, p.y * size.y, p.z * size.z};
        for (int k = 0; k < 3; ++k) {
            // The first vertex sets both bounds. Starting from 0 instead, a shape from x 0.1 to
            // 0.3 would be given as 0.3 wide, not 0.2. A mesh without vertices keeps zeros.
            low[k] = i == 0 ? q[k] : std::min(low[k], q[k]);
            high[k] = i == 0 ? q[k] : std::max(high[k], q[k]);
        }
    }
    // Only the file's own name: a long path would run off the picture.
    const size_t slash = map_name.find_last_of('/');
    picture_legend legend;
    legend.lines.push_back((slash == std::string::npos ? map_name : map_name.substr(slash + 1)) + ": "
                           + sculpt_type_name(options.type)
                           + format(", %g x %g pixels", result.width, result.height)
                           + (options.mirror ? ", mirrored" : "") + (options.invert ? ", inverted" : ""));
    // Vertices are one more than segments, as both ends count: 32 segments give 33. For a refused
    // map these counts come from the placeholder mesh, while the area is still the decoded grid's.
    legend.lines.push_back(format("level %g: %g x %g vertices", options.level, result.mesh.t_segments + 1,
                                  result.mesh.s_segments + 1)
                           + format(", area %.4g in the unit cube", result.area));
    legend.lines.push_back(
        format("prim %.4g x %.4g x %.4g", size.x, size.y, size.z)
        + format(", shape %.4g x %.4g x %.4g", high[0] - low[0], high[1] - low[1], high[2] - low[2]));
    legend.lines.push_back("sand: outer side of faces, blue: inner side");
    // Set even at the lowest level of a refused map, where the picture shows the map's own shape
    // and the text says the other levels are refused.
    legend.warning = refusal_text(result);
    return write_png(render_sculpt_picture(result.mesh, size, legend), png_path, error);
}
