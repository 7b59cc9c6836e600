/*
 * Gives the subcommands what they have in common: locating the plug-in, reading arguments, opening
 * a model, naming outputs and reporting. A command sets up its options with the helpers here, then
 * calls parse_arguments, whose result decides whether the work goes on. Errors go to standard
 * error, in several places after a flush of standard output that keeps the two in order. Those
 * flushes share one piece of state, the first failure's reason, which finish_standard_output turns
 * into the exit status, so it belongs after a command's last output.
 */
#include "tool_common.h"

#include "sculpt/run_message.h"
#include "standin/standin.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

std::string default_plugin_path()
{
    std::vector<char> buffer(4096);
    // readlink writes no ending zero, so the string below is built from the count it returns.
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
    // realpath gives null when nothing is there. The path beside the tool is then returned without
    // having been found, so the result is no proof that the file exists.
    if (!plain)
        return beside;
    const std::string found = plain;
    std::free(plain);
    return found;
}

void add_plugin_option(CLI::App &app, std::string &plugin_path)
{
    // Set before parsing: CLI11 writes to the bound string when the option is given and leaves the
    // default otherwise. The string is held by reference and must outlive the parse.
    plugin_path = default_plugin_path();
    app.add_option("--plugin", plugin_path, "The plug-in to load (default: qelmprims.p beside the tool, or where the install puts it)");
}

const char SCULPT_MAP_FORMATS[] = "24- or 32-bit Targa (.tga), plain or run-length coded; 8-bit PNG (.png)";

std::string help_paragraph(const std::string &text)
{
    const size_t width = 79;
    std::string out;
    size_t line_start = 0;
    size_t word = 0;
    while (word < text.size()) {
        size_t end = text.find(' ', word);
        if (end == std::string::npos)
            end = text.size();
        // The added 1 is the space before the word: a line of 70 characters takes a word of 8 (70
        // + 1 + 8 = 79) and breaks before one of 9. A word longer than the width stands whole on
        // its own line.
        if (out.size() > line_start && out.size() - line_start + 1 + (end - word) > width) {
            out += '\n';
            line_start = out.size();
        } else if (out.size() > line_start) {
            out += ' ';
        }
        out.append(text, word, end - word);
        word = end + 1;
    }
    return out;
}

CLI::Option *add_model_argument(CLI::App &app, std::string &model, const std::string &what)
{
    app.footer(help_paragraph("Models read, by the file name's extension: " + host_model_formats_text() + "."));
    return app.add_option("MODEL", model, what);
}

namespace {

// The edits that turn one short word into another: a letter added, left
// out, changed, or two neighbours swapped (optimal string alignment).
size_t edit_distance(const std::string &a, const std::string &b)
{
    // d[i][j] is the distance between the first i letters of a and the first j of b; the last cell
    // is the answer.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        for (size_t j = 0; j <= b.size(); ++j) {
            if (i == 0 || j == 0) {
                d[i][j] = i + j;
                continue;
            }
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            // Two swapped neighbours count once, not as two changes: for "tpye" and "type",
            // d[3][3] becomes d[1][1] + 1 = 1, where the step above gives 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

}  // namespace

std::string nearest_option(const CLI::App &app, const std::string &word)
{
    if (word.size() < 2 || word[0] != '-')
        return "";
    // "--typ=torus" and "-typ" are the option "typ" all the same.
    std::string name = word.substr(word.compare(0, 2, "--") == 0 ? 2 : 1);
    name = name.substr(0, name.find('='));
    if (name.empty())
        return "";
    std::string best;
    size_t best_distance = 0;
    for (const CLI::Option *option : app.get_options())
        for (const std::string &known : option->get_lnames()) {
            // CLI11 gives long names without their dashes, as `name` is by now. "type" allows
            // max(1, 4 / 3) = 1 edit, a name of nine letters 3; on equal distances the option met
            // first stays.
            const size_t d = edit_distance(name, known);
            // A third of the word may be wrong, one letter at least: more
            // would name options the user did not mean.
            if (d <= std::max<size_t>(1, known.size() / 3) && (best.empty() || d < best_distance)) {
                best = "--" + known;
                best_distance = d;
            }
        }
    return best;
}

int parse_arguments(CLI::App &app, int argc, char **argv)
{
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        // CLI11 reports --help as an exception too, with exit code 0; app.exit prints the help
        // text.
        if (e.get_exit_code() == 0)
            return app.exit(e) == 0 ? EXIT_OK : EXIT_USAGE;  // --help
        // An option misspelt is an argument not expected: name the option
        // that was likely meant.
        std::string hint;
        // Raised for arguments CLI11 could not place; other errors get no hint. An unknown
        // argument with no option near it lets the search go on to the next.
        if (dynamic_cast<const CLI::ExtrasError *>(&e))
            for (int i = 1; i < argc && hint.empty(); ++i)
                if (argv[i][0] == '-' && std::strcmp(argv[i], "--") != 0) {
                    std::string name = argv[i];
                    // check_name wants the dashes kept, so just the "=value" part is cut.
                    name = name.substr(0, name.find('='));
                    bool known = false;
                    for (const CLI::Option *option : app.get_options())
                        known = known || option->check_name(name);
                    if (!known)
                        if (const std::string nearest = nearest_option(app, argv[i]); !nearest.empty())
                            hint = " (did you mean " + nearest + "?)";
                }
        flush_standard_output();
        std::fprintf(stderr, "%s: %s%s\nRun \"%s --help\" for the options.\n", app.get_name().c_str(),
                     printable(e.what()).c_str(), hint.c_str(), app.get_name().c_str());
        return EXIT_USAGE;
    }
    return -1;
}

CLI::Validator whole_number(long long low, long long high)
{
    const std::string range = high >= INT_MAX ? std::to_string(low) + " or more"
                                              : std::to_string(low) + " to " + std::to_string(high);
    // An empty result accepts the text; otherwise it is the error shown. The lambda copies its
    // values because it runs during the parse, after this function has returned. A range under 12
    // characters, such as "1 to 64", also becomes the description in the help.
    return CLI::Validator(
        [low, high, range](std::string &text) -> std::string {
            const size_t digits = text.size() > 0 && text[0] == '-' ? 1 : 0;
            // At most 18 digits keep strtoll within long long, whose largest value has 19. A lone
            // "-" has no digits and is refused, as are a leading "+" and spaces.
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
        flush_standard_output();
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
    // An empty string without the option is the ordinary default and no error. `option` must be a
    // name registered on `app`, since CLI11's count throws for an unknown one.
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

namespace {

// The reason the first flush of standard output failed with, 0 while none
// has: a later flush fails with EBADF-like leftovers or not at all, and the
// first reason (no space on the disk) is the one to give.
int first_output_failure = 0;

void flush_keeping_reason()
{
    // Cleared so that a failing flush that sets no errno is reported as EIO rather than with an
    // older call's reason.
    errno = 0;
    if (std::fflush(stdout) != 0 && first_output_failure == 0)
        first_output_failure = errno != 0 ? errno : EIO;
}

}  // namespace

void flush_standard_output()
{
    flush_keeping_reason();
}

int finish_standard_output(int status)
{
    flush_keeping_reason();
    // The stream's error flag stays set after a failed write, so it shows a failure between
    // flushes even when the flush just done succeeded.
    if (first_output_failure == 0 && !std::ferror(stdout))
        return status;
    // A write of the stream's own (its buffer filled) may have failed
    // between the flushes, its reason not kept.
    std::fprintf(stderr, "qelmprims: cannot write to standard output: %s\n",
                 first_output_failure != 0 ? std::strerror(first_output_failure) : "an earlier write to it failed");
    return status > EXIT_FAILED ? status : EXIT_FAILED;
}

bool has_extension(const std::string &name, const char *extension)
{
    const size_t length = std::strlen(extension);
    if (name.size() < length)
        return false;
    // "Map.PNG" and ".png" are compared from index 7 - 4 = 3. The cast keeps bytes above 127 from
    // reaching tolower as negative numbers, for which it is undefined.
    for (size_t i = 0; i < length; ++i)
        if (std::tolower((unsigned char)name[name.size() - length + i]) != extension[i])
            return false;
    return true;
}

std::string output_beside_model(const std::string &model, const char *suffix)
{
    const size_t slash = model.find_last_of('/');
    std::string base = slash == std::string::npos ? model : model.substr(slash + 1);
    // The folder is gone by now, so a dot in it cannot be taken for an extension. "house.old.ac"
    // gives "house.old", and a name whose one dot comes first, like ".ac", is kept whole.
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

scratch_folder::scratch_folder()
{
    const char *from_environment = std::getenv("TMPDIR");
    std::vector<std::string> places;
    if (from_environment && *from_environment)
        places.push_back(from_environment);
    places.push_back("/tmp");
    for (const std::string &place : places) {
        // mkdtemp needs the six X at the end and writes the chosen name over them, so `pattern`
        // holds the real path afterwards.
        std::string pattern = place + "/qelmprims-check-XXXXXX";
        if (mkdtemp(pattern.data())) {
            path = pattern;
            return;
        }
        tried += (tried.empty() ? "" : " or ") + place + " (" + std::strerror(errno) + ")";
    }
}

scratch_folder::~scratch_folder()
{
    // Failures to delete land in this code instead of being thrown out of a destructor.
    std::error_code ignored;
    if (!path.empty())
        std::filesystem::remove_all(path, ignored);
}
