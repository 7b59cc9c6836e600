#include "standin/geometry/subdivide.h"

#include "standin/standin.h"
#include "standin/messages/with_thousands.h"

#include <opensubdiv/far/error.h>
#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace OpenSubdiv;

namespace {

// The primvar records PrimvarRefiner interpolates: it clears each refined
// value and adds its parents with their weights.  Positions add up in
// double and are rounded to float once, when the vertex is made.
struct position {
    double x, y, z;
    void Clear(void * = nullptr) { x = y = z = 0; }
    void AddWithWeight(const position &p, float w)
    {
        x += w * p.x;
        y += w * p.y;
        z += w * p.z;
    }
};

struct texcoord {
    double u, v;
    void Clear(void * = nullptr) { u = v = 0; }
    void AddWithWeight(const texcoord &t, float w)
    {
        u += w * t.u;
        v += w * t.v;
    }
};

// Closed lines (type 1) and lines (type 2) have no area to smooth.
bool is_subdivided_surface(ac_surface *surface)
{
    const unsigned type = host_of(surface)->flags & SURFACE_TYPE_MASK;
    return type != 1 && type != 2 && surface->num_vertices >= 3;
}

// The object's polygons as the refiner takes them: vertex indexes, and one
// face-varying texture coordinate per face corner.
struct base_mesh {
    std::vector<ac_vertex *> vertices;  // index -> the object's vertex
    std::vector<position> positions;
    std::vector<ac_surface *> faces;  // face -> the surface it came from
    std::vector<int> face_sizes;
    std::vector<int> corner_vertices;  // per face corner
    std::vector<texcoord> corner_uvs;  // per face corner; also its fvar index
};

// A sculpty closes a pole, or a cone's tip, by standing a whole row of its
// texture grid on one vertex: each quad there visits the pole twice in a
// row, at two texture coordinates.  Such a face is best given to the
// refiner as it is.  Without the repeated corner it would be a triangle,
// whose one pole corner holds only one of the two u, v: its refined faces
// would cover half of the quad's texture cell and leave the rest of the map
// undrawn, and no face made from a triangle can give a corner two u, v.
// OpenSubdiv (3.x) takes the edge from the pole to itself as an edge of that
// face alone, with the face on one side only, and the pole, where such edges
// meet, as a non-manifold vertex, which it keeps in place like a sharp
// corner; the points it makes on that edge fall on the pole too.  So each
// refined face lies in its parent's cell, together they fill it, the
// collapsed texture row still stands on the pole, and the pole is neither
// rounded off nor pulled in (a cone keeps its tip), while the surface
// around it is smoothed as everywhere else.  OpenSubdiv takes repeated
// corners in any arrangement, not only in pairs; should it ever refuse a
// mesh, the unrefined form still stands in for it.
//
// A face with fewer than three sides between different vertices has no
// area to refine and is left out.
void gather(ac_object *object, base_mesh &mesh)
{
    std::unordered_map<ac_vertex *, int> index;
    std::vector<int> face;
    std::vector<texcoord> uvs;
    for (ac_list *node = object->surfaces; node; node = node->next) {
        ac_surface *surface = static_cast<ac_surface *>(node->item);
        if (!is_subdivided_surface(surface))
            continue;
        face.clear();
        uvs.clear();
        for (ac_list *c = surface->vertices; c; c = c->next) {
            const ac_svertex *corner = static_cast<ac_svertex *>(c->item);
            auto found = index.emplace(corner->vertex, static_cast<int>(mesh.vertices.size()));
            if (found.second) {
                mesh.vertices.push_back(corner->vertex);
                mesh.positions.push_back(position{corner->vertex->x, corner->vertex->y, corner->vertex->z});
            }
            face.push_back(found.first->second);
            uvs.push_back(texcoord{corner->u, corner->v});
        }
        int sides = 0;
        for (size_t k = 0; k < face.size(); ++k)
            sides += face[k] != face[(k + 1) % face.size()];
        if (sides < 3)
            continue;
        mesh.faces.push_back(surface);
        mesh.face_sizes.push_back(static_cast<int>(face.size()));
        mesh.corner_vertices.insert(mesh.corner_vertices.end(), face.begin(), face.end());
        mesh.corner_uvs.insert(mesh.corner_uvs.end(), uvs.begin(), uvs.end());
    }
}

// OpenSubdiv reports refused topology through a process-wide callback whose
// default prints to stdout, where the tool's own output goes.  The refusal
// itself shows as a null refiner, so the message only needs to reach the
// diagnostics stream.
void report_refiner_error(Far::ErrorType, const char *message)
{
    std::fprintf(stderr, "subdivision: %s\n", message);
}
void report_refiner_warning(const char *message)
{
    std::fprintf(stderr, "subdivision: %s\n", message);
}

Far::TopologyRefiner *make_refiner(const base_mesh &mesh)
{
    Far::TopologyDescriptor desc;
    desc.numVertices = static_cast<int>(mesh.vertices.size());
    desc.numFaces = static_cast<int>(mesh.faces.size());
    desc.numVertsPerFace = mesh.face_sizes.data();
    desc.vertIndicesPerFace = mesh.corner_vertices.data();

    std::vector<Far::Index> fvar_indices(mesh.corner_uvs.size());
    for (size_t i = 0; i < fvar_indices.size(); ++i)
        fvar_indices[i] = static_cast<Far::Index>(i);
    Far::TopologyDescriptor::FVarChannel uv_channel;
    uv_channel.numValues = static_cast<int>(fvar_indices.size());
    uv_channel.valueIndices = fvar_indices.data();
    desc.numFVarChannels = 1;
    desc.fvarChannels = &uv_channel;

    Sdc::Options options;
    options.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER);
    // Linear everywhere: a sculpt map reads positions off a regular texture
    // grid, and any smoothing of u, v would bend that grid.
    options.SetFVarLinearInterpolation(Sdc::Options::FVAR_LINEAR_ALL);

    Far::SetErrorCallback(report_refiner_error);
    Far::SetWarningCallback(report_refiner_warning);
    using factory = Far::TopologyRefinerFactory<Far::TopologyDescriptor>;
    return factory::Create(desc, factory::Options(Sdc::SCHEME_CATMARK, options));
}

// Faces the first level makes of the object's polygons: each n-sided face
// becomes n quads, so the count is the polygons' corners.
double first_level_faces(ac_object *object)
{
    double faces = 0;
    for (ac_list *node = object->surfaces; node; node = node->next) {
        ac_surface *surface = static_cast<ac_surface *>(node->item);
        if (is_subdivided_surface(surface))
            faces += surface->num_vertices;
    }
    return faces;
}

// What each subdivided object of a tree asks for: its levels and the faces
// its first level makes.
struct subdivision_request {
    int levels;
    double faces;
};

void gather_requests(ac_object *object, std::vector<subdivision_request> &out)
{
    if (object->subdiv > 0) {
        const double faces = first_level_faces(object);
        if (faces > 0)
            out.push_back({object->subdiv, faces});
    }
    for (ac_list *node = object->children; node; node = node->next)
        gather_requests(static_cast<ac_object *>(node->item), out);
}

// The budget belongs to the whole scene, not to each object: otherwise a
// model of many objects that each ask for many levels makes the budget's
// faces many times over.  Every object is held to a common cap on its
// levels, the highest that keeps the faces of all of them within the budget
// (and at least one level, so that asking for subdivision always gives
// some: a model whose first level alone passes the budget gets that level,
// four faces for each quad it holds, so bounded by the model's own size).
// The cap depends only on the tree, not on which object is asked for first,
// so every object's form is the same whatever the order.  For an object
// alone it is the most levels that keep its own faces in the budget.
struct scene_cap {
    int levels = 1;
    double faces = 0;  // what the scene's subdivided forms make at that cap
    ac_object *root = nullptr;
};

scene_cap scene_level_cap(ac_object *object)
{
    scene_cap cap;
    cap.root = object;
    while (cap.root->parent)
        cap.root = cap.root->parent;
    std::vector<subdivision_request> requests;
    gather_requests(cap.root, requests);
    int highest = 1;
    for (const subdivision_request &r : requests) {
        highest = std::max(highest, r.levels);
        cap.faces += r.faces;
    }
    for (int level = 2; level <= highest; ++level) {
        double faces = 0;
        for (const subdivision_request &r : requests)
            faces += r.faces * std::pow(4.0, std::min(r.levels, level) - 1);
        if (faces > SUBDIVISION_FACE_BUDGET)
            break;
        cap.levels = level;
        cap.faces = faces;
    }
    return cap;
}

// The most levels, up to `levels`, that keep the object's own refined faces
// within the budget, for an object in no scene.
int affordable_levels(const base_mesh &mesh, int levels)
{
    double faces = static_cast<double>(mesh.corner_vertices.size());
    int made = 1;
    while (made < levels && faces * 4 <= SUBDIVISION_FACE_BUDGET) {
        faces *= 4;
        ++made;
    }
    return made;
}

// The one object whose subdivided form is kept.  A form is needed while
// its object is drawn or measured, one object at a time; keeping every form
// to the end of an export would hold the budget's worth of faces once for
// each object.
ac_object *kept_form_owner = nullptr;

// The objects whose form was held to fewer levels than they ask for, with
// the levels asked and made when that was told: a form is made again each
// time another object's form has been asked for in between, and the user
// hears of each shortfall once.
std::unordered_map<ac_object *, std::pair<int, int>> &told_shortfalls()
{
    static auto *told = new std::unordered_map<ac_object *, std::pair<int, int>>;
    return *told;
}

// The scenes told that their first level alone passes the budget, with
// the faces it makes: once for a scene, not once for each of its objects.
std::unordered_map<ac_object *, double> &told_overruns()
{
    static auto *told = new std::unordered_map<ac_object *, double>;
    return *told;
}

void tell_overrun(ac_object *root, double faces)
{
    auto found = told_overruns().find(root);
    if (found != told_overruns().end() && found->second == faces)
        return;
    told_overruns()[root] = faces;
    const std::string text = "subdivision held to 1 level: at one level the scene's subdivided forms make "
                             + with_thousands(static_cast<size_t>(faces)) + " faces, more than the "
                             + with_thousands(SUBDIVISION_FACE_BUDGET)
                             + " they are held to, but a level asked for is always made";
    display_message(text.c_str());
}

void tell_shortfall(ac_object *object, int asked, int made)
{
    auto found = told_shortfalls().find(object);
    if (found != told_shortfalls().end() && found->second == std::make_pair(asked, made))
        return;
    told_shortfalls()[object] = {asked, made};
    const std::string who = object->has_name && !object->name.empty()
                                ? "\"" + printable(object->name, 100) + "\""
                                : std::string("an unnamed object");
    const std::string text = "subdivision of " + who + " held to " + std::to_string(made)
                             + (made == 1 ? " level" : " levels") + " of the " + std::to_string(asked)
                             + " asked: a scene's subdivided forms make at most "
                             + with_thousands(SUBDIVISION_FACE_BUDGET) + " faces";
    display_message(text.c_str());
}

ac_surface *new_face(ac_surface *from)
{
    ac_surface *s = new_surface();
    s->col = from->col;
    host_of(s)->flags = host_of(from)->flags & (SURFACE_SMOOTH | SURFACE_TWO_SIDED);
    return s;
}

ac_object *new_form_of(ac_object *object)
{
    ac_object *form = scene_new_object(AC_OBJECT_MESH);
    form->has_name = object->has_name;
    form->name = object->name;
    return form;
}

// Vertices that stand at the given positions, appended to `form` in order.
std::vector<ac_vertex *> add_vertices(ac_object *form, const std::vector<position> &positions)
{
    std::vector<ac_vertex *> made(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        const position &p = positions[i];
        made[i] = scene_new_vertex(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        scene_append_vertex(form, made[i]);
    }
    return made;
}

void finish_face(ac_object *form, ac_surface *s)
{
    // Once it is in the form, which files its normal as due, so that it
    // is not due again.
    scene_append_surface(form, s);
    scene_calc_surface_normal(s);
}

ac_object *unrefined_form(ac_object *object, const base_mesh &mesh)
{
    ac_object *form = new_form_of(object);
    const std::vector<ac_vertex *> vertices = add_vertices(form, mesh.positions);
    size_t corner = 0;
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        ac_surface *s = new_face(mesh.faces[f]);
        for (int k = 0; k < mesh.face_sizes[f]; ++k, ++corner) {
            const texcoord &t = mesh.corner_uvs[corner];
            surface_add_vertex(s, vertices[mesh.corner_vertices[corner]], static_cast<float>(t.u),
                               static_cast<float>(t.v));
        }
        finish_face(form, s);
    }
    return form;
}

ac_object *refined_form(ac_object *object, const base_mesh &mesh, Far::TopologyRefiner &refiner, int levels)
{
    refiner.RefineUniform(Far::TopologyRefiner::UniformOptions(levels));

    Far::PrimvarRefiner primvar(refiner);
    std::vector<position> positions = mesh.positions;
    std::vector<texcoord> uvs = mesh.corner_uvs;
    std::vector<ac_surface *> origin = mesh.faces;  // face of this level -> source surface
    for (int level = 1; level <= levels; ++level) {
        const Far::TopologyLevel &refined = refiner.GetLevel(level);
        std::vector<position> next_positions(refined.GetNumVertices());
        std::vector<texcoord> next_uvs(refined.GetNumFVarValues(0));
        primvar.Interpolate(level, positions, next_positions);
        primvar.InterpolateFaceVarying(level, uvs, next_uvs, 0);
        positions.swap(next_positions);
        uvs.swap(next_uvs);
        std::vector<ac_surface *> next_origin(refined.GetNumFaces());
        for (int f = 0; f < refined.GetNumFaces(); ++f)
            next_origin[f] = origin[refined.GetFaceParentFace(f)];
        origin.swap(next_origin);
    }

    ac_object *form = new_form_of(object);
    const std::vector<ac_vertex *> vertices = add_vertices(form, positions);
    const Far::TopologyLevel &last = refiner.GetLevel(levels);
    for (int f = 0; f < last.GetNumFaces(); ++f) {
        const Far::ConstIndexArray fv = last.GetFaceVertices(f);
        const Far::ConstIndexArray fuv = last.GetFaceFVarValues(f, 0);
        ac_surface *s = new_face(origin[f]);
        for (int k = 0; k < fv.size(); ++k) {
            const texcoord &t = uvs[fuv[k]];
            surface_add_vertex(s, vertices[fv[k]], static_cast<float>(t.u), static_cast<float>(t.v));
        }
        finish_face(form, s);
    }
    return form;
}

}  // namespace

bool object_has_subdivision_surfaces(ac_object *object)
{
    for (ac_list *node = object->surfaces; node; node = node->next)
        if (is_subdivided_surface(static_cast<ac_surface *>(node->item)))
            return true;
    return false;
}

namespace {

ac_object *subdivide(ac_object *object, int levels, bool in_scene)
{
    base_mesh mesh;
    gather(object, mesh);
    if (levels <= 0 || mesh.faces.empty())
        return unrefined_form(object, mesh);
    std::unique_ptr<Far::TopologyRefiner> refiner(make_refiner(mesh));
    if (!refiner)
        return unrefined_form(object, mesh);
    if (!in_scene)
        return refined_form(object, mesh, *refiner, affordable_levels(mesh, levels));
    const scene_cap cap = scene_level_cap(object);
    const int made = std::min(levels, cap.levels);
    if (cap.faces > SUBDIVISION_FACE_BUDGET)
        tell_overrun(cap.root, cap.faces);
    else if (made < levels)
        tell_shortfall(object, levels, made);
    return refined_form(object, mesh, *refiner, made);
}

}  // namespace

ac_object *subdivide_object(ac_object *object, int levels)
{
    return subdivide(object, levels, false);
}

void subdivision_forget(ac_object *object)
{
    if (object == kept_form_owner)
        kept_form_owner = nullptr;
    told_shortfalls().erase(object);
    told_overruns().erase(object);
}

extern "C" {

int ac_object_is_subdivided(ac_object *object)
{
    return object && object->subdiv > 0 && object_has_subdivision_surfaces(object);
}

ac_object *ac_object_get_subdivision(ac_object *object)
{
    if (!object)
        return nullptr;
    if (!object->subdivision) {
        if (kept_form_owner && kept_form_owner != object)
            scene_object_changed(kept_form_owner);
        object->subdivision = subdivide(object, object->subdiv, true);
        kept_form_owner = object;
    }
    return object->subdivision;
}

}  // extern "C"
