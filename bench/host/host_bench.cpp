// Per-call cost of the host's list and lookup functions against the length
// of the lists and objects they work on; each reports its complexity in n.
#include "standin/standin.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<int> items(1 << 20);

// Builds a list of n items with list_add_item, as the undo entry's lists
// and the selection grow.
void BM_list_add_item(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ac_list *list = nullptr;
        for (int i = 0; i < n; ++i)
            list_add_item(&list, &items[i]);
        benchmark::DoNotOptimize(list);
        list_free(&list);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_list_add_item)->RangeMultiplier(4)->Range(1 << 8, 1 << 16)->Complexity(benchmark::oN);

// n unions of a two-item list with a list of n selected items, then
// reading the long list in order by index: the owner search and the walk
// over the selection of one extrude.
void BM_list_union_with_long_list(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    ac_list *selected = nullptr;
    for (int i = 0; i < n; ++i)
        list_add_item(&selected, &items[i]);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            ac_list *pair = nullptr;
            list_add_item(&pair, &items[i]);
            list_add_item(&pair, &items[n + i]);
            ac_list *owner = list_union(pair, selected);
            benchmark::DoNotOptimize(list_get_item(selected, i));
            list_free(&owner);
            list_free(&pair);
        }
    }
    list_free(&selected);
    state.SetComplexityN(n);
}
BENCHMARK(BM_list_union_with_long_list)
    ->RangeMultiplier(4)
    ->Range(1 << 8, 1 << 16)
    ->Complexity(benchmark::oN);

// n lookups of an exact position in an object of n vertices, and n
// surfaces taken out of it and put back at the head.
void BM_object_lookups_and_edits(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    ac_object *object = host_new_object(AC_OBJECT_MESH);
    std::vector<ac_surface *> surfaces;
    for (int i = 0; i < n; ++i) {
        ac_vertex *v = host_add_vertex(object, static_cast<float>(i), 0, 0);
        ac_surface *s = new_surface();
        surface_add_vertex(s, v, 0, 0);
        host_add_surface(object, s);
        surfaces.push_back(s);
    }
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(object_find_vertex_point(object, static_cast<float>(i), 0, 0));
        for (ac_surface *s : surfaces) {
            object_remove_surface(object, s);
            object_add_surface_head(object, s);
        }
    }
    host_delete_model(object);
    state.SetComplexityN(n);
}
BENCHMARK(BM_object_lookups_and_edits)->RangeMultiplier(4)->Range(1 << 8, 1 << 16)->Complexity(benchmark::oN);

}  // namespace
