/*
 * Runs a plug-in's exporter or its surface extrusion on model files from the command line, without
 * a window. run_model_command loads and initialises the plug-in, passes the arguments to a single
 * run or to a batch of them, then shuts the plug-in down and unloads it. A run reads its own
 * model, works through the shared registry, selection and history, and tears its scene down before
 * it returns, so that the next batch line starts afresh. Messages go through the shared output
 * streams, which a batch points at log files while a run lasts. Results travel back as exit
 * statuses.
 */
#include "model_commands.h"

#include "common/exit_status.h"
#include "common/selection_text.h"

#include "ac_file.h"
#include "host_scene.h"

namespace {


// host_run_command_line strips the leading "ac3d " and compares the rest with the name the plug-in
// registered; a mismatch there comes back as -1.
const char *const EXTRUDE_COMMAND_LINE = "ac3d qelmprims_extrudesurface";

void error_line(const char *format, ...)
{
    // A longer message is cut to 2047 characters. The newline is added afterwards by host_print,
    // so even a cut message ends its line.
    char line[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    host_print(output.dialogs, "%s\n", line);
}

// The model's own name with `suffix` in place of its extension, in the
// current directory.
void default_output(const char *model, const char *suffix, char *out, size_t size)
{
    char base[AC_FILENAME_PART_MAX];
    ac_filename_get_file(model, base);
    char *dot = strrchr(base, '.');
    // Only the last extension goes: "box.v2.ac" with "-extruded.ac" gives "box.v2-extruded.ac". A
    // dot in first place is part of the name and stays, so that the base is not left empty.
    if (dot && dot > base)
        *dot = '\0';
    snprintf(out, size, "%s%s", base, suffix);
}

// --- the scene's mesh objects, depth first ------------------------------------
struct mesh_list {
    // The array belongs to the list and is freed by whoever called collect; the objects belong to
    // the scene, so the pointers are good only until finish_scene.
    ac_object **items;
    int count, room;
};

// Appends to the list, which must start zeroed. A parent comes before its children, and this order
// gives a mesh the index that resolve_selection works with. An object of another type is left out,
// but its children are still visited.
void collect(ac_object *object, mesh_list *meshes)
{
    if (object->type == AC_OBJECT_MESH) {
        if (meshes->count == meshes->room) {
            int room = meshes->room ? 2 * meshes->room : 16;
            ac_object **items = (ac_object **)malloc((size_t)room * sizeof *items);
            if (!items)
                abort();
            // On the first growth there is no old array, and memcpy must not be given a null
            // pointer even for zero bytes.
            if (meshes->count)
                memcpy(items, meshes->items, (size_t)meshes->count * sizeof *items);
            free(meshes->items);
            meshes->items = items;
            meshes->room = room;
        }
        meshes->items[meshes->count++] = object;
    }
    for (ac_list *n = object->children; n; n = n->next)
        collect((ac_object *)n->item, meshes);
}

// All zero is a valid empty list, which run_extrude relies on when it gets its lists from calloc.
struct index_list {
    int *items;
    int count, room;
};

void add_index(index_list *list, int index)
{
    if (list->count == list->room) {
        int room = list->room ? 2 * list->room : 16;
        int *items = (int *)malloc((size_t)room * sizeof *items);
        if (!items)
            abort();
        if (list->count)
            memcpy(items, list->items, (size_t)list->count * sizeof *items);
        free(list->items);
        list->items = items;
        list->room = room;
    }
    list->items[list->count++] = index;
}

// The tool's parser of OBJECT:SURFACES (common/selection_text.h), over
// the scene's mesh objects.
const char *mesh_name(void *model, int index, size_t *length)
{
    // A mesh without a name returns null and leaves *length as it was.
    const char *name = ((const mesh_list *)model)->items[index]->name;
    if (name)
        *length = strlen(name);
    return name;
}

long surface_count(void *model, int index)
{
    return list_count(((const mesh_list *)model)->items[index]->surfaces);
}

// Accepts whatever index the parser hands over, repeats included; select_surface drops the repeats
// later.
bool add_chosen(void *list, int index)
{
    add_index((index_list *)list, index);
    return true;
}

// OBJECT:SURFACES into the object and its surface indices, in the order
// given; false with the tool's error text.
bool resolve_selection(const char *sel, const mesh_list *meshes, ac_object **object, index_list *indices,
                       char *error)
{
    const selection_model model = {meshes->count, mesh_name, surface_count, (void *)meshes};
    // Empties the list but keeps its array for reuse. On failure *object is not set, and the
    // caller still has to free the array.
    indices->count = 0;
    int mesh = 0;
    if (!parse_selection(sel, strlen(sel), &model, &mesh, add_chosen, indices, error))
        return false;
    *object = meshes->items[mesh];
    return true;
}

void select_surface(ac_surface *surface)
{
    // Skips a null surface, one that no object owns, and one already selected, so overlapping
    // --select and --material choices put a surface in the selection once.
    if (surface && host_of(surface)->owner && list_index_of(selection, surface) < 0)
        list_add_item(&selection, surface);
}

// Selects every surface of the material in the tree; returns how many
// surfaces have it, selected before or not.
int select_material(ac_object *object, int material)
{
    // Counting surfaces that were selected before lets the caller read 0 as "no surface has this
    // material", even when --select has already taken them all.
    int count = 0;
    for (ac_list *n = object->surfaces; n; n = n->next)
        if (((ac_surface *)n->item)->col == material) {
            select_surface((ac_surface *)n->item);
            ++count;
        }
    for (ac_list *n = object->children; n; n = n->next)
        count += select_material((ac_object *)n->item, material);
    return count;
}

// Tears down what a run leaves: the history first (its entries hold
// surfaces of the scene), then the selection and the scene.
void finish_scene(ac_object *root)
{
    // An entry frees the surfaces that the scene does not hold: the removed ones if it is done,
    // the added ones if it is undone. Its destructor is reached through the plug-in's virtual
    // table, so this must also happen before the plug-in is unloaded.
    host_destroy_history();
    clear_selection();
    if (root)
        scene_delete_object(root);
}

// Takes decimal digits only: an empty text, a sign or a space is refused. *value changes only on
// success, so a default set by the caller survives a refusal.
bool whole_number(const char *text, long lowest, long highest, long *value)
{
    long long n = 0;
    const char *at = text;
    if (!*at)
        return false;
    for (; *at; ++at) {
        // The limit is tested before the multiplication, so n stays below about 10^12 and cannot
        // overflow, however many digits follow.
        if (*at < '0' || *at > '9' || n > 100000000000LL)
            return false;
        n = n * 10 + (*at - '0');
    }
    if (n < lowest || n > highest)
        return false;
    *value = (long)n;
    return true;
}

// NAME from the plug-in's "Could not write to file NAME.", else what the
// tool says when the dialog names no file.  Cuts `dialog` in place.
const char *failed_file(char *dialog)
{
    static const char prefix[] = "Could not write to file ";
    const size_t length = strlen(dialog), prefix_length = sizeof prefix - 1;
    // The name needs at least one character between the prefix and the final full stop: "Could not
    // write to file a.tga." yields "a.tga". The result then points into `dialog` and lives as long
    // as it does.
    if (length <= prefix_length + 1 || strncmp(dialog, prefix, prefix_length) != 0
        || dialog[length - 1] != '.')
        return "the export failed";
    dialog[length - 1] = '\0';
    return dialog + prefix_length;
}

// The plug-in extrudes along the selection's outline, the edges that only
// one selected surface uses; a selection that closes on itself has none.
// Said as the tool says it.
void explain_a_closed_selection()
{
    const int selected = list_count(selection);
    if (selected == 0)
        return;
    // The edge list is the caller's to free, so the answer is taken from it before it goes. An
    // empty selection has returned above, since its lack of edges would otherwise read as closed.
    ac_list *outline = ac_selection_get_edges_external();
    const bool closed = list_count(outline) == 0;
    ac_edgelist_free(&outline);
    if (closed)
        error_line(
            "qelmprims extrude: the selection (%d surface%s) is closed: it has no outline edge (an edge "
            "that only one selected surface uses) to extrude from, so there is nothing to extrude; "
            "select part of the surface, e.g. one side of the object",
            selected, selected == 1 ? "" : "s");
}

int run_export(int argc, char **argv)
{
    if (argc != 3) {
        error_line("ac3d: --export takes MODEL.ac and OUT.tga");
        return EXIT_USAGE;
    }
    char error[2048];
    ac_object *root = ac_read_model(argv[1], error, sizeof error);
    if (!root) {
        error_line("qelmprims: %s", error);
        return EXIT_USAGE;
    }
    if (!registry.exporter) {
        error_line("qelmprims: the plug-in registers no \"SCULPTY\" exporter");
        finish_scene(root);
        return EXIT_USAGE;
    }
    // Armed just around the exporter call. The reason is cleared first, so that one left by an
    // earlier run in the same batch is not reported as this run's.
    first_dialog.waiting = 1;
    first_dialog.reason = 0;
    const int result = registry.exporter(argv[2], root);
    first_dialog.waiting = 0;
    // As the tool: an export that wrote nothing has failed the user.
    mesh_list meshes = {nullptr, 0, 0};
    // The meshes are counted while the scene still exists; finish_scene below deletes the objects
    // that the list points to.
    collect(root, &meshes);
    int with_vertices = 0;
    for (int i = 0; i < meshes.count; ++i)
        with_vertices += ac_object_get_num_vertices(meshes.items[i]) > 0;
    free(meshes.items);
    finish_scene(root);
    // The reason is an errno value, as strerror takes it. With a reason of 0 nothing is added
    // here, and the exit status alone tells of the failure.
    if (result != 1 && first_dialog.reason != 0)
        error_line("qelmprims: cannot write '%s': %s", failed_file(first_dialog.text),
                   strerror(first_dialog.reason));
    if (result == 1 && with_vertices == 0) {
        error_line("qelmprims: nothing was exported: %s has no mesh object with vertices (a group or a light "
                   "gets no map)",
                   argv[1]);
        return EXIT_FAILED;
    }
    return result == 1 ? EXIT_OK : EXIT_FAILED;
}

// Works in stages: parse the options, read the model, resolve the selections, select, run the
// command, undo and redo, write, export. Until the model is read an error returns at once; from
// then on it sets `status`, which makes the later stages skip themselves and leads to the one
// clean-up at the end.
int run_extrude(const char *plugin_path, int argc, char **argv)
{
    const char *model = nullptr, *output_path = nullptr, *export_path = nullptr;
    // One slot per argument is more than enough, since a --select uses up two of them.
    const char **selections = (const char **)malloc((size_t)argc * sizeof(char *));
    if (!selections)
        abort();
    int selection_count = 0;
    // A material of -1 means that none was given; whole_number refuses a minus sign, so the user
    // cannot ask for it.
    long material = -1, times = 1, undos = 0, redos = 0;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        // An option that needs a value but stands last matches none of the branches below and is
        // refused. With a value present, the next argument is taken as it is, even if it starts
        // with a dash.
        const bool has_value = i + 1 < argc;
        bool ok = true;
        if (strcmp(a, "--select") == 0 && has_value)
            selections[selection_count++] = argv[++i];
        else if (strcmp(a, "--material") == 0 && has_value)
            ok = whole_number(argv[++i], 0, 65535, &material);
        else if (strcmp(a, "--times") == 0 && has_value)
            ok = whole_number(argv[++i], 1, 1000000, &times);
        else if (strcmp(a, "--undo") == 0 && has_value)
            ok = whole_number(argv[++i], 0, 2147483647, &undos);
        else if (strcmp(a, "--redo") == 0 && has_value)
            ok = whole_number(argv[++i], 0, 2147483647, &redos);
        else if ((strcmp(a, "-o") == 0 || strcmp(a, "--output") == 0) && has_value)
            output_path = argv[++i];
        else if (strcmp(a, "--export") == 0 && has_value)
            export_path = argv[++i];
        else if (a[0] != '-' && !model)
            model = a;
        else
            ok = false;
        if (!ok) {
            error_line("ac3d: --extrude: cannot use \"%s\"%s%s", a, has_value ? " " : "",
                       has_value ? argv[i] : "");
            free(selections);
            return EXIT_USAGE;
        }
    }
    if (!model) {
        error_line("ac3d: --extrude needs MODEL.ac");
        free(selections);
        return EXIT_USAGE;
    }
    if (selection_count == 0 && material < 0) {
        error_line("qelmprims extrude: nothing to select: give --select OBJECT:SURFACES or --material N");
        free(selections);
        return EXIT_USAGE;
    }
    // `times` is 1 unless given, so --undo 2 alone is refused. With one history entry per run,
    // --times 3 --undo 2 --redo 1 writes the model as it was after two runs.
    if (undos > times) {
        error_line("qelmprims extrude: --undo %ld asks for more than the %ld run(s) made", undos, times);
        free(selections);
        return EXIT_USAGE;
    }
    if (redos > undos) {
        error_line("qelmprims extrude: --redo %ld asks for more than the %ld run(s) undone", redos, undos);
        free(selections);
        return EXIT_USAGE;
    }
    // The 16 extra bytes hold the 12 characters of "-extruded.ac". The array is declared outside
    // the block because output_path goes on pointing to it until the end.
    char chosen_output[AC_FILENAME_PART_MAX + 16];
    if (!output_path) {
        default_output(model, "-extruded.ac", chosen_output, sizeof chosen_output);
        output_path = chosen_output;
    }

    char error[2048];
    ac_object *root = ac_read_model(model, error, sizeof error);
    if (!root) {
        error_line("qelmprims: %s", error);
        free(selections);
        return EXIT_USAGE;
    }
    mesh_list meshes = {nullptr, 0, 0};
    collect(root, &meshes);
    // Every selection is checked before anything is selected or written.
    ac_object **objects = (ac_object **)malloc((size_t)(selection_count + 1) * sizeof *objects);
    // The extra element keeps the request above zero when only --material is given, as an
    // allocation of zero bytes may return null and would abort here. Zeroed lists also let the
    // clean-up free all of them when the loop below stops early.
    index_list *indices = (index_list *)calloc((size_t)selection_count + 1, sizeof *indices);
    if (!objects || !indices)
        abort();
    int status = EXIT_OK;
    for (int i = 0; i < selection_count && status == EXIT_OK; ++i)
        if (!resolve_selection(selections[i], &meshes, &objects[i], &indices[i], error)) {
            error_line("qelmprims extrude: %s", error);
            status = EXIT_USAGE;
        }
    if (status == EXIT_OK && !registry.command) {
        error_line("qelmprims extrude: %s: no command \"qelmprims_extrudesurface\" is registered",
                   plugin_path);
        status = EXIT_USAGE;
    }
    if (status == EXIT_OK) {
        clear_selection();
        for (int i = 0; i < selection_count; ++i)
            for (int k = 0; k < indices[i].count; ++k)
                select_surface(scene_surface_at(objects[i], indices[i].items[k]));
        // As the tool: a material that no surface has names nothing, as a
        // surface index beyond the object's does.
        if (material >= 0 && select_material(root, (int)material) == 0) {
            // The condition itself has done the selecting; only a count of 0 leads here.
            error_line("qelmprims extrude: no surface has material %ld: nothing to extrude; %s not written",
                       material, output_path);
            status = EXIT_USAGE;
        }
    }
    // The selection is not set again between runs, so a second run works on what the first left
    // selected. The first run that fails or changes nothing ends the loop, and the results of
    // earlier runs are then not written either.
    for (long run = 1; status == EXIT_OK && run <= times; ++run) {
        // A run that leaves the saved model as it was changed nothing; the
        // plug-in's message has said why.
        size_t before_length = 0, after_length = 0;
        char *before = ac_model_text(root, &before_length);
        if (host_run_command_line(EXTRUDE_COMMAND_LINE) < 0) {
            error_line("qelmprims extrude: %s: no command \"qelmprims_extrudesurface\" is registered",
                       plugin_path);
            status = EXIT_USAGE;
        } else {
            char *after = ac_model_text(root, &after_length);
            // The lengths are compared first, so that memcmp does not read beyond the shorter
            // text.
            if (before_length == after_length && memcmp(before, after, before_length) == 0) {
                error_line("qelmprims extrude: run %ld of %ld changed nothing; %s not written", run, times,
                           output_path);
                // Has to come before finish_scene, which clears the selection it looks at.
                explain_a_closed_selection();
                status = EXIT_FAILED;
            }
            free(after);
        }
        free(before);
    }
    if (status == EXIT_OK) {
        // Undo and redo come before the write, so both the written model and the export show the
        // state they leave.
        for (long i = 0; i < undos; ++i)
            host_history_undo();
        for (long i = 0; i < redos; ++i)
            host_history_redo();
        if (!ac_write_model(output_path, root, error, sizeof error)) {
            error_line("qelmprims extrude: %s", error);
            status = EXIT_FAILED;
        }
    }
    // The model has been written by now and stays on disk even if the export fails.
    if (status == EXIT_OK && export_path) {
        if (!registry.exporter) {
            error_line("qelmprims extrude: %s registers no \"SCULPTY\" exporter", plugin_path);
            status = EXIT_USAGE;
        } else if (registry.exporter(export_path, root) != 1) {
            status = EXIT_FAILED;
        }
    }
    for (int i = 0; i < selection_count; ++i)
        free(indices[i].items);
    free(indices);
    free(objects);
    free(meshes.items);
    free(selections);
    finish_scene(root);
    return status;
}

// argv[0] is the command itself and argc counts it, both from the program's own arguments and from
// a batch line.
int run_one(const char *plugin_path, int argc, char **argv)
{
    if (strcmp(argv[0], "--export") == 0)
        return run_export(argc, argv);
    if (strcmp(argv[0], "--extrude") == 0)
        return run_extrude(plugin_path, argc, argv);
    error_line("ac3d: unknown model command \"%s\" (--export, --extrude or --batch)", argv[0]);
    return EXIT_USAGE;
}

// The suffix is added to the whole name: "cube" and "err" give "cube.err". Returns null if the
// file cannot be opened.
FILE *open_log(const char *name, const char *suffix)
{
    char path[2048];
    snprintf(path, sizeof path, "%s.%s", name, suffix);
    return fopen(path, "wb");
}

// A list line holds a log name, a command and its arguments, separated by tabs. The status
// returned tells of the list and its logs only; a run that fails is counted, and its own status
// goes to its .status file.
int run_batch(const char *plugin_path, const char *list_path)
{
    FILE *list = fopen(list_path, "rb");
    if (!list) {
        error_line("ac3d: cannot open the batch list %s", list_path);
        return EXIT_USAGE;
    }
    char *line = (char *)malloc(65536);
    if (!line)
        abort();
    int runs = 0, failures = 0, status = EXIT_OK;
    for (;;) {
        // fgets is not in the minimal runtime: a byte at a time.
        size_t length = 0;
        // Tells a blank line from the end of the list: both have length 0, but a blank line has
        // read its newline. A last line without a newline is still run.
        int got_any = 0;
        char byte = 0;
        while (fread(&byte, 1, 1, list) == 1) {
            got_any = 1;
            if (byte == '\n')
                break;
            // Leaves the last of the 65536 bytes for the terminator; what goes beyond that in a
            // line is read and dropped.
            if (length < 65535)
                line[length++] = byte;
        }
        if (!got_any)
            break;
        if (length > 0 && line[length - 1] == '\r')
            --length;
        line[length] = '\0';
        if (length == 0)
            continue;
        char *fields[256];
        int count = 0;
        // Cuts the line in place, so the fields live until the next line is read. A line of
        // "cube", "--extrude", "cube.ac", "--material" and "3" makes five fields, and run_one gets
        // the last four. Two tabs in a row make an empty field, and fields after the 256th are
        // ignored.
        for (char *at = line; count < 256;) {
            fields[count++] = at;
            char *tab = strchr(at, '\t');
            if (!tab)
                break;
            *tab = '\0';
            at = tab + 1;
        }
        if (count < 2) {
            error_line("ac3d: batch line \"%s\" has no command", line);
            status = EXIT_USAGE;
            continue;
        }
        FILE *notices = open_log(fields[0], "out"), *dialogs = open_log(fields[0], "err");
        FILE *result = open_log(fields[0], "status");
        // One log that cannot be opened skips the run; those that did open are closed below.
        if (!notices || !dialogs || !result) {
            error_line("ac3d: cannot write the logs %s.*", fields[0]);
            status = EXIT_USAGE;
        } else {
            output.notices = notices;
            output.dialogs = dialogs;
            int run_status = run_one(plugin_path, count - 1, fields + 1);
            host_print(result, "%d\n", run_status);
            runs++;
            failures += run_status != EXIT_OK;
        }
        if (notices)
            fclose(notices);
        if (dialogs)
            fclose(dialogs);
        if (result)
            fclose(result);
        // The logs are closed by now, so the streams must be set back before the next line can
        // report an error.
        output.notices = stdout;
        output.dialogs = stderr;
    }
    free(line);
    fclose(list);
    printf("ac3d batch: %d runs, %d not successful\n", runs, failures);
    return status;
}

}  // namespace

// A command added here also needs its branch in run_one or run_model_command, which tell the
// commands apart by the same names.
int is_model_command(const char *first)
{
    return strcmp(first, "--export") == 0 || strcmp(first, "--extrude") == 0 || strcmp(first, "--batch") == 0;
}

int run_model_command(const char *plugin_path, int argc, char **argv)
{
    output.plain = 1;
    output.notices = stdout;
    output.dialogs = stderr;
    void *plugin = host_load_library(plugin_path);
    if (!plugin) {
        error_line("qelmprims: %s: cannot load the plug-in: %s", plugin_path, host_loader_error());
        return EXIT_USAGE;
    }
    // add_undoable checks that an entry's virtual table and type records lie in this image, so it
    // must be set before a command can add one.
    history.plugin = plugin;
    ac_plugin_init_fn init = (ac_plugin_init_fn)host_find_symbol(plugin, "AC3DPluginInit");
    ac_plugin_exit_fn exit_fn = (ac_plugin_exit_fn)host_find_symbol(plugin, "AC3DPluginExit");
    // A missing symbol stops the test before init is called. When init itself fails, the plug-in
    // is unloaded without its exit function being called.
    if (!init || !exit_fn || init(plugin) != 0) {
        error_line("qelmprims: %s: not a plug-in: no AC3DPluginInit and AC3DPluginExit, or Init failed",
                   plugin_path);
        host_free_library(plugin);
        return EXIT_USAGE;
    }
    int status;
    // Handled here and not in run_one, so a batch line cannot start another batch: run_one refuses
    // it as unknown.
    if (strcmp(argv[0], "--batch") == 0) {
        if (argc != 2) {
            error_line("ac3d: --batch takes one LIST");
            status = EXIT_USAGE;
        } else {
            status = run_batch(plugin_path, argv[1]);
        }
    } else {
        status = run_one(plugin_path, argc, argv);
    }
    // The runs have destroyed their history entries by now, which they must, because the entries'
    // code goes away with the library.
    exit_fn(plugin);
    host_free_library(plugin);
    return status;
}
