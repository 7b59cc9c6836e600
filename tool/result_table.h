// The table check and bake print their results in, and the prim's figures
// as both show them: one text for one figure, whichever command prints it.
#pragma once

#include "sculpt/map_assessment.h"
#include "sculpt/surface_distance.h"

#include <string>
#include <vector>

// Rows of cells in columns two spaces apart, each as wide as its widest cell.
void print_table(const std::vector<std::vector<std::string>> &rows);

// A deviation of `a` (its largest_percent or rms_percent) as a cell:
// "0.29%", or "-" where it says nothing of the prim in-world: nothing was
// measured, or the viewer refuses the map and shows a placeholder sphere in
// its place.  (--json gives the measure whatever the verdict, beside it.)
std::string deviation_cell(const map_assessment &a, double percent);

// A figure of the prim in 6 significant digits, 0 when it is within a
// millionth of `unit` of 0: the positions come from the model's 32-bit
// coordinates, whose rounding leaves such crumbs where the true figure is 0.
std::string figure_text(double value, double unit);
// "X x Y x Z" and "X, Y, Z", each figure in the unit of the prim's longest side.
std::string prim_size_text(point3 size);
std::string prim_position_text(point3 position, point3 size);

// The three figures of a size or a position as a JSON array.
std::string prim_figures_json(point3 figures);
