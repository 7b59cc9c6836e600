// The test host: loads the plug-in as the host program does, exports a
// scene through its exporter (also over existing and read-only files),
// runs its extrude command, undoes, redoes and repeats it, and destroys the
// entries.  It writes every sculpt map and a
// text form of the scene after each step under OUTPUT_DIR, so that the
// runs of two builds can be compared file by file.
//
//   ac3d PLUG-IN OUTPUT_DIR
//
// Prints one line per check ("skip" for one this system cannot pose) and
// closes with "ac3d test host: all checks passed" (exit status 0) or the
// number of failed checks (exit status 1).
//
// Given --export, --extrude or --batch after PLUG-IN, it runs models
// instead (model_commands.h).
#include "model_commands.h"
#include "test_scene.h"

extern int host_global_deletes;

static int passed, failed;

static void check(int ok, const char *what)
{
    printf("%s - %s\n", ok ? "ok" : "FAIL", what);
    if (ok)
        passed++;
    else
        failed++;
}

// Made at start-up, so it shows that the runtime ran the initialisers.
static volatile int start_up_seed = 7;
static int start_up_value = start_up_seed * 6;

static char output_dir[1024];
static char separator = '/';

static void path_join(char *path, size_t size, const char *a, const char *b)
{
    snprintf(path, size, "%s%c%s", a, separator, b);
}

static char *read_file(const char *path, size_t *size)
{
    *size = 0;
    FILE *file = fopen(path, "rb");
    if (!file)
        return nullptr;
    size_t capacity = 16384, length = 0;
    char *data = (char *)malloc(capacity);
    for (;;) {
        if (length == capacity) {
            char *bigger = (char *)malloc(capacity * 2);
            memcpy(bigger, data, length);
            free(data);
            data = bigger;
            capacity *= 2;
        }
        size_t got = fread(data + length, 1, capacity - length, file);
        if (got == 0)
            break;
        length += got;
    }
    fclose(file);
    *size = length;
    return data;
}

static int write_file(const char *path, const char *text)
{
    FILE *file = fopen(path, "wb");
    if (!file)
        return 0;
    size_t length = strlen(text);
    int ok = fwrite(text, 1, length, file) == length;
    return fclose(file) == 0 && ok;
}

static int same_files(const char *a, const char *b)
{
    size_t size_a, size_b;
    char *data_a = read_file(a, &size_a);
    char *data_b = read_file(b, &size_b);
    int same = data_a && data_b && size_a == size_b && memcmp(data_a, data_b, size_a) == 0;
    free(data_a);
    free(data_b);
    return same;
}

// Exports the scene into OUTPUT_DIR/STAGE and writes the scene's text form
// beside the maps.  The chosen name mixes both separators on Windows.
static void export_stage(ac_object *root, const char *stage)
{
    char directory[1200], chosen[1300], what[160];
    path_join(directory, sizeof directory, output_dir, stage);
    host_make_directory(directory);
    if (separator == '\\')
        snprintf(chosen, sizeof chosen, "%s\\%s/prim.tga", output_dir, stage);
    else
        snprintf(chosen, sizeof chosen, "%s/%s/prim.tga", output_dir, stage);

    counters.last_message[0] = '\0';
    int dialogs = counters.dialogs;
    int result = registry.exporter ? registry.exporter(chosen, root) : -1;
    snprintf(what, sizeof what, "%s: the exporter returns 1 and says \"Done.\"", stage);
    check(result == 1 && strcmp(counters.last_message, "Done.") == 0 && counters.dialogs == dialogs, what);

    int complete = 1;
    for (int k = 0; k < TEST_SCENE_FILES; ++k) {
        char name[80], path[1300];
        snprintf(name, sizeof name, "%s_prim.tga", test_scene_files[k]);
        path_join(path, sizeof path, directory, name);
        size_t size;
        char *data = read_file(path, &size);
        complete = complete && data && size == 12306;
        free(data);
    }
    snprintf(what, sizeof what, "%s: one 12306-byte map per mesh object, named after it", stage);
    check(complete, what);

    char dump_path[1300];
    path_join(dump_path, sizeof dump_path, directory, "scene.txt");
    char *dump = scene_dump(root);
    write_file(dump_path, dump);
    free(dump);
}

static int same_stage_maps(const char *a, const char *b)
{
    int same = 1;
    for (int k = 0; k < TEST_SCENE_FILES; ++k) {
        char name[80], dir_a[1200], dir_b[1200], path_a[1300], path_b[1300];
        snprintf(name, sizeof name, "%s_prim.tga", test_scene_files[k]);
        path_join(dir_a, sizeof dir_a, output_dir, a);
        path_join(dir_b, sizeof dir_b, output_dir, b);
        path_join(path_a, sizeof path_a, dir_a, name);
        path_join(path_b, sizeof path_b, dir_b, name);
        same = same && same_files(path_a, path_b);
    }
    return same;
}

static int same_text(const char *a, const char *b)
{
    return a && b && strcmp(a, b) == 0;
}

// An old file under a map's name: `count` bytes running from `first`, so
// it differs from any map at its first byte.  Side files a broken earlier
// run may have left are cleared, and a read-only mark lifted, so that the
// checks see only what this export does.
static int plant_old_file(const char *path, unsigned char first, size_t count)
{
    char side[1400];
    snprintf(side, sizeof side, "%s.part", path);
    remove(side);
    snprintf(side, sizeof side, "%s.old", path);
    remove(side);
    host_set_read_only(path, 0);
    FILE *file = fopen(path, "wb");
    if (!file)
        return 0;
    int ok = 1;
    for (size_t k = 0; k < count; ++k)
        ok = ok && fputc((unsigned char)(first + k), file) != EOF;
    return fclose(file) == 0 && ok;
}

static int holds_old_file(const char *path, unsigned char first, size_t count)
{
    size_t size;
    unsigned char *data = (unsigned char *)read_file(path, &size);
    int same = data && size == count;
    for (size_t k = 0; same && k < count; ++k)
        same = data[k] == (unsigned char)(first + k);
    free(data);
    return same;
}

static int file_exists(const char *path)
{
    FILE *file = fopen(path, "rb");
    if (file)
        fclose(file);
    return file != nullptr;
}

// Neither the new image's temporary file nor the old file moved aside while
// the new one takes its place is left beside `path`.
static int no_side_files(const char *path)
{
    char part[1400], old[1400];
    snprintf(part, sizeof part, "%s.part", path);
    snprintf(old, sizeof old, "%s.old", path);
    return !file_exists(part) && !file_exists(old);
}

// Exports over maps that are there already, each longer than a map and
// different from it: on Windows, where rename keeps an existing target,
// the old file has to be moved aside and removed.  Every file must end as
// the fresh map of the same scene, with nothing left beside it.
static void export_over_existing_maps(ac_object *root, const char *fresh_stage)
{
    const char *stage = "replaced";
    char directory[1200];
    path_join(directory, sizeof directory, output_dir, stage);
    host_make_directory(directory);
    int planted = 1;
    for (int k = 0; k < TEST_SCENE_FILES; ++k) {
        char name[80], path[1300];
        snprintf(name, sizeof name, "%s_prim.tga", test_scene_files[k]);
        path_join(path, sizeof path, directory, name);
        planted = planted && plant_old_file(path, (unsigned char)(0x80 + k), 20000);
    }
    check(planted, "replaced: a longer, different old file under every map's name");

    export_stage(root, stage);
    check(same_stage_maps(fresh_stage, stage), "replaced: every map equals the fresh export's");
    int clean = 1;
    for (int k = 0; k < TEST_SCENE_FILES; ++k) {
        char name[80], path[1300];
        snprintf(name, sizeof name, "%s_prim.tga", test_scene_files[k]);
        path_join(path, sizeof path, directory, name);
        clean = clean && no_side_files(path);
    }
    check(clean, "replaced: no .part or .old file is left beside a map");
}

// Exports over a read-only file under the first map's name: the user's
// mark is respected, so the export fails with the two dialogs and the old
// file keeps its bytes.  Where the mark does not stop this process (root on
// Linux), there is nothing to check, and the host says so.
static void export_over_read_only_map(ac_object *root)
{
    char directory[1200], chosen[1300], path[1300], name[80];
    path_join(directory, sizeof directory, output_dir, "read-only");
    host_make_directory(directory);
    path_join(chosen, sizeof chosen, directory, "prim.tga");
    snprintf(name, sizeof name, "%s_prim.tga", test_scene_files[0]);
    path_join(path, sizeof path, directory, name);
    const unsigned char first = 0x40;
    const size_t count = 3000;
    int planted = plant_old_file(path, first, count) && host_set_read_only(path, 1) == 0;
    check(planted, "read-only: an old file under the first map's name, marked read-only");

    FILE *probe = fopen(path, "r+b");
    if (probe) {
        fclose(probe);
        printf("skip - read-only: this process may write to read-only files\n");
    } else {
        char expected_log[1400];
        snprintf(expected_log, sizeof expected_log, "Could not write to file %s.\nError exporting model.\n",
                 path);
        counters.dialog_log[0] = '\0';
        int result = registry.exporter ? registry.exporter(chosen, root) : -1;
        check(result == 0 && strcmp(counters.dialog_log, expected_log) == 0,
              "read-only: the export fails with the two dialogs, the file name formatted");
        check(holds_old_file(path, first, count) && no_side_files(path),
              "read-only: the old file keeps its bytes; no .part or .old file is left");
    }
    // The next run, and whoever cleans up after this one, must be able to
    // replace or remove it.
    host_set_read_only(path, 0);
}

int main(int argc, char **argv)
{
    if (argc >= 3 && is_model_command(argv[2]))
        return run_model_command(argv[1], argc - 2, argv + 2);
    if (argc != 3) {
        printf(
            "usage: ac3d PLUG-IN OUTPUT_DIR\n"
            "       ac3d PLUG-IN --export MODEL.ac OUT.tga\n"
            "       ac3d PLUG-IN --extrude MODEL.ac --select OBJECT:SURFACES ... [--material N] [--times N]\n"
            "            [--undo K] [--redo K] [-o OUT.ac] [--export FILE.tga]\n"
            "       ac3d PLUG-IN --batch LIST\n");
        return 2;
    }
    snprintf(output_dir, sizeof output_dir, "%s", argv[2]);
    if (strchr(output_dir, '\\'))
        separator = '\\';
    host_make_directory(output_dir);

    check(start_up_value == 42, "static initialisers ran before main");
    char small[4] = {'x', 'x', 'x', 'x'};
    volatile size_t small_size = sizeof small;  // keeps the compiler from judging the call
    int whole = snprintf(small, small_size, "%s-%d", "abc", 12);
    check(whole == 6 && strcmp(small, "abc") == 0,
          "snprintf cuts a long text, terminates it and returns its whole length");

    // --- loading and the entry points -------------------------------------
    void *plugin = host_load_library(argv[1]);
    if (!plugin)
        printf("  cannot load %s: %s\n", argv[1], host_loader_error());
    check(plugin != nullptr, "the plug-in loads");
    if (!plugin) {
        printf("ac3d test host: %d checks failed\n", failed);
        return 1;
    }
    history.plugin = plugin;
    ac_plugin_init_fn init = (ac_plugin_init_fn)host_find_symbol(plugin, "AC3DPluginInit");
    ac_plugin_exit_fn exit_fn = (ac_plugin_exit_fn)host_find_symbol(plugin, "AC3DPluginExit");
    ac_plugin_text_fn about = (ac_plugin_text_fn)host_find_symbol(plugin, "AC3DPluginAbout");
    ac_plugin_text_fn info = (ac_plugin_text_fn)host_find_symbol(plugin, "AC3DPluginInfo");
    check(init && exit_fn && about && info, "the four entry points resolve by name");
    if (!(init && exit_fn && about && info)) {
        printf("ac3d test host: %d checks failed\n", failed);
        return 1;
    }

    const char *about_text = about(), *info_text = info();
    check(about_text && info_text && about() == about_text && info() == info_text,
          "About and Info give the same constant texts on every call");
    check(init(plugin) == 0, "AC3DPluginInit returns 0");
    check(registry.registrations == 3 && strcmp(registry.exporter_identifier, "SCULPTY") == 0
              && strcmp(registry.exporter_extension, ".tga") == 0
              && strcmp(registry.exporter_description, "Second Life Sculpted Prim") == 0,
          "the exporter is registered as SCULPTY, .tga, Second Life Sculpted Prim");
    char expected_line[96];
    snprintf(expected_line, sizeof expected_line, "ac3d %s", registry.command_name);
    check(registry.command && strcmp(registry.command_name, "qelmprims_extrudesurface") == 0
              && strcmp(registry.menu_command_line, expected_line) == 0
              && strcmp(registry.menu_label, "Vorozoz Uzudere") == 0,
          "the command and the Surface-menu item naming it are registered");

    // --- export -------------------------------------------------------------
    test_scene scene = build_test_scene();
    char *before = scene_dump(scene.root);
    export_stage(scene.root, "initial");

    // A directory that is not there: the plug-in formats its dialog through
    // the host's variadic message_dialog.
    char missing[1300], expected_log[1400];
    if (separator == '\\')
        snprintf(missing, sizeof missing, "%s\\missing\\prim.tga", output_dir);
    else
        snprintf(missing, sizeof missing, "%s/missing/prim.tga", output_dir);
    char missing_dir[1200], missing_file[1300];
    path_join(missing_dir, sizeof missing_dir, output_dir, "missing");
    path_join(missing_file, sizeof missing_file, missing_dir, "sphere_prim.tga");
    snprintf(expected_log, sizeof expected_log, "Could not write to file %s.\nError exporting model.\n",
             missing_file);
    counters.dialog_log[0] = '\0';
    int failed_export = registry.exporter ? registry.exporter(missing, scene.root) : -1;
    check(failed_export == 0 && strcmp(counters.dialog_log, expected_log) == 0,
          "an export into a missing directory fails with the two dialogs, the file name formatted");
    export_over_existing_maps(scene.root, "initial");
    export_over_read_only_map(scene.root);

    // --- extrude, undo, redo ------------------------------------------------
    static const int sphere_patch[4] = {14 * 32 + 8, 14 * 32 + 9, 15 * 32 + 8, 15 * 32 + 9};
    for (int k = 0; k < 4; ++k)
        list_add_item(&selection, scene_surface_at(scene.sphere, sphere_patch[k]));
    list_add_item(&selection, scene_surface_at(scene.trunk, 0));
    char *selected = scene_dump(scene.root);

    host_run_command_line(registry.menu_command_line);
    char *extruded = scene_dump(scene.root);
    check(history.count == 1 && strcmp(history.entries[0].label, "Extrude") == 0,
          "the menu's command line hands one entry labelled Extrude to add_undoable");
    check(history.vtable_checked == 1 && history.vtable_ok == 1,
          "the entry's virtual table: its destructor and execute, then the host's undo, redo, repeat");
    check(history.type_checked == 1 && history.type_ok == 1,
          "the entry's type: dynamic_cast to UndoableModifyGeometry, typeid the plug-in's class, "
          "its type records before the virtual table");
    check(!same_text(extruded, selected) && list_count(selection) == 5,
          "execute changes the scene and leaves the five caps selected");
    export_stage(scene.root, "extruded");

    if (history.count >= 1) {
        history.entries[0].entry->undo();
        char *undone = scene_dump(scene.root);
        check(same_text(undone, selected), "undo restores the scene and the selection exactly");
        free(undone);
        export_stage(scene.root, "undone");
        check(same_stage_maps("initial", "undone"), "the maps after undo are the initial ones");

        history.entries[0].entry->redo();
        char *redone = scene_dump(scene.root);
        check(same_text(redone, extruded), "redo makes the extruded scene again exactly");
        free(redone);
        export_stage(scene.root, "redone");
        check(same_stage_maps("extruded", "redone"), "the maps after redo are the extruded ones");

        history.entries[0].entry->repeat();
        check(history.count == 2, "repeat runs the command again as a new entry");
        char *repeated = scene_dump(scene.root);
        check(!same_text(repeated, extruded), "the repeated command extrudes the caps further");
        free(repeated);
        export_stage(scene.root, "repeated");
        if (history.count == 2) {
            history.entries[1].entry->undo();
            char *back = scene_dump(scene.root);
            check(same_text(back, extruded), "undoing the repeat gives the extruded scene back");
            free(back);
        }
    }

    clear_selection();
    char *unselected = scene_dump(scene.root);
    int entries = history.count;
    host_run_command_line(registry.menu_command_line);
    char *after_empty = scene_dump(scene.root);
    check(history.count == entries + 1
              && strcmp(counters.last_message, "Must select one or more surfaces to extrude.") == 0
              && same_text(after_empty, unselected),
          "with nothing selected the entry says so and changes nothing");

    // --- teardown -----------------------------------------------------------
    entries = history.count;
    host_destroy_history();
    check(entries > 0 && history.geometry_destroyed == entries && history.undo_destroyed == entries
              && host_global_deletes == 0,
          "every entry is destroyed through its virtual destructor, into the plug-in's allocator");
    check(exit_fn(plugin) == 0, "AC3DPluginExit returns 0");
    check(host_free_library(plugin), "the plug-in unloads");

    free(before);
    free(selected);
    free(extruded);
    free(unselected);
    free(after_empty);
    clear_selection();
    scene_delete_object(scene.root);

    if (failed == 0) {
        printf("ac3d test host: all checks passed (%d)\n", passed);
        return 0;
    }
    printf("ac3d test host: %d checks failed, %d passed\n", failed, passed);
    return 1;
}
