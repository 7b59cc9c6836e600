/*
 * Keeps names packed back to back in one growing heap block, which a lookup walks from the start,
 * name by name. Adding does not check for duplicates, so a caller that wants distinct names asks
 * written_names_contain first. A record must go through written_names_init before any other call,
 * since the others read its fields.
 */
#include "written_names.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

enum {
    FIRST_CAPACITY = 4096,
};

static bool same_file_name(const char *a, const char *b)
{
#ifdef _WIN32
    for (;; ++a, ++b) {
        unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
        if (x >= 'A' && x <= 'Z')
            x = (unsigned char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = (unsigned char)(y - 'A' + 'a');
        if (x != y)
            return false;
        // Both bytes are equal here, so a zero means both names ended together.
        if (x == '\0')
            return true;
    }
#else
    return strcmp(a, b) == 0;
#endif
}

void written_names_init(written_names *names)
{
    assert(names);
    names->text = NULL;
    names->used = 0;
    names->capacity = 0;
}

bool written_names_contain(const written_names *names, const char *name)
{
    assert(names && name);
    for (size_t at = 0; at < names->used; at += strlen(names->text + at) + 1)
        if (same_file_name(names->text + at, name))
            return true;
    return false;
}

bool written_names_add(written_names *names, const char *name)
{
    assert(names && name);
    const size_t size = strlen(name) + 1;
    // Subtracting cannot wrap, since used never exceeds capacity; used + size could.
    if (names->capacity - names->used < size) {
        // Doubling keeps the copying linear in all the names together.
        size_t capacity = names->capacity ? names->capacity : (size_t)FIRST_CAPACITY;
        // With 4,090 of 4,096 bytes used, a 10-byte name doubles the capacity once, to 8,192.
        while (capacity - names->used < size) {
            if (capacity > (size_t)-1 / 2)
                return false;
            capacity *= 2;
        }
        char *text = (char *)malloc(capacity);
        if (!text)
            return false;
        // An empty record has a null text, which memcpy must not be given.
        if (names->used)
            memcpy(text, names->text, names->used);
        free(names->text);
        names->text = text;
        names->capacity = capacity;
    }
    memcpy(names->text + names->used, name, size);
    names->used += size;
    return true;
}

void written_names_free(written_names *names)
{
    assert(names);
    free(names->text);
    written_names_init(names);
}
