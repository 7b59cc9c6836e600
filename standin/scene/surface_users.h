// The surfaces that use one vertex, in the order they came to use it.
//
// Most vertices have a handful (four in a grid of quads, six in one of
// triangles), so up to six live in the vertex record itself.  Adding or
// removing a surface reads its corners' lists; kept on the heap, each list
// would be an allocation of its own and a cache miss beyond the vertex
// record, where the walk round a surface is already reading.  A vertex of
// more users moves them to the heap.
#pragma once

#include "host/ac_records.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

class surface_users {
public:
    surface_users() = default;
    ~surface_users()
    {
        if (on_heap())
            std::free(heap_);
    }
    surface_users(const surface_users &) = delete;
    surface_users &operator=(const surface_users &) = delete;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    ac_surface *operator[](size_t i) const
    {
        assert(i < size_);
        return data()[i];
    }
    ac_surface *back() const { return (*this)[size_ - 1]; }
    ac_surface *const *begin() const { return data(); }
    ac_surface *const *end() const { return data() + size_; }

    void push_back(ac_surface *s)
    {
        if (size_ == capacity_)
            grow();
        data()[size_++] = s;
    }
    // Keeps the order of the others.  A list on the heap that has shrunk
    // to half of what the record holds moves back into it: a vertex whose
    // users rose for a while (an extrusion adds walls before it takes out
    // what they replace) would otherwise cost a second cache miss on every
    // later visit.  Half, so that a count going up and down by one near
    // the limit does not allocate and free each time.
    void erase_at(size_t i)
    {
        assert(i < size_);
        ac_surface **d = data();
        std::memmove(d + i, d + i + 1, (size_ - i - 1) * sizeof *d);
        --size_;
        if (on_heap() && size_ <= INLINE / 2) {
            ac_surface **heap = heap_;
            std::memcpy(inline_, heap, size_ * sizeof *heap);
            std::free(heap);
            capacity_ = INLINE;
        }
    }

private:
    enum : uint32_t {
        INLINE = 6
    };
    bool on_heap() const { return capacity_ > INLINE; }
    ac_surface **data() { return on_heap() ? heap_ : inline_; }
    ac_surface *const *data() const { return on_heap() ? heap_ : inline_; }
    void grow()
    {
        if (capacity_ > UINT32_MAX / 2)
            throw std::bad_alloc();
        const uint32_t capacity = 2 * capacity_;
        ac_surface **moved = static_cast<ac_surface **>(on_heap()
                                                            ? std::realloc(heap_, capacity * sizeof *heap_)
                                                            : std::malloc(capacity * sizeof *heap_));
        if (!moved)
            throw std::bad_alloc();
        if (!on_heap())
            std::memcpy(moved, inline_, size_ * sizeof *moved);
        heap_ = moved;
        capacity_ = capacity;
    }

    uint32_t size_ = 0, capacity_ = INLINE;
    union {
        ac_surface *inline_[INLINE];
        ac_surface **heap_;
    };
};
