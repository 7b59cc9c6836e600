// A set of pointers, for testing membership in a long list.
//
// The host's records sit in its pools in the order they were made (the
// surfaces of a grid row by row, the caps of an extrusion one after
// another), and the records asked about one after another are mostly
// neighbours.  So the set keeps neighbouring addresses together: each 512
// bytes of address space has a home bucket of one cache line, and the
// buckets of one 64 KiB region lie side by side, the region's run placed
// by a hash.  A run of lookups then reads a few cache lines in order
// instead of one at random per lookup, which is the difference between the
// cache and main memory once the set outgrows the cache.
//
// Addresses packed closer than a bucket holds (an array of pointers, small
// nodes), or two regions whose runs coincide, would overfill a home
// bucket: what does not fit goes to a bucket chosen by a full hash of the
// address, searched on from there, and the home bucket is marked so that
// lookups follow.  Such a set costs two cache misses a lookup instead of
// one, however the addresses fall.
#pragma once

#include "flat_array.h"

#include <cstddef>
#include <cstdint>

class pointer_set {
public:
    void insert(const void *p)
    {
        if (!p || contains(p))
            return;
        if (2 * (count_ + 1) > SLOTS * buckets_.size())
            grow();
        place(p);
    }
    bool contains(const void *p) const
    {
        if (!p || buckets_.empty())
            return false;
        const bucket &b = buckets_[home(p)];
        for (const void *q : b.slot)
            if (q == p)
                return true;
        // Only a full bucket can have sent an address elsewhere.
        if (!b.overflowed)
            return false;
        for (size_t i = spill(p);; i = next(i)) {
            const bucket &c = buckets_[i];
            for (const void *q : c.slot) {
                if (q == p)
                    return true;
                if (!q)
                    return false;
            }
        }
    }
    size_t size() const { return count_; }

private:
    enum {
        SLOTS = 7
    };
    // One cache line (in a large table, which is mapped on its own and so
    // page-aligned): seven addresses, filled from the front, and whether
    // one that was at home here had to go elsewhere.
    struct bucket {
        const void *slot[SLOTS];
        uintptr_t overflowed;
    };
    static uint64_t mix(uint64_t x)
    {
        x *= 0x9E3779B97F4A7C15ull;
        return x ^ (x >> 29);
    }
    size_t home(const void *p) const
    {
        const uintptr_t a = reinterpret_cast<uintptr_t>(p);
        const size_t run = static_cast<size_t>(mix(a >> 16) >> 20) * (65536 / 512);
        return (run + ((a & 0xffff) >> 9)) & (buckets_.size() - 1);
    }
    size_t spill(const void *p) const
    {
        return static_cast<size_t>(mix(reinterpret_cast<uintptr_t>(p) ^ 0xD6E8FEB86659FD93ull) >> 16)
               & (buckets_.size() - 1);
    }
    size_t next(size_t i) const { return (i + 1) & (buckets_.size() - 1); }
    static bool put(bucket &b, const void *p)
    {
        for (const void *&q : b.slot)
            if (!q) {
                q = p;
                return true;
            }
        return false;
    }
    // For an address not in the set.
    void place(const void *p)
    {
        ++count_;
        bucket &b = buckets_[home(p)];
        if (put(b, p))
            return;
        b.overflowed = 1;
        for (size_t i = spill(p);; i = next(i))
            if (put(buckets_[i], p))
                return;
    }
    void grow()
    {
        flat_array<bucket> old(std::move(buckets_));
        size_t size = 2;
        while (SLOTS * size < 4 * (count_ + 1))
            size *= 2;
        buckets_ = flat_array<bucket>(size, bucket{{}, 0});
        count_ = 0;
        for (size_t i = 0; i < old.size(); ++i)
            for (const void *q : old[i].slot)
                if (q)
                    place(q);
    }
    flat_array<bucket> buckets_;
    size_t count_ = 0;
};
