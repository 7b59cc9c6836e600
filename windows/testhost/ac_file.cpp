/*
 * Reads an AC3D text model into a tree of objects and writes such a tree back out as text. Reading
 * loads the whole file, then one reader walks it line by line, holding the position, the current
 * line's words and the first failure, while functions that call each other descend through the
 * objects. Each object's rot and loc are combined with its parents' and applied to its vertices,
 * so the finished tree is in scene space. Writing builds the complete text in a growing buffer,
 * materials first and then the objects depth first, before the target file is replaced.
 */
#include "ac_file.h"

#include <errno.h>

#include "ac_numbers.h"
#include "common/replace_file.h"

namespace {

// --- a growing text ------------------------------------------------------
struct text_buffer {
    // Null until the first append. After that the text always ends in a zero byte, which length
    // does not count.
    char *data;
    size_t length, room;
};

// `bytes` must not point into the buffer itself, because growing frees the old block before the
// new bytes are copied in.
void append(text_buffer *text, const char *bytes, size_t count)
{
    if (text->length + count + 1 > text->room) {
        // Room doubles from 4096 until the text and its terminator fit: with 4000 bytes held,
        // adding 200 needs 4201, so the room becomes 8192.
        size_t room = text->room ? text->room : 4096;
        while (text->length + count + 1 > room)
            room *= 2;
        char *data = (char *)malloc(room);
        if (!data)
            abort();
        if (text->length)
            memcpy(data, text->data, text->length);
        free(text->data);
        text->data = data;
        text->room = room;
    }
    memcpy(text->data + text->length, bytes, count);
    text->length += count;
    text->data[text->length] = '\0';
}

void append_text(text_buffer *text, const char *s)
{
    append(text, s, strlen(s));
}

// The digits are filled in from the end of the array backwards, lowest first, so -120 stores 0, 2,
// 1 and then the sign, and the finished part starts at `at`.
void append_int(text_buffer *text, long value)
{
    // By hand: msvcrt's printf predates "%lld".
    char digits[24];
    int at = (int)sizeof digits;
    // Negating in unsigned arithmetic also works for the lowest long, whose positive counterpart
    // does not fit in a long.
    unsigned long magnitude = value < 0 ? 0 - (unsigned long)value : (unsigned long)value;
    // The loop runs at least once, so zero is written as "0" and not as nothing.
    do {
        digits[--at] = (char)('0' + (unsigned)(magnitude % 10));
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        digits[--at] = '-';
    append(text, digits + at, sizeof digits - (size_t)at);
}

void append_float(text_buffer *text, float value)
{
    char digits[FLOAT_TEXT_MAX];
    append(text, digits, (size_t)format_float(value, digits));
}

// Spaces go only between the values; the caller writes whatever separates them from the text
// around.
void append_floats(text_buffer *text, const float *values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i)
            append(text, " ", 1);
        append_float(text, values[i]);
    }
}

// A string in double quotes; a double quote inside is saved as a single
// one, since the format has no escapes.
void append_quoted(text_buffer *text, const char *s)
{
    append(text, "\"", 1);
    // An offset and not a pointer, since append_text may move the buffer. It is taken after the
    // opening quote, so that the loop leaves that one alone.
    size_t start = text->length;
    append_text(text, s);
    for (size_t i = start; i < text->length; ++i)
        if (text->data[i] == '"')
            text->data[i] = '\'';
    append(text, "\"", 1);
}

// Takes a length because the source need not end in a zero byte: read_data copies straight out of
// the file's text. The caller owns the copy.
char *copy_of(const char *s, size_t length)
{
    char *copy = (char *)malloc(length + 1);
    if (!copy)
        abort();
    memcpy(copy, s, length);
    copy[length] = '\0';
    return copy;
}

// --- writing ---------------------------------------------------------------
const char *type_name(int type)
{
    switch (type) {
        case AC_OBJECT_WORLD:
            return "world";
        case AC_OBJECT_GROUP:
            return "group";
        case AC_OBJECT_LIGHT:
            return "light";
        // Meshes land here, as object_type reads "poly" as AC_OBJECT_MESH; so does a type without
        // a case of its own.
        default:
            return "poly";
    }
}

// Writes every property, defaults included, on one line of 22 words, well within the reader's
// MAX_WORDS. The doubled spaces do no harm, because split skips runs of blanks.
void put_material(text_buffer *out, const host_material *m)
{
    append_text(out, "MATERIAL ");
    append_quoted(out, m->name);
    append_text(out, " rgb ");
    append_floats(out, m->rgb, 3);
    append_text(out, "  amb ");
    append_floats(out, m->amb, 3);
    append_text(out, "  emis ");
    append_floats(out, m->emis, 3);
    append_text(out, "  spec ");
    append_floats(out, m->specular, 3);
    append_text(out, "  shi ");
    append_int(out, m->shi);
    append_text(out, "  trans ");
    append_float(out, m->trans);
    append_text(out, "\n");
}

// Writes one object and then, by recursion, its kids. Vertices must come before surfaces, because
// the reader looks up each ref among the vertices it already has, and "kids" must come last,
// because that line ends the object's body.
void put_object(text_buffer *out, ac_object *object)
{
    append_text(out, "OBJECT ");
    append_text(out, type_name(object->type));
    append_text(out, "\n");
    if (object->name) {
        append_text(out, "name ");
        append_quoted(out, object->name);
        append_text(out, "\n");
    }
    if (object->data) {
        append_text(out, "data ");
        // The byte count lets the data hold line breaks and quotes unchanged. The line break
        // written after it is not counted; read_data takes it as the blank rest of the line.
        append_int(out, (long)object->data_length);
        append_text(out, "\n");
        append(out, object->data, object->data_length);
        append_text(out, "\n");
    }
    if (object->texture) {
        append_text(out, "texture ");
        append_quoted(out, object->texture);
        append_text(out, "\n");
    }
    if (object->has_texrep) {
        append_text(out, "texrep ");
        append_floats(out, object->texrep, 2);
        append_text(out, "\n");
    }
    if (object->has_texoff) {
        append_text(out, "texoff ");
        append_floats(out, object->texoff, 2);
        append_text(out, "\n");
    }
    if (object->has_crease) {
        append_text(out, "crease ");
        append_float(out, object->crease);
        append_text(out, "\n");
    }
    // Vertices and kids were moved by the rot and loc as they were read.
    if (!object->vertices && !object->children) {
        // For an empty object these are the only record of where it stands. With vertices or kids
        // they would move the contents a second time when the file is read again.
        if (object->has_rot) {
            append_text(out, "rot ");
            append_floats(out, object->rot, 9);
            append_text(out, "\n");
        }
        if (object->has_loc) {
            append_text(out, "loc ");
            append_floats(out, object->loc, 3);
            append_text(out, "\n");
        }
    }
    if (object->url) {
        append_text(out, "url ");
        append_quoted(out, object->url);
        append_text(out, "\n");
    }
    const int vertices = list_count(object->vertices);
    if (vertices > 0) {
        append_text(out, "numvert ");
        append_int(out, vertices);
        append_text(out, "\n");
        int i = 0;
        for (ac_list *n = object->vertices; n; n = n->next, ++i) {
            ac_vertex *v = (ac_vertex *)n->item;
            // Numbers the vertices in list order, which is how refs name them, so this loop has to
            // run before the surfaces are written.
            host_of(v)->index = i;
            const float p[3] = {v->x, v->y, v->z};
            append_floats(out, p, 3);
            append_text(out, "\n");
        }
    }
    const int surfaces = list_count(object->surfaces);
    if (surfaces > 0) {
        append_text(out, "numsurf ");
        append_int(out, surfaces);
        append_text(out, "\n");
        for (ac_list *n = object->surfaces; n; n = n->next) {
            ac_surface *s = (ac_surface *)n->item;
            char flags[16];
            // Hexadecimal with its prefix, so 33 becomes "0x21"; read_surface passes base 0 and
            // not 10 for this field.
            snprintf(flags, sizeof flags, "0x%x", host_of(s)->flags);
            append_text(out, "SURF ");
            append_text(out, flags);
            append_text(out, "\nmat ");
            append_int(out, s->col);
            append_text(out, "\nrefs ");
            append_int(out, s->num_vertices);
            append_text(out, "\n");
            for (ac_list *c = s->vertices; c; c = c->next) {
                const ac_svertex *corner = (ac_svertex *)c->item;
                host_vertex *v = host_of(corner->vertex);
                // An index counts within this object's own vertex list. A vertex owned by another
                // object has no place in it and gets -1 instead of a number that would name the
                // wrong vertex.
                append_int(out, v->owner == object ? v->index : -1);
                append_text(out, " ");
                const float uv[2] = {corner->u, corner->v};
                append_floats(out, uv, 2);
                append_text(out, "\n");
            }
        }
    }
    // Written even when there are none, since the reader goes on looking for object tokens until
    // it meets this line.
    append_text(out, "kids ");
    append_int(out, list_count(object->children));
    append_text(out, "\n");
    for (ac_list *n = object->children; n; n = n->next)
        put_object(out, (ac_object *)n->item);
}

// --- reading -----------------------------------------------------------------
const int MAX_NESTING = 1000;
// Counts are parsed as long long and held to this limit, so that narrowing them to int loses
// nothing.
const long long INT_LARGEST = 2147483647;

// x' = m x + t, in double so that a chain of them rounds to float once.
struct transform {
    // Indexed by row, then column; word k of a rot line, counted from 0, goes to m[k / 3][k % 3].
    double m[3][3];
    double t[3];
};

transform identity(void)
{
    transform r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = i == j ? 1 : 0;
        r.t[i] = 0;
    }
    return r;
}

// Compares exactly, with no tolerance, so even a tiny rotation or shift counts as a move.
bool is_identity(const transform *a)
{
    for (int i = 0; i < 3; ++i) {
        if (a->t[i] != 0)
            return false;
        for (int j = 0; j < 3; ++j)
            if (a->m[i][j] != (i == j ? 1 : 0))
                return false;
    }
    return true;
}

// outer after inner: x -> outer(inner(x)).
transform after(const transform *outer, const transform *inner)
{
    // Expanding outer(inner(x)) multiplies the two matrices and sends the inner shift through the
    // outer matrix before the outer shift is added. If the outer doubles and then shifts x by 1,
    // an inner shift of 3 becomes 2 * 3 + 1 = 7.
    transform r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = outer->m[i][0] * inner->m[0][j] + outer->m[i][1] * inner->m[1][j]
                        + outer->m[i][2] * inner->m[2][j];
        r.t[i] = outer->m[i][0] * inner->t[0] + outer->m[i][1] * inner->t[1] + outer->m[i][2] * inner->t[2]
                 + outer->t[i];
    }
    return r;
}

enum {
    MAX_WORDS = 64
};

// The state of one read, passed to every parsing function. Once `failed` is set it stays set, and
// the functions return false up to ac_read_model.
struct reader {
    const char *path;
    // Has no zero byte at its end, so every scan must be bounded by `size`.
    const char *text;
    size_t size, pos;
    // The number of the last line taken, 0 before the first; it appears in error messages.
    int line;
    char *line_text;  // the current line, cut into words in place
    size_t line_room;
    // These point into line_text, so they last only until the next line is read. A word that is to
    // be kept must be copied.
    char *words[MAX_WORDS];
    int count;
    char *error;
    size_t error_size;
    int failed;
    ac_object *root;
};

// Keeps the first failure only, so that a general message from a caller cannot replace the exact
// one from deeper down.
void fail(reader *r, const char *format, ...)
{
    if (r->failed)
        return;
    r->failed = 1;
    int at = snprintf(r->error, r->error_size, "%s:%d: ", r->path, r->line > 0 ? r->line : 1);
    // snprintf returns the length the whole prefix needs. If that fills the buffer there is no
    // room for the message, and the subtraction below would wrap round. Otherwise the message
    // starts on the prefix's terminator: after "a.ac:12: " that is offset 9.
    if (at < 0 || (size_t)at >= r->error_size)
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(r->error + at, r->error_size - (size_t)at, format, args);
    va_end(args);
}

bool at_end(const reader *r)
{
    return r->pos >= r->size;
}

// The next line, without its line break and a carriage return before it,
// into line_text.
void next_line(reader *r)
{
    size_t stop = r->pos;
    while (stop < r->size && r->text[stop] != '\n')
        ++stop;
    size_t length = stop - r->pos;
    if (length + 1 > r->line_room) {
        // The old line is finished with, so its buffer is freed and not copied. The minimum of 256
        // saves allocating again for short lines, and read_header relies on it.
        free(r->line_text);
        r->line_room = length + 1 > 256 ? length + 1 : 256;
        r->line_text = (char *)malloc(r->line_room);
        if (!r->line_text)
            abort();
    }
    memcpy(r->line_text, r->text + r->pos, length);
    if (length > 0 && r->line_text[length - 1] == '\r')
        --length;
    r->line_text[length] = '\0';
    // Steps over the line break; a last line without one leaves the position exactly at the end.
    r->pos = stop < r->size ? stop + 1 : r->size;
    r->line++;
}

// Cuts line_text into words; a word in double quotes may hold spaces and
// loses its quotes.
void split(reader *r)
{
    r->count = 0;
    char *s = r->line_text;
    // The length is measured before any cutting, so the loop carries on past the zero bytes it
    // puts between words.
    size_t i = 0, length = strlen(s);
    while (i < length && !r->failed) {
        if (s[i] == ' ' || s[i] == '\t') {
            ++i;
            continue;
        }
        if (r->count == MAX_WORDS) {
            fail(r, "more than %d words on one line", MAX_WORDS);
            return;
        }
        if (s[i] == '"') {
            // A pair of quotes with nothing between them gives an empty word, which still counts
            // as one.
            char *close = strchr(s + i + 1, '"');
            if (!close) {
                fail(r, "a string has no closing quote");
                return;
            }
            r->words[r->count++] = s + i + 1;
            size_t end = (size_t)(close - s);
            s[end] = '\0';
            i = end + 1;
            if (i < length && s[i] != ' ' && s[i] != '\t')
                fail(r, "text right after a closing quote");
            continue;
        }
        size_t j = i;
        while (j < length && s[j] != ' ' && s[j] != '\t') {
            if (s[j] == '"') {
                fail(r, "a double quote inside a word; a string goes in double quotes as a whole");
                return;
            }
            ++j;
        }
        r->words[r->count++] = s + i;
        if (j < length)
            s[j] = '\0';
        // Steps past the separator, which may just have become a zero byte; starting on it would
        // begin a word there.
        i = j + 1;
    }
}

// Reads the next line that is not blank; false at the end or on failure.
bool next_words(reader *r)
{
    while (!at_end(r) && !r->failed) {
        next_line(r);
        split(r);
        // split can fail after it has already cut some words, so having words does not by itself
        // mean the line is good.
        if (r->count > 0)
            return !r->failed;
    }
    return false;
}

// For places where the file may not end yet. read_top_level calls next_words directly, since
// between objects the end is normal.
bool need_words(reader *r, const char *what)
{
    if (next_words(r))
        return true;
    if (!r->failed)
        fail(r, "the file ends early: expected %s", what);
    return false;
}

// `n` includes the keyword itself: a loc line is checked with 4 and reported as taking 3 values.
bool expect_count(reader *r, int n)
{
    if (r->count == n)
        return true;
    fail(r, "\"%s\" takes %d value%s, found %d", r->words[0], n - 1, n == 2 ? "" : "s", r->count - 1);
    return false;
}

bool is(const reader *r, int k, const char *word)
{
    return k < r->count && strcmp(r->words[k], word) == 0;
}

bool number(reader *r, const char *word, const char *what, float *value)
{
    // A result of 0 is taken as text that is no number and 2 as a value that is not finite;
    // anything else counts as success.
    const int read = parse_float(word, value);
    if (read == 0) {
        fail(r, "not a number for %s: \"%s\"", what, word);
        return false;
    }
    if (read == 2) {
        fail(r, "the %s \"%s\" is not a finite number", what, word);
        return false;
    }
    return true;
}

// Both limits are inclusive. They are cast to long for the message, so they have to fit in 32 bits
// on Windows.
bool integer(reader *r, const char *word, const char *what, long long lowest, long long highest, int base,
             long long *value)
{
    const int read = parse_long(word, base, value);
    if (read == 0) {
        fail(r, "not a whole number for %s: \"%s\"", what, word);
        return false;
    }
    if (read == 2 || *value < lowest || *value > highest) {
        fail(r, "the %s %s is out of range (%ld to %ld)", what, word, (long)lowest, (long)highest);
        return false;
    }
    return true;
}

// A count of items each taking at least `min_bytes` of the file.
bool count(reader *r, const char *word, const char *what, size_t min_bytes, long long highest, int *value)
{
    long long n = 0;
    if (!integer(r, word, what, 0, highest, 10, &n))
        return false;
    // Stops an absurd count before anything is allocated or read for it: 100 vertices at 6 bytes
    // each need 600 bytes still to come. Dividing the remainder avoids the overflow that
    // multiplying the count could cause.
    if ((unsigned long long)n > (r->size - r->pos) / min_bytes) {
        fail(r, "the %s %s is more than the rest of the file holds (is the file cut short?)", what, word);
        return false;
    }
    *value = (int)n;
    return true;
}

bool read_header(reader *r)
{
    if (at_end(r)) {
        fail(r, "the file is empty; an AC3D file starts with \"AC3D\" and a version letter");
        return false;
    }
    next_line(r);
    size_t end = strlen(r->line_text);
    while (end > 0 && (r->line_text[end - 1] == ' ' || r->line_text[end - 1] == '\t'))
        --end;
    // The line buffer holds at least 256 bytes, so index 4 exists even when the line is shorter;
    // the test of `end` then refuses that line whatever is found here.
    const char c = r->line_text[4];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (end != 5 || strncmp(r->line_text, "AC3D", 4) != 0 || !letter) {
        fail(r, "not an AC3D file: the first line must be \"AC3D\" and a version letter, such as \"AC3Db\"");
        return false;
    }
    return true;
}

bool read_material(reader *r)
{
    if (r->count < 2) {
        fail(r, "MATERIAL needs a name");
        return false;
    }
    // Filled in locally, starting from defaults for properties the line leaves out, and added to
    // the root only once the whole line has been read. A failure on the way leaves the material
    // list as it was.
    host_material m;
    m.name = nullptr;
    for (int k = 0; k < 3; ++k) {
        m.rgb[k] = 1;
        m.amb[k] = 0.2f;
        m.emis[k] = 0;
        m.specular[k] = 0.5f;
    }
    m.shi = 10;
    m.trans = 0;
    int i = 2;
    // Properties may come in any order, and a repeated one replaces the earlier value.
    while (i < r->count) {
        const char *key = r->words[i++];
        float *to = nullptr;
        int n = 0;
        if (strcmp(key, "rgb") == 0)
            to = m.rgb, n = 3;
        else if (strcmp(key, "amb") == 0)
            to = m.amb, n = 3;
        else if (strcmp(key, "emis") == 0)
            to = m.emis, n = 3;
        else if (strcmp(key, "spec") == 0)
            to = m.specular, n = 3;
        else if (strcmp(key, "trans") == 0)
            to = &m.trans, n = 1;
        else if (strcmp(key, "shi") == 0) {
            if (i >= r->count) {
                fail(r, "MATERIAL shi needs a value");
                return false;
            }
            long long shi = 0;
            if (!integer(r, r->words[i++], "shi", 0, 128, 10, &shi))
                return false;
            m.shi = (int)shi;
            continue;
        } else {
            fail(r, "unknown MATERIAL property \"%s\"", key);
            return false;
        }
        // Checked before the values are touched: in "MATERIAL red rgb 1 0" the values start at
        // word 3, and 3 + 3 is more than the 5 words there.
        if (i + n > r->count) {
            fail(r, "MATERIAL %s needs %d values", key, n);
            return false;
        }
        for (int k = 0; k < n; ++k)
            if (!number(r, r->words[i + k], key, &to[k]))
                return false;
        i += n;
    }
    ac_object *root = r->root;
    host_material *materials = (host_material *)malloc((size_t)(root->material_count + 1)
                                                       * sizeof *materials);
    if (!materials)
        abort();
    // The names move along with the copied entries, so only the old array is freed and not the
    // names it pointed to.
    if (root->material_count)
        memcpy(materials, root->materials, (size_t)root->material_count * sizeof *materials);
    free(root->materials);
    m.name = copy_of(r->words[1], strlen(r->words[1]));
    // The position in this array, which is the order in the file, is the number that a surface's
    // mat line refers to.
    materials[root->material_count++] = m;
    root->materials = materials;
    return true;
}

bool object_type(reader *r, int *type)
{
    if (!expect_count(r, 2))
        return false;
    const char *t = r->words[1];
    if (strcmp(t, "poly") == 0)
        *type = AC_OBJECT_MESH;
    else if (strcmp(t, "group") == 0)
        *type = AC_OBJECT_GROUP;
    else if (strcmp(t, "light") == 0)
        *type = AC_OBJECT_LIGHT;
    else if (strcmp(t, "world") == 0)
        *type = AC_OBJECT_WORLD;
    else {
        fail(r, "unknown object type \"%s\" (poly, group, light or world)", t);
        return false;
    }
    return true;
}

void set_text(char **to, const char *from)
{
    // Frees the earlier text first, so a token given twice keeps its last value and leaks nothing.
    free(*to);
    *to = copy_of(from, strlen(from));
}

// Copies raw bytes from just after the "data" line, without cutting words. The caller has already
// checked with count that this many bytes remain.
bool read_data(reader *r, ac_object *object, int length)
{
    free(object->data);
    object->data = copy_of(r->text + r->pos, (size_t)length);
    object->data_length = (size_t)length;
    // These bytes never pass through next_line, so their line breaks are counted here to keep
    // later error messages on the right line.
    for (int i = 0; i < length; ++i)
        if (object->data[i] == '\n')
            r->line++;
    r->pos += (size_t)length;
    if (!at_end(r)) {
        // Takes what is left of the line the data ends on, normally just its line break. Anything
        // but blanks there suggests a wrong length.
        next_line(r);
        for (const char *c = r->line_text; *c; ++c)
            if (*c != ' ' && *c != '\t') {
                fail(r, "text after the object's data (is its length right?)");
                return false;
            }
    }
    return true;
}

bool read_vertices(reader *r, ac_object *object, int n)
{
    if (object->vertices) {
        fail(r, "a second numvert in one object");
        return false;
    }
    ac_list **tail = &object->vertices;
    for (int i = 0; i < n; ++i) {
        if (!need_words(r, "a vertex line (x y z)"))
            return false;
        if (r->count != 3) {
            fail(r, "a vertex line holds three numbers (x y z), found %d values (%d vertices still to come)",
                 r->count, n - i);
            return false;
        }
        float p[3];
        if (!number(r, r->words[0], "vertex x", &p[0]) || !number(r, r->words[1], "vertex y", &p[1])
            || !number(r, r->words[2], "vertex z", &p[2]))
            return false;
        // Appended through a tail pointer: a long list costs no walk.
        host_vertex *v = (host_vertex *)calloc(1, sizeof *v);
        // Zeroed memory makes this node the end of the list until another is hung on it.
        ac_list *node = (ac_list *)calloc(1, sizeof *node);
        if (!v || !node)
            abort();
        v->pub.x = p[0];
        v->pub.y = p[1];
        v->pub.z = p[2];
        // put_object compares this with the object it is writing to tell whether the vertex's
        // index applies.
        v->owner = object;
        node->item = &v->pub;
        *tail = node;
        tail = &node->next;
    }
    return true;
}

// `by_index` finds a vertex by its number in the object, `to_come` serves only the error message,
// and `tail` is the caller's end of list, moved on when a surface is added.
bool read_surface(reader *r, ac_object *object, ac_vertex **by_index, int vertex_count, int to_come,
                  ac_list ***tail)
{
    if (!need_words(r, "a SURF line"))
        return false;
    if (strcmp(r->words[0], "SURF") != 0) {
        fail(r, "expected SURF, found \"%s\" (%d surfaces still to come)", r->words[0], to_come);
        return false;
    }
    long long flags = 0;
    if (!expect_count(r, 2) || !integer(r, r->words[1], "SURF flags", 0, 0xff, 0, &flags))
        return false;
    // The low four bits are the surface type and the others are kept as they are: 0x21 is type 1,
    // while 0x23 would be type 3 and is refused.
    if ((flags & 0x0f) > 2) {
        fail(r, "unknown surface type %d (0 polygon, 1 closed line, 2 line)", (int)(flags & 0x0f));
        return false;
    }
    ac_surface *s = new_surface();
    host_of(s)->flags = (unsigned)flags;
    // From here on the surface belongs to this function and hangs on no object, so failures clear
    // `ok` and do not return. All of them then reach the single place that frees it.
    bool ok = need_words(r, "a mat or refs line");
    if (ok && is(r, 0, "mat")) {
        // Counts the materials read so far, so a material must stand before the surfaces that use
        // it. With none at all, index 0 is still accepted.
        long long materials = r->root->material_count > 0 ? r->root->material_count : 1;
        long long col = 0;
        ok = expect_count(r, 2) && integer(r, r->words[1], "material index", 0, materials - 1, 10, &col)
             && need_words(r, "a refs line");
        s->col = (uint16_t)col;
    }
    // The mat line is optional; without one, the line already read has to be the refs line.
    if (ok && !is(r, 0, "refs")) {
        fail(r, "expected refs, found \"%s\"", r->words[0]);
        ok = false;
    }
    int refs = 0;
    ok = ok && expect_count(r, 2) && count(r, r->words[1], "refs count", 6, 65535, &refs);
    for (int k = 0; ok && k < refs; ++k) {
        ok = need_words(r, "a refs line (vertex index, u, v)");
        if (ok && r->count != 3) {
            fail(r, "a refs line holds a vertex index, u and v, found %d values (%d refs still to come)",
                 r->count, refs - k);
            ok = false;
        }
        // Caught separately because the range check below would otherwise report a range of 0 to
        // -1.
        if (ok && vertex_count == 0) {
            fail(r, "a surface refers to vertex %s of an object without vertices", r->words[0]);
            ok = false;
        }
        long long index = 0;
        float u = 0, v = 0;
        ok = ok && integer(r, r->words[0], "vertex index", 0, vertex_count - 1, 10, &index)
             && number(r, r->words[1], "texture u", &u) && number(r, r->words[2], "texture v", &v);
        if (ok)
            surface_add_vertex(s, by_index[index], u, v);
    }
    if (!ok) {
        scene_free_surface(s);
        return false;
    }
    // Appended through a tail pointer, and noted as its vertices' user.
    ac_list *node = (ac_list *)calloc(1, sizeof *node);
    if (!node)
        abort();
    node->item = s;
    **tail = node;
    *tail = &node->next;
    host_of(s)->owner = object;
    // Comes after the loop over the refs, when the surface has all its corners.
    scene_note_surface_uses(s);
    return true;
}

bool read_surfaces(reader *r, ac_object *object, int n)
{
    // The table turns each ref into a direct lookup and not a walk along the list. It is built
    // from the vertices read so far, so numvert has to precede numsurf.
    int vertex_count = list_count(object->vertices);
    // The extra byte keeps the request above zero for an object without vertices; malloc(0) may
    // return null, which would be taken for running out of memory.
    ac_vertex **by_index = (ac_vertex **)malloc((size_t)vertex_count * sizeof(ac_vertex *) + 1);
    if (!by_index)
        abort();
    int i = 0;
    for (ac_list *node = object->vertices; node; node = node->next)
        by_index[i++] = (ac_vertex *)node->item;
    ac_list **tail = &object->surfaces;
    // An object may have more than one numsurf, so new surfaces go after those already there.
    while (*tail)
        tail = &(*tail)->next;
    bool ok = true;
    for (int k = 0; ok && k < n; ++k)
        ok = read_surface(r, object, by_index, vertex_count, n - k, &tail);
    free(by_index);
    return ok;
}

// The rot and loc, in scene space, of an object that has nothing to move
// by them.
bool keep_placement(reader *r, ac_object *object, const transform *world)
{
    for (int k = 0; k < 9; ++k) {
        const double value = world->m[k / 3][k % 3];
        object->rot[k] = (float)value;
        // k % 4 == 0 picks out entries 0, 4 and 8, the diagonal, where the identity has ones. The
        // flag is set only if some entry differs, so an unmoved object is written without a rot.
        if (value != (k % 4 == 0 ? 1 : 0))
            object->has_rot = 1;
        // A finite number minus itself is 0, while infinity or NaN gives NaN, which equals
        // nothing. This catches a value that was fine as a double but too large for a float.
        if (!(object->rot[k] - object->rot[k] == 0)) {
            fail(r, "the object's rot, with its parents', is out of range");
            return false;
        }
    }
    for (int k = 0; k < 3; ++k) {
        object->loc[k] = (float)world->t[k];
        if (world->t[k] != 0)
            object->has_loc = 1;
        if (!(object->loc[k] - object->loc[k] == 0)) {
            fail(r, "the object's loc, with its parents' rot and loc, is out of range");
            return false;
        }
    }
    return true;
}

// Declared ahead because read_kids and read_object_body call each other.
bool read_object_body(reader *r, ac_object *object, const transform *parent, int depth);

bool read_kids(reader *r, ac_object *object, int kids, const transform *world, int depth)
{
    for (int k = 0; k < kids; ++k) {
        if (!need_words(r, "an OBJECT line for one of the kids"))
            return false;
        if (strcmp(r->words[0], "OBJECT") != 0) {
            fail(r, "expected OBJECT, found \"%s\" (%d kids still to come)", r->words[0], kids - k);
            return false;
        }
        // Each level is a further round of recursion, so the limit also bounds how much stack a
        // deeply nested file can use. Objects at the top level have depth 1.
        if (depth + 1 > MAX_NESTING) {
            fail(r, "objects are nested more than %d levels deep", MAX_NESTING);
            return false;
        }
        int type = 0;
        if (!object_type(r, &type))
            return false;
        ac_object *child = scene_new_object(type, nullptr);
        // Attached before its body is read, so that if the body fails the child is still reached
        // when the tree is deleted from the root.
        scene_add_child(object, child);
        if (!read_object_body(r, child, world, depth + 1))
            return false;
    }
    return true;
}

// Moves the object's vertices into scene space and computes its surfaces'
// normals there.
bool place(reader *r, ac_object *object, const transform *world)
{
    // Skipping the identity leaves the coordinates exactly as they were read.
    if (!is_identity(world)) {
        for (ac_list *n = object->vertices; n; n = n->next) {
            ac_vertex *v = (ac_vertex *)n->item;
            const double p[3] = {v->x, v->y, v->z};
            float q[3];
            for (int i = 0; i < 3; ++i) {
                // With the rows (0 -1 0), (1 0 0), (0 0 1) and a shift of (10 0 0), the point (1 2
                // 0) becomes (8 1 0).
                const double s = world->m[i][0] * p[0] + world->m[i][1] * p[1] + world->m[i][2] * p[2]
                                 + world->t[i];
                q[i] = (float)s;
                if (!(q[i] - q[i] == 0)) {
                    fail(r, "a vertex moved by the object's rot and loc is out of range");
                    return false;
                }
            }
            v->x = q[0];
            v->y = q[1];
            v->z = q[2];
        }
    }
    // Runs for unmoved objects too, and only after the loop above, since a normal depends on where
    // the vertices finally lie.
    for (ac_list *n = object->surfaces; n; n = n->next)
        scene_calc_surface_normal((ac_surface *)n->item);
    return true;
}

// Takes the object's tokens in whatever order they come until "kids", which ends the body.
// Vertices stay as written until then, because a rot or loc may still follow them.
bool read_object_body(reader *r, ac_object *object, const transform *parent, int depth)
{
    // Starts as the identity, so an object without rot or loc simply takes over its parent's
    // placement.
    transform local = identity();
    for (;;) {
        if (!need_words(r, "more of the object, or its \"kids\" line"))
            return false;
        const char *token = r->words[0];
        int n = 0;
        if (strcmp(token, "name") == 0) {
            if (!expect_count(r, 2))
                return false;
            set_text(&object->name, r->words[1]);
        } else if (strcmp(token, "data") == 0) {
            if (!expect_count(r, 2) || !count(r, r->words[1], "data length", 1, INT_LARGEST, &n)
                || !read_data(r, object, n))
                return false;
        } else if (strcmp(token, "texture") == 0) {
            if (!expect_count(r, 2))
                return false;
            set_text(&object->texture, r->words[1]);
        } else if (strcmp(token, "texrep") == 0 || strcmp(token, "texoff") == 0) {
            const bool rep = strcmp(token, "texrep") == 0;
            float *to = rep ? object->texrep : object->texoff;
            if (!expect_count(r, 3) || !number(r, r->words[1], token, &to[0])
                || !number(r, r->words[2], token, &to[1]))
                return false;
            *(rep ? &object->has_texrep : &object->has_texoff) = 1;
        } else if (strcmp(token, "rot") == 0) {
            if (!expect_count(r, 10))
                return false;
            for (int k = 0; k < 9; ++k) {
                float value = 0;
                if (!number(r, r->words[1 + k], "rotation", &value))
                    return false;
                local.m[k / 3][k % 3] = value;
            }
        } else if (strcmp(token, "loc") == 0) {
            if (!expect_count(r, 4))
                return false;
            for (int k = 0; k < 3; ++k) {
                float value = 0;
                if (!number(r, r->words[1 + k], "location", &value))
                    return false;
                local.t[k] = value;
            }
        } else if (strcmp(token, "url") == 0) {
            if (!expect_count(r, 2))
                return false;
            set_text(&object->url, r->words[1]);
        } else if (strcmp(token, "crease") == 0) {
            if (!expect_count(r, 2) || !number(r, r->words[1], "crease angle", &object->crease))
                return false;
            object->has_crease = 1;
        } else if (strcmp(token, "subdiv") == 0) {
            fail(r, "a subdivided object (\"subdiv\"): this host reads plain models only");
            return false;
        } else if (strcmp(token, "hidden") == 0 || strcmp(token, "locked") == 0
                   || strcmp(token, "folded") == 0) {
            // Editor state without meaning here.
        } else if (strcmp(token, "numvert") == 0) {
            // A vertex line takes at least 6 bytes, as in "0 0 0" and its line break.
            if (!expect_count(r, 2) || !count(r, r->words[1], "vertex count", 6, INT_LARGEST, &n)
                || !read_vertices(r, object, n))
                return false;
        } else if (strcmp(token, "numsurf") == 0) {
            // The shortest surface is "SURF 0" and "refs 0", 7 bytes each with their line breaks,
            // hence 14.
            if (!expect_count(r, 2) || !count(r, r->words[1], "surface count", 14, INT_LARGEST, &n)
                || !read_surfaces(r, object, n))
                return false;
        } else if (strcmp(token, "kids") == 0) {
            // The shortest kid is "OBJECT poly" and "kids 0" with their line breaks: 12 + 7 = 19
            // bytes.
            if (!expect_count(r, 2) || !count(r, r->words[1], "number of kids", 19, INT_LARGEST, &n))
                return false;
            // The object's own placement applies first and its parents' after it, which gives the
            // direct way from the object's coordinates to the scene.
            const transform world = after(parent, &local);
            // The same case in which put_object writes rot and loc: with neither vertices nor kids
            // there is nothing to carry the placement.
            if (n == 0 && !object->vertices && !keep_placement(r, object, &world))
                return false;
            // The kids get the combined transform and move their own vertices by it, so each
            // vertex is moved exactly once.
            return place(r, object, &world) && read_kids(r, object, n, &world, depth);
        } else {
            fail(r, "unknown token \"%s\" in an object", token);
            return false;
        }
    }
}

bool read_top_level(reader *r)
{
    bool seen_world = false;
    const transform none = identity();
    while (next_words(r)) {
        if (strcmp(r->words[0], "MATERIAL") == 0) {
            if (!read_material(r))
                return false;
        } else if (strcmp(r->words[0], "OBJECT") == 0) {
            int type = 0;
            if (!object_type(r, &type))
                return false;
            // The root exists before reading starts, and the file's world object fills it in.
            // Other objects at this level become its children, so a file holding a single poly
            // still yields a world.
            if (type == AC_OBJECT_WORLD) {
                if (seen_world) {
                    fail(r, "a second world object; a file has one");
                    return false;
                }
                seen_world = true;
                if (!read_object_body(r, r->root, &none, 1))
                    return false;
            } else {
                ac_object *object = scene_new_object(type, nullptr);
                scene_add_child(r->root, object);
                if (!read_object_body(r, object, &none, 1))
                    return false;
            }
        } else {
            fail(r, "expected MATERIAL or OBJECT, found \"%s\"", r->words[0]);
            return false;
        }
    }
    // next_words returns false both at the end of the file and on a failure; this tells the two
    // apart.
    return !r->failed;
}

// Returns null only if the file cannot be opened; an empty file gives a buffer with size 0. The
// caller frees the buffer.
char *read_whole_file(const char *path, size_t *size)
{
    *size = 0;
    FILE *file = fopen(path, "rb");
    if (!file)
        return nullptr;
    size_t room = 65536, length = 0;
    char *data = (char *)malloc(room);
    if (!data)
        abort();
    for (;;) {
        // Growing as soon as the buffer is full means fread is never asked for 0 bytes, whose
        // result of 0 would look like the end of the file.
        if (length == room) {
            char *bigger = (char *)malloc(room * 2);
            if (!bigger)
                abort();
            memcpy(bigger, data, length);
            free(data);
            data = bigger;
            room *= 2;
        }
        size_t got = fread(data + length, 1, room - length, file);
        if (got == 0)
            break;
        length += got;
    }
    fclose(file);
    *size = length;
    return data;
}

}  // namespace

ac_object *ac_read_model(const char *path, char *error, size_t error_size)
{
    size_t size = 0;
    char *text = read_whole_file(path, &size);
    if (!text) {
        snprintf(error, error_size, "%s: cannot open the file", path);
        return nullptr;
    }
    reader r;
    // Zeroing gives the reader its starting state: no line buffer, no words, position and line
    // number 0, and no failure.
    memset(&r, 0, sizeof r);
    r.path = path;
    r.text = text;
    r.size = size;
    r.error = error;
    r.error_size = error_size;
    r.root = scene_new_object(AC_OBJECT_WORLD, nullptr);
    bool ok = read_header(&r) && read_top_level(&r);
    // Whatever the tree keeps has been copied, so the line and the file's text can go on success
    // as well as on failure.
    free(r.line_text);
    free(text);
    if (!ok) {
        scene_delete_object(r.root);
        return nullptr;
    }
    return r.root;
}

// The caller frees the text. Materials are written before the objects, because the reader checks
// each mat index against the materials it has already seen. A null root gives the header line
// alone.
char *ac_model_text(ac_object *root, size_t *length)
{
    text_buffer out = {nullptr, 0, 0};
    append_text(&out, "AC3Db\n");
    if (root) {
        for (int i = 0; i < root->material_count; ++i)
            put_material(&out, &root->materials[i]);
        put_object(&out, root);
    }
    *length = out.length;
    return out.data;
}

int ac_write_model(const char *path, ac_object *root, char *error, size_t error_size)
{
    size_t length = 0;
    // The text is complete in memory before the file at `path` is touched.
    char *text = ac_model_text(root, &length);
    // Worded as the stand-in words it: "write" over a file that is there,
    // "create" for a new name, then the system's reason.
    FILE *existing = fopen(path, "rb");
    if (existing)
        fclose(existing);
    const int ok = replace_file(path, text, length);
    // Saved at once, because the calls that build the message could change errno. It has a meaning
    // only when the replacement failed.
    const int reason = errno;
    if (!ok)
        snprintf(error, error_size, "%s: cannot %s the file: %s", path, existing ? "write" : "create",
                 strerror(reason));
    free(text);
    return ok;
}
