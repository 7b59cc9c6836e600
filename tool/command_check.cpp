// qelmprims check MODEL: makes each mesh object's map (through the
// plug-in's exporter, or with --bake as bake makes it), builds its prim as
// the viewer does, and advises: which stitching type fits, how far the prim
// strays from the object and why, whether the viewer accepts the map, and
// the prim's size and position in-world.
#include "commands.h"
#include "tool_common.h"

#include "check_printers.h"

#include "sculpt/model_check.h"
#include "standin/standin.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A scale is a finite number above 0, written out whole in decimal ("2",
// "0.5", "1e-3"): nan, inf and 0 would give prims of no size or of none at
// all, and strtod's hexadecimal ("0x10") is no way to write a scale.
bool parse_scale(const std::string &text, double *scale)
{
    // The character filter runs before strtod, which would skip leading blanks and also read words
    // and hexadecimal. It does not prove the text is a number: "." and "1e" pass here and are
    // caught by the end pointer below.
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos)
        return false;
    char *end = nullptr;
    // strtod sets errno on a range error but never clears it, so a value left by an earlier call
    // would otherwise refuse a good scale.
    errno = 0;
    // For "1e" strtod reads the 1 and stops at the e, so *end is not the terminator and the text
    // is refused; "1e999" is refused through ERANGE, and "-2" and "0" by the test for a value
    // above 0. The caller's scale is written only once all of these pass.
    const double value = std::strtod(text.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(value) || !(value > 0))
        return false;
    *scale = value;
    return true;
}

}  // namespace

int command_check(int argc, char **argv)
{
    CLI::App app{"Makes each mesh object's sculpt map through the plug-in's exporter (or, with\n"
                 "--bake, as bake makes it), builds the prim from it as the viewer does, and\n"
                 "advises: which stitching type fits best, how far the prim strays from the\n"
                 "object (measured both ways) and why, whether the viewer accepts the map, and\n"
                 "the prim's size and position in-world.\n"
                 "Exit status 1 when the viewer would refuse an object's map.",
                 "qelmprims check"};
    std::string model, type_name = "auto", method_name = "auto", size_text = "64x64", plugin_path;
    add_model_argument(app, model, "The model to check")->required();
    app.add_option("--type", type_name,
                   "Stitching type the prims will be given, or auto to try all four and report the "
                   "best (default: auto)")
        ->check(CLI::IsMember({"auto", "sphere", "torus", "plane", "cylinder"}));
    // -1 stands for an option not given; 0 is a level the user may ask for, so the test further
    // down is for 0 or more.
    int subdiv = -1;
    app.add_option("--subdiv", subdiv, "Subdivide every mesh object N levels first, as export --subdiv does")
        ->check(whole_number(0, 16));
    // Kept as text so that parse_scale decides what counts as a number and the error can quote
    // what was typed.
    std::string scale_text = "1";
    app.add_option("--scale", scale_text,
                   "Multiply the model's units (taken as metres) by F, a number above 0, for the prim "
                   "sizes (default: 1)");
    bool baked = false, json = false;
    app.add_flag("--bake", baked, "Assess the maps bake makes instead of the exporter's");
    app.add_option("--size", size_text, "With --bake: the map size WxH, as bake takes it (default: 64x64)");
    app.add_option("--method", method_name,
                   "With --bake: layout, fit or auto, as bake takes it (default: auto: the layout where it\n"
                   "is one sheet over the texture square, else the fit)")
        ->check(CLI::IsMember({"auto", "layout", "fit"}));
    app.add_flag("--json", json, "Print the results as JSON");
    add_plugin_option(app, plugin_path);
    // A negative result means carry on; anything else is the exit status to return at once.
    const int parsed = parse_arguments(app, argc, argv);
    if (parsed >= 0)
        return parsed;
    double scale = 1;
    if (!parse_scale(scale_text, &scale)) {
        std::fprintf(stderr,
                     "qelmprims: --scale %s is not a scale: give a finite number above 0, e.g. 0.01 or 100\n",
                     printable(scale_text, 40).c_str());
        return EXIT_USAGE;
    }
    // count tells whether the option was typed, not whether it differs from its default, so
    // "--method auto" without --bake is refused too.
    if (!baked && app.count("--method") > 0) {
        std::fprintf(stderr, "qelmprims: --method goes with --bake: the exporter's maps follow the texture layout\n");
        return EXIT_USAGE;
    }
    if (!baked && app.count("--size") > 0) {
        std::fprintf(stderr, "qelmprims: --size goes with --bake: the exporter's maps are always 64x64\n");
        return EXIT_USAGE;
    }
    // Without --bake the text can only be the default here, as a typed --size was refused above,
    // so both sides stay 64.
    int width = 64, height = 64;
    if (const std::string problem = bake_size_problem(size_text, &width, &height); !problem.empty()) {
        std::fprintf(stderr, "qelmprims: --size %s %s\n", printable(size_text, 40).c_str(), problem.c_str());
        return EXIT_USAGE;
    }

    // Done before the model is opened, so that a notice given while it loads cannot end up in the
    // JSON.
    if (json)
        send_notices_to_standard_error();
    if (!open_model(model))
        return EXIT_USAGE;
    if (subdiv >= 0)
        set_subdivision_levels(host_scene_root(), subdiv);
    // Both stay null with --bake, which needs no plug-in; the branches and the cleanup below rely
    // on that.
    host_plugin *plugin = nullptr;
    const host_exporter *exporter = nullptr;
    if (!baked) {
        plugin = load_plugin(plugin_path);
        if (!plugin) {
            host_scene_set(nullptr);
            return EXIT_USAGE;
        }
        // A null result is not returned on at once: it is reported below, where the path still
        // reaches the shared cleanup.
        exporter = host_find_exporter("SCULPTY");
    }
    // From here on there is no early return: each outcome sets status and falls through to the
    // printing and the cleanup. When check_model is not run, the printers get the report as it was
    // constructed.
    int status = EXIT_OK;
    check_request request;
    request.automatic = type_name == "auto";
    check_report report;
    // Declared outside the branches so that it outlives check_model, which is handed its path.
    // Only the exporter's route needs the folder, so a failure to make it does not stop a --bake
    // run.
    scratch_folder scratch;
    if (!baked && !exporter) {
        std::fprintf(stderr, "qelmprims: %s registers no \"SCULPTY\" exporter\n",
                     printable(plugin_path).c_str());
        status = EXIT_USAGE;
    } else if (!baked && scratch.path.empty()) {
        std::fprintf(stderr,
                     "qelmprims: cannot make a temporary folder for the maps in %s; set TMPDIR to a "
                     "writable folder\n",
                     printable(scratch.tried).c_str());
        status = EXIT_FAILED;
    } else {
        parse_sculpt_type(type_name, &request.type);
        request.baked = baked;
        parse_bake_method(method_name, &request.method);
        request.width = width;
        request.height = height;
        request.scale = scale;
        request.exporter = exporter;
        request.scratch_folder = scratch.path;
        report = check_model(request);
        if (json)
            send_notices_to_standard_error();
        else
            host_set_message_sink(nullptr);
        // The stand-in's notices are the user's to read, on standard error
        // under --json so that the output stays JSON.
        print_run_messages(report.messages, json);
        status = report.status;
        // Only a status of success is replaced, so a failure check_model has already reported
        // keeps its own exit status.
        if (report.mesh_objects == 0 && status == EXIT_OK) {
            std::fprintf(stderr,
                         "qelmprims: nothing to check: %s has no mesh object with vertices (a group or a "
                         "light gets no map)\n",
                         printable(model).c_str());
            status = EXIT_FAILED;
        }
    }
    const std::vector<std::string> advice = check_advice(report, request.automatic);
    if (json)
        print_check_json(report, advice);
    else
        print_check_table(report, request.automatic, advice);
    // The plug-in is unloaded last, after the final use of the exporter found in it and once the
    // scene has been let go.
    host_scene_set(nullptr);
    host_set_message_sink(nullptr);
    if (plugin)
        host_unload_plugin(plugin);
    return status;
}
