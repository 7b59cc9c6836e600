// The scene as text: every object, vertex, surface and corner in list
// order, each 32-bit float as its bits, so that two scenes are the same
// exactly when their texts are.
#include "host_scene.h"

struct text_buffer {
    // Once something is appended, data ends in a terminator that length does not count, so it can
    // be used as a string at any time.
    char *data;
    size_t length, capacity;
};

static void append(text_buffer *text, const char *format, ...)
{
    char line[160];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // A line that does not fit in 160 bytes with its terminator ends the process; cutting it could
    // make two different scenes give the same text.
    if (length < 0 || (size_t)length >= sizeof line)
        abort();
    if (text->length + (size_t)length + 1 > text->capacity) {
        // One doubling is enough, since a line is under 160 bytes and the first block has 65536.
        size_t capacity = text->capacity ? text->capacity * 2 : 65536;
        char *data = (char *)malloc(capacity);
        if (!data)
            abort();
        if (text->data)
            memcpy(data, text->data, text->length);
        free(text->data);
        text->data = data;
        text->capacity = capacity;
    }
    memcpy(text->data + text->length, line, (size_t)length + 1);
    text->length += (size_t)length;
}

// Copying the bytes keeps differences that comparing or printing floats can hide: 1.0 gives
// 3f800000, while 0.0 and -0.0 give 00000000 and 80000000.
static unsigned bits(float value)
{
    uint32_t word;
    memcpy(&word, &value, 4);
    return (unsigned)word;
}

static void dump_object(text_buffer *text, ac_object *object, int depth)
{
    append(text, "object %d type %d name %s vertices %d surfaces %d children %d\n", depth, object->type,
           object->name ? object->name : "(none)", list_count(object->vertices), list_count(object->surfaces),
           list_count(object->children));
    for (ac_list *node = object->vertices; node; node = node->next) {
        ac_vertex *v = (ac_vertex *)node->item;
        append(text, "v %08x %08x %08x\n", bits(v->x), bits(v->y), bits(v->z));
    }
    for (ac_list *node = object->surfaces; node; node = node->next) {
        ac_surface *s = (ac_surface *)node->item;
        // The last number is the surface's place in the selection, so the order of selecting
        // counts as well; it is negative for a surface not selected.
        append(text, "s %u col %u flags %x normal %08x %08x %08x selected %d\n", (unsigned)s->num_vertices,
               (unsigned)s->col, host_of(s)->flags, bits(s->normal.x), bits(s->normal.y), bits(s->normal.z),
               list_index_of(selection, s));
        for (ac_list *c = s->vertices; c; c = c->next) {
            ac_svertex *corner = (ac_svertex *)c->item;
            // A corner names its vertex by position in the object's list, not by address, so equal
            // scenes in different memory give equal text.
            append(text, "  %d %08x %08x\n", list_index_of(object->vertices, corner->vertex), bits(corner->u),
                   bits(corner->v));
        }
    }
    for (ac_list *node = object->children; node; node = node->next)
        dump_object(text, (ac_object *)node->item, depth + 1);
}

// The root must not be null. The caller gets the malloc'd text and has to free it.
char *scene_dump(ac_object *root)
{
    text_buffer text = {nullptr, 0, 0};
    append(&text, "scene\n");
    dump_object(&text, root, 0);
    return text.data;
}
