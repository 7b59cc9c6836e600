// The host's one hash table: open addressing over buckets of one cache line,
// the probing written once, where a key lives and what it matches left to a
// policy per use (in the manner of meshoptimizer's hashLookup).
//
// A bucket holds a few entries and, in a tagged table, a 32-bit tag beside
// each: 0 for a free slot, DEAD for one whose entry was erased, else the
// key's hash with the top bit set.  A lookup compares tags first, so an
// entry whose key must be read through a pointer (a vertex's position) is
// read only when the hashes agree.  A table whose entries are their own
// keys (a set of pointers) goes without tags and so holds more entries to
// a bucket; it marks a free slot by a vacant entry and cannot erase.
//
// Each key has a home bucket, which the policy chooses.  A policy that
// hashes the key in full spreads keys evenly; one that keeps neighbouring
// keys in neighbouring buckets (positions by cell, records by address
// region) lets a run of lookups for neighbours read a few cache lines in
// order instead of one at random each, the difference between the cache
// and main memory once the table outgrows the cache.  Keys packed closer
// than a bucket holds would overfill their home: what does not fit goes to
// a bucket chosen by a full hash of the key and searched on from there, and
// the home bucket is marked so that lookups follow.  Such keys cost two
// cache misses a lookup instead of one, however they fall.
//
// A search on from the spill bucket runs past full buckets and stops at one
// with a free slot: an entry sent on takes the first free or dead slot from
// there, and slots only become free again when the table is rebuilt.  The
// table is rebuilt before live and dead slots together fill half of it, so
// a search always ends, with room for four times the live entries: it is
// between an eighth and a half full.  A fuller table sends more entries on
// from crowded homes and makes the searches on longer, which costs more
// than the memory saved.  Growth so quadruples the table, and the sizes it
// runs through are its first size times powers of four: the policy picks
// the first size, which decides how full a table of a given count is.
// Several entries may share a key.
//
// A policy gives:
//   using key = ...; using entry = ...;   plain values
//   static uint32_t hash(const key &);     a full hash (its top bit is unused)
//   static size_t home(const key &, uint32_t hash);  any size_t, reduced
//                                          here to a bucket index
//   static bool matches(const entry &, const key &);  for an entry whose tag
//                                          equals the key's
//   static key key_of(const entry &);      the key an entry is filed under
//                                          when the table is rebuilt
//   static void prefetch(const entry &);   ahead of key_of, when that reads
//                                          memory (else does nothing)
//   static constexpr size_t first_buckets; a power of two
//   static constexpr bool tagged;
//   static bool vacant(const entry &);     untagged only: true for a
//                                          value-initialised entry, false
//                                          for every entry added
#pragma once

#include "standin/containers/flat_array.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>

template <typename Policy>
class hash_table {
public:
    using key = typename Policy::key;
    using entry = typename Policy::entry;

    // Room for `count` entries in all without growing.
    void reserve(size_t count)
    {
        if (2 * count > SLOTS * buckets_.size())
            rebuild(buckets_for(2 * count));
    }
    // Adds an entry under `k`, beside any already there.
    entry &insert(const key &k, const entry &e)
    {
        if (2 * (live_ + dead_ + 1) > SLOTS * buckets_.size())
            rebuild(buckets_for(4 * (live_ + 1)));
        return place(k, hash_of(k), e);
    }
    // The entry under `k`, or null.
    entry *find(const key &k)
    {
        entry *found = nullptr;
        visit(k, [&](bucket &b, int i) {
            found = &b.slot[i];
            return true;
        });
        return found;
    }
    const entry *find(const key &k) const { return const_cast<hash_table *>(this)->find(k); }
    // The entry under `k`, added as `made` if there is none.
    entry &find_or_insert(const key &k, const entry &made)
    {
        entry *found = find(k);
        return found ? *found : insert(k, made);
    }
    // Calls f(entry) for each entry under `k` until it returns true.
    template <typename F>
    void for_each(const key &k, F f)
    {
        visit(k, [&](bucket &b, int i) { return f(b.slot[i]); });
    }
    // Takes out the first entry under `k` for which pred(entry) holds;
    // false if there is none.
    template <typename P>
    bool erase(const key &k, P pred)
    {
        static_assert(TAGGED, "only a tagged table can erase");
        bool erased = false;
        visit(k, [&](bucket &b, int i) {
            if (!pred(b.slot[i]))
                return false;
            bury(b, i);
            erased = true;
            return true;
        });
        return erased;
    }
    // Takes out the first entry for which pred(entry) holds, wherever it
    // is (for an entry whose key has changed since it was filed): a search
    // of the whole table.
    template <typename P>
    bool erase_anywhere(P pred)
    {
        static_assert(TAGGED, "only a tagged table can erase");
        for (size_t n = 0; n < buckets_.size(); ++n)
            for (int i = 0; i < SLOTS; ++i)
                if (is_live(buckets_[n], i) && pred(buckets_[n].slot[i])) {
                    bury(buckets_[n], i);
                    return true;
                }
        return false;
    }
    // Asks the cache for the bucket where `k` lives, ahead of a lookup, an
    // insertion or an erasure of it: a walk over many keys then has several
    // misses under way at once instead of one after another.
    void prefetch(const key &k) const
    {
#if defined(__GNUC__)
        if (!buckets_.empty())
            __builtin_prefetch(&buckets_[home(k, hash_of(k))], 1);
#else
        (void)k;
#endif
    }
    // Calls f(entry) for every entry, in no particular order.
    template <typename F>
    void for_all(F f) const
    {
        for (size_t n = 0; n < buckets_.size(); ++n)
            for (int i = 0; i < SLOTS; ++i)
                if (is_live(buckets_[n], i))
                    f(buckets_[n].slot[i]);
    }
    size_t size() const
    {
        return live_;
    }

private:
    static constexpr uint32_t LIVE = uint32_t(1) << 31, DEAD = 1;
    static constexpr size_t LINE = 64;
    static constexpr bool TAGGED = Policy::tagged;
    enum : int {
        SLOTS = int((LINE - sizeof(uint32_t)) / (sizeof(entry) + (TAGGED ? sizeof(uint32_t) : 0)))
    };
    static_assert(SLOTS >= 2, "an entry must leave room for two in a cache line");
    static_assert(Policy::first_buckets > 0 && (Policy::first_buckets & (Policy::first_buckets - 1)) == 0,
                  "the first size must be a power of two");
    // One cache line (in a large table, which is mapped on its own and so
    // page-aligned).
    struct tagged_bucket {
        entry slot[SLOTS];
        uint32_t tag[SLOTS];
        uint32_t overflowed;  // an entry at home here went on elsewhere
    };
    struct plain_bucket {
        entry slot[SLOTS];
        uint32_t overflowed;
    };
    using bucket = typename std::conditional<TAGGED, tagged_bucket, plain_bucket>::type;
    static_assert(sizeof(bucket) <= LINE, "a bucket must fit a cache line");

    static bool is_live(const bucket &b, int i)
    {
        if constexpr (TAGGED)
            return (b.tag[i] & LIVE) != 0;
        else
            return !Policy::vacant(b.slot[i]);
    }
    static bool is_free(const bucket &b, int i)
    {
        if constexpr (TAGGED)
            return b.tag[i] == 0;
        else
            return Policy::vacant(b.slot[i]);
    }
    // Whether slot i may hold an entry of the key of hash h.
    static bool may_hold(const bucket &b, int i, uint32_t h)
    {
        if constexpr (TAGGED)
            return b.tag[i] == h;
        else
            return (void)h, !Policy::vacant(b.slot[i]);
    }
    static uint32_t hash_of(const key &k)
    {
        return Policy::hash(k) | LIVE;
    }
    static uint64_t mix(uint64_t h)
    {
        h *= 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 31);
    }
    size_t mask() const
    {
        return buckets_.size() - 1;
    }
    size_t home(const key &k, uint32_t h) const
    {
        return Policy::home(k, h & ~LIVE) & mask();
    }
    size_t spill(uint32_t h) const
    {
        return static_cast<size_t>(mix(h)) & mask();
    }
    size_t next(size_t n) const
    {
        return (n + 1) & mask();
    }
    // Buckets for `slots` slots: a power of two, so that a bucket index is
    // a mask of a hash, and at least the policy's first size.
    static size_t buckets_for(size_t slots)
    {
        size_t size = Policy::first_buckets;
        while (SLOTS * size < slots)
            size *= 2;
        return size;
    }

    // Calls f(bucket, slot) for each live slot that may hold `k`, until f
    // returns true.
    template <typename F>
    void visit(const key &k, F f)
    {
        if (buckets_.empty())
            return;
        const uint32_t h = hash_of(k);
        const size_t at_home = home(k, h);
        bucket &b = buckets_[at_home];
        for (int i = 0; i < SLOTS; ++i)
            if (may_hold(b, i, h) && Policy::matches(b.slot[i], k) && f(b, i))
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
                if (may_hold(c, i, h) && Policy::matches(c.slot[i], k) && f(c, i))
                    return;
                has_free = has_free || is_free(c, i);
            }
            if (has_free)
                return;
        }
    }
    // The first free or dead slot of the bucket, or -1.
    static int open_slot(const bucket &b)
    {
        for (int i = 0; i < SLOTS; ++i)
            if (!is_live(b, i))
                return i;
        return -1;
    }
    entry &place(const key &k, uint32_t h, const entry &e)
    {
        size_t n = home(k, h);
        int i = open_slot(buckets_[n]);
        if (i < 0) {
            buckets_[n].overflowed = 1;
            for (n = spill(h); (i = open_slot(buckets_[n])) < 0; n = next(n)) {
            }
        }
        bucket &b = buckets_[n];
        b.slot[i] = e;
        if constexpr (TAGGED) {
            if (b.tag[i] == DEAD)
                --dead_;
            b.tag[i] = h;
        } else {
            assert(!Policy::vacant(e) && "a vacant entry cannot be added");
        }
        ++live_;
        return b.slot[i];
    }
    void bury(bucket &b, int i)
    {
        static_assert(TAGGED, "only a tagged table can erase");
        b.tag[i] = DEAD;
        --live_;
        ++dead_;
    }
    void rebuild(size_t size)
    {
        flat_array<bucket> old(std::move(buckets_));
        buckets_ = flat_array<bucket>(size, bucket{});
        live_ = dead_ = 0;
        // Each entry under the key it has now.  When that key is read
        // through a pointer, the old table lists the records in no order of
        // memory, so each read would be a miss waited for in turn; asking
        // for those a few buckets on first lets the misses overlap.
        enum {
            AHEAD = 4
        };
        for (size_t n = 0; n < old.size(); ++n) {
            if (n + AHEAD < old.size())
                for (int i = 0; i < SLOTS; ++i)
                    if (is_live(old[n + AHEAD], i))
                        Policy::prefetch(old[n + AHEAD].slot[i]);
            for (int i = 0; i < SLOTS; ++i)
                if (is_live(old[n], i)) {
                    const key k = Policy::key_of(old[n].slot[i]);
                    place(k, hash_of(k), old[n].slot[i]);
                }
        }
    }

    flat_array<bucket> buckets_;
    size_t live_ = 0, dead_ = 0;
};
