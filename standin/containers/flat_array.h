// A fixed-length array of plain values for the host's large lookup tables.
//
// The tables of an object with hundreds of thousands of records span tens of
// megabytes, and a lookup lands on a random slot: with 4 KiB pages nearly
// every lookup then misses the TLB as well as the cache, which makes a large
// edit cost several times more per record than a small one.  An array of
// 2 MiB or more is therefore asked for on huge pages (Linux's transparent
// huge pages, granted when the system allows them), which leaves a table of
// 64 MiB with 32 pages, few enough for the TLB to hold them all.  Such an
// array is mapped on its own; a smaller one comes from malloc as usual.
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
    // `size` values as the memory came (zero for a mapped array, anything
    // for one from malloc), for a caller that writes each before reading
    // it.  No page of it is touched here, so the pages of a large array
    // become resident only as they are first written.
    struct unfilled_type {};
    static constexpr unfilled_type unfilled{};
    flat_array(size_t size, unfilled_type) : data_(allocate(size)), size_(size) {}
    // `size` copies of `fill`.
    flat_array(size_t size, const T &fill) : data_(allocate(size)), size_(size)
    {
        for (size_t i = 0; i < size; ++i)
            data_[i] = fill;
    }
    ~flat_array() { release(data_, size_); }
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
    static constexpr size_t HUGE_PAGE = size_t(1) << 21;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A large array is mapped afresh rather than taken from malloc, which
    // would hand back heap pages already mapped small.
    static bool mapped(size_t size)
    {
        return size * sizeof(T) >= HUGE_PAGE;
    }
    static size_t mapped_bytes(size_t size)
    {
        return (size * sizeof(T) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    }
#else
    static bool mapped(size_t)
    {
        return false;
    }
#endif

    static T *allocate(size_t size)
    {
        if (size == 0)
            return nullptr;
        if (size > static_cast<size_t>(-1) / sizeof(T) - HUGE_PAGE)
            throw std::bad_alloc();
        void *p = nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (mapped(size)) {
            p = mmap(nullptr, mapped_bytes(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            madvise(p, mapped_bytes(size), MADV_HUGEPAGE);  // advice only: failing is harmless
            return static_cast<T *>(p);
        }
#endif
        // malloc aligns for every standard type; an over-aligned T (a record
        // pool's slots may be) takes aligned_alloc, whose size is a whole
        // number of alignments.  Both are given back with free.
        if (alignof(T) > alignof(std::max_align_t))
            p = std::aligned_alloc(alignof(T), (size * sizeof(T) + alignof(T) - 1) & ~(alignof(T) - 1));
        else
            p = std::malloc(size * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T *>(p);
    }

    static void release(T *data, size_t size)
    {
        if (!data)
            return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (mapped(size)) {
            munmap(data, mapped_bytes(size));
            return;
        }
#endif
        std::free(data);
    }

    T *data_ = nullptr;
    size_t size_ = 0;
};
