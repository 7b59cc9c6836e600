// The host's singly linked lists.
#include "host_scene.h"

// Running out of memory ends the program here, so callers link the node in without checking it.
static ac_list *new_node(void *item, ac_list *next)
{
    ac_list *node = (ac_list *)calloc(1, sizeof *node);
    if (!node)
        abort();
    node->item = item;
    node->next = next;
    return node;
}

void list_prepend(ac_list **list, void *item)
{
    *list = new_node(item, *list);
}

// Stops at the last link when `index` is past the end, which appends; zero or less inserts at the
// head.
void list_insert_at(ac_list **list, int index, void *item)
{
    ac_list **at = list;
    for (int i = 0; i < index && *at; ++i)
        at = &(*at)->next;
    *at = new_node(item, *at);
}

// Frees the node but not `item`, which stays with the caller; later duplicates remain in the list.
int list_remove_item(ac_list **list, void *item)
{
    int index = 0;
    for (ac_list **at = list; *at; at = &(*at)->next, ++index) {
        if ((*at)->item == item) {
            ac_list *node = *at;
            *at = node->next;
            free(node);
            return index;
        }
    }
    return -1;
}

int list_index_of(ac_list *list, void *item)
{
    int index = 0;
    for (; list; list = list->next, ++index)
        if (list->item == item)
            return index;
    return -1;
}

ac_list *list_copy(ac_list *list)
{
    ac_list *copy = nullptr;
    // Address of the link to fill next, so the copy keeps its order without being walked again for
    // each item.
    ac_list **tail = &copy;
    for (; list; list = list->next) {
        *tail = new_node(list->item, nullptr);
        tail = &(*tail)->next;
    }
    return copy;
}

extern "C" {

int list_count(ac_list *list)
{
    int count = 0;
    for (; list; list = list->next)
        ++count;
    return count;
}

void *list_get_item(ac_list *list, int index)
{
    for (int i = 0; list && i < index; ++i)
        list = list->next;
    return list ? list->item : nullptr;
}

void list_add_item(ac_list **list, void *item)
{
    ac_list **tail = list;
    while (*tail)
        tail = &(*tail)->next;
    *tail = new_node(item, nullptr);
}

// Keeps the items of `a` that are also in `b`, in the order of `a` and with its repeats: 1, 2, 2,
// 3 with 2, 3, 4 gives 2, 2, 3.
ac_list *list_union(ac_list *a, ac_list *b)
{
    ac_list *result = nullptr;
    ac_list **tail = &result;
    for (; a; a = a->next) {
        if (list_index_of(b, a->item) >= 0) {
            *tail = new_node(a->item, nullptr);
            tail = &(*tail)->next;
        }
    }
    return result;
}

void list_free(ac_list **list)
{
    while (*list) {
        // Read before the node is freed; the loop leaves `*list` null.
        ac_list *next = (*list)->next;
        free(*list);
        *list = next;
    }
}

}  // extern "C"
