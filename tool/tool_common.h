// What the subcommands share: exit statuses, the --plugin option, and
// loading a model or the plug-in with a message a user can act on.
#pragma once

#include "common/exit_status.h"

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

struct run_message;

struct ac_object;
struct host_plugin;


// qelmprims.p in the directory of the running tool, or, when there is none
// there, where the install put it relative to the tool
// (../lib/qelmprims/qelmprims.p from bin/).
std::string default_plugin_path();

// Adds "--plugin PATH" to `app`, with the default above.
void add_plugin_option(CLI::App &app, std::string &plugin_path);

// Adds the MODEL argument, described as `what` ("The model to bake"), and
// a footer to the command's help listing the model formats it reads.
CLI::Option *add_model_argument(CLI::App &app, std::string &model, const std::string &what);

// The sculpt maps preview reads, as its help and the tool's name them.
extern const char SCULPT_MAP_FORMATS[];

// `text` broken into lines of at most 79 characters at its spaces, for a
// help text's paragraph (a list of formats runs long).
std::string help_paragraph(const std::string &text);

// Parses argv into `app`.  Returns -1 when the command should go on, or the
// exit status to return at once (0 after --help, EXIT_USAGE on an error,
// with CLI11's message printed after the command's name, as every other
// message of the tool is).
// A misspelt option ("--typ", "--typ=torus", "-typ") adds the option meant
// to the message: "(did you mean --type?)".
int parse_arguments(CLI::App &app, int argc, char **argv);

// The long option of `app` nearest to `word` (an argument starting with
// "-"), as "--name", when one is within a few letters; else empty.
std::string nearest_option(const CLI::App &app, const std::string &word);

// A validator for a whole-number option from `low` to `high`, written in
// decimal digits only: CLI11 on its own reads "0x10" as 16 and names the
// bounds of a double range in 300 digits.
CLI::Validator whole_number(long long low, long long high);

// Sends the host's notices (what the reader could not keep, the
// exporter's "Done.") to standard error, as its dialogs are: with --json
// standard output holds the JSON alone.
void send_notices_to_standard_error();

// Loads the model as the current scene; on failure prints the reader's
// error on standard error and returns false.
bool open_model(const std::string &path);

// Loads the plug-in; on failure prints why and returns null.
host_plugin *load_plugin(const std::string &path);

// Whether `name` ends in `extension` (".png", lower case), in any case.
bool has_extension(const std::string &name, const char *extension);

// The model's file name without its folder and extension, followed by
// `suffix`: the default output of a command, in the current directory.
std::string output_beside_model(const std::string &model, const char *suffix);

// Sets the subdivision level of every mesh object in the tree.
void set_subdivision_levels(ac_object *root, int levels);

// Whether `option` (-o by default) was given a name that names no file
// the tool writes: an empty one, or "-", which commands that write to
// standard output take for it and this tool does not support.  Says so on
// standard error when it was.
bool empty_output_given(const CLI::App &app, const std::string &output, const char *option = "--output");

// Writes out what standard output holds so far, before a message on
// standard error; the first failure's reason is kept for
// finish_standard_output.
void flush_standard_output();

// Writes out what standard output still holds; when it or an earlier
// write to it failed (a full disk, a closed pipe), says so on standard
// error and returns EXIT_FAILED, or `status` when that is higher.
int finish_standard_output(int status);

// Prints what a command's work told, in order: errors on standard error
// after "qelmprims: ", the rest on standard output, or on standard error
// too under --json, so that standard output holds the JSON alone.
void print_run_messages(const std::vector<run_message> &messages, bool json);

// A fresh folder for maps made only to be looked at (check's, export
// --strict's trial), in $TMPDIR, or in /tmp when $TMPDIR names no folder
// that can take one; removed with its files when it goes.  `path` is empty
// when no folder took one, and `tried` then names the folders and why.
struct scratch_folder {
    std::string path;
    std::string tried;
    scratch_folder();
    ~scratch_folder();
    scratch_folder(const scratch_folder &) = delete;
    scratch_folder &operator=(const scratch_folder &) = delete;
};
