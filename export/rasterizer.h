// The triangle rasterizer: fills a triangle into a raster of 3-byte pixels
// and interpolates three channels linearly between its corners.
//
// The bytes it writes are fixed by IEEE double arithmetic in one operation
// order: sample positions are not pixel centres, every sample goes to the
// nearest pixel by floor(v + 0.5), and every accumulator advances by
// repeated addition, never as start plus n times the step.  The sculpt map
// averages these bytes, so changing any of that changes written files.
#pragma once

// One triangle corner: map column and row (in pixels, not rounded) and the
// three channel values, nominally 0 to 1, for bytes 0, 1 and 2 of a pixel.
struct corner_record {
    double x, y;
    double c0, c1, c2;
};

// Draws the triangle a, b, c (any order, any winding) into `map`, which holds
// width x height pixels of 3 bytes, row after row.  Pixels outside the
// raster are left out one by one; the map is only written, never read.
// A triangle with a coordinate that is not finite or whose pixel index
// would not fit a 32-bit integer is left out whole.
void draw_triangle(corner_record a, corner_record b, corner_record c, unsigned char *map, int width,
                   int height);

// draw_triangle on corners that stay where they are, for the exporter's
// own calls, so that no corner record is copied on the way.
void draw_triangle_at(const corner_record &a, const corner_record &b, const corner_record &c,
                      unsigned char *map, int width, int height);

// Draws a triangle with one horizontal edge, walking rows from p0.y towards
// larger y: either p0 is the apex and p1-p2 the edge (p1.y == p2.y), or
// p0-p1 is the edge and p2 the apex.  Any other arrangement draws nothing.
void fill_triangle_half(corner_record p0, corner_record p1, corner_record p2, unsigned char *map, int width,
                        int height);

// The value of `sum` after `count` times `sum = sum + step` in doubles, bit
// for bit, computed in far fewer steps.  `count` is a whole number below
// 2^53, passed as a double so that 32-bit builds need no 64-bit integer
// arithmetic from the run-time library.
double repeated_addition(double sum, double step, double count);
