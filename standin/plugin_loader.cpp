// Loading a plug-in as the host does.  Immediate binding makes a plug-in
// that refers to a host function the host lacks fail here, at load time,
// rather than at its first call; the plug-in's host references bind to the
// qelmhost library already in the process.
#include "registry.h"

#include <dlfcn.h>

namespace {

std::string loader_error()
{
    const char *e = dlerror();
    return e ? e : "unknown error";
}

}  // namespace

host_plugin *host_load_plugin(const std::string &path, std::string *error)
{
    auto fail = [&](const std::string &why) -> host_plugin * {
        if (error)
            *error = why;
        return nullptr;
    };
    // A bare file name would send dlopen searching the library path; the
    // user means the file in the current directory.
    const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
    dlerror();
    void *library = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return fail("cannot load plug-in " + path + ": " + loader_error());

    host_plugin *plugin = new host_plugin;
    plugin->path = path;
    plugin->library = library;
    plugin->init = reinterpret_cast<ac_plugin_init_fn>(dlsym(library, "AC3DPluginInit"));
    plugin->exit = reinterpret_cast<ac_plugin_exit_fn>(dlsym(library, "AC3DPluginExit"));
    plugin->about = reinterpret_cast<ac_plugin_text_fn>(dlsym(library, "AC3DPluginAbout"));
    plugin->info = reinterpret_cast<ac_plugin_text_fn>(dlsym(library, "AC3DPluginInfo"));

    std::string missing;
    const std::pair<const char *, bool> entries[] = {
        {"AC3DPluginInit", plugin->init != nullptr},
        {"AC3DPluginExit", plugin->exit != nullptr},
        {"AC3DPluginAbout", plugin->about != nullptr},
        {"AC3DPluginInfo", plugin->info != nullptr},
    };
    for (const auto &entry : entries)
        if (!entry.second)
            missing += (missing.empty() ? "" : ", ") + std::string(entry.first);
    if (!missing.empty()) {
        dlclose(library);
        delete plugin;
        return fail(path + " is not an AC3D plug-in: it does not define " + missing);
    }

    registry_add_plugin(plugin);
    registry_set_loading(plugin);
    plugin->init(library);
    registry_set_loading(nullptr);
    return plugin;
}

void host_unload_plugin(host_plugin *plugin)
{
    if (!plugin)
        return;
    // Undo entries and the like may hold the plug-in's code; they go first.
    host_run_reset_hooks();
    registry_forget(plugin);
    registry_forget_plugin(plugin);
    plugin->exit(plugin->library);
    dlclose(plugin->library);
    delete plugin;
}
