// Storage for the host's many small records of one type.
//
// Records made one after another (a grid read from a file, the walls and
// caps of an extrusion) sit one after another in large chunks, so a walk
// through an object's chains reads memory in order, as the cache and the
// prefetcher like.  From malloc they would come back, once a scene had
// been freed, in the reverse order of freeing and interleaved with every
// other size, and a walk through a large object would miss the cache on
// nearly every record.
//
// A freed record's slot is reused first.  Once every record of the type is
// freed (a scene replaced, the last model closed) the next scene is laid
// out afresh from the first chunk, in the chunks the last one used: they
// are kept rather than given back, since a chunk of whole huge pages
// given back and asked for again costs the kernel zeroing every page of it
// on first touch, which for a large scene is a good part of what an edit
// costs.  So the pools hold, until exit, as much as the largest scene
// needed, as an allocator does; the chunks stay reachable from the pool,
// so a leak checker does not count them.
//
// Under AddressSanitizer, and when running under valgrind, each record is
// a separate allocation, so the leak checker still sees any single record
// nobody freed.  A build with QELMPRIMS_RECORDS_POISONED (AddressSanitizer
// with the pool kept, see the top CMakeLists.txt) checks the pool itself
// instead: every slot not handed out is poisoned, so reading or writing a
// record after its release, or through a pointer that strays into a slot
// never handed out, is reported where it happens, and releasing a record
// twice stops the program; leaks of single records are left to the other
// sanitized build.
//
// Host thread only, like every host function.
#pragma once

#include "standin/containers/flat_array.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QELMPRIMS_RECORDS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QELMPRIMS_RECORDS_ASAN 1
#endif
#endif

#if defined(QELMPRIMS_RECORDS_ASAN) && defined(QELMPRIMS_RECORDS_POISONED)
#include <sanitizer/asan_interface.h>

#include <cstdio>
#include <cstdlib>
#elif defined(QELMPRIMS_RECORDS_ASAN)
#define QELMPRIMS_RECORDS_SEPARATE 1
#else
#undef QELMPRIMS_RECORDS_POISONED
#endif

#if !defined(QELMPRIMS_RECORDS_SEPARATE) && defined(__has_include)
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define QELMPRIMS_RECORDS_VALGRIND 1
#endif
#endif

#if defined(QELMPRIMS_RECORDS_POISONED)
#define QELMPRIMS_POISON(address, size)   ASAN_POISON_MEMORY_REGION(address, size)
#define QELMPRIMS_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define QELMPRIMS_POISON(address, size)   ((void)(address), (void)(size))
#define QELMPRIMS_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

template <size_t Size, size_t Align>
class record_pool {
public:
#if defined(QELMPRIMS_RECORDS_SEPARATE)
    record_pool() = default;
#else
    record_pool() : separate_(under_valgrind()) {}
#endif
#if defined(QELMPRIMS_RECORDS_POISONED)
    // A pool's chunks are given back only by a pool made for a test: their
    // memory goes back to the allocator as it was taken.
    ~record_pool()
    {
        for (flat_array<slot> &chunk : chunks_)
            QELMPRIMS_UNPOISON(&chunk[0], chunk.size() * sizeof(slot));
    }
#endif
    record_pool(const record_pool &) = delete;
    record_pool &operator=(const record_pool &) = delete;

    // Whether records come from the pool's chunks rather than each from
    // operator new.
    bool pooled() const
    {
#if defined(QELMPRIMS_RECORDS_SEPARATE)
        return false;
#else
        return !separate_;
#endif
    }

    void *allocate()
    {
#if defined(QELMPRIMS_RECORDS_SEPARATE)
        return ::operator new(Size, std::align_val_t(Align));
#else
        if (separate_)
            return ::operator new(Size, std::align_val_t(Align));
        slot *s = free_;
        if (s) {
            QELMPRIMS_UNPOISON(s, sizeof(slot));
            free_ = s->next_free;
        } else {
            if (current_ == chunks_.size() || used_ == chunks_[current_].size())
                next_chunk();
            s = &chunks_[current_][used_++];
            QELMPRIMS_UNPOISON(s, sizeof(slot));
        }
        ++live_;
        return s->storage;
#endif
    }

    void release(void *record)
    {
#if defined(QELMPRIMS_RECORDS_SEPARATE)
        ::operator delete(record, std::align_val_t(Align));
#else
        if (separate_) {
            ::operator delete(record, std::align_val_t(Align));
            return;
        }
        if (!record)
            return;
        slot *s = reinterpret_cast<slot *>(record);
#if defined(QELMPRIMS_RECORDS_POISONED)
        if (__asan_address_is_poisoned(s)) {
            std::fprintf(stderr, "record_pool: record %p released twice, or never handed out\n", record);
            std::abort();
        }
#endif
        s->next_free = free_;
        free_ = s;
        QELMPRIMS_POISON(s, sizeof(slot));
        if (--live_ == 0) {
            free_ = nullptr;
            current_ = 0;
            used_ = 0;
        }
#endif
    }

private:
    union slot {
        slot *next_free;
        alignas(Align) unsigned char storage[Size];
    };
    // The current chunk is full (or there is none yet): the next kept one,
    // or a new one.
    void next_chunk()
    {
        if (current_ < chunks_.size())
            ++current_;
        if (current_ == chunks_.size())
            add_chunk();
        used_ = 0;
    }
    void add_chunk()
    {
        // From a page up, doubling, to 4 MiB: small scenes stay small, and
        // large ones get chunks of whole huge pages.  Each chunk holds as
        // many slots as fit in its power of two of bytes: a chunk a little
        // over 2 MiB would be mapped as 4 MiB, and the first record in its
        // second half would make a whole huge page resident.
        const size_t bytes = std::min(size_t(4096) << chunks_.size(), size_t(4) << 20);
        const size_t count = std::max(bytes / sizeof(slot), size_t(1));
        // Left unfilled: a slot is written when it is handed out, and the
        // chunk's pages past the last record handed out are never touched,
        // so a pool holds little more than its records.
        chunks_.emplace_back(count, flat_array<slot>::unfilled);
        QELMPRIMS_POISON(&chunks_.back()[0], count * sizeof(slot));
    }
#if !defined(QELMPRIMS_RECORDS_SEPARATE)
    // Fixed for the life of the process, so a record is freed the way it
    // was made.
    const bool separate_;
    static bool under_valgrind()
    {
#if defined(QELMPRIMS_RECORDS_VALGRIND)
        return RUNNING_ON_VALGRIND != 0;
#else
        return false;
#endif
    }
#endif
    std::vector<flat_array<slot>> chunks_;
    slot *free_ = nullptr;
    size_t current_ = 0;  // the chunk being handed out; chunks_.size() if none
    size_t used_ = 0;     // slots handed out from it
    size_t live_ = 0;
};

// The pool of records of type T, made on first use and never destroyed:
// records may still be freed while other objects are destroyed at exit.
template <typename T>
record_pool<sizeof(T), alignof(T)> &pool_of()
{
    static auto *pool = new record_pool<sizeof(T), alignof(T)>;
    return *pool;
}
