// Exports a two-object scene with the data segment limited to what the
// process already uses plus a little, so that the host's small allocations
// go through but the position map's 768 KiB cannot be had.  A process of
// its own, so that no earlier test left freed memory it could reuse.
// Prints the exporter's result and then one line per message: "notice
// TEXT" or "dialog TEXT".  Exit status 3: the limit could not be set.
//
// Usage: export_with_data_limit PLUGIN OUTPUT.tga

#include "tests/support/plugin_host.h"

#include <stdio.h>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    std::string error;
    host_plugin *plugin = host_load_plugin(argv[1], &error);
    if (!plugin) {
        fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::vector<message> messages;
    messages.reserve(16);
    host_set_message_sink([&](host_message_kind kind, const std::string &text) {
        messages.push_back({kind, text});
    });
    ac_object *root = world({mesh_object("a"), mesh_object("b")});
    const host_exporter *exporter = host_find_exporter("SCULPTY");
    if (!exporter)
        return 2;

    long vm_data_kib = 0;
    if (FILE *status = fopen("/proc/self/status", "r")) {
        char line[256];
        while (fgets(line, sizeof line, status))
            sscanf(line, "VmData: %ld kB", &vm_data_kib);
        fclose(status);
    }
    rlimit data;
    if (vm_data_kib == 0 || getrlimit(RLIMIT_DATA, &data) != 0)
        return 3;
    rlim_t unlimited = data.rlim_cur;
    data.rlim_cur = rlim_t(vm_data_kib + 256) * 1024;
    if (setrlimit(RLIMIT_DATA, &data) != 0)
        return 3;
    int result = exporter->exporter(argv[2], root);
    data.rlim_cur = unlimited;
    setrlimit(RLIMIT_DATA, &data);

    printf("%d\n", result);
    for (const message &m : messages)
        printf("%s %s\n", m.kind == host_message_kind::notice ? "notice" : "dialog", m.text.c_str());
    host_set_message_sink({});
    host_delete_model(root);
    host_unload_plugin(plugin);
    return 0;
}
