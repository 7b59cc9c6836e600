/*
 * Takes lines from the front of a piece for as long as they pass, writing only to the caller's
 * arrays. The start pointer moves on only past a vertex line or a surface taken whole, so the
 * place returned never lies inside a half-read surface.
 */
#include "standin/model_files/ac_plain_lines.h"

#include "standin/model_files/fast_parse.h"
#include "standin/scene/scene.h"

const char *parse_plain_vertices(const char *p, const char *e, float *xyz, size_t room, size_t *lines)
{
    size_t n = 0;
    const char *lf;
    // The room is tested before the parse, which writes straight into xyz.
    while (n < room && (lf = fast_parse::floats_line(p, e, xyz + 3 * n, 3))) {
        ++n;
        p = lf + 1;
    }
    *lines = n;
    return p;
}

const char *parse_plain_surfaces(const char *p, const char *e, const plain_surface_limits &limits,
                                 plain_surface *surfaces, size_t room, size_t *count, plain_corner *corners,
                                 size_t corner_room, size_t *corner_count)
{
    size_t n = 0, used = 0;
    while (n < room) {
        plain_surface s;
        const char *q = p, *lf;
        if (!(lf = fast_parse::surf_flags_line(q, e, &s.flags)) || (s.flags & SURFACE_TYPE_MASK) > 2)
            break;
        q = lf + 1;
        long value;
        if (!(lf = fast_parse::keyword_and_count_line(q, e, "mat", &value)) || value >= limits.material_limit)
            break;
        // Nothing is lost in 16 bits as long as material_limit is at most 65536.
        s.material = static_cast<uint16_t>(value);
        q = lf + 1;
        // The count the reader's quick path takes: no more corners than the
        // rest of the file could hold, six bytes the shortest line.
        if (!(lf = fast_parse::keyword_and_count_line(q, e, "refs", &value)) || value > limits.most_corners)
            break;
        // Bytes up to the end of the refs line: with 100 left and 40 taken, 60 remain, enough for
        // 10 corners. The difference stops at 0, as an unsigned one would wrap.
        const uint64_t taken = static_cast<uint64_t>(lf + 1 - limits.counted_from);
        const uint64_t after = limits.bytes_left > taken ? limits.bytes_left - taken : 0;
        if (static_cast<uint64_t>(value) > after / 6 || static_cast<size_t>(value) > corner_room - used)
            break;
        s.corners = static_cast<uint16_t>(value);
        q = lf + 1;
        // Corners land past those counted so far; if the surface fails midway, used stays put and
        // they don't count.
        plain_corner *c = corners + used;
        bool plain = true;
        for (long k = 0; k < value; ++k) {
            long index;
            float uv[2];
            if (!(lf = fast_parse::index_and_floats_line(q, e, &index, uv, 2))
                || index > limits.highest_vertex) {
                // The break leaves only the corner loop, so the flag ends the outer one.
                plain = false;
                break;
            }
            c[k] = plain_corner{static_cast<uint32_t>(index), uv[0], uv[1]};
            q = lf + 1;
        }
        if (!plain)
            break;
        surfaces[n++] = s;
        used += s.corners;
        p = q;
    }
    *count = n;
    *corner_count = used;
    return p;
}
