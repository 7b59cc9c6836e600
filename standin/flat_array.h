// A fixed-length array of plain values for the host's large lookup tables.
//
// The tables of an object with hundreds of thousands of records span tens of
// megabytes, and a lookup lands on a random slot: with 4 KiB pages nearly
// every lookup then misses the TLB as well as the cache, which makes a large
// edit cost several times more per record than a small one.  An array of
// 2 MiB or more is therefore asked for on huge pages (Linux's transparent
// huge pages, granted when the system allows them), which leaves a table of
// 64 MiB with 32 pages, few enough for the TLB to hold them all.  A smaller
// array comes from malloc as usual.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

template <typename T>
class flat_array {
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "a flat_array holds plain values only");

public:
    flat_array() = default;
    // `size` copies of `fill`.
    flat_array(size_t size, const T &fill) : data_(allocate(size)), size_(size)
    {
        for (size_t i = 0; i < size; ++i)
            data_[i] = fill;
    }
    ~flat_array() { std::free(data_); }
    flat_array(flat_array &&other) noexcept : data_(other.data_), size_(other.size_)
    {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    flat_array &operator=(flat_array &&other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    flat_array(const flat_array &) = delete;
    flat_array &operator=(const flat_array &) = delete;

    T &operator[](size_t i) { return data_[i]; }
    const T &operator[](size_t i) const { return data_[i]; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    static T *allocate(size_t size)
    {
        if (size == 0)
            return nullptr;
        if (size > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        size_t bytes = size * sizeof(T);
        void *p = nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        const size_t huge = size_t(1) << 21;
        if (bytes >= huge) {
            // aligned_alloc wants a multiple of the alignment; the huge
            // page advice covers whole pages only.
            bytes = (bytes + huge - 1) & ~(huge - 1);
            p = std::aligned_alloc(huge, bytes);
            if (p)
                madvise(p, bytes, MADV_HUGEPAGE);  // advice only: failing is harmless
        }
#endif
        if (!p)
            p = std::malloc(bytes);
        if (!p)
            throw std::bad_alloc();
        return static_cast<T *>(p);
    }

    T *data_ = nullptr;
    size_t size_ = 0;
};
