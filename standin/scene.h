// The stand-in host's records behind the host interface.
//
// Every record the plug-in sees (host/ac_records.h) is the first member of
// the host's fuller record here, so a pointer handed out is a pointer to
// the fuller record and converts back with the casts below.  The stand-in
// host owns every record: it allocates them with new and frees them with
// delete, and nothing outside the host frees one.
//
// The object's lists are real ac_list chains because the plug-in walks them
// by their links.  Beside each chain the object keeps indexes so that no
// host call has to scan a whole object: where each surface's node sits, the
// vertex standing at each exact position, and the surfaces using each
// vertex.  Every change to an object's lists goes through the functions in
// scene.cpp, which keep chains and indexes in step.
#pragma once

#include "../host/ac_host.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct host_vertex {
    ac_vertex pub;
    ac_object *owner = nullptr;  // null until it is added to an object
};

// SURF flags as the .ac format stores them.
enum : unsigned {
    SURFACE_TYPE_MASK = 0x0f,    // 0 polygon, 1 closed line, 2 line
    SURFACE_SMOOTH = 0x10,
    SURFACE_TWO_SIDED = 0x20,
};

struct host_surface {
    ac_surface pub;
    unsigned flags = 0;          // SURF flags: type, smooth, two-sided
    ac_object *owner = nullptr;  // null while not in an object
};

// The exact bits of a position, as a key: two positions are the same point
// only if their floats are bit-identical (0.0 and -0.0 are kept apart, as a
// float comparison would not; normalise_zero folds them).
struct position_key {
    uint32_t x, y, z;
    bool operator==(const position_key &o) const { return x == o.x && y == o.y && z == o.z; }
};
struct position_key_hash {
    size_t operator()(const position_key &k) const;
};
position_key key_of(float x, float y, float z);

struct ac_object {
    int type = AC_OBJECT_MESH;
    bool has_name = false;
    std::string name;

    // What the .ac format carries besides geometry, kept so a model saves
    // back as it was read.  Positions are held in scene space, so loc and
    // rot are applied on load and not kept.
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

    ac_object *parent = nullptr;

    // Chains the plug-in walks, with their lengths.
    ac_list *children = nullptr;
    ac_list *vertices = nullptr;
    ac_list *surfaces = nullptr;
    int num_children = 0;
    int num_vertices = 0;
    int num_surfaces = 0;

    // Indexes beside the chains.
    std::unordered_map<ac_surface *, ac_list *> surface_node;    // node holding it
    std::unordered_map<ac_surface *, ac_list *> surface_before;  // previous node, null at head
    std::unordered_multimap<position_key, ac_vertex *, position_key_hash> vertex_at;
    std::unordered_map<ac_vertex *, std::vector<ac_surface *>> surfaces_using;

    // The subdivided form, built on demand by subdivide.cpp and deleted by
    // scene_object_changed whenever the object changes.
    ac_object *subdivision = nullptr;
};

inline host_vertex *host_of(ac_vertex *v) { return reinterpret_cast<host_vertex *>(v); }
inline host_surface *host_of(ac_surface *s) { return reinterpret_cast<host_surface *>(s); }

// --- building and tearing down (scene.cpp) -------------------------------
ac_object *scene_new_object(int type);
// Deletes the object, its children, vertices and surfaces.
void scene_delete_object(ac_object *object);
void scene_add_child(ac_object *parent, ac_object *child);  // appends
ac_vertex *scene_new_vertex(float x, float y, float z);
void scene_delete_vertex(ac_vertex *vertex);
void scene_delete_surface(ac_surface *surface);
// Appends to the object's chains (the order a model file gives).
void scene_append_vertex(ac_object *object, ac_vertex *vertex);
void scene_append_surface(ac_object *object, ac_surface *surface);
// Puts a surface back after `before` (null: at the head), as undo needs.
void scene_insert_surface_after(ac_object *object, ac_surface *surface, ac_surface *before);
// The surface that precedes `surface` in its object's chain, or null.
ac_surface *scene_surface_before(ac_object *object, ac_surface *surface);
// Takes a vertex out of its object (undo of an added vertex).
void scene_remove_vertex(ac_object *object, ac_vertex *vertex);
// Newell's method, normalised; zero for a degenerate surface.
void scene_calc_surface_normal(ac_surface *surface);
// Called after any change to an object's geometry.
void scene_object_changed(ac_object *object);
