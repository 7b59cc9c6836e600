// The vertices of an object by their exact position.
//
// The home bucket of a position keeps neighbouring positions together:
// each coordinate's float bits, less the low 15 of them, give a cell 2^15
// ulps wide (a unit from 256 to 512, 1/128 of a unit from 2 to 4), and
// cells next to each other along x have buckets next to each other.  An edit asks for positions one
// neighbour after another (the corners of a row of surfaces, each moved by
// one offset), so a run of lookups reads a few cache lines in order; a
// full hash of the position would hit the table at random, a miss to main
// memory per lookup once the table outgrows the cache.
//
// A cell with more vertices than a bucket holds (a dense mesh far from the
// origin, many vertices at one point) sends what does not fit on to a
// bucket chosen by a full hash (see hash_table.h).  Several vertices may
// stand at one point.  The table files a vertex by its key's hash only and
// keeps no position of its own: a lookup may also give a vertex of another
// position with the same 32-bit hash, or one moved since it was filed, so
// the caller compares positions, as it must anyway.
#pragma once

#include "host/ac_records.h"
#include "standin/containers/hash_table.h"

#include <cstdint>

// The exact bits of a position, as a key.  key_of folds -0.0 into 0.0, so
// two positions have the same key exactly when their floats compare equal
// (a position with a NaN equals nothing and is never looked up).
struct position_key {
    uint32_t x, y, z;
    bool operator==(const position_key &o) const { return x == o.x && y == o.y && z == o.z; }
};
position_key key_of(float x, float y, float z);

struct position_cells {
    using key = position_key;
    using entry = ac_vertex *;

    static uint64_t mix(uint64_t h)
    {
        h *= 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 31);
    }
    static uint32_t hash(const key &k) { return static_cast<uint32_t>(mix(mix(mix(k.x) ^ k.y) ^ k.z) >> 32); }
    // Float bits in the order of the values they stand for, so that the
    // cells of near values are near.
    static uint32_t ordered(uint32_t bits) { return bits & 0x80000000u ? ~bits : bits | 0x80000000u; }
    // Sixteen cells side by side along x share a run of sixteen buckets,
    // and only the run is placed by a hash, so runs that cells leave empty
    // cost nothing and the load stays even.
    static size_t home(const key &k, uint32_t)
    {
        enum {
            CELL_BITS = 15,
            RUN = 16
        };
        const uint64_t cx = ordered(k.x) >> CELL_BITS, cy = ordered(k.y) >> CELL_BITS,
                       cz = ordered(k.z) >> CELL_BITS;
        const uint64_t run = mix(mix(mix(cx >> 4) ^ cy) ^ cz) >> 32;
        return static_cast<size_t>(run * RUN + (cx & (RUN - 1)));
    }
    static bool matches(ac_vertex *, const key &) { return true; }
    // Under the position a vertex stands at now, so that one moved since it
    // was filed is found where it is once the table is rebuilt.
    static key key_of(ac_vertex *v) { return ::key_of(v->x, v->y, v->z); }
    // Sizes 4^k buckets: measured on grids of 4^k vertices (bench/host),
    // the other sequence leaves those tables twice as full, with longer
    // searches from the cells that overfill their buckets.
    static constexpr size_t first_buckets = 4;
    // Tags, so that a vertex is read only when its position's hash agrees.
    static constexpr bool tagged = true;
    static void prefetch(ac_vertex *v)
    {
#if defined(__GNUC__)
        __builtin_prefetch(v);
#else
        (void)v;
#endif
    }
};

using position_index = hash_table<position_cells>;
