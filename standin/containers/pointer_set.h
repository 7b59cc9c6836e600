// A set of pointers, for testing membership in a long list.
//
// The host's records sit in its pools in the order they were made (the
// surfaces of a grid row by row, the caps of an extrusion one after
// another), and the records asked about one after another are mostly
// neighbours.  So the set keeps neighbouring addresses together: each 512
// bytes of address space has a home bucket of one cache line, and the
// buckets of one 64 KiB region lie side by side, the region's run placed
// by a hash.  A run of lookups then reads a few cache lines in order
// instead of one at random per lookup.  Addresses packed closer than a
// bucket holds (an array of pointers, small nodes), or two regions whose
// runs coincide, overfill a home bucket and go on to a bucket chosen by a
// full hash (see hash_table.h).
#pragma once

#include "standin/containers/hash_table.h"

#include <cstddef>
#include <cstdint>

struct address_regions {
    using key = const void *;
    using entry = const void *;

    static uint64_t mix(uint64_t x)
    {
        x *= 0x9E3779B97F4A7C15ull;
        return x ^ (x >> 29);
    }
    static uint32_t hash(const void *p)
    {
        return static_cast<uint32_t>(mix(reinterpret_cast<uintptr_t>(p)) >> 32);
    }
    static size_t home(const void *p, uint32_t)
    {
        const uintptr_t a = reinterpret_cast<uintptr_t>(p);
        const size_t run = static_cast<size_t>(mix(a >> 16) >> 20) * (65536 / 512);
        return run + ((a & 0xffff) >> 9);
    }
    static bool matches(const void *e, const void *p) { return e == p; }
    static const void *key_of(const void *e) { return e; }
    static void prefetch(const void *) {}
    // Sizes 2 * 4^k buckets: a set of 4^k members fills just under half of
    // it; one twice the size would hold the same members over twice the
    // memory, and members packed too close for their home buckets (a
    // spill each) would find fewer of their buckets in the cache.
    static constexpr size_t first_buckets = 2;
    // No tags: a pointer is compared as cheaply as a tag, and a bucket
    // holds seven of them instead of five, so that the records of a pool
    // (88 to 120 bytes each) fit in their home buckets.
    static constexpr bool tagged = false;
    static bool vacant(const void *e) { return e == nullptr; }
};

// A null pointer is never a member.
class pointer_set {
public:
    void insert(const void *p)
    {
        if (p)
            table_.find_or_insert(p, p);
    }
    bool contains(const void *p) const { return p && table_.find(p); }
    size_t size() const { return table_.size(); }

private:
    hash_table<address_regions> table_;
};
