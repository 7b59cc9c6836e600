#include "standin/scene/lists.h"

#include "host/ac_host.h"
#include "standin/containers/pointer_set.h"
#include "standin/containers/record_pool.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace {

struct list_facts {
    ac_list *tail;
    int count;
    // The node last reached by list_get_item and its index, so that reading
    // a list in order steps one node per call.
    ac_list *cursor;
    int cursor_index;
    std::unique_ptr<pointer_set> members;  // built on demand
};

// The lists' heads to their facts.  Most lists asked about are not in it
// (the corners of every surface the exporter draws, several calls each),
// so a miss must cost little: the mask below answers most of them before
// the map is asked.
inline uint32_t hash_of_head(ac_list *head)
{
    uint64_t h = reinterpret_cast<uintptr_t>(head) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>((h ^ (h >> 29)) >> 16);
}

// Touched from the host thread only, like every host function.  The cache
// holds the heads of the lists it knows, so it must go at exit for a leak
// checker to see a list nobody freed; list calls made after that (from
// other objects' destructors) work on the lists alone.
bool cache_gone = false;

struct list_cache {
    std::unordered_map<ac_list *, list_facts *> heads;
    // One bit for each head filed, by its hash: a list whose bit is clear
    // is surely not in the table, which a few instructions tell.  Bits are
    // cleared only when the mask is made afresh, once as many heads have
    // been forgotten as are left (so the work is spread over the erases).
    uint64_t mask = 0;
    size_t forgotten = 0;

    static uint64_t bit(ac_list *head) { return uint64_t(1) << (hash_of_head(head) >> 26); }
    list_facts *find(ac_list *head)
    {
        if (!(mask & bit(head)))
            return nullptr;
        return find_filed(head);
    }
    // Kept out of the callers, so that the test of the mask is all they hold.
    [[gnu::noinline]] list_facts *find_filed(ac_list *head)
    {
        const auto e = heads.find(head);
        return e == heads.end() ? nullptr : e->second;
    }
    void add(ac_list *head, list_facts *facts)
    {
        heads.emplace(head, facts);
        mask |= bit(head);
    }
    void forget(ac_list *head)
    {
        if (!(mask & bit(head)))
            return;
        const auto e = heads.find(head);
        const bool erased = e != heads.end();
        if (erased) {
            delete e->second;
            heads.erase(e);
        }
        if (erased && ++forgotten > heads.size()) {
            mask = 0;
            for (const auto &e : heads)
                mask |= bit(e.first);
            forgotten = 0;
        }
    }
    ~list_cache()
    {
        for (const auto &e : heads)
            delete e.second;
        cache_gone = true;
    }
};

// At namespace scope, and made of zeros until the first list is filed, so
// it is there (initialised as a constant) before any code runs, and asking
// for it costs no test of a guard.
list_cache the_cache;

inline list_cache *cache()
{
    return cache_gone ? nullptr : &the_cache;
}

inline list_facts *facts_of(ac_list *head)
{
    list_cache *c = cache();
    return head && c ? c->find(head) : nullptr;
}

const pointer_set &members_of(list_facts &f, ac_list *head)
{
    if (!f.members) {
        f.members.reset(new pointer_set);
        for (ac_list *n = head; n; n = n->next)
            f.members->insert(n->item);
    }
    return *f.members;
}

// Lists and places near the head that are walked by their links rather
// than through the facts: a surface's corners, the common case, are 3 or 4.
enum {
    SHORT_WALK = 8
};

// list_get_item beyond the first few nodes, by the facts' cursor where the
// list has facts, so that reading a list in order steps one node per call.
// Kept out of list_get_item, whose near case is most calls.
[[gnu::noinline]] void *list_item_far(ac_list *list, int index)
{
    if (!list || index < 0)
        return nullptr;
    list_facts *f = facts_of(list);
    ac_list *n = list;
    int at = 0;
    if (f) {
        if (index >= f->count)
            return nullptr;
        if (f->cursor && f->cursor_index <= index) {
            n = f->cursor;
            at = f->cursor_index;
        }
    }
    for (; n && at < index; ++at)
        n = n->next;
    if (!n)
        return nullptr;
    if (f) {
        f->cursor = n;
        f->cursor_index = at;
    }
    return n->item;
}

// The chains handed out last whose owners keep their lengths
// (list_note_counted_chain), replaced in turn.  A handful: a caller counts
// the chain it has just been given.
struct counted_chain {
    ac_list *const *head_at;
    const int *length_at;
};
enum {
    COUNTED_CHAINS = 4
};
counted_chain counted_chains[COUNTED_CHAINS];
unsigned next_counted_chain = 0;

// list_count beyond the first SHORT_WALK nodes, `n` the node after them:
// the owner's length where the list is a counted chain as it stands, the
// facts' count where the list has facts, else the rest walked.
[[gnu::noinline]] int list_count_far(ac_list *list, ac_list *n)
{
    for (const counted_chain &c : counted_chains)
        if (c.head_at && *c.head_at == list)
            return *c.length_at;
    if (const list_facts *f = facts_of(list))
        return f->count;
    int count = SHORT_WALK;
    for (; n; n = n->next)
        ++count;
    return count;
}

}  // namespace

ac_list *list_new_node(void *item, ac_list *next)
{
    return new (pool_of<ac_list>().allocate()) ac_list{item, next};
}

void list_delete_node(ac_list *node)
{
    pool_of<ac_list>().release(node);
}

void list_cache_forget(ac_list *head)
{
    if (list_cache *c = cache(); head && c)
        c->forget(head);
}

void list_note_counted_chain(ac_list *const *head_at, const int *length_at)
{
    for (const counted_chain &c : counted_chains)
        if (c.head_at == head_at)
            return;
    counted_chains[next_counted_chain] = counted_chain{head_at, length_at};
    next_counted_chain = (next_counted_chain + 1) % COUNTED_CHAINS;
}

void list_forget_counted_chain(ac_list *const *head_at)
{
    for (counted_chain &c : counted_chains)
        if (c.head_at == head_at)
            c = counted_chain{nullptr, nullptr};
}

void list_free_nodes(ac_list **list)
{
    if (!list)
        return;
    list_cache_forget(*list);
    ac_list *n = *list;
    while (n) {
        ac_list *next = n->next;
        list_delete_node(n);
        n = next;
    }
    *list = nullptr;
}

extern "C" {

int list_count(ac_list *list)
{
    // A short list is counted by its links before the facts are looked
    // for: it ends within a few nodes, which the caller is about to read
    // anyway, and that costs less than the lookup.  The steps are unrolled
    // (a test and a load a node), the rest is out of line.
    ac_list *n = list;
#pragma GCC unroll 8
    for (int count = 0; count < SHORT_WALK; ++count) {
        if (!n)
            return count;
        n = n->next;
    }
    return list_count_far(list, n);
}

void *list_get_item(ac_list *list, int index)
{
    // Near the head (a surface's corners, the exporter's many calls): walked
    // from it at once, as list_count does, with the cursor left where it is
    // (it stays valid; it only saves steps), in a body small enough to need
    // no registers saved.  A negative index goes the far way, which refuses
    // it.  The steps are unrolled, as in list_count, so that a call takes
    // one branch to its return rather than one back to the loop a node.
    if ((unsigned)index < SHORT_WALK) {
        ac_list *n = list;
#pragma GCC unroll 8
        for (int at = 0; at < SHORT_WALK; ++at) {
            if (!n)
                return nullptr;
            if (at == index)
                return n->item;
            n = n->next;
        }
    }
    return list_item_far(list, index);
}

void list_add_item(ac_list **list, void *item)
{
    if (!list)
        return;
    ac_list *node = list_new_node(item, nullptr);
    if (!*list) {
        *list = node;
        if (list_cache *c = cache())
            c->add(node, new list_facts{node, 1, nullptr, 0, nullptr});
        return;
    }
    if (list_facts *f = facts_of(*list)) {
        f->tail->next = node;
        f->tail = node;
        ++f->count;
        if (f->members)
            f->members->insert(item);
        return;
    }
    // A list the cache does not know: made some other way, so its tail has
    // to be found by walking it.
    ac_list *tail = *list;
    while (tail->next)
        tail = tail->next;
    tail->next = node;
}

ac_list *list_union(ac_list *a, ac_list *b)
{
    ac_list *result = nullptr;
    if (!a || !b)
        return result;
    // A short b is searched directly: for the few surfaces around a vertex
    // that costs less than making or caching a set of them.
    enum {
        SHORT_LIST = 16
    };
    int b_count = 0;
    for (ac_list *n = b; n && b_count <= SHORT_LIST; n = n->next)
        ++b_count;
    if (b_count <= SHORT_LIST) {
        for (ac_list *n = a; n; n = n->next)
            for (ac_list *m = b; m; m = m->next)
                if (m->item == n->item) {
                    list_add_item(&result, n->item);
                    break;
                }
        return result;
    }
    // The lookup side: the cached set of b, or a set made for this call.
    pointer_set local;
    const pointer_set *in_b;
    if (list_facts *f = facts_of(b)) {
        in_b = &members_of(*f, b);
    } else {
        for (ac_list *n = b; n; n = n->next)
            local.insert(n->item);
        in_b = &local;
    }
    for (ac_list *n = a; n; n = n->next)
        if (in_b->contains(n->item))
            list_add_item(&result, n->item);
    return result;
}

void list_free(ac_list **list)
{
    list_free_nodes(list);
}

}  // extern "C"
