// The vertices of an object by their exact position.
//
// Open addressing in one flat array: a lookup is one or two cache lines
// however large the object grows, where a node-based table costs a miss
// per bucket and per node.  Several vertices may stand at one point.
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
        if (2 * (live_ + dead_ + 1) > slots_.size())
            grow();
        const uint64_t h = hash(key);
        for (size_t i = home(h);; i = next(i))
            if (!slots_[i].vertex) {
                if (slots_[i].hash != FREE)
                    --dead_;
                slots_[i] = slot{vertex, h | LIVE};
                ++live_;
                return;
            }
    }
    // Takes out the entry of `vertex` under `key`; false if there is none.
    bool erase(position_key key, ac_vertex *vertex)
    {
        if (slots_.empty())
            return false;
        for (size_t i = home(hash(key)); slots_[i].hash != FREE; i = next(i))
            if (slots_[i].vertex == vertex) {
                bury(i);
                return true;
            }
        return false;
    }
    // Takes out the entry of `vertex` wherever it is (for a vertex moved
    // since it was indexed): a search of the whole table.
    void erase_anywhere(ac_vertex *vertex)
    {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].vertex == vertex) {
                bury(i);
                return;
            }
    }
    // Calls visit(vertex) for each vertex indexed under `key`, and perhaps
    // for a vertex indexed under another key of the same 63-bit hash: the
    // caller compares positions, as it must anyway for a vertex moved since
    // it was indexed.
    template <typename F>
    void for_each_at(position_key key, F visit) const
    {
        if (slots_.empty())
            return;
        const uint64_t h = hash(key) | LIVE;
        for (size_t i = home(h); slots_[i].hash != FREE; i = next(i))
            if (slots_[i].hash == h && slots_[i].vertex)
                visit(slots_[i].vertex);
    }
    size_t size() const { return live_; }

private:
    // Sixteen bytes a slot, four to a cache line: the vertex and its key's
    // hash with the top bit set.  A free slot is all zero; a dead one keeps
    // a nonzero hash and no vertex, so searches run on past it.
    struct slot {
        ac_vertex *vertex;
        uint64_t hash;
    };
    static constexpr uint64_t FREE = 0;
    static constexpr uint64_t LIVE = uint64_t(1) << 63;
    static uint64_t hash(position_key k)
    {
        uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
        h ^= (h >> 29) + k.y * 0xBF58476D1CE4E5B9ull;
        h ^= (h >> 31) + k.z * 0x94D049BB133111EBull;
        h ^= h >> 32;
        return h;
    }
    size_t home(uint64_t h) const { return static_cast<size_t>(h) & (slots_.size() - 1); }
    size_t next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
    void bury(size_t i)
    {
        slots_[i].vertex = nullptr;  // the hash stays, marking it dead
        --live_;
        ++dead_;
    }
    void grow()
    {
        flat_array<slot> old(std::move(slots_));
        size_t size = 16;
        while (size < 4 * (live_ + 1))
            size *= 2;
        slots_ = flat_array<slot>(size, slot{nullptr, FREE});
        live_ = dead_ = 0;
        for (size_t i = 0; i < old.size(); ++i)
            if (old[i].vertex) {
                size_t j = home(old[i].hash);
                while (slots_[j].vertex)
                    j = next(j);
                slots_[j] = old[i];
                ++live_;
            }
    }
    flat_array<slot> slots_;
    size_t live_ = 0, dead_ = 0;
};
