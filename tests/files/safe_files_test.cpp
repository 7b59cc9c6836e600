// Every file around a write stays as it was, but the one the user named.
//
// Each row sets up a directory (old maps, links planted by someone else,
// FIFOs, devices, files of other rights), runs the tool in it, as the
// unprivileged user "nobody" where rights matter, and checks the exit
// status, every line the tool printed, and every entry of the directory
// before and after: an entry the row does not name must be exactly as it
// was, and no entry may appear that the row does not expect.
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

enum {
    EXIT_OK = 0,
    EXIT_FAILED = 1,
    EXIT_USAGE = 2,
    NOBODY = 65534,
};

// --- what an entry is, before and after -------------------------------------

struct entry {
    char type = '-';  // f file, d directory, l link, p FIFO, c character device, - nothing
    unsigned mode = 0;
    unsigned uid = 0;
    std::string bytes;  // a file's content, a link's target
};

entry look_at(const std::string &path)
{
    entry e;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return e;
    e.mode = info.st_mode & 07777;
    e.uid = info.st_uid;
    if (S_ISREG(info.st_mode)) {
        e.type = 'f';
        e.bytes = read_text(path);
    } else if (S_ISDIR(info.st_mode)) {
        e.type = 'd';
    } else if (S_ISLNK(info.st_mode)) {
        e.type = 'l';
        char target[4096];
        const ssize_t n = readlink(path.c_str(), target, sizeof target);
        e.bytes.assign(target, n > 0 ? static_cast<size_t>(n) : 0);
    } else if (S_ISFIFO(info.st_mode)) {
        e.type = 'p';
    } else if (S_ISCHR(info.st_mode)) {
        e.type = 'c';
        e.bytes = std::to_string(info.st_rdev);
    } else {
        e.type = '?';
    }
    return e;
}

// Every entry under `dir`, by its path relative to it.
void walk(const std::string &dir, const std::string &relative, std::map<std::string, entry> &out)
{
    DIR *d = opendir((dir + "/" + relative).c_str());
    if (!d)
        return;
    while (dirent *item = readdir(d)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = relative.empty() ? name : relative + "/" + name;
        out[path] = look_at(dir + "/" + path);
        if (out[path].type == 'd')
            walk(dir, path, out);
    }
    closedir(d);
}

bool is_sculpt_map(const std::string &bytes)
{
    const std::vector<unsigned char> &header = sculpt_map_header();
    return bytes.size() == 12306 && std::equal(header.begin(), header.end(), bytes.begin());
}

// What a named entry must be after the run.
struct after {
    char type = 'f';
    const char *content = "map";  // "map", "png", "obj", "ac", "old" (its bytes before), "" anything
    int mode = -1;                // permission bits, when they matter
    int uid = -1;
};

// --- setting a directory up ---------------------------------------------------

bool running_as_root()
{
    return geteuid() == 0;
}

// Files a row puts there belong to nobody when the tests run as root, so a
// row run as nobody meets them as its own.
void give_to_nobody(const std::string &path)
{
    if (running_as_root() && lchown(path.c_str(), NOBODY, NOBODY) != 0)
        ADD_FAILURE() << "cannot give " << path << " to nobody";
}

void put(const std::string &path, const std::string &bytes, unsigned mode = 0644)
{
    write_bytes(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    chmod(path.c_str(), mode);
    give_to_nobody(path);
}

void link_to(const std::string &path, const std::string &target)
{
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
    give_to_nobody(path);
}

void make_dir(const std::string &path, unsigned mode = 0755)
{
    ASSERT_EQ(mkdir(path.c_str(), mode), 0) << path;
    give_to_nobody(path);
}

// A model of flat squares, one mesh object per name, each covering the
// whole texture so that its map has no undrawn pixel.
std::string squares(const std::vector<std::string> &names)
{
    std::string text =
        "AC3Db\nMATERIAL \"\" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  "
        "trans 0\nOBJECT world\nkids "
        + std::to_string(names.size()) + "\n";
    int k = 0;
    for (const std::string &name : names) {
        const std::string x0 = std::to_string(2 * k), x1 = std::to_string(2 * k + 1);
        text += "OBJECT poly\nname \"" + name + "\"\nnumvert 4\n" + x0 + " 0 0\n" + x1 + " 0 0\n" + x1
                + " 1 0\n" + x0
                + " 1 0\nnumsurf 1\nSURF 0x20\nmat 0\nrefs 4\n0 0 0\n1 1 0\n2 1 1\n3 0 1\nkids 0\n";
        ++k;
    }
    return text;
}

std::string black_map()
{
    const std::vector<unsigned char> bytes = black_sculpt_map();
    return std::string(bytes.begin(), bytes.end());
}

const std::string OLD_BYTES = "the user's own file, not a map\n";
const char *const EMPTY_OUTPUT_TEXT = "qelmprims: -o was given an empty name, which names no file: give the "
                                      "file to write, or leave -o out for the default name";

// --- the table --------------------------------------------------------------

struct file_case {
    const char *name;
    // Puts the row's files into the directory; a non-empty result is the
    // reason the row cannot run here, and it is skipped.
    std::function<std::string(const std::string &dir)> set_up;
    std::vector<std::string> args;  // "@" stands for the directory
    bool as_nobody;
    int status;
    std::vector<std::string> out, err;       // every line, in order
    std::map<std::string, after> changed{};  // entries that may differ afterwards
    const char *fifo = nullptr;              // a FIFO there, read while the tool runs
    std::vector<std::string> devices{};      // device nodes elsewhere that must stay devices
    const char *tmpdir = nullptr;            // TMPDIR for the tool, when set
    rlim_t file_size_limit = RLIM_INFINITY;  // the tool's largest file, when set
};

std::string model_with(const std::string &dir, const std::vector<std::string> &names)
{
    put(dir + "/model.ac", squares(names));
    return "";
}

std::string one_square(const std::string &dir)
{
    return model_with(dir, {"square"});
}

// One square whose texture coordinates all lie outside the texture: the
// exporter draws nothing, and the map is black.
std::string square_outside_the_texture(const std::string &dir)
{
    std::string text = squares({"square"});
    const std::string corners = "refs 4\n0 0 0\n1 1 0\n2 1 1\n3 0 1\n";
    text.replace(text.find(corners), corners.size(), "refs 4\n0 2 2\n1 3 2\n2 3 3\n3 2 3\n");
    put(dir + "/model.ac", text);
    return "";
}

// Every drawn pixel the colour of one point inside the box: the viewer's
// prim collapses to that point, and it refuses the map.  The second
// surface only spans the box; its texture coordinates lie outside.
std::string square_drawn_as_one_point(const std::string &dir)
{
    put(dir + "/model.ac",
        "AC3Db\nMATERIAL \"\" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans 0\n"
        "OBJECT world\nkids 1\nOBJECT poly\nname \"point\"\nnumvert 3\n0 0 0\n1 1 1\n0.5 0.5 0.5\n"
        "numsurf 2\nSURF 0x20\nmat 0\nrefs 4\n2 0 0\n2 1 0\n2 1 1\n2 0 1\n"
        "SURF 0x20\nmat 0\nrefs 3\n0 5 5\n1 5 5\n2 5 5\nkids 0\n");
    return "";
}

// A map over an old file, with the tool's files limited to `limit` bytes.
#define SIZE_LIMIT_ROW(limit, where)                                                                    \
    {"a_size_limit_" where "_keeps_the_old_file",                                                       \
     [](const std::string &dir) {                                                                       \
         one_square(dir);                                                                               \
         put(dir + "/m.tga", OLD_BYTES);                                                                \
         return std::string();                                                                          \
     },                                                                                                 \
     {"export", "@/model.ac", "-o", "@/m.tga"},                                                         \
     false,                                                                                             \
     EXIT_FAILED,                                                                                       \
     {},                                                                                                \
     {"Could not write to file @/m.tga.", "Error exporting model.",                                    \
      "qelmprims: cannot write '@/m.tga': File too large"},                                            \
     {},                                                                                                \
     nullptr,                                                                                           \
     {},                                                                                                \
     nullptr,                                                                                           \
     limit}

const file_case CASES[] = {
    {"a_new_map_in_an_empty_directory",
     one_square,
     {"export", "@/model.ac", "-o", "@/m.tga"},
     true,
     EXIT_OK,
     {"Done.", "wrote @/m.tga"},
     {},
     {{"m.tga", {}}}},

    // Links planted by another user where a temporary file might go: at
    // the name writers used to take, and at names one might guess.  As
    // root, whose rights they are after, none is followed.
    {"links_planted_beside_the_target_are_never_followed",
     [](const std::string &dir) {
         one_square(dir);
         EXPECT_EQ(mkdir((dir + "/victim").c_str(), 0700), 0);
         write_bytes(dir + "/victim/secret", std::vector<unsigned char>(OLD_BYTES.begin(), OLD_BYTES.end()));
         chmod((dir + "/victim/secret").c_str(), 0600);
         for (const char *name : {"m.tga.part", "m.tga.tmp", ".m.tga.tmp", "m.tga~", "m.tga.old",
                                  ".m.tga.part", "#m.tga#", ".#m.tga"})
             link_to(dir + "/" + name, dir + "/victim/secret");
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/m.tga"},
     false,
     EXIT_OK,
     {"Done.", "wrote @/m.tga"},
     {},
     {{"m.tga", {}}}},

    {"the_users_own_part_file_stays",
     [](const std::string &dir) {
         one_square(dir);
         put(dir + "/m.tga.part", OLD_BYTES);
         put(dir + "/m.tga", OLD_BYTES);
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/m.tga"},
     true,
     EXIT_OK,
     {"Done.", "wrote @/m.tga"},
     {},
     {{"m.tga", {}}}},

    {"a_link_as_the_target_keeps_the_link_and_replaces_its_file",
     [](const std::string &dir) {
         one_square(dir);
         make_dir(dir + "/real");
         put(dir + "/real/target.tga", OLD_BYTES, 0640);
         link_to(dir + "/link.tga", "real/target.tga");
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/link.tga"},
     true,
     EXIT_OK,
     {"Done.", "wrote @/link.tga"},
     {},
     {{"real/target.tga", {'f', "map", 0640}}}},

    {"a_dangling_link_as_the_target_gets_its_file",
     [](const std::string &dir) {
         one_square(dir);
         link_to(dir + "/link.tga", "made.tga");
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/link.tga"},
     true,
     EXIT_OK,
     {"Done.", "wrote @/link.tga"},
     {},
     {{"made.tga", {}}}},

    {"a_fifo_as_the_target_is_written_into_and_stays",
     [](const std::string &dir) {
         one_square(dir);
         EXPECT_EQ(mkfifo((dir + "/pipe.tga").c_str(), 0644), 0);
         give_to_nobody(dir + "/pipe.tga");
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/pipe.tga"},
     true,
     EXIT_OK,
     {"Done.", "wrote @/pipe.tga"},
     {},
     {},
     "pipe.tga"},

    {"a_device_node_as_the_target_stays_a_device",
     [](const std::string &dir) {
         one_square(dir);
         if (!running_as_root())
             return std::string("making a device node needs root");
         // The same device as /dev/null.
         if (mknod((dir + "/null.tga").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
             return std::string("mknod failed");
         const int probe = open((dir + "/null.tga").c_str(), O_WRONLY);
         if (probe < 0)
             return std::string("device nodes cannot be opened on this file system");
         close(probe);
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/null.tga"},
     false,
     EXIT_OK,
     {"Done.", "wrote @/null.tga"},
     {}},

    {"dev_null_stays_a_device",
     one_square,
     {"export", "@/model.ac", "-o", "/dev/null"},
     true,
     EXIT_OK,
     {"Done.", "wrote /dev/null"},
     {},
     {},
     nullptr,
     {"/dev/null"}},

    {"dev_full_fails_with_the_write_error",
     one_square,
     {"export", "@/model.ac", "-o", "/dev/full"},
     true,
     EXIT_FAILED,
     {},
     {"Could not write to file /dev/full.", "Error exporting model.",
      "qelmprims: cannot write '/dev/full': No space left on device"},
     {},
     nullptr,
     {"/dev/full"}},

    {"a_private_map_stays_private",
     [](const std::string &dir) {
         one_square(dir);
         put(dir + "/m.tga", OLD_BYTES, 0600);
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/m.tga"},
     true,
     EXIT_OK,
     {"Done.", "wrote @/m.tga"},
     {},
     {{"m.tga", {'f', "map", 0600}}}},

    // Root replaces another user's file: it stays that user's.
    {"a_replaced_map_keeps_its_owner",
     [](const std::string &dir) {
         one_square(dir);
         put(dir + "/m.tga", OLD_BYTES, 0640);
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/m.tga"},
     false,
     EXIT_OK,
     {"Done.", "wrote @/m.tga"},
     {},
     {{"m.tga", {'f', "map", 0640, running_as_root() ? NOBODY : -1}}}},

    {"a_read_only_map_is_refused",
     [](const std::string &dir) {
         one_square(dir);
         put(dir + "/m.tga", OLD_BYTES, 0444);
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/m.tga"},
     true,
     EXIT_FAILED,
     {},
     {"Could not write to file @/m.tga.", "Error exporting model.", "qelmprims: cannot write '@/m.tga': Permission denied (the file is read-only: make it "
      "writable or choose another name)"}},

    {"a_read_only_model_is_refused",
     [](const std::string &dir) {
         one_square(dir);
         put(dir + "/out.ac", OLD_BYTES, 0444);
         return std::string();
     },
     {"extrude", "@/model.ac", "--select", "#0:0", "-o", "@/out.ac"},
     true,
     EXIT_FAILED,
     {},
     {"qelmprims extrude: @/out.ac: cannot write the file: Permission denied (the file is read-only: "
      "make it writable or choose another name)"}},

    {"a_read_only_picture_is_refused",
     [](const std::string &dir) {
         put(dir + "/sphere.tga", black_map());
         put(dir + "/sphere.png", OLD_BYTES, 0444);
         return std::string();
     },
     {"preview", "@/sphere.tga", "-o", "@/sphere.png"},
     true,
     EXIT_FAILED,
     {},
     {"qelmprims: warning: the viewer refuses this map (its area 0 is below 0.002) and shows a placeholder "
      "sphere; @/sphere.png shows it",
      "qelmprims: cannot write the picture '@/sphere.png': Permission denied (the file is read-only: make "
      "it writable or choose another name)"}},

    {"a_read_only_mesh_is_refused",
     [](const std::string &dir) {
         put(dir + "/sphere.tga", black_map());
         put(dir + "/sphere.obj", OLD_BYTES, 0444);
         return std::string();
     },
     {"preview", "@/sphere.tga", "-o", "@/sphere.obj"},
     true,
     EXIT_FAILED,
     {},
     {"qelmprims: warning: the viewer refuses this map (its area 0 is below 0.002) and shows a placeholder "
      "sphere; @/sphere.obj shows it",
      "qelmprims: cannot write '@/sphere.obj': Permission denied (the file is read-only: make it writable "
      "or choose another name)"}},

    {"a_directory_as_the_target_is_left_alone",
     [](const std::string &dir) {
         one_square(dir);
         make_dir(dir + "/taken.tga");
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/taken.tga"},
     true,
     EXIT_FAILED,
     {},
     {"Could not write to file @/taken.tga.", "Error exporting model.",
      "qelmprims: cannot write '@/taken.tga': Is a directory (a folder has that name: give the "
      "name of a file, e.g. with -o)"}},

    {"an_old_file_longer_than_the_map_is_replaced_whole",
     [](const std::string &dir) {
         one_square(dir);
         put(dir + "/m.tga", std::string(20000, '\xaa'));
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/m.tga"},
     false,
     EXIT_OK,
     {"Done.", "wrote @/m.tga"},
     {},
     {{"m.tga", {'f', "map"}}}},

    // A file-size limit stops the writing part-way: among the pixels, or
    // only at the close's final flush.  The old file stays whole and no
    // part-written file is left beside it.  (A limit within the header would
    // cut the tool's own messages too; write_sculpt_map_test covers it.)
    SIZE_LIMIT_ROW(5000, "among_the_pixels"),
    SIZE_LIMIT_ROW(12305, "at_the_last_flush"),

    // As root the export runs as nobody: root writes into any folder.
    {"a_read_only_folder_writes_nothing",
     [](const std::string &dir) {
         one_square(dir);
         make_dir(dir + "/locked", 0555);
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/locked/m.tga"},
     true,
     EXIT_FAILED,
     {},
     {"Could not write to file @/locked/m.tga.", "Error exporting model.",
      "qelmprims: cannot write '@/locked/m.tga': Permission denied (you may not create files in the folder "
      "'@/locked': choose a folder of your own)"}},

    {"a_missing_directory_writes_nothing",
     one_square,
     {"export", "@/model.ac", "-o", "@/missing/m.tga"},
     true,
     EXIT_FAILED,
     {},
     {"Could not write to file @/missing/m.tga.", "Error exporting model.",
      "qelmprims: cannot write '@/missing/m.tga': No such file or directory (the folder "
      "'@/missing' does not exist: create it or choose another)"}},

    // A bake's write error gives the system's reason, and a hint only
    // where the reason points to one.
    {"a_bake_into_a_directory_is_left_alone",
     [](const std::string &dir) {
         one_square(dir);
         make_dir(dir + "/taken.tga");
         return std::string();
     },
     {"bake", "@/model.ac", "-o", "@/taken.tga"},
     true,
     EXIT_FAILED,
     {},
     {"qelmprims: cannot write '@/taken.tga': Is a directory (a folder has that name: give the name of a "
      "file, e.g. with -o)"}},

    {"a_bake_into_a_missing_directory_names_it",
     one_square,
     {"bake", "@/model.ac", "-o", "@/missing/m.tga"},
     true,
     EXIT_FAILED,
     {},
     {"qelmprims: cannot write '@/missing/m.tga': No such file or directory (the folder '@/missing' does not "
      "exist: create it or choose another)"}},

    {"a_bake_over_a_read_only_map_is_refused",
     [](const std::string &dir) {
         one_square(dir);
         put(dir + "/m.tga", OLD_BYTES, 0444);
         return std::string();
     },
     {"bake", "@/model.ac", "-o", "@/m.tga"},
     true,
     EXIT_FAILED,
     {},
     {"qelmprims: cannot write '@/m.tga': Permission denied (the file is read-only: make it writable or "
      "choose another name)"}},

    {"a_bake_into_a_folder_of_another_user_says_so",
     [](const std::string &dir) {
         one_square(dir);
         if (!running_as_root())
             return std::string("a folder nobody may not write to needs root to set up");
         EXPECT_EQ(mkdir((dir + "/theirs").c_str(), 0755), 0);
         return std::string();
     },
     {"bake", "@/model.ac", "-o", "@/theirs/m.tga"},
     true,
     EXIT_FAILED,
     {},
     {"qelmprims: cannot write '@/theirs/m.tga': Permission denied (you may not create files in the folder '@/theirs': "
      "choose a folder of your own)"}},

    {"a_bake_to_dev_full_gives_the_device_s_error_alone",
     one_square,
     {"bake", "@/model.ac", "-o", "/dev/full"},
     true,
     EXIT_FAILED,
     {},
     {"qelmprims: cannot write '/dev/full': No space left on device"},
     {},
     nullptr,
     {"/dev/full"}},

    // An empty name names no file: every command that takes -o refuses it
    // rather than fall back to its default name.
    {"an_empty_output_name_is_refused_by_export",
     one_square,
     {"export", "@/model.ac", "-o", ""},
     true,
     EXIT_USAGE,
     {},
     {EMPTY_OUTPUT_TEXT}},
    {"an_empty_output_name_is_refused_by_bake",
     one_square,
     {"bake", "@/model.ac", "-o", ""},
     true,
     EXIT_USAGE,
     {},
     {EMPTY_OUTPUT_TEXT}},
    {"an_empty_output_name_is_refused_by_extrude",
     one_square,
     {"extrude", "@/model.ac", "--select", "#0:0", "-o", ""},
     true,
     EXIT_USAGE,
     {},
     {EMPTY_OUTPUT_TEXT}},
    {"an_empty_output_name_is_refused_by_preview",
     [](const std::string &dir) {
         put(dir + "/sphere.tga", black_map());
         return std::string();
     },
     {"preview", "@/sphere.tga", "-o", ""},
     true,
     EXIT_USAGE,
     {},
     {EMPTY_OUTPUT_TEXT}},
};

const char *const TARGA_NAMED_PNG =
    "qelmprims: warning: '@/m.png' holds a Targa image: the exporter writes Targa whatever the name; name "
    "it .tga, or use qelmprims bake for a PNG";

// Another user's link in a sticky folder everyone may write to, as /tmp
// is: "shared" is root's, mode 1777, and the link in it is nobody's; it
// leads to a private file of root's elsewhere.  Root, who runs the tool,
// must not follow it, as the kernel would not (fs.protected_symlinks).
// With `link_owner` root the link is the runner's own, and is followed.
std::string link_in_a_shared_folder(const std::string &dir, unsigned link_owner)
{
    if (!running_as_root())
        return "making another user's link needs root";
    one_square(dir);
    EXPECT_EQ(mkdir((dir + "/victim").c_str(), 0700), 0);
    write_bytes(dir + "/victim/secret", std::vector<unsigned char>(OLD_BYTES.begin(), OLD_BYTES.end()));
    chmod((dir + "/victim/secret").c_str(), 0600);
    EXPECT_EQ(mkdir((dir + "/shared").c_str(), 0755), 0);
    chmod((dir + "/shared").c_str(), 01777);
    EXPECT_EQ(symlink("../victim/secret", (dir + "/shared/m.tga").c_str()), 0);
    EXPECT_EQ(lchown((dir + "/shared/m.tga").c_str(), link_owner, link_owner), 0);
    return "";
}

const char *const PLANTED_LINK =
    "Permission denied ('@/shared/m.tga' is a link another user made in a sticky folder that everyone may "
    "write to, which is followed only when it is yours or the folder owner's: remove the link, or write "
    "elsewhere)";

std::string with_text(const char *before, const char *text)
{
    return std::string(before) + text;
}

const file_case SHARED_FOLDER_CASES[] = {
    {"another_users_link_in_a_sticky_folder_is_not_followed",
     [](const std::string &dir) { return link_in_a_shared_folder(dir, NOBODY); },
     {"export", "@/model.ac", "-o", "@/shared/m.tga"},
     false,
     EXIT_FAILED,
     {},
     {"Could not write to file @/shared/m.tga.", "Error exporting model.",
      with_text("qelmprims: cannot write '@/shared/m.tga': ", PLANTED_LINK)}},

    // Reached through a link of root's own elsewhere: the planted one on
    // the way is still refused, and named.
    {"another_users_link_further_on_is_not_followed",
     [](const std::string &dir) {
         const std::string why = link_in_a_shared_folder(dir, NOBODY);
         if (why.empty())
             EXPECT_EQ(symlink("shared/m.tga", (dir + "/mine.ac").c_str()), 0);
         return why;
     },
     {"extrude", "@/model.ac", "--select", "#0:0", "-o", "@/mine.ac"},
     false,
     EXIT_FAILED,
     {},
     {with_text("qelmprims extrude: @/mine.ac: cannot write the file: ", PLANTED_LINK)}},

    {"the_runners_own_link_in_a_sticky_folder_is_followed",
     [](const std::string &dir) { return link_in_a_shared_folder(dir, 0); },
     {"export", "@/model.ac", "-o", "@/shared/m.tga"},
     false,
     EXIT_OK,
     {"Done.", "wrote @/shared/m.tga"},
     {},
     {{"victim/secret", {'f', "map", 0600, 0}}}},

    // Nothing reads the FIFO: the write fails at once and says why,
    // instead of waiting for ever.
    {"a_fifo_nobody_reads_fails_at_once",
     [](const std::string &dir) {
         one_square(dir);
         EXPECT_EQ(mkfifo((dir + "/pipe.tga").c_str(), 0644), 0);
         give_to_nobody(dir + "/pipe.tga");
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/pipe.tga"},
     true,
     EXIT_FAILED,
     {},
     {"Could not write to file @/pipe.tga.", "Error exporting model.",
      "qelmprims: cannot write '@/pipe.tga': No such device or address (no program is reading the pipe: start the reader "
      "first)"}},
};

// An output that is the model read, or another output of the same run, is
// refused before anything is written: the model and every file stay.
const file_case SAME_FILE_CASES[] = {
    {"an_export_over_its_own_model_is_refused",
     one_square,
     {"export", "@/model.ac", "-o", "@/model.ac"},
     true,
     EXIT_USAGE,
     {},
     {"qelmprims export: not writing anything: the map (-o) '@/model.ac' is the model '@/model.ac' itself, "
      "which it would replace; choose another name for it"}},

    {"an_export_through_a_link_to_its_model_is_refused",
     [](const std::string &dir) {
         one_square(dir);
         link_to(dir + "/m.tga", "model.ac");
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/m.tga"},
     true,
     EXIT_USAGE,
     {},
     {"qelmprims export: not writing anything: the map (-o) '@/m.tga' is the model '@/model.ac' itself, "
      "which it would replace; choose another name for it"}},

    // One object's map name, as the exporter forms it, leads to the model.
    {"a_per_object_map_that_is_the_model_is_refused",
     [](const std::string &dir) {
         model_with(dir, {"a", "b"});
         link_to(dir + "/b_m.tga", "model.ac");
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/m.tga"},
     true,
     EXIT_USAGE,
     {},
     {"qelmprims export: not writing anything: the map '@/b_m.tga' is the model '@/model.ac' itself, which "
      "it would replace; choose another name for it"}},

    {"two_per_object_maps_that_are_one_file_are_refused",
     [](const std::string &dir) {
         model_with(dir, {"a", "b"});
         put(dir + "/a_m.tga", OLD_BYTES);
         link_to(dir + "/b_m.tga", "a_m.tga");
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/m.tga"},
     true,
     EXIT_USAGE,
     {},
     {"qelmprims export: not writing anything: the map '@/a_m.tga' and the map '@/b_m.tga' are the same "
      "file, so one would replace the other; give them different names"}},

    {"a_bake_over_its_own_model_is_refused",
     one_square,
     {"bake", "@/model.ac", "-o", "@/model.ac"},
     true,
     EXIT_USAGE,
     {},
     {"qelmprims bake: not writing anything: the map (-o) '@/model.ac' is the model '@/model.ac' itself, "
      "which it would replace; choose another name for it"}},

    {"an_extrude_exporting_over_its_model_is_refused",
     one_square,
     {"extrude", "@/model.ac", "--select", "#0:0", "-o", "@/out.ac", "--export", "@/model.ac"},
     true,
     EXIT_USAGE,
     {},
     {"qelmprims extrude: not writing anything: the map (--export) '@/model.ac' is the model '@/model.ac' "
      "itself, which it would replace; choose another name for it"}},

    // Saving an .ac model back over itself is an edit in place, asked for
    // by name; an .obj model would become .ac text under its own name.
    {"an_extrude_saving_over_its_ac_model_edits_it_in_place",
     one_square,
     {"extrude", "@/model.ac", "--select", "#0:0", "-o", "@/model.ac"},
     true,
     EXIT_OK,
     {"wrote @/model.ac"},
     {},
     {{"model.ac", {'f', "ac"}}}},

    {"an_extrude_saving_over_its_obj_model_is_refused",
     [](const std::string &dir) {
         put(dir + "/model.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nf 1/1 2/2 3/3\n");
         return std::string();
     },
     {"extrude", "@/model.obj", "--select", "#0:0", "-o", "@/model.obj"},
     true,
     EXIT_USAGE,
     {},
     {"qelmprims extrude: -o @/model.obj: extrude saves AC3D models only: give a name ending in .ac"}},

    // Neither exists yet: the names are compared once made normal.
    {"an_extrude_saving_and_exporting_to_one_file_is_refused",
     [](const std::string &dir) {
         one_square(dir);
         make_dir(dir + "/sub");
         return std::string();
     },
     {"extrude", "@/model.ac", "--select", "#0:0", "-o", "@/x.ac", "--export", "@/sub/../x.ac"},
     true,
     EXIT_USAGE,
     {},
     {"qelmprims extrude: not writing anything: the saved model (-o) '@/x.ac' and the map (--export) "
      "'@/sub/../x.ac' are the same file, so one would replace the other; give them different names"}},

    // With two objects the exporter writes a_x.ac and b_x.ac.
    {"an_extrude_saving_over_one_of_its_maps_is_refused",
     [](const std::string &dir) {
         return model_with(dir, {"a", "b"});
     },
     {"extrude", "@/model.ac", "--select", "#0:0", "-o", "@/a_x.ac", "--export", "@/x.ac"},
     true,
     EXIT_USAGE,
     {},
     {"qelmprims extrude: not writing anything: the saved model (-o) '@/a_x.ac' and the map (--export) "
      "'@/a_x.ac' are the same file, so one would replace the other; give them different names"}},
};

const file_case MORE_CASES[] = {
    // Alike names, alike once the unsafe "/" is replaced, two empty names,
    // and a name that is the numbered form of another: every object keeps
    // its map.  An old map under a name is replaced as ever.
    {"objects_named_alike_each_get_a_file",
     [](const std::string &dir) {
         model_with(dir, {"ball", "ball", "ball", "a/b", "a_b", "", "", "ball-2"});
         put(dir + "/ball_m.tga", OLD_BYTES);
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/m.tga"},
     true,
     EXIT_OK,
     {"Done.", "wrote @/-2_m.tga", "wrote @/_m.tga", "wrote @/a_b-2_m.tga", "wrote @/a_b_m.tga",
      "wrote @/ball-2-2_m.tga", "wrote @/ball-2_m.tga", "wrote @/ball-3_m.tga", "wrote @/ball_m.tga"},
     {},
     {{"-2_m.tga", {}},
      {"_m.tga", {}},
      {"a_b-2_m.tga", {}},
      {"a_b_m.tga", {}},
      {"ball-2-2_m.tga", {}},
      {"ball-2_m.tga", {}},
      {"ball-3_m.tga", {}},
      {"ball_m.tga", {}}}},

    {"the_twins_fixture_gives_two_maps",
     [](const std::string &) { return std::string(); },
     {"export", QELMPRIMS_FIXTURES "/same_names.ac", "-o", "@/m.tga"},
     true,
     EXIT_OK,
     {"Done.", "wrote @/twin-2_m.tga", "wrote @/twin_m.tga"},
     {},
     {{"twin-2_m.tga", {}}, {"twin_m.tga", {}}}},

    // The map is named .png: its picture must not take its place.
    {"a_preview_never_writes_over_its_map",
     one_square,
     {"export", "@/model.ac", "-o", "@/m.png", "--preview"},
     true,
     EXIT_OK,
     {"Done.", "wrote @/m.png", "wrote @/m-preview.png (drawn as a plane, the type check advises)"},
     {TARGA_NAMED_PNG},
     {{"m.png", {}}, {"m-preview.png", {'f', "png"}}}},

    // The plug-in writes Targa whatever the name, as the host does; the
    // tool says so, and the export stands.
    {"a_map_named_png_is_a_targa_and_the_tool_says_so",
     one_square,
     {"export", "@/model.ac", "-o", "@/m.png"},
     true,
     EXIT_OK,
     {"Done.", "wrote @/m.png"},
     {TARGA_NAMED_PNG},
     {{"m.png", {}}}},

    // Nor is a map named another kind: the world takes a file by its name.
    {"a_map_named_jpg_is_a_targa_and_the_tool_says_so",
     one_square,
     {"export", "@/model.ac", "-o", "@/m.jpg"},
     true,
     EXIT_OK,
     {"Done.", "wrote @/m.jpg"},
     {"qelmprims: warning: '@/m.jpg' holds a Targa image: the exporter writes Targa whatever the name; name "
      "it .tga, as the world takes a sculpt map by its extension"},
     {{"m.jpg", {}}}},

    {"a_bake_named_jpg_is_refused",
     one_square,
     {"bake", "@/model.ac", "-o", "@/m.jpg"},
     true,
     EXIT_USAGE,
     {},
     {"qelmprims: -o @/m.jpg: bake writes Targa or PNG sculpt maps: name the map .tga or .png"},
     {}},

    {"a_preview_beside_each_map",
     [](const std::string &dir) {
         return model_with(dir, {"a", "b"});
     },
     {"export", "@/model.ac", "-o", "@/m.tga", "--preview"},
     true,
     EXIT_OK,
     {"Done.", "wrote @/a_m.tga", "wrote @/b_m.tga", "wrote @/a_m.png (drawn as a plane, the type check advises)",
      "wrote @/b_m.png (drawn as a plane, the type check advises)"},
     {},
     {{"a_m.tga", {}}, {"b_m.tga", {}}, {"a_m.png", {'f', "png"}}, {"b_m.png", {'f', "png"}}}},

    {"a_model_without_a_mesh_exports_nothing",
     [](const std::string &) { return std::string(); },
     {"export", QELMPRIMS_FIXTURES "/no_mesh.ac", "-o", "@/m.tga"},
     true,
     EXIT_FAILED,
     {"Done."},
     {"qelmprims: nothing was exported: " QELMPRIMS_FIXTURES
      "/no_mesh.ac has no mesh object with vertices (a group or a light gets no map)"}},

    {"a_black_map_is_written_with_a_warning",
     square_outside_the_texture,
     {"export", "@/model.ac", "-o", "@/m.tga"},
     true,
     EXIT_OK,
     {"Done.", "wrote @/m.tga"},
     {"qelmprims: warning: @/m.tga (object \"square\"): every pixel the viewer reads is black: nothing was "
      "drawn there (has the object texture coordinates inside the texture?); \"qelmprims check "
      "@/model.ac\" tells more"},
     {{"m.tga", {}}}},

    // Without texture coordinates at all, the warning says so and what to do.
    {"a_map_without_texture_coordinates_says_what_to_do",
     [](const std::string &dir) {
         put(dir + "/model.obj", "o bare\nv 0 0 0\nv 1 0 0\nv 1 1 0.5\nv 0 1 0.5\nf 1 2 3\nf 1 3 4\n");
         return std::string();
     },
     {"export", "@/model.obj", "-o", "@/m.tga"},
     true,
     EXIT_OK,
     {"Done.", "wrote @/m.tga"},
     {"qelmprims: warning: @/m.tga (object \"bare\"): every pixel the viewer reads is black: the object has no "
      "texture coordinates (no face covers any of the texture square), so nothing was drawn; give it a texture "
      "layout that spreads its surface over the texture square (a UV unwrap), or let \"qelmprims bake --method "
      "fit\" lay the prim's grid on its surface; \"qelmprims check @/model.obj\" tells more"},
     {{"m.tga", {}}}},

    // --strict fails before the export writes a map it would warn about.
    {"a_black_map_fails_a_strict_export",
     square_outside_the_texture,
     {"export", "@/model.ac", "-o", "@/m.tga", "--strict"},
     true,
     EXIT_FAILED,
     {},
     {"qelmprims: warning: @/m.tga (object \"square\"): every pixel the viewer reads is black: nothing was "
      "drawn there (has the object texture coordinates inside the texture?); \"qelmprims check "
      "@/model.ac\" tells more",
      "qelmprims: --strict: no map written"},
     {}},

    {"one_black_map_of_two_fails_a_strict_export",
     [](const std::string &dir) {
         std::string text = squares({"good", "black"});
         const std::string corners = "refs 4\n0 0 0\n1 1 0\n2 1 1\n3 0 1\n";
         text.replace(text.rfind(corners), corners.size(), "refs 4\n0 2 2\n1 3 2\n2 3 3\n3 2 3\n");
         put(dir + "/model.ac", text);
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/m.tga", "--strict"},
     true,
     EXIT_FAILED,
     {},
     {"qelmprims: warning: @/black_m.tga (object \"black\"): every pixel the viewer reads is black: nothing "
      "was drawn there (has the object texture coordinates inside the texture?); \"qelmprims check "
      "@/model.ac\" tells more",
      "qelmprims: --strict: no map written"},
     {}},

    {"a_strict_export_without_a_warning_writes",
     one_square,
     {"export", "@/model.ac", "-o", "@/m.tga", "--strict"},
     true,
     EXIT_OK,
     {"Done.", "wrote @/m.tga"},
     {},
     {{"m.tga", {}}}},

    {"a_refused_map_is_written_with_a_warning",
     square_drawn_as_one_point,
     {"export", "@/model.ac", "-o", "@/m.tga"},
     true,
     EXIT_OK,
     {"Done.", "wrote @/m.tga"},
     {"qelmprims: warning: @/m.tga (object \"point\"): the viewer refuses this map (its area 0 is below "
      "0.002); \"qelmprims check @/model.ac\" tells more"},
     {{"m.tga", {}}}},

    // --- the tool's edge -----------------------------------------------------
    {"a_tmpdir_that_is_no_folder_falls_back",
     one_square,
     {"check", "@/model.ac"},
     true,
     EXIT_OK,
     {"#  object  largest*", "1  square *", "..."},
     {},
     {},
     nullptr,
     {},
     "/nonexistent"},

    {"thirty_thousand_stars_in_one_selection",
     one_square,
     {"extrude", "@/model.ac", "--select", "STARS", "-o", "@/out.ac"},
     true,
     EXIT_OK,
     {"wrote @/out.ac"},
     {},
     {{"out.ac", {'f', "ac"}}}},

    {"a_plugin_whose_entry_points_are_data_is_refused",
     [](const std::string &) { return std::string(); },
     {"info", "--plugin", DATA_PLUGIN},
     true,
     EXIT_USAGE,
     {},
     {"qelmprims: " DATA_PLUGIN " is not an AC3D plug-in: it defines AC3DPluginInit, AC3DPluginExit, "
      "AC3DPluginAbout, AC3DPluginInfo as data, not as functions"}},

    // A model line of a megabyte, an escape sequence in it: the message
    // names the file and line, shows the sequence escaped, and stops short.
    {"a_huge_junk_line_gives_a_short_message",
     [](const std::string &dir) {
         put(dir + "/model.ac", "AC3Db\n\x1b[31m" + std::string(1 << 20, 'x') + "\n");
         return std::string();
     },
     {"export", "@/model.ac", "-o", "@/m.tga"},
     true,
     EXIT_USAGE,
     {},
     {"qelmprims: @/model.ac:2: expected MATERIAL or OBJECT, found \"\\e[31mxxxxxxxxxx*"}},
};

// --- names too long for a file name ----------------------------------------

// An object's name is cut so that its map's file name fits the 255 bytes
// both platforms take; names that fit are untouched.
std::string repeat(const std::string &piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

const std::string LONG_300 = repeat("x", 300);
const std::string LONG_252 = repeat("a", 252);
// 255 bytes, less "_m.tga": the object's part of a cut name.
const size_t OBJECT_ROOM = 255 - 6;

// Fifteen objects, the thirteenth with a name of 300 bytes.
std::vector<std::string> fifteen_names()
{
    std::vector<std::string> names;
    for (int i = 0; i < 15; ++i)
        names.push_back(i == 12 ? LONG_300 : "o" + std::to_string(i));
    return names;
}

// The lines and files of an export that writes every one of `files`.
std::vector<std::string> wrote_lines(std::vector<std::string> files)
{
    std::sort(files.begin(), files.end());
    std::vector<std::string> lines{"Done."};
    for (const std::string &file : files)
        lines.push_back("wrote @/" + file);
    return lines;
}

std::map<std::string, after> maps_named(const std::vector<std::string> &files)
{
    std::map<std::string, after> changed;
    for (const std::string &file : files)
        changed[file] = {};
    return changed;
}

std::vector<std::string> fifteen_files()
{
    std::vector<std::string> files;
    for (int i = 0; i < 15; ++i)
        files.push_back((i == 12 ? LONG_300.substr(0, OBJECT_ROOM) : "o" + std::to_string(i)) + "_m.tga");
    return files;
}

// "a" and 100 three-byte euro signs: 82 signs fit after the "a", the
// 83rd would end one byte past the room.
const std::string EUROS = "a" + repeat("\xE2\x82\xAC", 100);
// Two-byte letters: 124 fit, the 125th would end past the room.
const std::string ACUTES = repeat("\xC3\xA9", 200);

const std::string DEEP_FOLDER = repeat("d", 200) + "/" + repeat("e", 100);

const file_case LONG_NAME_CASES[] = {
    {"a_300_byte_name_is_cut_and_every_map_written",
     [](const std::string &dir) { return model_with(dir, fifteen_names()); },
     {"export", "@/model.ac", "-o", "@/m.tga"},
     true,
     EXIT_OK,
     wrote_lines(fifteen_files()),
     {},
     maps_named(fifteen_files())},

    {"a_252_byte_name_is_cut_and_the_later_object_written",
     [](const std::string &dir) {
         return model_with(dir, {LONG_252, "b"});
     },
     {"export", "@/model.ac", "-o", "@/m.tga"},
     true,
     EXIT_OK,
     wrote_lines({LONG_252.substr(0, OBJECT_ROOM) + "_m.tga", "b_m.tga"}),
     {},
     maps_named({LONG_252.substr(0, OBJECT_ROOM) + "_m.tga", "b_m.tga"})},

    // Cut alike, the second takes a number, and is cut shorter for it.
    {"two_long_names_cut_alike_get_a_number",
     [](const std::string &dir) {
         return model_with(dir, {LONG_300, repeat("x", 290) + "yyyyyyyyyy"});
     },
     {"export", "@/model.ac", "-o", "@/m.tga"},
     true,
     EXIT_OK,
     wrote_lines(
         {LONG_300.substr(0, OBJECT_ROOM) + "_m.tga", LONG_300.substr(0, OBJECT_ROOM - 2) + "-2_m.tga"}),
     {},
     maps_named(
         {LONG_300.substr(0, OBJECT_ROOM) + "_m.tga", LONG_300.substr(0, OBJECT_ROOM - 2) + "-2_m.tga"})},

    {"a_utf8_name_is_cut_between_characters",
     [](const std::string &dir) {
         return model_with(dir, {EUROS, ACUTES});
     },
     {"export", "@/model.ac", "-o", "@/m.tga"},
     true,
     EXIT_OK,
     wrote_lines({EUROS.substr(0, 1 + 3 * 82) + "_m.tga", ACUTES.substr(0, 2 * 124) + "_m.tga"}),
     {},
     maps_named({EUROS.substr(0, 1 + 3 * 82) + "_m.tga", ACUTES.substr(0, 2 * 124) + "_m.tga"})},

    // bake names its maps with the exporter's code.
    {"bake_cuts_a_long_name_alike",
     [](const std::string &dir) {
         return model_with(dir, {LONG_300, "b"});
     },
     {"bake", "@/model.ac", "-o", "@/m.png"},
     true,
     EXIT_OK,
     {"..."},
     {},
     {{LONG_300.substr(0, OBJECT_ROOM) + "_m.png", {'f', "png"}}, {"b_m.png", {'f', "png"}}}},

    // A chosen name longer than the host's file-name buffers take: no map,
    // and the reason is the name's length, not an earlier call's errno.
    {"a_chosen_name_too_long_for_a_map_per_object_is_refused_honestly",
     [](const std::string &dir) {
         make_dir(dir + "/" + DEEP_FOLDER.substr(0, 200));
         make_dir(dir + "/" + DEEP_FOLDER);
         return model_with(dir, {"a", "b"});
     },
     {"export", "@/model.ac", "-o", "@/" + DEEP_FOLDER + "/m.tga"},
     true,
     EXIT_FAILED,
     {},
     // The plug-in's line is cut as every line of outside text is.
     {"Could not write to file @/" + DEEP_FOLDER.substr(0, 200) + "*", "Error exporting model.",
      "*: File name too long (with a map for each object, the chosen name "
      "may have at most 259 bytes and its "
      "file part at most 254: choose a shorter file name or folder)"}},

    {"a_chosen_file_name_too_long_says_so",
     one_square,
     {"export", "@/model.ac", "-o", "@/" + repeat("f", 300) + ".tga"},
     true,
     EXIT_FAILED,
     {},
     {"Could not write to file @/" + repeat("f", 200) + "*", "Error exporting model.",
      "*: File name too long (choose a shorter file name)"}},
};

std::string with_dir(std::string text, const std::string &dir)
{
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.size()))
        text.replace(at, 1, dir);
    return text;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The lines as the row gives them: a row's line ending in "*" need only
// begin the printed line, one beginning with "*" only end it, and a last line "..." leaves the rest unread.
// Whatever the row, no line carries a control character or runs on: a
// message holds at most a file name of 4095 bytes and its words.
void expect_lines(const std::vector<std::string> &said, const std::vector<std::string> &expected,
                  const char *where)
{
    SCOPED_TRACE(where);
    const bool open_end = !expected.empty() && expected.back() == "...";
    const size_t count = expected.size() - (open_end ? 1 : 0);
    if (open_end)
        EXPECT_GE(said.size(), count);
    else
        EXPECT_EQ(said.size(), count);
    for (size_t i = 0; i < count && i < said.size(); ++i) {
        const std::string &want = expected[i];
        if (!want.empty() && want.front() == '*')
            EXPECT_EQ(said[i].substr(said[i].size() - std::min(said[i].size(), want.size() - 1)),
                      want.substr(1));
        else if (!want.empty() && want.back() == '*')
            EXPECT_EQ(said[i].substr(0, want.size() - 1), want.substr(0, want.size() - 1));
        else
            EXPECT_EQ(said[i], want);
    }
    for (const std::string &line : said) {
        EXPECT_LE(line.size(), 4300u) << line.substr(0, 200);
        for (unsigned char c : line)
            if (c < 0x20 || c == 0x7f) {
                ADD_FAILURE() << "a raw control character in: " << line.substr(0, 200);
                break;
            }
    }
}

// Reads the FIFO while the tool writes into it, without ever blocking on
// a writer that does not come.
std::string read_fifo(const std::string &path, bool *done)
{
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return bytes;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < give_up) {
        pollfd p = {fd, POLLIN, 0};
        poll(&p, 1, 50);
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, static_cast<size_t>(n));
        else if (n == 0 && (!bytes.empty() || *done))
            break;  // the writer closed (or never came and the tool is gone)
    }
    close(fd);
    return bytes;
}

class safe_files : public scratch_dir, public ::testing::WithParamInterface<file_case> {};

TEST_P(safe_files, leave_every_other_file_as_it_was)
{
    const file_case &c = GetParam();
    umask(022);
    const std::string here = dir.string();
    // The unprivileged user must be able to work in the directory.
    if (running_as_root())
        ASSERT_EQ(chown(here.c_str(), NOBODY, NOBODY), 0);
    const std::string why_not = c.set_up(here);
    if (!why_not.empty())
        GTEST_SKIP() << why_not;

    std::map<std::string, entry> before;
    walk(here, "", before);
    std::map<std::string, entry> devices_before;
    for (const std::string &device : c.devices)
        devices_before[device] = look_at(device);

    std::string logs_pattern = (std::filesystem::temp_directory_path() / "qelmprims-logs-XXXXXX").string();
    ASSERT_NE(mkdtemp(logs_pattern.data()), nullptr);
    const std::string logs = logs_pattern;

    std::vector<std::string> args;
    for (const std::string &arg : c.args) {
        if (arg == "STARS") {
            std::string stars = "#0:*";
            for (int i = 1; i < 30000; ++i)
                stars += ",*";
            args.push_back(stars);
        } else {
            args.push_back(with_dir(arg, here));
        }
    }
    tool_options options;
    options.as_nobody = c.as_nobody && running_as_root();
    options.file_size_limit = c.file_size_limit;

    bool tool_done = false;
    std::string from_fifo;
    std::thread reader;
    if (c.fifo)
        reader = std::thread([&] { from_fifo = read_fifo(here + "/" + c.fifo, &tool_done); });
    if (c.tmpdir)
        setenv("TMPDIR", c.tmpdir, 1);
    const tool_result result = run_tool(args, logs, options, {QELMPRIMS_TOOL_PATH, QELMPRIMS_PLUGIN_PATH});
    if (c.tmpdir)
        unsetenv("TMPDIR");
    tool_done = true;
    if (reader.joinable())
        reader.join();
    std::filesystem::remove_all(logs);
    if (result.status == TOOL_CANNOT_DROP)
        GTEST_SKIP() << "cannot run the tool as nobody here";

    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    std::vector<std::string> out, err;
    for (const std::string &line : c.out)
        out.push_back(with_dir(line, here));
    for (const std::string &line : c.err)
        err.push_back(with_dir(line, here));
    expect_lines(lines_of(result.out), out, "standard output");
    expect_lines(lines_of(result.err), err, "standard error");
    if (c.fifo)
        EXPECT_TRUE(is_sculpt_map(from_fifo)) << from_fifo.size() << " bytes came through the FIFO";

    std::map<std::string, entry> now;
    walk(here, "", now);
    for (const auto &[name, was] : before) {
        if (c.changed.count(name))
            continue;
        const auto it = now.find(name);
        ASSERT_NE(it, now.end()) << name << " is gone";
        const entry &is = it->second;
        EXPECT_EQ(is.type, was.type) << name;
        EXPECT_EQ(is.mode, was.mode) << name;
        EXPECT_EQ(is.uid, was.uid) << name;
        EXPECT_EQ(is.bytes, was.bytes) << name << " changed";
    }
    for (const auto &[name, is] : now)
        EXPECT_TRUE(before.count(name) || c.changed.count(name)) << name << " appeared";
    for (const auto &[name, expected] : c.changed) {
        SCOPED_TRACE(name);
        const entry is = look_at(here + "/" + name);
        EXPECT_EQ(is.type, expected.type);
        const std::string content = expected.content;
        if (content == "map")
            EXPECT_TRUE(is_sculpt_map(is.bytes)) << is.bytes.size() << " bytes";
        else if (content == "png")
            EXPECT_EQ(is.bytes.substr(0, 4), "\x89PNG");
        else if (content == "obj")
            EXPECT_EQ(is.bytes.substr(0, 1), "#");
        else if (content == "ac")
            EXPECT_EQ(is.bytes.substr(0, 5), "AC3Db");
        else if (content == "old")
            EXPECT_EQ(is.bytes, before[name].bytes);
        if (expected.mode >= 0)
            EXPECT_EQ(is.mode, static_cast<unsigned>(expected.mode));
        if (expected.uid >= 0)
            EXPECT_EQ(is.uid, static_cast<unsigned>(expected.uid));
    }
    for (const auto &[device, was] : devices_before) {
        const entry is = look_at(device);
        EXPECT_EQ(is.type, 'c') << device;
        EXPECT_EQ(is.bytes, was.bytes) << device;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, safe_files, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<file_case> &info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(shared, safe_files, ::testing::ValuesIn(SHARED_FOLDER_CASES),
                         [](const ::testing::TestParamInfo<file_case> &info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(long_names, safe_files, ::testing::ValuesIn(LONG_NAME_CASES),
                         [](const ::testing::TestParamInfo<file_case> &info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(same_file, safe_files, ::testing::ValuesIn(SAME_FILE_CASES),
                         [](const ::testing::TestParamInfo<file_case> &info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(more, safe_files, ::testing::ValuesIn(MORE_CASES),
                         [](const ::testing::TestParamInfo<file_case> &info) { return info.param.name; });

}  // namespace
