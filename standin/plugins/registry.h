// Between the plug-in loader and the registrations: which plug-in is being
// initialised, so that what it registers can be dropped when it goes.
#pragma once

#include "standin/standin.h"

// The plug-in whose AC3DPluginInit is running, or null.
void registry_set_loading(const host_plugin *plugin);
// The plug-ins loaded, in the order of loading.
void registry_add_plugin(host_plugin *plugin);
void registry_forget_plugin(const host_plugin *plugin);

// Drops every registration that `plugin` made.
void registry_forget(const host_plugin *plugin);

// Runs the hooks of host_add_reset_hook (host_scene.cpp).
void host_run_reset_hooks();
