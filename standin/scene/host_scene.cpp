// The current scene and the hooks that run before it is replaced.
#include "standin/scene/scene.h"
#include "standin/standin.h"

namespace {

// Holds the current root, made as an empty world on first request, and the hooks run before
// another replaces it.
struct scene_state {
    ac_object *root = nullptr;
    std::vector<std::function<void()>> reset_hooks;
};

scene_state &state()
{
    static scene_state s;
    return s;
}

}  // namespace

void host_run_reset_hooks()
{
    for (const auto &hook : state().reset_hooks)
        hook();
}

void host_add_reset_hook(std::function<void()> hook)
{
    state().reset_hooks.push_back(std::move(hook));
}

ac_object *host_scene_root()
{
    scene_state &s = state();
    if (!s.root)
        s.root = scene_new_object(AC_OBJECT_WORLD);
    return s.root;
}

void host_scene_set(ac_object *root)
{
    scene_state &s = state();
    // Setting the same root again must stop here, or the tree being kept would be deleted.
    if (root == s.root)
        return;
    // Hooks run first, while the old tree still exists and is still the current root.
    host_run_reset_hooks();
    scene_delete_object(s.root);
    s.root = root;
}
