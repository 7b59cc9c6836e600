// What the subcommands share: exit statuses, the --plugin option, and
// loading a model or the plug-in with a message a user can act on.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

struct ac_object;
struct host_plugin;

enum {
    EXIT_OK = 0,
    EXIT_FAILED = 1,  // the operation ran and reported failure
    EXIT_USAGE = 2,   // bad arguments, or an input that cannot be read
};

// qelmprims.p in the directory of the running tool.
std::string default_plugin_path();

// Adds "--plugin PATH" to `app`, with the default above.
void add_plugin_option(CLI::App &app, std::string &plugin_path);

// Parses argv into `app`.  Returns -1 when the command should go on, or the
// exit status to return at once (0 after --help, EXIT_USAGE on an error,
// with CLI11's message printed).
int parse_arguments(CLI::App &app, int argc, char **argv);

// Loads the model as the current scene; on failure prints the reader's
// error on standard error and returns false.
bool open_model(const std::string &path);

// Loads the plug-in; on failure prints why and returns null.
host_plugin *load_plugin(const std::string &path);

// Sets the subdivision level of every mesh object in the tree.
void set_subdivision_levels(ac_object *root, int levels);

// Whether -o was given with an empty name (which names no file); says so on
// standard error when it was.
bool empty_output_given(const CLI::App &app, const std::string &output);
