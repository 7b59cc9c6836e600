// The vertices of an object by their exact position.
//
// Open addressing in one flat array of buckets, each one cache line.  The
// home bucket of a position keeps neighbouring positions together: each
// coordinate's float bits, less the low 16 of them, give a cell a few ulps
// of 2^16 wide (about 1/200 of the coordinate's magnitude), and cells next
// to each other along x have buckets next to each other.  An edit asks for
// positions one neighbour after another (the corners of a row of surfaces,
// each moved by one offset), so a run of lookups reads a few cache lines
// in order; a full hash of the position would hit the table at random, a
// miss to main memory per lookup once the table outgrows the cache.
//
// A cell with more vertices than a bucket holds (a dense mesh far from the
// origin, many vertices at one point) sends what does not fit to a bucket
// chosen by a full hash of the position, searched on from there, and marks
// its home bucket so that lookups follow: two cache misses a lookup
// instead of one, however the positions fall.  Several vertices may stand
// at one point.
#pragma once

#include "../host/ac_records.h"
#include "flat_array.h"

#include <cstdint>
#include <cstring>

// The exact bits of a position, as a key.  key_of folds -0.0 into 0.0, so
// two positions have the same key exactly when their floats compare equal
// (a position with a NaN equals nothing and is never looked up).
struct position_key {
    uint32_t x, y, z;
    bool operator==(const position_key &o) const { return x == o.x && y == o.y && z == o.z; }
};
position_key key_of(float x, float y, float z);

class position_index {
public:
    void insert(position_key key, ac_vertex *vertex)
    {
        if (2 * (live_ + dead_ + 1) > SLOTS * buckets_.size())
            grow();
        place(key, hash(key), vertex);
    }
    // Takes out the entry of `vertex` under `key`; false if there is none.
    bool erase(position_key key, ac_vertex *vertex)
    {
        bool erased = false;
        visit_slots(key, [&](bucket &b, int i) {
            if (b.vertex[i] != vertex)
                return false;
            bury(b, i);
            erased = true;
            return true;
        });
        return erased;
    }
    // Takes out the entry of `vertex` wherever it is (for a vertex moved
    // since it was indexed): a search of the whole table.
    void erase_anywhere(ac_vertex *vertex)
    {
        for (size_t n = 0; n < buckets_.size(); ++n)
            for (int i = 0; i < SLOTS; ++i)
                if (buckets_[n].vertex[i] == vertex) {
                    bury(buckets_[n], i);
                    return;
                }
    }
    // Calls visit(vertex) for each vertex indexed under `key`, and perhaps
    // for a vertex indexed under another key of the same 32-bit hash: the
    // caller compares positions, as it must anyway for a vertex moved since
    // it was indexed.
    template <typename F>
    void for_each_at(position_key key, F visit)
    {
        visit_slots(key, [&](bucket &b, int i) {
            visit(b.vertex[i]);
            return false;
        });
    }
    size_t size() const { return live_; }

private:
    enum {
        SLOTS = 5,
        RUN = 16
    };
    // One cache line (in a large table, which is mapped on its own and so
    // page-aligned).  A slot is free (no vertex, tag 0), live (a vertex and
    // its key's hash with the top bit set) or dead (no vertex, a tag): a
    // search runs on past a dead slot, and stops at a bucket with a free
    // one, since an entry sent on from its home bucket takes the first
    // slot it finds free or dead.
    struct bucket {
        ac_vertex *vertex[SLOTS];
        uint32_t tag[SLOTS];
        uint32_t overflowed;  // an entry at home here went on elsewhere
    };
    static constexpr uint32_t LIVE = uint32_t(1) << 31;

    static uint64_t mix(uint64_t h)
    {
        h *= 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 31);
    }
    static uint32_t hash(position_key k)
    {
        uint64_t h = mix(k.x);
        h = mix(h ^ k.y);
        h = mix(h ^ k.z);
        return static_cast<uint32_t>(h >> 32) | LIVE;
    }
    // Float bits in the order of the values they stand for, so that the
    // cells of near values are near.
    static uint32_t ordered(uint32_t bits) { return bits & 0x80000000u ? ~bits : bits | 0x80000000u; }
    // Cells 2^15 ulps wide: a unit from 256 to 512, 1/128 of a unit from
    // 2 to 4.  Sixteen cells side by side along x share a run of sixteen
    // buckets, and only the run is placed by a hash, so runs that cells
    // leave empty cost nothing and the load stays even.
    size_t home(position_key k) const
    {
        const uint64_t cx = ordered(k.x) >> 15, cy = ordered(k.y) >> 15, cz = ordered(k.z) >> 15;
        const uint64_t run = mix(mix(mix(cx >> 4) ^ cy) ^ cz) >> 32;
        return static_cast<size_t>(run * RUN + (cx & (RUN - 1))) & (buckets_.size() - 1);
    }
    size_t spill(uint32_t h) const { return static_cast<size_t>(mix(h)) & (buckets_.size() - 1); }
    size_t next(size_t n) const { return (n + 1) & (buckets_.size() - 1); }

    // Calls f(bucket, slot) for each live slot that may hold `key`, until f
    // returns true.
    template <typename F>
    void visit_slots(position_key key, F f)
    {
        if (buckets_.empty())
            return;
        const uint32_t h = hash(key);
        const size_t at_home = home(key);
        bucket &b = buckets_[at_home];
        for (int i = 0; i < SLOTS; ++i)
            if (b.tag[i] == h && b.vertex[i] && f(b, i))
                return;
        if (!b.overflowed)
            return;
        // The search on may pass the home bucket, already read (it is full,
        // so it never ends the search).
        for (size_t n = spill(h);; n = next(n)) {
            if (n == at_home)
                continue;
            bucket &c = buckets_[n];
            bool has_free = false;
            for (int i = 0; i < SLOTS; ++i) {
                if (c.tag[i] == h && c.vertex[i] && f(c, i))
                    return;
                has_free = has_free || c.tag[i] == 0;
            }
            if (has_free)
                return;
        }
    }
    // The first free or dead slot of the bucket, or -1.
    static int open_slot(const bucket &b)
    {
        for (int i = 0; i < SLOTS; ++i)
            if (!b.vertex[i])
                return i;
        return -1;
    }
    void place(position_key key, uint32_t h, ac_vertex *vertex)
    {
        size_t n = home(key);
        int i = open_slot(buckets_[n]);
        if (i < 0) {
            buckets_[n].overflowed = 1;
            for (n = spill(h); (i = open_slot(buckets_[n])) < 0; n = next(n)) {
            }
        }
        bucket &b = buckets_[n];
        if (b.tag[i] != 0)
            --dead_;
        b.vertex[i] = vertex;
        b.tag[i] = h;
        ++live_;
    }
    static void prefetch(const void *p)
    {
#if defined(__GNUC__)
        if (p)
            __builtin_prefetch(p);
#else
        (void)p;
#endif
    }
    void bury(bucket &b, int i)
    {
        b.vertex[i] = nullptr;  // the tag stays, marking it dead
        --live_;
        ++dead_;
    }
    void grow()
    {
        flat_array<bucket> old(std::move(buckets_));
        size_t size = 4;
        while (SLOTS * size < 4 * (live_ + 1))
            size *= 2;
        buckets_ = flat_array<bucket>(size, bucket{{}, {}, 0});
        live_ = dead_ = 0;
        // Each under the position it stands at now: one moved since it was
        // indexed is then found where it is.  The old table lists vertices
        // in no order of memory, so each one read would be a miss waited
        // for in turn; asking for those a few buckets on first lets the
        // misses overlap.
        enum {
            AHEAD = 4
        };
        for (size_t n = 0; n < old.size(); ++n) {
            if (n + AHEAD < old.size())
                for (int i = 0; i < SLOTS; ++i)
                    prefetch(old[n + AHEAD].vertex[i]);
            for (int i = 0; i < SLOTS; ++i)
                if (ac_vertex *v = old[n].vertex[i]) {
                    const position_key key = key_of(v->x, v->y, v->z);
                    place(key, hash(key), v);
                }
        }
    }
    flat_array<bucket> buckets_;
    size_t live_ = 0, dead_ = 0;
};
