/*
 * Writes the view records out as one HTML page. The JSON text is built from the inside out, grids
 * within prims within objects, with numeric arrays and PNG bytes carried as base64. view_page_html
 * then puts it, the title and the scripts at markers in the built-in template. A prim's map and a
 * triangle's corners are written as indices into neighbouring arrays, so the order of those arrays
 * must be kept.
 */
#include "view_page.h"

#include "json_text.h"
#include "view_assets.h"

#include <cstring>

namespace {

// Binary arrays travel as base64 text in the page's JSON: a third more
// than the bytes, against three to four times as much as decimal numbers,
// and the page turns them back into typed arrays without parsing numbers.
std::string base64(const void *data, size_t size)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto *bytes = static_cast<const unsigned char *>(data);
    std::string text;
    // The exact length: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    // Tested as i + 2 < size because size - 2 would wrap for fewer than two bytes.
    for (; i + 2 < size; i += 3) {
        // Three bytes make 24 bits, read as four numbers of six: "Man" is 0x4D616E, giving 19, 22,
        // 5 and 46, and so "TWFu".
        const unsigned v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        text += {digits[v >> 18], digits[v >> 12 & 63], digits[v >> 6 & 63], digits[v & 63]};
    }
    // One or two bytes are left. Missing bits are zero and "=" fills up the four: "M" gives "TQ=="
    // and "Ma" gives "TWE=".
    if (i < size) {
        const unsigned v = bytes[i] << 16 | (i + 1 < size ? bytes[i + 1] << 8 : 0);
        text += {digits[v >> 18], digits[v >> 12 & 63], i + 1 < size ? digits[v >> 6 & 63] : '=', '='};
    }
    return text;
}

template <typename T>
std::string base64_of(const std::vector<T> &values)
{
    // The elements go out as they lie in memory, so T must be a plain number type, and the reader
    // must expect its width and this machine's byte order. The quotes belong to the result; an
    // empty vector gives a pair of quotes.
    return "\"" + base64(values.data(), values.size() * sizeof(T)) + "\"";
}

std::string json_triple(point3 p)
{
    return "[" + json_number(p.x) + ", " + json_number(p.y) + ", " + json_number(p.z) + "]";
}

std::string grid_json(const view_grid &grid)
{
    // Laid flat as x, y, z, so that the text does not depend on how sculpt_vec3 is laid out.
    std::vector<float> positions;
    positions.reserve(grid.mesh.positions.size() * 3);
    for (const sculpt_vec3 &p : grid.mesh.positions)
        positions.insert(positions.end(), {p.x, p.y, p.z});
    const std::vector<uint32_t> triangles(grid.triangles.begin(), grid.triangles.end());
    return "{\"level\": " + std::to_string(grid.level) + ", \"mirror\": " + (grid.mirror ? "true" : "false")
           + ", \"invert\": " + (grid.invert ? "true" : "false")
           + ", \"placeholder\": " + (grid.placeholder ? "true" : "false")
           + ", \"s\": " + std::to_string(grid.mesh.s_segments) + ", \"t\": " + std::to_string(grid.mesh.t_segments)
           + ", \"positions\": " + base64_of(positions) + ", \"triangles\": " + base64_of(triangles)
           + ", \"distance\": " + (grid.distance.empty() ? "null" : base64_of(grid.distance)) + "}";
}

std::string prim_json(const view_prim &prim)
{
    // Without a measurement both figures are null, so that their initial 0 is not read as a
    // perfect fit.
    std::string text = "{\"type\": \"" + std::string(sculpt_type_name(prim.type))
                       + "\", \"map\": " + std::to_string(prim.map) + ", \"viewer\": \""
                       + (prim.refused ? "refused" : "accepted") + "\", \"largest\": "
                       + (prim.measured ? json_number(prim.largest_percent) : "null")
                       + ", \"rms\": " + (prim.measured ? json_number(prim.rms_percent) : "null") + ", \"grids\": [";
    for (size_t i = 0; i < prim.grids.size(); ++i)
        text += (i ? ",\n" : "\n") + grid_json(prim.grids[i]);
    return text + "]}";
}

std::string object_json(const view_object &object)
{
    std::string text = "{\"object\": " + (object.named ? json_string(object.name) : std::string("null"))
                       + ", \"size\": " + json_triple(object.size) + ", \"position\": "
                       + json_triple(object.position) + ", \"best\": "
                       + (object.ranked ? "\"" + std::string(sculpt_type_name(object.best)) + "\"" : "null")
                       + ", \"advice\": [";
    for (size_t i = 0; i < object.advice.size(); ++i)
        text += (i ? ", " : "") + json_string(object.advice[i]);
    text += "], \"maps\": [";
    // Written in order and without gaps, since a prim's "map" is an index into this array.
    for (size_t i = 0; i < object.maps.size(); ++i) {
        const view_map &map = object.maps[i];
        text += std::string(i ? ", " : "") + "{\"file\": " + json_string(map.file)
                + ", \"width\": " + std::to_string(map.width) + ", \"height\": " + std::to_string(map.height)
                + ", \"png\": " + base64_of(map.png) + "}";
    }
    text += "], \"model\": ";
    if (object.model_indices.empty())
        text += "null";
    else
        text += "{\"positions\": " + base64_of(object.model_positions) + ", \"indices\": "
                + base64_of(object.model_indices) + "}";
    text += ", \"prims\": [";
    for (size_t i = 0; i < object.prims.size(); ++i)
        text += (i ? ",\n" : "\n") + prim_json(object.prims[i]);
    return text + "]}";
}

// Text inside an HTML element: the characters markup gives a meaning escaped.
std::string html_text(const std::string &text)
{
    std::string out;
    // One pass over the source, so the "&" of an entity just added is not escaped again.
    for (char c : text)
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    return out;
}

// Puts `with` where `marker` stands in `page` (once).
void fill(std::string &page, const char *marker, std::string_view with)
{
    // A page without the marker is left as it is, with no error.
    const size_t at = page.find(marker);
    if (at != std::string::npos)
        page.replace(at, std::strlen(marker), with);
}

}  // namespace

std::string view_page_html(const view_page &page)
{
    // The title is escaped twice over, in two ways: as JSON here and as HTML text for its marker
    // below.
    std::string data = "{\"title\": " + json_string(page.title) + ", \"has_model\": "
                       + (page.has_model ? "true" : "false") + ", \"type\": \""
                       + (page.each_best ? "best" : sculpt_type_name(page.type)) + "\", \"objects\": [";
    for (size_t i = 0; i < page.objects.size(); ++i)
        data += (i ? ",\n" : "\n") + object_json(page.objects[i]);
    // The replacement that follows can run over the finished text: "</" occurs in this JSON inside
    // strings alone, where "\/" reads as "/". The search resumes 3 characters on, past what was
    // just put in.
    data += "]}";
    // A script element ends at the first "</" of "</script", wherever it
    // stands; written "<\/", it is the same JSON and ends nothing.
    for (size_t at = data.find("</"); at != std::string::npos; at = data.find("</", at + 3))
        data.replace(at, 2, "<\\/");

    std::string html(view_page_template());
    // The data goes in last, so that no marker is looked for inside it.
    fill(html, "@title@", html_text(page.title));
    fill(html, "@three-revision@", view_three_revision());
    fill(html, "/*@three@*/", view_three_js());
    fill(html, "/*@orbit-controls@*/", view_orbit_controls_js());
    fill(html, "/*@viewer@*/", view_viewer_js());
    fill(html, "/*@data@*/", data);
    return html;
}
