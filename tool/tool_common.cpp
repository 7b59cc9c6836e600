#include "tool_common.h"

#include "sculpt/run_message.h"
#include "standin/standin.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

std::string default_plugin_path()
{
    std::vector<char> buffer(4096);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return "qelmprims.p";
    std::string self(buffer.data(), static_cast<size_t>(n));
    const size_t slash = self.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : self.substr(0, slash);
    // Beside the tool in a build folder; where the install puts it
    // otherwise, found from the tool's own place so that an installed tree
    // may be moved whole.
    const std::string beside = folder + "/qelmprims.p";
    const std::string installed = folder + "/" QELMPRIMS_INSTALLED_PLUGIN;
    if (access(beside.c_str(), F_OK) == 0)
        return beside;
    // Shown in messages as a plain path, without the "bin/.." it is found by.
    char *plain = realpath(installed.c_str(), nullptr);
    if (!plain)
        return beside;
    const std::string found = plain;
    std::free(plain);
    return found;
}

void add_plugin_option(CLI::App &app, std::string &plugin_path)
{
    plugin_path = default_plugin_path();
    app.add_option("--plugin", plugin_path, "The plug-in to load (default: qelmprims.p beside the tool, or where the install puts it)");
}

const char SCULPT_MAP_FORMATS[] = "24- or 32-bit Targa (.tga), plain or run-length coded; 8-bit PNG (.png)";

CLI::Option *add_model_argument(CLI::App &app, std::string &model, const std::string &what)
{
    app.footer("Models read, by the file name's extension: " + host_model_formats_text() + ".");
    return app.add_option("MODEL", model, what);
}

int parse_arguments(CLI::App &app, int argc, char **argv)
{
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        if (e.get_exit_code() == 0)
            return app.exit(e) == 0 ? EXIT_OK : EXIT_USAGE;  // --help
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\nRun \"%s --help\" for the options.\n", app.get_name().c_str(),
                     printable(e.what()).c_str(), app.get_name().c_str());
        return EXIT_USAGE;
    }
    return -1;
}

CLI::Validator whole_number(long long low, long long high)
{
    const std::string range = high >= INT_MAX ? std::to_string(low) + " or more"
                                              : std::to_string(low) + " to " + std::to_string(high);
    return CLI::Validator(
        [low, high, range](std::string &text) -> std::string {
            const size_t digits = text.size() > 0 && text[0] == '-' ? 1 : 0;
            bool decimal = text.size() > digits && text.size() - digits <= 18;
            for (size_t i = digits; i < text.size() && decimal; ++i)
                decimal = text[i] >= '0' && text[i] <= '9';
            const long long value = decimal ? std::strtoll(text.c_str(), nullptr, 10) : 0;
            if (decimal && value >= low && value <= high)
                return "";
            return printable(text, 40) + (decimal ? " is out of range" : " is not a whole number") + ": give "
                   + range;
        },
        range.size() < 12 ? "[" + range + "]" : "");
}

void send_notices_to_standard_error()
{
    host_set_message_sink([](host_message_kind, const std::string &text) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", text.c_str());
    });
}

bool open_model(const std::string &path)
{
    std::string error;
    if (host_open_model(path, &error))
        return true;
    // The stand-in quotes the file's text and name printable already.
    std::fprintf(stderr, "qelmprims: %s\n", error.c_str());
    return false;
}

host_plugin *load_plugin(const std::string &path)
{
    std::string error;
    host_plugin *plugin = host_load_plugin(path, &error);
    if (!plugin)
        std::fprintf(stderr, "qelmprims: %s\n", printable(error).c_str());
    return plugin;
}

void set_subdivision_levels(ac_object *root, int levels)
{
    for (ac_object *object : host_mesh_objects(root))
        host_object_set_subdivision(object, levels);
}

bool empty_output_given(const CLI::App &app, const std::string &output, const char *option)
{
    if (app.count(option) == 0 || (!output.empty() && output != "-"))
        return false;
    const std::string shown = std::strcmp(option, "--output") == 0 ? "-o" : option;
    if (output.empty())
        std::fprintf(stderr,
                     "qelmprims: %s was given an empty name, which names no file: give the file to "
                     "write, or leave %s out for the default name\n",
                     shown.c_str(), shown.c_str());
    else
        std::fprintf(stderr,
                     "qelmprims: %s -: writing to standard output is not supported: give the file to "
                     "write (./- for a file named -)\n",
                     shown.c_str());
    return true;
}

int finish_standard_output(int status)
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int reason = errno;
    if (flushed && !std::ferror(stdout))
        return status;
    // An earlier flush may have failed and taken its reason with it.
    std::fprintf(stderr, "qelmprims: cannot write to standard output: %s\n",
                 !flushed && reason != 0 ? std::strerror(reason) : "an earlier write to it failed");
    return status > EXIT_FAILED ? status : EXIT_FAILED;
}

bool has_extension(const std::string &name, const char *extension)
{
    const size_t length = std::strlen(extension);
    if (name.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower((unsigned char)name[name.size() - length + i]) != extension[i])
            return false;
    return true;
}

std::string output_beside_model(const std::string &model, const char *suffix)
{
    const size_t slash = model.find_last_of('/');
    std::string base = slash == std::string::npos ? model : model.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        base.erase(dot);
    return base + suffix;
}

void print_run_messages(const std::vector<run_message> &messages, bool json)
{
    for (const run_message &m : messages) {
        FILE *to = m.error || json ? stderr : stdout;
        std::fprintf(to, "%s%s\n", m.error ? "qelmprims: " : "", m.text.c_str());
    }
}
