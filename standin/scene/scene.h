// The stand-in host's records behind the host interface.
//
// Every record the plug-in sees (host/ac_records.h) is the first member of
// the host's fuller record here, so a pointer handed out is a pointer to
// the fuller record and converts back with the casts below.  The stand-in
// host owns every record and nothing outside the host frees one.  Objects
// are made with new and freed with delete; vertices, surfaces and corners,
// of which a scene has hundreds of thousands, come from record pools
// (record_pool.h) through their class's own operator new and delete.
//
// The object's lists are real ac_list chains because the plug-in walks them
// by their links.  Beside each chain the object keeps indexes so that no
// host call has to scan a whole object: where each surface's node sits, the
// vertex standing at each exact position, and the surfaces using each
// vertex.  Every change to an object's lists goes through the functions in
// scene.cpp, which keep chains and indexes in step.
#pragma once

#include "host/ac_host.h"
#include "standin/scene/position_index.h"
#include "standin/scene/surface_users.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct host_vertex {
    ac_vertex pub;
    // Rank in the owner's chain: head insertions take ranks below every
    // other, appends above, so the smallest rank stands first in the chain.
    // 32 bits, in what would be padding after the position; ranks running
    // out of room are given afresh in chain order (scene.cpp).
    int32_t rank = 0;
    ac_object *owner = nullptr;  // null until it is added to an object
    // Its node in the owner's chain, while it has an owner, and the node
    // before it (null at the head), so that unlinking it costs no lookup in
    // a table as large as the object.  The node is in the record: a record
    // stands in one chain at most, and a chain walked through nodes inside
    // its records reads one cache line per record instead of two far
    // apart, and costs no allocation to relink.
    ac_list link = {nullptr, nullptr};
    union {
        ac_list *before = nullptr;
        // While the vertex is set aside (scene_set_vertex_aside), the object
        // whose position index still files it, so that putting it back
        // there files it again for nothing; null while it stands in no
        // index.  It has no node before it then.
        ac_object *filed_in;
    };
    // The owner's surfaces that use it, each once, in the order they came
    // to use it: in a record of their own (host_vertex_users), made and
    // freed with the vertex.  Only edits ask for them, while an export and
    // every walk along the chain read the position and the node alone: out
    // of the record, they leave it 56 bytes rather than 104, and a walk
    // through a large object reads about half the memory it did.
    surface_users *users;

    host_vertex();
    ~host_vertex();
    host_vertex(const host_vertex &) = delete;
    host_vertex &operator=(const host_vertex &) = delete;

    // From the host's record pool (record_pool.h).
    static void *operator new(size_t size);
    static void operator delete(void *record);
};

// A vertex's users, from a record pool of their own, so that the users of
// vertices made one after another sit one after another too.
struct host_vertex_users : surface_users {
    static void *operator new(size_t size);
    static void operator delete(void *record);
};

// SURF flags as the .ac format stores them.
enum : unsigned {
    SURFACE_TYPE_MASK = 0x0f,  // 0 polygon, 1 closed line, 2 line
    SURFACE_SMOOTH = 0x10,
    SURFACE_TWO_SIDED = 0x20,
};

struct host_surface {
    ac_surface pub;
    unsigned flags = 0;  // SURF flags: type, smooth, two-sided
    // Scratch for a pass over many surfaces that needs a number for each
    // (undo.cpp), left behind when the pass ends: trusted only when the
    // pass's own list confirms it.  It fills what was padding.
    uint32_t mark = 0;
    ac_object *owner = nullptr;      // null while not in an object
    ac_list *last_corner = nullptr;  // tail of pub.vertices, for appending
    // Its node in the owner's chain and the node before it, as for a vertex.
    ac_list link = {nullptr, nullptr};
    union {
        ac_list *before = nullptr;
        // While the vertex is set aside (scene_set_vertex_aside), the object
        // whose position index still files it, so that putting it back
        // there files it again for nothing; null while it stands in no
        // index.  It has no node before it then.
        ac_object *filed_in;
    };
    // 1 + its place in the selection's order, 0 while it is not selected
    // (selection.cpp): selecting, deselecting and asking take no lookup.
    // 32 bits, as the two together fill one word: a list holds each
    // surface at most once beside as many holes, and no scene comes near
    // two billion surfaces (an object counts its own in an int).
    uint32_t selected_at = 0;
    // 1 + its place in its owner's list of normals due, 0 while its normal
    // follows from its corners as they stand.
    uint32_t normal_due_at = 0;

    static void *operator new(size_t size);
    static void operator delete(void *record);
};

// A corner of a surface: its node in the surface's chain and the corner it
// carries, made and freed together, so a walk round a surface reads each
// corner where its node is.
struct host_corner {
    ac_list node;
    ac_svertex corner;

    static void *operator new(size_t size);
    static void operator delete(void *record);
};

// A MATERIAL line of a .ac file, kept on the scene's root so that a model
// saves back with the materials it was read with.  Each value is the text
// the file gave, checked to be a number: a modeller may write a fractional
// shininess or more digits than a float holds, and the line saves back as
// it was read.  A material made here has the host's defaults.
struct host_material {
    std::string name;
    std::string rgb[3] = {"1", "1", "1"};
    std::string amb[3] = {"0.2", "0.2", "0.2"};
    std::string emis[3] = {"0", "0", "0"};
    std::string specular[3] = {"0.5", "0.5", "0.5"};
    std::string shi = "10";
    std::string trans = "0";
};

struct ac_object {
    int type = AC_OBJECT_MESH;
    bool has_name = false;
    std::string name;

    // What the .ac format carries besides geometry, kept so a model saves
    // back as it was read.  Positions are held in scene space, so loc and
    // rot are applied on load to the object's vertices and its kids'.
    std::string data;
    bool has_data = false;
    std::string texture;
    bool has_texture = false;
    float texrep[2] = {1, 1};
    bool has_texrep = false;
    float texoff[2] = {0, 0};
    bool has_texoff = false;
    std::string url;
    bool has_url = false;
    float crease = 0;
    bool has_crease = false;
    int subdiv = 0;  // subdivision levels; 0 is none
    // The editor's marks on the object, kept to be saved back.
    bool hidden = false, locked = false, folded = false;
    // An object with neither vertices nor kids (a light, most often) has
    // nothing to carry its place: it keeps the rot and loc that put it
    // there, in scene space, and they are saved back while it has neither.
    float rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool has_rot = false;
    float loc[3] = {0, 0, 0};
    bool has_loc = false;

    ac_object *parent = nullptr;

    // Chains the plug-in walks, with their lengths.
    ac_list *children = nullptr;
    ac_list *vertices = nullptr;
    ac_list *surfaces = nullptr;
    int num_children = 0;
    int num_vertices = 0;
    int num_surfaces = 0;
    // Tails of the chains, for appending in constant time.
    ac_list *last_child = nullptr;
    ac_list *last_vertex = nullptr;
    ac_list *last_surface = nullptr;

    // Indexes beside the chains.  The vertices by exact position are looked
    // up by edits only (an extrusion finding the points it offsets to), so
    // an object read from a file, which is most often only exported, goes
    // without them until the first lookup builds them in one pass over the
    // chain (scene_vertices_by_position); until then additions, moves and
    // removals leave the index alone.
    position_index vertex_at;
    bool positions_indexed = true;
    // Vertices set aside whose entries vertex_at keeps (and lookups pass
    // over): while there are any, the index is not dropped.
    size_t vertices_aside = 0;
    int32_t lowest_rank = 0, highest_rank = 0;

    // The root of a scene read from a .ac file keeps its materials here;
    // a surface's col indexes them.
    std::vector<host_material> materials;

    // The surfaces whose normal may no longer follow from their corners:
    // come into the object, given a corner, or standing on a vertex moved,
    // since their normal was last worked out.  object_calc_normals_force
    // works out these, so that it costs what changed, not what the object
    // holds; a surface that leaves the object leaves a hole (null), and the
    // holes are squeezed out once they are half the list.
    std::vector<ac_surface *> normals_due;
    size_t normals_due_holes = 0;
    // The surfaces by their place in the chain, made on demand by
    // scene_surface_at and dropped by scene_object_changed, so that picking
    // surfaces by index costs what is picked, once it is made.
    std::vector<ac_surface *> surfaces_by_index;
    bool surfaces_indexed = false;
    // The subdivided form, built on demand by subdivide.cpp and deleted by
    // scene_object_changed whenever the object changes.
    ac_object *subdivision = nullptr;
};

inline host_vertex *host_of(ac_vertex *v)
{
    return reinterpret_cast<host_vertex *>(v);
}
inline host_surface *host_of(ac_surface *s)
{
    return reinterpret_cast<host_surface *>(s);
}

// --- building and tearing down (scene.cpp) -------------------------------
ac_object *scene_new_object(int type);
// Deletes the object, its children, vertices and surfaces.
void scene_delete_object(ac_object *object);
void scene_add_child(ac_object *parent, ac_object *child);  // appends
// An object's children, taken off it for a while: the object stands
// childless, to the plug-in and to every host function, until they are
// put back.  Nothing may add or remove a child of the object in between.
struct scene_children {
    ac_list *head, *tail;
    int count;
};
scene_children scene_set_children_aside(ac_object *object);
void scene_restore_children(ac_object *object, const scene_children &children);
ac_vertex *scene_new_vertex(float x, float y, float z);
void scene_delete_vertex(ac_vertex *vertex);
void scene_delete_surface(ac_surface *surface);
// Appends to the object's chains (the order a model file gives).
void scene_append_vertex(ac_object *object, ac_vertex *vertex);
void scene_append_surface(ac_object *object, ac_surface *surface);
// Inserts at the head of the object's chains.
void scene_prepend_vertex(ac_object *object, ac_vertex *vertex);
void scene_prepend_surface(ac_object *object, ac_surface *surface);
// Takes a surface out of its object's chain and indexes; it stays valid.
void scene_remove_surface(ac_object *object, ac_surface *surface);
// Puts a surface back after `before` (null: at the head), as undo needs.
void scene_insert_surface_after(ac_object *object, ac_surface *surface, ac_surface *before);
// The surface that precedes `surface` in its object's chain, or null.
ac_surface *scene_surface_before(ac_object *object, ac_surface *surface);
// Drops the object's position index until it is next asked for, for an
// object about to be filled in bulk (a model read from a file).
void scene_defer_position_index(ac_object *object);
// The object's vertices by exact position, built first if need be.
position_index &scene_vertices_by_position(ac_object *object);
// Moves a vertex, keeping its object's position index in step.
void scene_move_vertex(ac_object *object, ac_vertex *vertex, float x, float y, float z);
// Asks the cache for what taking `vertex` out of the position index that
// files it (its owner's, or while it is aside the one that kept it) will
// read, ahead of a walk over many vertices.
void scene_prefetch_vertex_place(const ac_vertex *vertex);
// Takes a vertex out of its object.
void scene_remove_vertex(ac_object *object, ac_vertex *vertex);
// Takes a vertex out of its object as undo does, to be put back by a redo
// (or deleted with the undone entry): its entry stays in the object's
// position index, where lookups pass over it for as long as the vertex has
// no owner, so that a redo putting it back there costs no work in a table
// as large as the object.  Putting it back in the object (or deleting it)
// settles the entry.  The object must outlive the vertex's time aside:
// the history, which holds such vertices, is cleared before a scene goes.
void scene_set_vertex_aside(ac_object *object, ac_vertex *vertex);
// Newell's method, normalised; zero for a degenerate surface.  The normal
// is then no longer due.
void scene_calc_surface_normal(ac_surface *surface);
// Works out the normal of every surface of `object` whose normal is due
// (see normals_due), which leaves every surface's normal following from
// its corners, as working out all of them would.
void scene_calc_due_normals(ac_object *object);
// The surface at 0-based `index` in the object's chain, or null past its
// end: the first call after a change lists the chain, the others cost a
// lookup.
ac_surface *scene_surface_at(ac_object *object, long index);
// Called after any change to an object's geometry: drops the subdivided
// form and the list of surfaces by index, which are made again on the
// next request.
void scene_object_changed(ac_object *object);
// Appends a corner to a surface, keeping the owner's indexes in step.
void scene_append_corner(ac_surface *surface, ac_vertex *vertex, float u, float v);
void scene_prepend_corner(ac_surface *surface, ac_vertex *vertex, float u, float v);
