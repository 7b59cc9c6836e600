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

// A figure of the prim (metres) to the millimetre, as the world's build
// panel takes it: rounded to three decimals, written with all three, and
// never "-0.000" (the model's 32-bit coordinates leave crumbs such as
// -5e-07 where the true figure is 0).
double to_millimetres(double value);
std::string figure_text(double value);
// "X x Y x Z" and "X, Y, Z".
std::string prim_size_text(point3 size);
std::string prim_position_text(point3 position);

// The three figures of a size or a position as a JSON array, each rounded
// as figure_text rounds it.
std::string prim_figures_json(point3 figures);

// The share of the prim's area that folds inward (map_assessment.h) as a
// cell, "0.0%", or "-" where it is not measured or the viewer shows a
// placeholder; and as JSON, null where it is not measured.
std::string folded_cell(const map_assessment &a);
std::string folded_json(const map_assessment &a);
