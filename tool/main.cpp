// qelmprims: the sculpted-prim plug-in driven from the command line, through
// the stand-in host.  Each subcommand lives in its own file.
#include "commands.h"
#include "standin/standin.h"
#include "tool_common.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include <unistd.h>

namespace {

// One row of the command table. The name is both the word matched on the command line and the one
// shown in the help and in messages.
struct subcommand {
    const char *name;
    int (*run)(int argc, char **argv);
    const char *summary;
};

const subcommand SUBCOMMANDS[] = {
    {"export", command_export, "write each mesh object of a model as a sculpt map (.tga)"},
    {"bake", command_bake, "make sculpt maps whose prims match their objects (.tga, .png)"},
    {"info", command_info, "show the plug-in's texts and what it registers with the host"},
    {"extrude", command_extrude, "extrude selected surfaces of a model and save it"},
    {"preview", command_preview, "render a sculpt map as the viewer would shape it"},
    {"check", command_check, "measure how closely the viewer's prims follow a model's objects"},
    {"view", command_view, "write a page showing the prims and their model in 3D in a browser"},
};

void print_usage(FILE *to)
{
    std::fprintf(to, "Usage: qelmprims COMMAND [OPTIONS] [ARGS]\n"
                     "\n"
                     "Second Life sculpted prims from 3D models, through the qelmprims.p plug-in\n"
                     "loaded into a stand-in of the AC3D modeller.\n"
                     "\n"
                     "Commands:\n");
    for (const subcommand &c : SUBCOMMANDS)
        std::fprintf(to, "  %-9s %s\n", c.name, c.summary);
    std::fprintf(to,
                 "\n"
                 "Every command takes --plugin PATH (default: qelmprims.p beside this program,\n"
                 "or where the install put it) and --help.  Run \"qelmprims COMMAND --help\" for\n"
                 "its options.\n"
                 "\n"
                 "%s\n"
                 "%s\n"
                 "\n"
                 "Options:\n"
                 "  -h, --help     show this help and exit\n"
                 "  --version      show the version and the plug-in the commands load, and exit\n",
                 help_paragraph("Models read, by the file name's extension: " + host_model_formats_text() + ".")
                     .c_str(),
                 help_paragraph(std::string("Sculpt maps read (preview): ") + SCULPT_MAP_FORMATS + ".").c_str());
}

// The version, and the plug-in a command would load by default, loaded
// here to show that it is there and works: what an install is checked with.
int print_version()
{
    std::printf("qelmprims %s\n", QELMPRIMS_VERSION);
    const std::string path = default_plugin_path();
    std::string error;
    host_plugin *plugin = host_load_plugin(path, &error);
    if (!plugin) {
        std::printf("plug-in: %s (not loaded)\n", printable(path).c_str());
        flush_standard_output();
        std::fprintf(stderr, "qelmprims: %s; give the commands another with --plugin PATH\n",
                     printable(error).c_str());
        return EXIT_USAGE;
    }
    const char *about = plugin->about ? plugin->about() : nullptr;
    std::printf("plug-in: %s\n", printable(path).c_str());
    if (about && *about)
        std::printf("  %s\n", printable(about).c_str());
    host_unload_plugin(plugin);
    return EXIT_OK;
}

// Whatever a command did not see coming ends here as a message, never as
// an abort: memory running out on a huge model or selection, a file
// system error thrown by the standard library.
int run_guarded(const subcommand &c, int argc, char **argv)
{
    try {
        return c.run(argc, argv);
    } catch (const std::bad_alloc &) {
        flush_standard_output();
        std::fprintf(stderr, "qelmprims %s: out of memory; try a smaller model or selection\n", c.name);
    } catch (const std::exception &e) {
        flush_standard_output();
        std::fprintf(stderr, "qelmprims %s: %s\n", c.name, printable(e.what()).c_str());
    } catch (...) {
        flush_standard_output();
        std::fprintf(stderr, "qelmprims %s: failed for a reason it cannot name\n", c.name);
    }
    return EXIT_USAGE;
}

}  // namespace

int main(int argc, char **argv)
{
    // An interrupted save removes its temporary file; a closed pipe fails a
    // write with its reason instead of ending the tool silently.
    host_remove_interrupted_saves_on_signals();
    // Output that is not a terminal is held until the end, so that a write
    // that fails (no space on the disk) is the last flush, whose reason is
    // then known; with the usual few kilobytes the failure would come from
    // an earlier flush, and its reason would be gone by the end.
    if (!isatty(STDOUT_FILENO))
        std::setvbuf(stdout, nullptr, _IOFBF, size_t(1) << 20);
    if (argc < 2) {
        print_usage(stderr);
        return EXIT_USAGE;
    }
    const char *first = argv[1];
    if (!std::strcmp(first, "-h") || !std::strcmp(first, "--help") || !std::strcmp(first, "help")) {
        print_usage(stdout);
        return finish_standard_output(EXIT_OK);
    }
    if (!std::strcmp(first, "--version")) {
        return finish_standard_output(print_version());
    }
    for (const subcommand &c : SUBCOMMANDS)
        if (!std::strcmp(first, c.name))
            return finish_standard_output(run_guarded(c, argc - 1, argv + 1));
    std::fprintf(stderr, "qelmprims: unknown command \"%s\"; run \"qelmprims --help\" for the list\n", first);
    return EXIT_USAGE;
}
