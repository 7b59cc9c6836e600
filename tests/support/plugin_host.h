// The stand-in host with the built plug-in loaded into this process, and
// the messages it shows collected in order instead of printed.
#pragma once

#include "standin/standin.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

struct message {
    host_message_kind kind;
    std::string text;
    bool operator==(const message &o) const { return kind == o.kind && text == o.text; }
};

inline std::ostream &operator<<(std::ostream &out, const message &m)
{
    return out << (m.kind == host_message_kind::notice ? "notice \"" : "dialog \"") << m.text << "\"";
}

inline message notice(const std::string &text)
{
    return {host_message_kind::notice, text};
}
inline message dialog(const std::string &text)
{
    return {host_message_kind::dialog, text};
}

class plugin_host {
public:
    plugin_host()
    {
        std::string error;
        plugin_ = host_load_plugin(QELMPRIMS_PLUGIN_PATH, &error);
        EXPECT_NE(plugin_, nullptr) << error;
        host_set_message_sink([this](host_message_kind kind, const std::string &text) {
            messages.push_back({kind, text});
        });
    }
    ~plugin_host()
    {
        host_set_message_sink({});
        host_unload_plugin(plugin_);
    }
    plugin_host(const plugin_host &) = delete;
    plugin_host &operator=(const plugin_host &) = delete;

    // Runs the registered sculpt-map exporter as the host's File > Export does.
    int export_scene(const std::string &file_name, ac_object *root)
    {
        const host_exporter *exporter = host_find_exporter("SCULPTY");
        EXPECT_NE(exporter, nullptr);
        return exporter ? exporter->exporter(file_name.c_str(), root) : -1;
    }

    std::vector<message> messages;

private:
    host_plugin *plugin_ = nullptr;
};

// Scenes built in place, for what a model file cannot say (no name at all,
// any byte in a name).
inline ac_object *mesh_object(const char *name, int vertices = 3)
{
    ac_object *object = host_new_object(AC_OBJECT_MESH);
    if (name) {
        host_object_set_name(object, name);
    }
    for (int i = 0; i < vertices; ++i)
        host_add_vertex(object, float(i), float(i % 2), 0.0f);
    return object;
}

inline ac_object *with_children(ac_object *parent, std::vector<ac_object *> children)
{
    for (ac_object *child : children)
        host_add_child(parent, child);
    return parent;
}

inline ac_object *world(std::vector<ac_object *> children)
{
    return with_children(host_new_object(AC_OBJECT_WORLD), std::move(children));
}
