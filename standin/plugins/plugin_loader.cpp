// Loading a plug-in as the host does.  Immediate binding makes a plug-in
// that refers to a host function the host lacks fail here, at load time,
// rather than at its first call; the plug-in's host references bind to the
// qelmhost library already in the process.
#include "standin/plugins/registry.h"

#include <cerrno>
#include <cstring>

#include <dlfcn.h>
#include <sys/stat.h>
#include <link.h>

namespace {

std::string loader_error()
{
    const char *e = dlerror();
    return e ? e : "unknown error";
}

// Whether the symbol at `address` is a function in its library's symbol
// table (the ELF symbol type, as the dynamic loader found it).
bool is_function(void *address)
{
    Dl_info info;
    void *entry = nullptr;
    if (!dladdr1(address, &info, &entry, RTLD_DL_SYMENT) || !entry)
        return false;
    const ElfW(Sym) *symbol = static_cast<const ElfW(Sym) *>(entry);
    const unsigned type = ELF64_ST_TYPE(symbol->st_info);
    return type == STT_FUNC || type == STT_GNU_IFUNC;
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
    // The loader opens what it is given and reads it; a FIFO or a device
    // would make it wait for ever, or read what is not a library.
    struct stat info;
    if (stat(where.c_str(), &info) != 0)
        return fail("cannot load plug-in " + path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return fail("cannot load plug-in " + path + ": it is not a regular file");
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
    // A name the library defines as data would be called as code.
    std::string not_code;
    const std::pair<const char *, void *> addresses[] = {
        {"AC3DPluginInit", reinterpret_cast<void *>(plugin->init)},
        {"AC3DPluginExit", reinterpret_cast<void *>(plugin->exit)},
        {"AC3DPluginAbout", reinterpret_cast<void *>(plugin->about)},
        {"AC3DPluginInfo", reinterpret_cast<void *>(plugin->info)},
    };
    for (const auto &entry : addresses)
        if (!is_function(entry.second))
            not_code += (not_code.empty() ? "" : ", ") + std::string(entry.first);
    if (!not_code.empty()) {
        dlclose(library);
        delete plugin;
        return fail(path + " is not an AC3D plug-in: it defines " + not_code + " as data, not as functions");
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
