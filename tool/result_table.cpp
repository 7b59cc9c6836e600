#include "result_table.h"

#include "json_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The columns a cell takes on a terminal: one a character, so a UTF-8 name
// (which printable() passes through as it is) counts its characters, not
// its bytes.  Continuation bytes (10xxxxxx) start no character.
size_t columns(const std::string &cell)
{
    size_t n = 0;
    for (unsigned char c : cell)
        n += (c & 0xc0) != 0x80;
    return n;
}

}  // namespace

void print_table(const std::vector<std::vector<std::string>> &rows)
{
    if (rows.empty())
        return;
    std::vector<size_t> width(rows[0].size(), 0);
    for (const auto &r : rows)
        for (size_t k = 0; k < r.size() && k < width.size(); ++k)
            width[k] = std::max(width[k], columns(r[k]));
    for (const auto &r : rows) {
        std::string line;
        for (size_t k = 0; k < r.size(); ++k)
            line += r[k] + (k + 1 < r.size() ? std::string(width[k] - columns(r[k]) + 2, ' ') : "");
        std::printf("%s\n", line.c_str());
    }
}

std::string deviation_cell(const map_assessment &a, double percent)
{
    if (!a.measured || a.viewer.refused)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", percent);
    return text;
}

double to_millimetres(double value)
{
    return std::round(value * 1000) / 1000 + 0.0;  // + 0.0: no sign on a rounded -0
}

std::string figure_text(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", to_millimetres(value));
    return text;
}

// A scale near the largest number makes figures past it: they are said to
// be so, not printed as "inf" or "nan" as if they were measures.
std::string prim_size_text(point3 size)
{
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || !std::isfinite(size.z))
        return "too large to measure";
    return figure_text(size.x) + " x " + figure_text(size.y) + " x " + figure_text(size.z);
}

std::string prim_position_text(point3 position)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return "too far to measure";
    return figure_text(position.x) + ", " + figure_text(position.y) + ", " + figure_text(position.z);
}

std::string prim_figures_json(point3 figures)
{
    const double values[3] = {to_millimetres(figures.x), to_millimetres(figures.y), to_millimetres(figures.z)};
    return json_numbers(values, 3);
}

std::string folded_cell(const map_assessment &a)
{
    if (!a.measured || !a.folds_measured || a.viewer.refused)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", a.folded_percent);
    return text;
}

std::string folded_json(const map_assessment &a)
{
    return a.measured && a.folds_measured ? json_number(a.folded_percent) : "null";
}
