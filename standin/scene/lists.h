// The host's lists beyond host/ac_host.h.
//
// A list that list_add_item starts (from a null variable) gets an entry in
// a side cache keyed by its head node: its tail, its length, a cursor for
// walking it by index and, once list_union asks, the set of its items.  So
// appending, counting, reading it in order and testing membership take
// constant time however long the list grows.  The cache follows only the
// changes made through list_add_item; such a list must not be relinked by
// hand, and whoever frees its nodes other than through list_free must call
// list_cache_forget first (or use list_free_nodes).
//
// Of the chains an object keeps, only the children are cached (scene.cpp
// appends them with list_add_item), because the plug-in walks the tree by
// index; the vertices and surfaces are relinked by the scene, and walked
// by their links.
#pragma once

#include "host/ac_records.h"

// A node of the host's lists, and its release: every node the host makes
// comes from its record pool (record_pool.h) and goes back to it.  The
// nodes a command appends one after another to a list it keeps (the
// vertices and surfaces an extrusion adds) then sit close together
// whatever else was allocated and freed between them, and a later walk
// along the list (an undo taking them out) reads memory nearly in order;
// from malloc they came back from the free chunks of earlier scenes in no
// order, a cache miss per node once the list outgrew the cache.
ac_list *list_new_node(void *item, ac_list *next);
void list_delete_node(ac_list *node);

// Drops the cache entry of the list whose head node is `head`, if any.
void list_cache_forget(ac_list *head);

// A chain whose owner keeps its length beside its head (an object's
// vertices or surfaces): for as long as *head_at is the list asked about,
// list_count answers *length_at instead of walking the chain, which for a
// large object is a pass over every record.  The few chains handed out
// last are remembered, so the owner must call list_forget_counted_chain
// before the two variables go.
void list_note_counted_chain(ac_list *const *head_at, const int *length_at);
void list_forget_counted_chain(ac_list *const *head_at);

// Frees the nodes (not the items) and nulls the variable; the same as
// list_free, for the host's own code.
void list_free_nodes(ac_list **list);
