/*
 * Draws a mesh into an RGB picture with a small software renderer: four orthographic views in a
 * two by two block, then the legend and a scale bar. Each view gets its own panel, which holds the
 * mapping from model to pixels and a depth buffer, so the order of the triangles does not decide
 * what is hidden. The corners of each triangle are scaled to the prim's size, shaded with one flat
 * colour and filled pixel by pixel. All panels draw into the same canvas, and filling is clipped
 * to the panel so that views cannot spill into each other.
 */
#include "render_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr int PANEL = 320;
// picture_would_replace_map knows the tool's own pictures by this width. If it changes, pictures
// made at the old width count as maps and are no longer overwritten.
static_assert(2 * PANEL + 30 == SCULPT_PICTURE_WIDTH, "the picture is two panels and its margins wide");
constexpr int LINE = 18;

const rgb BACKGROUND = {38, 40, 46};
const rgb PANEL_BACKGROUND = {52, 55, 63};
const rgb BOX_EDGE = {110, 114, 126};
const rgb TEXT = {225, 225, 225};
const rgb WARNING = {255, 96, 80};

struct vec3 {
    double x, y, z;
};
vec3 operator-(vec3 a, vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
vec3 operator*(double k, vec3 a)
{
    return {k * a.x, k * a.y, k * a.z};
}
vec3 operator+(vec3 a, vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
double dot(vec3 a, vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
vec3 cross(vec3 a, vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
vec3 normalised(vec3 a)
{
    // A zero vector is returned as it is, so a triangle without area causes no division by zero.
    const double length = std::sqrt(dot(a, a));
    return length > 0 ? (1 / length) * a : a;
}

// An orthographic view: screen right, screen up, and the direction the eye
// looks along.
struct view {
    const char *label;
    vec3 right, up, forward;
};

view view_from(const char *label, double azimuth_degrees, double elevation_degrees)
{
    const double pi = 3.14159265358979323846;
    const double az = azimuth_degrees * pi / 180, el = elevation_degrees * pi / 180;
    // Azimuth 0 and elevation 0 put the eye at (0, -1, 0) looking along +Y, the same as the front
    // view. The right axis comes from a cross product with Z, so the elevation must stay clear of
    // 90 degrees either way, where the view direction runs along Z.
    const vec3 eye = {std::sin(az) * std::cos(el), -std::cos(az) * std::cos(el), std::sin(el)};
    const vec3 forward = -1 * eye;
    const vec3 right = normalised(cross(forward, {0, 0, 1}));
    return {label, right, cross(right, forward), forward};
}

struct panel {
    canvas *target;
    int left, top;
    double scale;  // pixels per unit
    view v;
    // One value per panel pixel, row by row: the distance along `forward` of the nearest surface
    // drawn so far, smaller being nearer.
    std::vector<double> depth;

    double sx(vec3 p) const { return left + PANEL / 2.0 + scale * dot(p, v.right); }
    // Subtracted because picture rows count downwards while `up` points up.
    double sy(vec3 p) const { return top + PANEL / 2.0 - scale * dot(p, v.up); }
};

void draw_box(panel &p, vec3 half)
{
    for (int edge = 0; edge < 12; ++edge) {
        // Edge `edge` runs along axis edge / 4 with the other two axes at
        // the signs of the bits of edge % 4.
        const int axis = edge / 4, bits = edge % 4;
        double a[3], b[3];
        const double h[3] = {half.x, half.y, half.z};
        // `bit` advances only on the two axes the edge does not run along. Edge 6 has axis 1 and
        // bits 2, so it runs along y with x at -h and z at +h.
        for (int k = 0, bit = 0; k < 3; ++k) {
            if (k == axis) {
                a[k] = -h[k];
                b[k] = h[k];
            } else {
                a[k] = b[k] = (bits >> bit++ & 1) ? h[k] : -h[k];
            }
        }
        const vec3 pa = {a[0], a[1], a[2]}, pb = {b[0], b[1], b[2]};
        draw_line(*p.target, p.sx(pa), p.sy(pa), p.sx(pb), p.sy(pb), BOX_EDGE);
    }
}

void fill_triangle(panel &p, vec3 a, vec3 b, vec3 c, rgb colour)
{
    const double ax = p.sx(a), ay = p.sy(a), bx = p.sx(b), by = p.sy(b), cx = p.sx(c), cy = p.sy(c);
    const double az = dot(a, p.v.forward), bz = dot(b, p.v.forward), cz = dot(c, p.v.forward);
    // Twice the signed area on screen. Its sign follows the winding, and dividing by it makes the
    // weights of inside points positive either way round, so faces seen from behind are filled
    // too. A triangle seen edge-on gives 0 and is left out.
    const double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    if (area == 0)
        return;
    // The clipping also keeps the depth index in range, since that index is taken relative to the
    // panel's corner.
    const int x0 = std::max(p.left, int(std::floor(std::min({ax, bx, cx}))));
    const int x1 = std::min(p.left + PANEL - 1, int(std::ceil(std::max({ax, bx, cx}))));
    const int y0 = std::max(p.top, int(std::floor(std::min({ay, by, cy}))));
    const int y1 = std::min(p.top + PANEL - 1, int(std::ceil(std::max({ay, by, cy}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Each pixel is tested at its centre. The weights add up to 1 and say how much each
            // corner counts: 0.5, 0.25 and 0.25 with corner depths 1, 2 and 4 give a depth of 2.
            const double px = x + 0.5, py = y + 0.5;
            const double wa = ((bx - px) * (cy - py) - (by - py) * (cx - px)) / area;
            const double wb = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) / area;
            const double wc = 1 - wa - wb;
            // A weight of exactly 0 passes, so a centre lying on an edge shared by two triangles
            // is not left as a gap. At equal depth the triangle drawn first stays.
            if (wa < 0 || wb < 0 || wc < 0)
                continue;
            const double z = wa * az + wb * bz + wc * cz;
            double &stored = p.depth[size_t(y - p.top) * PANEL + (x - p.left)];
            if (z < stored) {
                stored = z;
                p.target->set(x, y, colour);
            }
        }
}

void draw_mesh(panel &p, const sculpt_mesh &mesh, const std::vector<int> &triangles, vec3 size)
{
    // Points from the shape towards the light: to the eye, and somewhat up and left. Being built
    // from the view's own axes, the light turns with the view, so every panel is lit alike.
    const vec3 light = normalised(-1 * p.v.forward + 0.6 * p.v.up - 0.4 * p.v.right);
    for (size_t i = 0; i < triangles.size(); i += 3) {
        vec3 corner[3];
        for (int k = 0; k < 3; ++k) {
            const sculpt_vec3 q = mesh.positions[triangles[i + k]];
            corner[k] = {q.x * size.x, q.y * size.y, q.z * size.z};
        }
        const vec3 normal = normalised(cross(corner[1] - corner[0], corner[2] - corner[0]));
        // `forward` leads away from the eye, so a negative product means the outer side, as given
        // by the order of the corners, is towards the viewer.
        const bool facing = dot(normal, p.v.forward) < 0;
        // The absolute value lights both sides alike and keeps the shade between 0.25 and 1, so
        // the colours fit a byte. A product of 0.6 gives 0.7, which turns a red of 235 into 164.
        const double shade = 0.25 + 0.75 * std::fabs(dot(normal, light));
        const rgb base = facing ? rgb{235, 196, 140} : rgb{110, 150, 225};
        fill_triangle(p, corner[0], corner[1], corner[2],
                      {uint8_t(base.r * shade), uint8_t(base.g * shade), uint8_t(base.b * shade)});
    }
}

// The longest of 1, 2 or 5 times a power of ten that fits in `limit`.
double round_length(double limit)
{
    // `limit` must be above 0 for the logarithm. For 0.3 the power is 0.1: 0.5 is too long, 0.2
    // fits and is returned.
    const double power = std::pow(10.0, std::floor(std::log10(limit)));
    for (double step : {5.0, 2.0, 1.0})
        if (step * power <= limit)
            return step * power;
    return power;
}

std::string format_length(double length)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", length);
    return text;
}

}  // namespace

canvas render_sculpt_picture(const sculpt_mesh &mesh, sculpt_vec3 size, const picture_legend &legend)
{
    // The last 1 is the row of the scale bar. Four lines and a warning make 6 rows, 12 + 18 * 6 =
    // 120 pixels.
    const int legend_lines = int(legend.lines.size()) + (legend.warning.empty() ? 0 : 1) + 1;
    const int legend_height = 12 + LINE * legend_lines;
    canvas picture(SCULPT_PICTURE_WIDTH, 2 * PANEL + 30 + legend_height, BACKGROUND);

    const vec3 box = {size.x, size.y, size.z};
    const vec3 half = 0.5 * box;
    // One scale for all four views, so that the scale bar holds for each:
    // the box's diagonal fits the panel whichever way it is turned.
    const double diagonal = std::sqrt(dot(box, box));
    // A unit cube has a diagonal of about 1.732, giving 0.88 * 320 / 1.732, about 162.6 pixels per
    // unit. A prim of size zero takes 1 to avoid dividing by zero.
    const double scale = diagonal > 0 ? 0.88 * PANEL / diagonal : 1;

    // In the fixed views `up` is cross(right, forward), just as view_from computes it. A new view
    // must keep to this or its picture comes out mirrored.
    const view views[4] = {
        {"front (X right, Z up)", {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"right side (Y right, Z up)", {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {"top (X right, Y up)", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        view_from("turned and tilted", 35, 30),
    };
    const std::vector<int> triangles = sculpt_mesh_triangles(mesh);
    for (int i = 0; i < 4; ++i) {
        // View 3 lands at column 1, row 1, with its corner at (340, 340). Every panel starts with
        // infinite depths, so the first surface at a pixel always wins.
        panel p{&picture,
                10 + (i % 2) * (PANEL + 10),
                10 + (i / 2) * (PANEL + 10),
                scale,
                views[i],
                std::vector<double>(size_t(PANEL) * PANEL, std::numeric_limits<double>::infinity())};
        fill_rect(picture, p.left, p.top, p.left + PANEL, p.top + PANEL, PANEL_BACKGROUND);
        // The box neither tests nor stores depth, so it has to come before the mesh, which then
        // covers it wherever the two overlap. The label goes last to stay readable.
        draw_box(p, half);
        draw_mesh(p, mesh, triangles, box);
        draw_text(picture, p.left + 6, p.top + 6, views[i].label, TEXT, 1);
    }

    int y = 2 * PANEL + 30;
    for (const std::string &line : legend.lines) {
        draw_text(picture, 10, y, line, TEXT);
        y += LINE;
    }
    if (!legend.warning.empty()) {
        draw_text(picture, 10, y, legend.warning, WARNING);
        y += LINE;
    }
    // The scale bar, about a quarter of the box's longest side.
    const double longest = std::max({box.x, box.y, box.z});
    if (longest > 0) {
        const double bar = round_length(longest / 4);
        // For a unit cube a quarter is 0.25, rounded down to 0.2, and at 162.6 pixels per unit the
        // bar is 33 pixels long.
        const int bar_pixels = int(bar * scale + 0.5);
        fill_rect(picture, 10, y + 5, 10 + bar_pixels, y + 9, TEXT);
        fill_rect(picture, 10, y + 1, 12, y + 13, TEXT);
        fill_rect(picture, 8 + bar_pixels, y + 1, 10 + bar_pixels, y + 13, TEXT);
        draw_text(picture, 20 + bar_pixels, y, format_length(bar) + " (the grey box is the prim)", TEXT);
    }
    return picture;
}
