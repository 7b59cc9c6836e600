/*
 * Draws the surface's triangles in texture space onto a blank map, then counts the drawn pixels of
 * each block. Both passes share that map, so a pixel drawn twice still counts once.
 */
#include "exporter_coverage.h"

#include "export/position_map.h"
#include "export/rasterizer.h"
#include "export/write_sculpt_map.h"

#include <cstddef>

std::vector<int> exporter_block_coverage(const textured_surface &surface)
{
    // Every corner at channel value 1: whatever the rasterizer draws holds
    // 255, and nothing else does.  The passes' factors are the exporter's.
    std::vector<unsigned char> map(POSITION_MAP_BYTES, 0);
    // The i + 2 bound skips an incomplete last triangle and copes with no corners.
    for (double factor : {517.12, 512.0})
        for (size_t i = 0; i + 2 < surface.corners.size(); i += 3) {
            corner_record c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = corner_record{surface.corners[i + k].u * factor, surface.corners[i + k].v * factor, 1,
                                     1, 1};
            draw_triangle(c[0], c[1], c[2], map.data(), POSITION_MAP_SIZE, POSITION_MAP_SIZE);
        }
    // With 512 over 64 a block is 8 pixels wide, so pixel (17, 9) falls in block (2, 1), entry 66.
    const int block = POSITION_MAP_SIZE / SCULPT_MAP_SIZE;
    std::vector<int> coverage(size_t(SCULPT_MAP_SIZE) * SCULPT_MAP_SIZE, 0);
    for (int y = 0; y < POSITION_MAP_SIZE; ++y)
        for (int x = 0; x < POSITION_MAP_SIZE; ++x)
            if (map[size_t(y) * POSITION_MAP_ROW_BYTES + 3 * size_t(x)] == 255)
                ++coverage[size_t(y / block) * SCULPT_MAP_SIZE + x / block];
    return coverage;
}
