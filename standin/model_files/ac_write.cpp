// Saving a scene as an AC3D .ac file: ac_file_text and write_ac_file
// (standin.h).
#include "standin/threads/blocks_in_order.h"
#include "standin/scene/scene.h"
#include "standin/model_files/shortest_float.h"
#include "standin/standin.h"

#include "common/replace_file.h"
#include "common/write_failure.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace {

// The text goes out through a buffer of this size: large enough that each
// hand-over costs nothing beside the formatting, small enough to stay in
// the cache, and the whole file is never held in memory.
const size_t CHUNK = 256 * 1024;
// The most one line of numbers takes: a keyword and nine floats (a rot
// line), at most 15 characters each ("-1.17549435e-38"), and separators;
// and room past the last float's start for the 32 bytes its writer may
// touch (shortest_float.h).
const size_t LINE_MAX = 192;

// A buffer that hands its bytes to `sink` whenever it fills.  After a
// failed hand-over the rest is formatted and dropped: the caller learns of
// the failure at the end.
class text_out {
public:
    using sink_type = bool (*)(void *context, const char *data, size_t size);

    text_out(sink_type sink, void *context) : sink_(sink), context_(context), buffer_(new char[CHUNK]) {}

    // Room for `n` more bytes at `at()`, n <= CHUNK.
    char *room(size_t n)
    {
        if (CHUNK - used_ < n)
            flush();
        return buffer_.get() + used_;
    }
    void advance(char *end) { used_ = static_cast<size_t>(end - buffer_.get()); }

    void put(char c) { *room(1) = c, ++used_; }
    void put(const char *text, size_t size)
    {
        // A text larger than the buffer (a block that threads made) goes
        // to the sink as it is, after what stands before it.
        if (size >= CHUNK) {
            flush();
            if (ok_)
                ok_ = sink_(context_, text, size);
            return;
        }
        while (size > 0) {
            char *to = room(1);
            const size_t piece = std::min(size, CHUNK - used_);
            std::memcpy(to, text, piece);
            used_ += piece;
            text += piece;
            size -= piece;
        }
    }
    void put(std::string_view text) { put(text.data(), text.size()); }

    // False when some byte did not reach the sink.
    bool finish()
    {
        flush();
        return ok_;
    }

private:
    void flush()
    {
        if (used_ > 0 && ok_)
            ok_ = sink_(context_, buffer_.get(), used_);
        used_ = 0;
    }

    sink_type sink_;
    void *context_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    bool ok_ = true;
};

bool append_to_string(void *context, const char *data, size_t size)
{
    static_cast<std::string *>(context)->append(data, size);
    return true;
}

// The shortest decimal that reads back (with strtof) to exactly these bits;
// -0, inf and nan come out as "-0", "inf" and "nan".  Room for it must be
// there.
char *put_float(char *to, float value)
{
    return put_shortest_float(to, value);
}

// The number of decimal digits of `value`.
int digit_count(unsigned long long value)
{
    int n = 1;
    for (; value >= 10000; value /= 10000)
        n += 4;
    return n + (value >= 10) + (value >= 100) + (value >= 1000);
}

// Written in place from its last digit back, two digits at a time from a
// table: each step is one division by 100, which compiles to a multiply.
char *put_unsigned(char *to, unsigned long long value)
{
    static const char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char *const end = to + digit_count(value);
    char *at = end;
    while (value >= 100) {
        const unsigned pair = static_cast<unsigned>(value % 100);
        value /= 100;
        at -= 2;
        at[0] = pairs[2 * pair];
        at[1] = pairs[2 * pair + 1];
    }
    if (value >= 10) {
        at[-2] = pairs[2 * value];
        at[-1] = pairs[2 * value + 1];
    } else {
        at[-1] = static_cast<char>('0' + value);
    }
    return end;
}

char *put_int(char *to, long long value)
{
    if (value < 0) {
        *to++ = '-';
        return put_unsigned(to, 0 - static_cast<unsigned long long>(value));
    }
    return put_unsigned(to, static_cast<unsigned long long>(value));
}

// A text known when compiling, copied without a call.
template <size_t N>
char *put_literal(char *to, const char (&text)[N])
{
    std::memcpy(to, text, N - 1);
    return to + N - 1;
}

// A keyword, a count and the line's end.
template <size_t N>
void put_count_line(text_out &out, const char (&keyword)[N], long long value)
{
    char *to = put_literal(out.room(LINE_MAX), keyword);
    to = put_int(to, value);
    *to++ = '\n';
    out.advance(to);
}

// A keyword and `count` floats (count <= 9) on a line.
template <size_t N>
void put_floats_line(text_out &out, const char (&keyword)[N], const float *values, int count)
{
    char *to = put_literal(out.room(LINE_MAX), keyword);
    for (int i = 0; i < count; ++i) {
        if (i)
            *to++ = ' ';
        to = put_float(to, values[i]);
    }
    *to++ = '\n';
    out.advance(to);
}

// A string in double quotes.  The format has no escapes, so a double quote
// inside (a .obj name may hold one) is saved as a single quote: written as
// it is, it would end the string early and the file would not read back.
void put_quoted(text_out &out, const std::string &text)
{
    out.put('"');
    size_t from = 0;
    for (size_t at; (at = text.find('"', from)) != std::string::npos; from = at + 1) {
        out.put(text.data() + from, at - from);
        out.put('\'');
    }
    out.put(text.data() + from, text.size() - from);
    out.put('"');
}

// A keyword, a quoted string and the line's end.
void put_quoted_line(text_out &out, std::string_view keyword, const std::string &text)
{
    out.put(keyword);
    put_quoted(out, text);
    out.put('\n');
}

const char *type_line(int type)
{
    switch (type) {
        case AC_OBJECT_WORLD:
            return "OBJECT world\n";
        case AC_OBJECT_GROUP:
            return "OBJECT group\n";
        case AC_OBJECT_LIGHT:
            return "OBJECT light\n";
        default:
            return "OBJECT poly\n";
    }
}

void put_words(text_out &out, const std::string *words, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i)
            out.put(' ');
        out.put(words[i]);
    }
}

// The values as the file that the material came from wrote them.
void put_material(text_out &out, const host_material &m)
{
    out.put("MATERIAL ");
    put_quoted(out, m.name);
    out.put(" rgb ");
    put_words(out, m.rgb, 3);
    out.put("  amb ");
    put_words(out, m.amb, 3);
    out.put("  emis ");
    put_words(out, m.emis, 3);
    out.put("  spec ");
    put_words(out, m.specular, 3);
    out.put("  shi ");
    out.put(m.shi);
    out.put("  trans ");
    out.put(m.trans);
    out.put('\n');
}

// Where each vertex of an object stands in the object's list, which a
// corner names.  The list stands in the order of the vertices' ranks, and
// it falls into runs of consecutive ranks: one for an object as read, two
// once an edit has added vertices at the head (appends take ranks from 1
// up, head insertions from -1 down), one more for each gap that taking
// out a vertex left.  So the place is the rank's offset in its run, the
// run found by a binary search in a list of the runs' starts, which stays
// in the cache however many corners ask it.  An object whose every vertex
// is a run of its own costs a search among the vertices, no more.
class vertex_places {
public:
    explicit vertex_places(ac_object *object) : object_(object)
    {
        long long place = 0, next_rank = 0;
        for (ac_list *n = object->vertices; n; n = n->next, ++place) {
            const long long rank = rank_of(n);
            assert(runs_.empty() || rank >= next_rank);
            if (runs_.empty() || rank != next_rank)
                runs_.push_back({rank, place});
            next_rank = rank + 1;
        }
        last_ = next_rank - 1;
    }

    // The vertex's place, or -1 when it is not the object's.
    long long of(ac_vertex *v) const
    {
        if (host_of(v)->owner != object_ || runs_.empty())
            return -1;
        const long long rank = host_of(v)->rank;
        if (rank < runs_.front().rank || rank > last_)
            return -1;
        // The last run that starts at or before the rank: an owned vertex's
        // rank lies in it.
        const auto after = std::upper_bound(runs_.begin(), runs_.end(), rank,
                                            [](long long r, const run &x) { return r < x.rank; });
        const run &in = after[-1];
        return in.place + (rank - in.rank);
    }

private:
    struct run {
        long long rank;   // of the run's first vertex
        long long place;  // of that vertex in the list
    };
    static long long rank_of(ac_list *node) { return host_of(static_cast<ac_vertex *>(node->item))->rank; }

    ac_object *object_;
    std::vector<run> runs_;
    long long last_ = -1;  // the last vertex's rank
};

// The vertex lines of `count` vertices from `first` on.
void put_vertex_lines(text_out &out, ac_list *first, size_t count)
{
    ac_list *n = first;
    for (size_t i = 0; i < count; ++i, n = n->next) {
        const ac_vertex *v = static_cast<ac_vertex *>(n->item);
        char *to = put_float(out.room(LINE_MAX), v->x);
        *to++ = ' ';
        to = put_float(to, v->y);
        *to++ = ' ';
        to = put_float(to, v->z);
        *to++ = '\n';
        out.advance(to);
    }
}

// The SURF, mat, refs and corner lines of `count` surfaces from `first` on.
void put_surface_lines(text_out &out, ac_list *first, size_t count, const vertex_places &places)
{
    ac_list *n = first;
    for (size_t i = 0; i < count; ++i, n = n->next) {
        ac_surface *s = static_cast<ac_surface *>(n->item);
        char *to = put_literal(out.room(LINE_MAX), "SURF 0x");
        to = std::to_chars(to, to + 8, host_of(s)->flags, 16).ptr;
        to = put_literal(to, "\nmat ");
        to = put_unsigned(to, s->col);
        to = put_literal(to, "\nrefs ");
        to = put_int(to, s->num_vertices);
        *to++ = '\n';
        out.advance(to);
        for (ac_list *c = s->vertices; c; c = c->next) {
            const ac_svertex *corner = static_cast<ac_svertex *>(c->item);
            const long long place = places.of(corner->vertex);
            assert(place >= 0 && "a corner's vertex belongs to its object");
            to = put_int(out.room(LINE_MAX), place);
            *to++ = ' ';
            to = put_float(to, corner->u);
            *to++ = ' ';
            to = put_float(to, corner->v);
            *to++ = '\n';
            out.advance(to);
        }
    }
}

// A stretch of a chain: its first node and how many nodes from there.
struct stretch {
    ac_list *first;
    size_t count;
};

// The chain from `first` in stretches of about `lines` lines each, a node
// counting as line_count(node) lines.
template <typename Lines>
std::vector<stretch> stretches_of(ac_list *first, size_t lines, Lines line_count)
{
    std::vector<stretch> out;
    size_t in_this = 0;
    for (ac_list *n = first; n; n = n->next) {
        if (out.empty() || in_this >= lines) {
            out.push_back({n, 0});
            in_this = 0;
        }
        ++out.back().count;
        in_this += line_count(n);
    }
    return out;
}

// Lines of text in one block that threads make (blocks_in_order.h): about
// a megabyte of text, so that handing on a block costs little beside
// making it and a few blocks in hand cost little memory.
const size_t BLOCK_LINES = 32768;

// The stretches' lines, made by several threads when there are several
// stretches, else here.
template <typename Put>
void put_stretches(text_out &out, const std::vector<stretch> &stretches, Put put)
{
    if (stretches.size() < 2) {
        for (const stretch &s : stretches)
            put(out, s);
        return;
    }
    blocks_in_order(
        stretches.size(),
        [&](size_t b, std::string &text) {
            text.reserve(BLOCK_LINES * 40);
            text_out block(append_to_string, &text);
            put(block, stretches[b]);
            block.finish();
        },
        [&](const std::string &text) { out.put(text); });
}

void put_vertices(text_out &out, ac_object *object)
{
    const auto stretches = stretches_of(object->vertices, BLOCK_LINES, [](ac_list *) { return size_t(1); });
    put_stretches(out, stretches,
                  [](text_out &to, const stretch &s) { put_vertex_lines(to, s.first, s.count); });
}

void put_surfaces(text_out &out, ac_object *object, const vertex_places &places)
{
    const auto stretches = stretches_of(object->surfaces, BLOCK_LINES, [](ac_list *n) {
        return size_t(3) + size_t(static_cast<ac_surface *>(n->item)->num_vertices);
    });
    put_stretches(out, stretches,
                  [&](text_out &to, const stretch &s) { put_surface_lines(to, s.first, s.count, places); });
}

void put_object(text_out &out, ac_object *object)
{
    out.put(type_line(object->type));
    if (object->has_name)
        put_quoted_line(out, "name ", object->name);
    if (object->has_data) {
        put_count_line(out, "data ", static_cast<long long>(object->data.size()));
        out.put(object->data);
        out.put('\n');
    }
    if (object->has_texture)
        put_quoted_line(out, "texture ", object->texture);
    if (object->has_texrep)
        put_floats_line(out, "texrep ", object->texrep, 2);
    if (object->has_texoff)
        put_floats_line(out, "texoff ", object->texoff, 2);
    if (object->subdiv != 0)
        put_count_line(out, "subdiv ", object->subdiv);
    if (object->has_crease)
        put_floats_line(out, "crease ", &object->crease, 1);
    // Vertices and kids were moved by the rot and loc as they were read.
    if (object->num_vertices == 0 && object->num_children == 0) {
        if (object->has_rot)
            put_floats_line(out, "rot ", object->rot, 9);
        if (object->has_loc)
            put_floats_line(out, "loc ", object->loc, 3);
    }
    if (object->has_url)
        put_quoted_line(out, "url ", object->url);
    if (object->hidden)
        out.put("hidden\n");
    if (object->locked)
        out.put("locked\n");
    if (object->folded)
        out.put("folded\n");

    if (object->num_vertices > 0) {
        put_count_line(out, "numvert ", object->num_vertices);
        put_vertices(out, object);
    }
    if (object->num_surfaces > 0) {
        const vertex_places places(object);
        put_count_line(out, "numsurf ", object->num_surfaces);
        put_surfaces(out, object, places);
    }
    put_count_line(out, "kids ", object->num_children);
    for (ac_list *n = object->children; n; n = n->next)
        put_object(out, static_cast<ac_object *>(n->item));
}

void put_scene(text_out &out, ac_object *root)
{
    out.put("AC3Db\n");
    if (root) {
        for (const host_material &m : root->materials)
            put_material(out, m);
        put_object(out, root);
    }
}

bool write_to_file(void *context, const char *data, size_t size)
{
    return replace_output_write(static_cast<replace_output *>(context), data, size);
}

bool produce_scene(replace_output *file, void *context)
{
    text_out out(write_to_file, file);
    put_scene(out, static_cast<ac_object *>(context));
    return out.finish();
}

}  // namespace

std::string ac_file_text(ac_object *root)
{
    std::string text;
    text_out out(append_to_string, &text);
    put_scene(out, root);
    out.finish();
    return text;
}

bool write_ac_file(const std::string &path, ac_object *root, std::string *error)
{
    struct stat before;
    const bool existed = stat(path.c_str(), &before) == 0;
    if (replace_file_from_noted(path.c_str(), produce_scene, root, host_note_save_in_progress))
        return true;
    const int reason = errno;
    if (error) {
        char hint[WRITE_FAILURE_HINT_MAX];
        write_failure_hint(path.c_str(), reason, hint);
        *error = printable(path) + (existed ? ": cannot write the file: " : ": cannot create the file: ")
                 + std::strerror(reason) + (*hint ? " (" + std::string(hint) + ")" : "");
    }
    return false;
}
