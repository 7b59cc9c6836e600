/*
 * Records names by appending each one to a growing text block and putting its offset into a hash
 * table that starts empty and doubles as needed. Look-ups and additions go through one probe,
 * which yields either the name's slot or the empty slot where it would go. Since slots hold
 * offsets and not pointers, the text block can be moved without touching the table. A record must
 * be initialised before any other call.
 */
#include "written_names.h"

#include <assert.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// The slot count must be a power of two, because probing masks the hash instead of dividing;
// doubling keeps it one.
enum {
    FIRST_CAPACITY = 4096,
    FIRST_SLOTS = 64,
};

static unsigned char folded(unsigned char c)
{
#ifdef _WIN32
    if (c >= 'A' && c <= 'Z')
        return (unsigned char)(c - 'A' + 'a');
#endif
    return c;
}

static bool same_file_name(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        const unsigned char x = folded((unsigned char)*a), y = folded((unsigned char)*b);
        if (x != y)
            return false;
        if (x == '\0')
            return true;
    }
}

// FNV-1a over the bytes as compared, in 32 bits (the 32-bit Windows build
// has no helper for wider products).
static size_t name_hash(const char *name)
{
    uint32_t h = 2166136261u;
    for (; *name; ++name) {
        // Folding here matches the comparison, so names that compare equal start probing at the
        // same slot.
        h ^= folded((unsigned char)*name);
        h *= 16777619u;
    }
    return (size_t)h;
}

void written_names_init(written_names *names)
{
    assert(names);
    names->text = NULL;
    names->used = 0;
    names->capacity = 0;
    names->slots = NULL;
    names->slot_count = 0;
    names->count = 0;
}

static written_name_slot *find_slot(const written_names *names, const char *name)
{
    if (names->slot_count == 0)
        return NULL;
    const size_t mask = names->slot_count - 1;
    // Ends only at a match or an empty slot, so it relies on the table never being full.
    for (size_t i = name_hash(name) & mask;; i = (i + 1) & mask) {
        written_name_slot *slot = &names->slots[i];
        if (slot->at == 0 || same_file_name(names->text + slot->at - 1, name))
            return slot;
    }
}

bool written_names_contain(const written_names *names, const char *name)
{
    assert(names && name);
    const written_name_slot *slot = find_slot(names, name);
    return slot && slot->at != 0;
}

int *written_names_next_number(written_names *names, const char *name)
{
    assert(names && name);
    written_name_slot *slot = find_slot(names, name);
    // Points into the slot array, so an addition that grows the table leaves it dangling.
    return slot && slot->at != 0 ? &slot->next_number : NULL;
}

// The table at least twice the names, so that every probe ends soon.
static bool make_room_for_one_more(written_names *names)
{
    // With 64 slots the 32nd name still fits (2 * 32 = 64); the 33rd needs 66 and doubles the
    // table to 128.
    if (2 * (names->count + 1) <= names->slot_count)
        return true;
    const size_t slot_count = names->slot_count ? 2 * names->slot_count : (size_t)FIRST_SLOTS;
    if (slot_count > (size_t)-1 / sizeof(written_name_slot))
        return false;
    written_name_slot *slots = (written_name_slot *)calloc(slot_count, sizeof(written_name_slot));
    if (!slots)
        return false;
    for (size_t i = 0; i < names->slot_count; ++i) {
        const written_name_slot old = names->slots[i];
        if (old.at == 0)
            continue;
        // The masks differ, so each name is placed afresh; all are distinct, so the first empty
        // slot will do.
        size_t k = name_hash(names->text + old.at - 1) & (slot_count - 1);
        while (slots[k].at != 0)
            k = (k + 1) & (slot_count - 1);
        slots[k] = old;
    }
    free(names->slots);
    names->slots = slots;
    names->slot_count = slot_count;
    return true;
}

bool written_names_add(written_names *names, const char *name)
{
    assert(names && name && !written_names_contain(names, name));
    const size_t size = strlen(name) + 1;
    if (!make_room_for_one_more(names))
        return false;
    if (names->capacity - names->used < size) {
        // Doubling keeps the copying linear in all the names together.
        size_t capacity = names->capacity ? names->capacity : (size_t)FIRST_CAPACITY;
        // With 4000 of 4096 bytes used, a 200-byte name finds 96 free and takes the capacity to
        // 8192.
        while (capacity - names->used < size) {
            if (capacity > (size_t)-1 / 2)
                return false;
            capacity *= 2;
        }
        char *text = (char *)malloc(capacity);
        if (!text)
            return false;
        if (names->used)
            memcpy(text, names->text, names->used);
        free(names->text);
        names->text = text;
        names->capacity = capacity;
    }
    memcpy(names->text + names->used, name, size);
    written_name_slot *slot = find_slot(names, name);
    // After "ab" at offset 0 (stored as 1), three bytes are used and the next name stores 4.
    slot->at = names->used + 1;
    slot->next_number = 2;
    names->used += size;
    ++names->count;
    return true;
}

void written_names_free(written_names *names)
{
    assert(names);
    free(names->text);
    free(names->slots);
    written_names_init(names);
}
