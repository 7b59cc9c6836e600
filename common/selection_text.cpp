// Selections of surfaces as users write them (selection_text.h).
#include "selection_text.h"

#include "printable.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// 1 to 9 decimal digits: enough for any surface index, and no overflow.
static bool parse_count(const char *text, size_t length, long *value)
{
    // An empty text is refused here, and this is what rejects "#" without a number, the open range
    // "3-" and the empty item in "1,,2".
    if (length == 0 || length > 9)
        return false;
    long n = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        n = n * 10 + (text[i] - '0');
    }
    *value = n;
    return true;
}

// Text quoted in an error: shown printable, cut after 100 bytes.
struct shown_text {
    char text[PRINTABLE_ROOM(100)];
};

// Returned by value, so that one snprintf can quote several texts: each call has a buffer of its
// own, which lives until the end of the full expression that uses it.
static struct shown_text shown(const char *text, size_t length)
{
    struct shown_text s;
    printable_text(text, length, 100, s.text, sizeof s.text);
    return s;
}

// The object part: its index into *mesh.
static bool find_object(const char *name, size_t length, const char *selection, size_t selection_length,
                        const struct selection_model *model, int *mesh, char *error)
{
    // The caller has refused an empty name, so there is a first byte to read. A leading '#' means
    // an index in every case, so an object whose own name begins with it can be reached only by
    // number.
    if (name[0] == '#') {
        long k = 0;
        if (!parse_count(name + 1, length - 1, &k)) {
            snprintf(error, SELECTION_ERROR_MAX,
                     "malformed object \"%s\" in \"%s\": expected #k with k a number from 0",
                     shown(name, length).text, shown(selection, selection_length).text);
            return false;
        }
        // Compared as long, before the cast to int. In a model without mesh objects even #0 ends
        // here.
        if (k >= model->mesh_count) {
            snprintf(error, SELECTION_ERROR_MAX,
                     "no mesh object %s: the model has %d mesh objects, counted from #0 depth first",
                     shown(name, length).text, model->mesh_count);
            return false;
        }
        *mesh = (int)k;
        return true;
    }
    int found = 0;
    // The loop goes on after a match, since the number of objects sharing the name decides between
    // success and the ambiguity error.
    for (int i = 0; i < model->mesh_count; ++i) {
        size_t own_length = 0;
        const char *own = model->mesh_name(model->model, i, &own_length);
        // Lengths are compared first, so memcmp stays within both names. found++ runs only on a
        // match, and *mesh keeps the first one.
        if (own && own_length == length && memcmp(own, name, length) == 0 && found++ == 0)
            *mesh = i;
    }
    if (found == 0) {
        snprintf(error, SELECTION_ERROR_MAX,
                 "no mesh object named \"%s\" in the model (use #k for the k-th mesh object)",
                 shown(name, length).text);
        return false;
    }
    if (found > 1) {
        snprintf(error, SELECTION_ERROR_MAX, "%d mesh objects are named \"%s\"; use #k to pick one", found,
                 shown(name, length).text);
        return false;
    }
    return true;
}

// Hands on index `i` unless it was chosen before.  Each surface's mark is
// one bit of `chosen`, so a list of many "*" costs no more than one.
static bool choose(unsigned char *chosen, long i, long *chosen_count, bool (*add)(void *, int), void *list)
{
    // Index 13, for example, has its mark in byte 1, bit 5.
    unsigned char *mark = chosen + i / 8;
    const unsigned char bit = (unsigned char)(1u << (i % 8));
    if (*mark & bit)
        return true;
    *mark |= bit;
    ++*chosen_count;
    return add(list, (int)i);
}

// Indices go to `add` while the list is still being read, so a false result may leave some in
// `list`: with 4 surfaces, "0,99" hands on 0 and then fails.
bool parse_selection(const char *selection, size_t length, const struct selection_model *model, int *mesh,
                     bool (*add)(void *list, int index), void *list, char *error)
{
    error[0] = '\0';
    const char *colon = nullptr;
    // Searched from the end, so a name may itself hold colons: "a:b:3" is surface 3 of "a:b".
    for (size_t i = length; i > 0 && !colon; --i)
        if (selection[i - 1] == ':')
            colon = selection + i - 1;
    if (!colon || colon == selection || colon + 1 == selection + length) {
        snprintf(error, SELECTION_ERROR_MAX,
                 "malformed selection \"%s\": expected OBJECT:SURFACES, e.g. \"#0:4\" or \"box:0-3,7\"",
                 shown(selection, length).text);
        return false;
    }
    const char *name = selection;
    const size_t name_length = (size_t)(colon - selection);
    const char *surfaces = colon + 1;
    const size_t surfaces_length = length - name_length - 1;
    if (!find_object(name, name_length, selection, length, model, mesh, error))
        return false;
    const long count = model->surface_count(model->model, *mesh);
    // Calloc'd memory of this size comes zeroed from the system page by
    // page as it is touched, so naming a few surfaces of a large object
    // costs a few pages.
    unsigned char *chosen = (unsigned char *)calloc((size_t)count / 8 + 1, 1);
    // The extra byte has room for the marks after the last whole eight, and keeps the size above
    // zero for an object without surfaces.
    if (!chosen)
        return false;
    long chosen_count = 0;
    bool everything = false, ok = true;
    size_t start = 0;
    // The equality lets a trailing comma count: in "0," the second item starts at 2, the length,
    // and is refused as empty.
    while (ok && start <= surfaces_length) {
        const char *item = surfaces + start;
        size_t item_length = 0;
        while (start + item_length < surfaces_length && item[item_length] != ',')
            ++item_length;
        start += item_length + 1;
        const bool all = item_length == 1 && item[0] == '*';
        const char *dash = nullptr;
        for (size_t i = 0; i < item_length && !dash; ++i)
            if (item[i] == '-')
                dash = item + i;
        long first = 0, last = 0;
        // With no surfaces, "*" gives last = -1, so the loop below adds nothing and the selection
        // succeeds empty.
        if (all) {
            first = 0;
            last = count - 1;
        } else if (dash ? parse_count(item, (size_t)(dash - item), &first)
                              && parse_count(dash + 1, item_length - (size_t)(dash - item) - 1, &last)
                              && first <= last
                        : parse_count(item, item_length, &first) && (last = first, true)) {
            // Checking `last` is enough: `first` is not above it, and parsed numbers are not
            // negative.
            if (last >= count) {
                snprintf(error, SELECTION_ERROR_MAX,
                         "surface index %ld in \"%s\" is out of range: %s has %ld surfaces, 0 to %ld", last,
                         shown(selection, length).text, shown(name, name_length).text, count, count - 1);
                ok = false;
                break;
            }
        } else {
            snprintf(error, SELECTION_ERROR_MAX,
                     "malformed surface list \"%s\" in \"%s\": expected indices, ranges a-b (a <= b) or *, "
                     "separated by commas",
                     shown(surfaces, surfaces_length).text, shown(selection, length).text);
            ok = false;
            break;
        }
        // Tested after the item is parsed, so a wrong item behind "*" is still reported.
        if (everything)
            continue;  // every surface is in already, in its first order
        for (long i = first; i <= last && ok; ++i)
            ok = choose(chosen, i, &chosen_count, add, list);
        // Only distinct indices are counted, so "0-3" on 4 surfaces sets this just as "*" does.
        if (chosen_count == count)
            everything = true;
    }
    free(chosen);
    return ok;
}
