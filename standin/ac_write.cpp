// Saving a scene as an AC3D .ac file: ac_file_text and write_ac_file
// (standin.h).
#include "scene.h"
#include "standin.h"

#include "export/replace_file.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

namespace {

// The shortest decimal that reads back (with strtof) to exactly these bits;
// -0, inf and nan come out as "-0", "inf" and "nan".
void put_float(std::string &out, float value)
{
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    assert(result.ec == std::errc());
    out.append(text, result.ptr);
}

// A string in double quotes.  The format has no escapes, so a double quote
// inside (a .obj name may hold one) is saved as a single quote: written as
// it is, it would end the string early and the file would not read back.
std::string quoted(const std::string &text)
{
    std::string result = "\"" + text + "\"";
    for (size_t i = 1; i + 1 < result.size(); ++i)
        if (result[i] == '"')
            result[i] = '\'';
    return result;
}

void put_int(std::string &out, long long value, int base = 10)
{
    char text[24];
    auto result = std::to_chars(text, text + sizeof text, value, base);
    out.append(text, result.ptr);
}

void put_floats(std::string &out, const float *values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        put_float(out, values[i]);
    }
}

const char *type_name(int type)
{
    switch (type) {
        case AC_OBJECT_WORLD:
            return "world";
        case AC_OBJECT_GROUP:
            return "group";
        case AC_OBJECT_LIGHT:
            return "light";
        default:
            return "poly";
    }
}

void put_words(std::string &out, const std::string *words, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        out += words[i];
    }
}

// The values as the file that the material came from wrote them.
void put_material(std::string &out, const host_material &m)
{
    out += "MATERIAL " + quoted(m.name) + " rgb ";
    put_words(out, m.rgb, 3);
    out += "  amb ";
    put_words(out, m.amb, 3);
    out += "  emis ";
    put_words(out, m.emis, 3);
    out += "  spec ";
    put_words(out, m.specular, 3);
    out += "  shi ";
    out += m.shi;
    out += "  trans ";
    out += m.trans;
    out += '\n';
}

void put_object(std::string &out, ac_object *object)
{
    out += "OBJECT ";
    out += type_name(object->type);
    out += '\n';
    if (object->has_name)
        out += "name " + quoted(object->name) + "\n";
    if (object->has_data) {
        out += "data ";
        put_int(out, static_cast<long long>(object->data.size()));
        out += '\n' + object->data + '\n';
    }
    if (object->has_texture)
        out += "texture " + quoted(object->texture) + "\n";
    if (object->has_texrep) {
        out += "texrep ";
        put_floats(out, object->texrep, 2);
        out += '\n';
    }
    if (object->has_texoff) {
        out += "texoff ";
        put_floats(out, object->texoff, 2);
        out += '\n';
    }
    if (object->subdiv != 0) {
        out += "subdiv ";
        put_int(out, object->subdiv);
        out += '\n';
    }
    if (object->has_crease) {
        out += "crease ";
        put_float(out, object->crease);
        out += '\n';
    }
    if (object->has_url)
        out += "url " + quoted(object->url) + "\n";
    if (object->hidden)
        out += "hidden\n";
    if (object->locked)
        out += "locked\n";
    if (object->folded)
        out += "folded\n";

    // A corner names its vertex by the vertex's place in the object's list.
    // The list stands in the order of the vertices' ranks, so the place is
    // found among the ranks: at once while they have no gaps (an object as
    // read, or grown at its ends), else by a binary search.
    std::vector<long long> ranks;
    ranks.reserve(static_cast<size_t>(object->num_vertices));
    if (object->num_vertices > 0) {
        out += "numvert ";
        put_int(out, object->num_vertices);
        out += '\n';
        for (ac_list *n = object->vertices; n; n = n->next) {
            ac_vertex *v = static_cast<ac_vertex *>(n->item);
            assert(ranks.empty() || host_of(v)->rank > ranks.back());
            ranks.push_back(host_of(v)->rank);
            const float p[3] = {v->x, v->y, v->z};
            put_floats(out, p, 3);
            out += '\n';
        }
    }
    const bool no_gaps = ranks.empty()
                         || ranks.back() - ranks.front() + 1 == static_cast<long long>(ranks.size());
    auto place_of = [&](ac_vertex *v) -> long long {
        if (host_of(v)->owner != object)
            return -1;
        const long long rank = host_of(v)->rank;
        if (no_gaps && !ranks.empty() && rank >= ranks.front() && rank <= ranks.back())
            return rank - ranks.front();
        const auto at = std::lower_bound(ranks.begin(), ranks.end(), rank);
        return at != ranks.end() && *at == rank ? at - ranks.begin() : -1;
    };
    if (object->num_surfaces > 0) {
        out += "numsurf ";
        put_int(out, object->num_surfaces);
        out += '\n';
        for (ac_list *n = object->surfaces; n; n = n->next) {
            ac_surface *s = static_cast<ac_surface *>(n->item);
            out += "SURF 0x";
            put_int(out, host_of(s)->flags, 16);
            out += "\nmat ";
            put_int(out, s->col);
            out += "\nrefs ";
            put_int(out, s->num_vertices);
            out += '\n';
            for (ac_list *c = s->vertices; c; c = c->next) {
                const ac_svertex *corner = static_cast<ac_svertex *>(c->item);
                const long long place = place_of(corner->vertex);
                assert(place >= 0 && "a corner's vertex belongs to its object");
                put_int(out, place);
                out += ' ';
                const float uv[2] = {corner->u, corner->v};
                put_floats(out, uv, 2);
                out += '\n';
            }
        }
    }
    out += "kids ";
    put_int(out, object->num_children);
    out += '\n';
    for (ac_list *n = object->children; n; n = n->next)
        put_object(out, static_cast<ac_object *>(n->item));
}

}  // namespace

std::string ac_file_text(ac_object *root)
{
    std::string out = "AC3Db\n";
    if (root) {
        for (const host_material &m : root->materials)
            put_material(out, m);
        put_object(out, root);
    }
    return out;
}

bool write_ac_file(const std::string &path, ac_object *root, std::string *error)
{
    const std::string text = ac_file_text(root);
    struct stat before;
    const bool existed = stat(path.c_str(), &before) == 0;
    if (replace_file(path.c_str(), text.data(), text.size()))
        return true;
    if (error)
        *error = path + (existed ? ": cannot write the file: " : ": cannot create the file: ")
                 + std::strerror(errno);
    return false;
}
