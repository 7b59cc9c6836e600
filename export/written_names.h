// The file names one export has written so far, so that no object's map
// takes a name an earlier object's map has: two objects named alike, or
// named so that they are alike once the characters no file name can carry
// are replaced, would otherwise write one file and lose the first map.
// The names are kept in one block of text, found through a hash table of
// their places in it, so that a look-up costs the same however many names
// an export has written.  The record lives on the plug-in's heap for one
// export and is freed at its end.
#pragma once

#include <stddef.h>

struct written_name_slot {
    size_t at;        // the name's place in `text` plus one; 0 for an empty slot
    int next_number;  // the least number the name's numbered forms may still be free from
};

struct written_names {
    char *text;  // the names one after another, each ending in its zero byte
    size_t used;
    size_t capacity;
    written_name_slot *slots;  // open addressing, a power of two of them
    size_t slot_count;
    size_t count;
};

// An empty record; it holds no memory until a name is added.
void written_names_init(written_names *names);

// Whether `name` is in the record.  Windows' file names ignore the case of
// ASCII letters, so on Windows the comparison does too.
bool written_names_contain(const written_names *names, const char *name);

// Adds `name`, which the record does not hold; false when there is no
// memory for it (the record is as it was).
bool written_names_add(written_names *names, const char *name);

// For a name in the record, the number its numbered forms are tried from:
// every number below it gave a name already written, and since names are
// only ever added, it stays so.  Null for a name not in the record.
int *written_names_next_number(written_names *names, const char *name);

// Gives the record's memory back; the record is empty again.
void written_names_free(written_names *names);
