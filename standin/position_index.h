// The vertices of an object by their exact position.
//
// Open addressing in one flat array: a lookup is one or two cache lines
// however large the object grows, where a node-based table costs a miss
// per bucket and per node.  Several vertices may stand at one point.
#pragma once

#include "../host/ac_records.h"

#include <cstdint>
#include <cstring>
#include <vector>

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
        for (size_t i = home(key);; i = next(i))
            if (!slots_[i].vertex) {
                if (slots_[i].dead)
                    --dead_;
                slots_[i] = slot{key, vertex, false};
                ++live_;
                return;
            }
    }
    // Takes out the entry of `vertex` under `key`; false if there is none.
    bool erase(position_key key, ac_vertex *vertex)
    {
        if (slots_.empty())
            return false;
        for (size_t i = home(key); slots_[i].vertex || slots_[i].dead; i = next(i))
            if (slots_[i].vertex == vertex && slots_[i].key == key) {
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
    // Calls visit(vertex) for each vertex indexed under `key`.
    template <typename F>
    void for_each_at(position_key key, F visit) const
    {
        if (slots_.empty())
            return;
        for (size_t i = home(key); slots_[i].vertex || slots_[i].dead; i = next(i))
            if (slots_[i].vertex && slots_[i].key == key)
                visit(slots_[i].vertex);
    }
    size_t size() const { return live_; }

private:
    struct slot {
        position_key key;
        ac_vertex *vertex;  // null: free, or dead if `dead`
        bool dead;
    };
    size_t home(position_key k) const
    {
        uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
        h ^= (h >> 29) + k.y * 0xBF58476D1CE4E5B9ull;
        h ^= (h >> 31) + k.z * 0x94D049BB133111EBull;
        h ^= h >> 32;
        return static_cast<size_t>(h) & (slots_.size() - 1);
    }
    size_t next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
    void bury(size_t i)
    {
        slots_[i].vertex = nullptr;
        slots_[i].dead = true;
        --live_;
        ++dead_;
    }
    void grow()
    {
        std::vector<slot> old;
        old.swap(slots_);
        size_t size = 16;
        while (size < 4 * (live_ + 1))
            size *= 2;
        slots_.assign(size, slot{{0, 0, 0}, nullptr, false});
        live_ = dead_ = 0;
        for (const slot &s : old)
            if (s.vertex)
                insert(s.key, s.vertex);
    }
    std::vector<slot> slots_;
    size_t live_ = 0, dead_ = 0;
};
