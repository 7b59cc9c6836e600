// qelmprims: the sculpted-prim plug-in driven from the command line, through
// the stand-in host.  Each subcommand lives in its own file.
#include "commands.h"
#include "standin/standin.h"
#include "tool_common.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

namespace {

// One row of the command table. The name is both the word matched on the command line and the one
// shown in the help and in messages.
struct subcommand {
    const char *name;
    int (*run)(int argc, char **argv);
    const char *summary;
};

// The help and the dispatch in main both read this table, so a row added here is listed and
// runnable at once, in the order given.
const subcommand SUBCOMMANDS[] = {
    {"export", command_export, "write each mesh object of a model as a sculpt map (.tga)"},
    {"bake", command_bake, "make sculpt maps whose prims match their objects (.tga, .png)"},
    {"info", command_info, "show the plug-in's texts and what it registers with the host"},
    {"extrude", command_extrude, "extrude selected surfaces of a model and save it"},
    {"preview", command_preview, "render a sculpt map as the viewer would shape it"},
    {"check", command_check, "measure how closely the viewer's prims follow a model's objects"},
};

// The stream is the caller's choice: help that was asked for goes to stdout, while a call without
// a command gets the same text on stderr. Names are padded to nine columns, so a longer one would
// push its summary out of line.
void print_usage(FILE *to)
{
    std::fprintf(to, "Usage: qelmprims COMMAND [OPTIONS] [ARGS]\n"
                     "\n"
                     "Second Life sculpted prims from AC3D and Wavefront models, through the\n"
                     "qelmprims.p plug-in loaded into a stand-in of the AC3D host.\n"
                     "\n"
                     "Commands:\n");
    for (const subcommand &c : SUBCOMMANDS)
        std::fprintf(to, "  %-9s %s\n", c.name, c.summary);
    std::fprintf(to, "\n"
                     "Every command takes --plugin PATH (default: qelmprims.p beside this program)\n"
                     "and --help.  Run \"qelmprims COMMAND --help\" for its options.\n"
                     "\n"
                     "Options:\n"
                     "  -h, --help     show this help and exit\n"
                     "  --version      show the version and exit\n");
}

// Whatever a command did not see coming ends here as a message, never as
// an abort: memory running out on a huge model or selection, a file
// system error thrown by the standard library.
int run_guarded(const subcommand &c, int argc, char **argv)
{
    // bad_alloc derives from std::exception, so its handler must stay first or its advice would
    // not be reached. Each handler flushes stdout before writing to stderr, which keeps what the
    // command had already printed ahead of the message when both streams go to one place.
    try {
        return c.run(argc, argv);
    } catch (const std::bad_alloc &) {
        std::fflush(stdout);
        std::fprintf(stderr, "qelmprims %s: out of memory; try a smaller model or selection\n", c.name);
    } catch (const std::exception &e) {
        std::fflush(stdout);
        std::fprintf(stderr, "qelmprims %s: %s\n", c.name, printable(e.what()).c_str());
    } catch (...) {
        std::fflush(stdout);
        std::fprintf(stderr, "qelmprims %s: failed for a reason it cannot name\n", c.name);
    }
    // A command that throws ends with this status, whichever handler caught it; a normal return
    // passes the command's own status through.
    return EXIT_USAGE;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        print_usage(stderr);
        return EXIT_USAGE;
    }
    const char *first = argv[1];
    // Only the first word is looked at here, so --help after a command's name is left for that
    // command to answer.
    if (!std::strcmp(first, "-h") || !std::strcmp(first, "--help") || !std::strcmp(first, "help")) {
        print_usage(stdout);
        return finish_standard_output(EXIT_OK);
    }
    if (!std::strcmp(first, "--version")) {
        std::printf("qelmprims %s\n", QELMPRIMS_VERSION);
        return finish_standard_output(EXIT_OK);
    }
    // Names must match exactly, case included. Dropping the program's name makes the command's own
    // name argv[0]: "qelmprims preview m.tga" has argc 3 here, and command_preview gets 2, with
    // "preview" first. The status then goes through finish_standard_output, as it does for the
    // help and the version.
    for (const subcommand &c : SUBCOMMANDS)
        if (!std::strcmp(first, c.name))
            return finish_standard_output(run_guarded(c, argc - 1, argv + 1));
    std::fprintf(stderr, "qelmprims: unknown command \"%s\"; run \"qelmprims --help\" for the list\n", first);
    return EXIT_USAGE;
}
