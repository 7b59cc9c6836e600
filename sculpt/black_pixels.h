// Map pixels that nothing was drawn on, among those the viewer reads.
//
// The exporter leaves black every pixel that no texture coordinate of the
// model covers.  Black decodes to a corner of the prim's box, so each black
// pixel the viewer reads pulls a vertex out to that corner.  (A model point
// that truly sits at that corner of its box is black too; that is rare.)
#pragma once

#include "sculpt_decode.h"

struct black_pixel_count {
    int black = 0;  // distinct pixels read that are 0, 0, 0
    int read = 0;   // distinct pixels read
};
black_pixel_count count_black_pixels(const sculpt_image &image, const sculpt_options &options);
