// qelmprims view as a user runs it, outside the browser: what it refuses
// before writing anything, where the page goes, the page written whole or
// not at all, and --open handing the page to xdg-open.
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

namespace {

class view_tool : public scratch_dir {
protected:
    const std::string sphere = QELMPRIMS_EXAMPLES "/sphere.ac";
    const std::string scene = QELMPRIMS_EXAMPLES "/scene.ac";

    // The list is taken by value, so putting "view" at its front leaves the caller's copy alone,
    // and a test can still name its own arguments in a failure message.
    tool_result view(std::vector<std::string> args, const tool_options &options = {})
    {
        args.insert(args.begin(), "view");
        return run_tool(args, dir.string(), options);
    }

    // A sculpt map of the example sphere, baked.
    std::string map()
    {
        // The check is an EXPECT because gtest's ASSERT macros return without a value and do not
        // compile in a function that returns a string. A failed bake is therefore recorded and the
        // test still goes on with the path.
        const std::string map = path("sphere.tga");
        EXPECT_EQ(run_tool({"bake", sphere, "-o", map}, dir.string()).status, 0);
        return map;
    }
};

TEST_F(view_tool, refuses_what_it_cannot_show_before_writing_anything)
{
    const std::string tga = map();
    struct refusal {
        std::vector<std::string> args;
        int status;
        const char *says;
    };
    // Status 2 answers arguments that do not go together or cannot be used, a missing map among
    // them. Status 1 is for a model that holds nothing to show.
    const refusal cases[] = {
        {{sphere, scene, "-o", path("p.html")}, 2, "takes one model"},
        {{scene, tga, "-o", path("p.html")}, 2, "give one map for each"},
        {{tga, "--size", "32x128", "-o", path("p.html")}, 2, "--size goes with a model"},
        {{sphere, "--size", "48x48", "-o", path("p.html")}, 2, "not a map size"},
        {{sphere, "-o", path("p.txt")}, 2, "not named .html"},
        {{sphere, "-o", ""}, 2, ""},
        {{sphere, "--type", "cone", "-o", path("p.html")}, 2, "cone"},
        {{QELMPRIMS_FIXTURES "/no_mesh.ac", "-o", path("p.html")}, 1, "nothing to view"},
        {{path("missing.tga"), "-o", path("p.html")}, 2, "missing.tga"},
    };
    // The cases share one directory and one p.html, so a case that did write the page would make
    // the later existence checks fail too. The first failure is the one to look at.
    for (const refusal &c : cases) {
        const tool_result r = view(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1] << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(path("p.html"))) << c.args[1];
    }
}

TEST_F(view_tool, never_writes_the_page_over_a_map_it_shows)
{
    const std::string tga = map();
    const std::vector<unsigned char> before = read_bytes(tga);
    // The page's name ends in .html and differs from the map's, so neither the name rule nor a
    // plain comparison of the two paths catches this. The link has to be followed to see that both
    // are one file.
    std::filesystem::create_symlink(tga, path("page.html"));
    const tool_result r = view({tga, "-o", path("page.html")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("is the map"), std::string::npos) << r.err;
    EXPECT_EQ(read_bytes(tga), before);
}

TEST_F(view_tool, writes_the_page_beside_the_current_directory_s_outputs)
{
    // No -o is given, and the model lies in the examples directory. Finding sphere.html in the
    // working directory shows that the page takes the model's name but not its place.
    tool_options here;
    here.working_dir = dir.string();
    const tool_result r = view({sphere}, here);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "wrote sphere.html\n");
    const std::string page = read_text(path("sphere.html"));
    // One file: three.js, the page's script and its data inside it.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    // REVISION is a name three.js exports, so finding it shows that the library's text is in the
    // page. The absence of a script tag with a src shows that no script is loaded from elsewhere.
    EXPECT_NE(page.find("REVISION"), std::string::npos);
    EXPECT_NE(page.find("id=\"qelmprims-data\""), std::string::npos);
    EXPECT_EQ(page.find("<script src"), std::string::npos);
}

TEST_F(view_tool, a_page_that_cannot_be_written_leaves_the_earlier_one)
{
    write_bytes(path("page.html"), {'o', 'l', 'd'});
    tool_options small;
    // The limit is 65536 bytes, so the write starts and then breaks off. The three old bytes
    // survive only if the target is not truncated before the new page is complete.
    small.file_size_limit = 64 * 1024;  // far less than three.js alone
    const tool_result r = view({sphere, "-o", path("page.html")}, small);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write the page"), std::string::npos) << r.err;
    EXPECT_EQ(read_text(path("page.html")), "old");
}

TEST_F(view_tool, open_hands_the_page_to_xdg_open_where_there_is_one)
{
    // A stand-in xdg-open that notes what it was asked to open.
    const std::string bin = path("bin");
    std::filesystem::create_directory(bin);
    const std::string opener = bin + "/xdg-open";
    const std::string script = "#!/bin/sh\necho \"$1\" > " + path("opened") + "\n";
    write_bytes(opener, std::vector<unsigned char>(script.begin(), script.end()));
    // The search through PATH passes over a file without execute permission, so the script needs
    // the mode as well as the name.
    chmod(opener.c_str(), 0755);
    // Copied into a string because the setenv calls below may invalidate the pointer getenv
    // returns.
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    struct case_ {
        std::string path;
        bool opens;
    };
    // The first PATH puts the script's directory in front, so it is found before an installed
    // xdg-open. The second names a directory that does not exist, so no opener is found, and the
    // run must still end with status 0.
    for (const case_ &c : {case_{bin + ":" + saved, true}, case_{path("nowhere"), false}}) {
        setenv("PATH", c.path.c_str(), 1);
        const tool_result r = view({sphere, "-o", path("page.html"), "--open"});
        // Put back before the checks, so that a failing one cannot leave the changed PATH to later
        // tests.
        setenv("PATH", saved.c_str(), 1);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(std::filesystem::exists(path("page.html")));
        if (c.opens)
            EXPECT_EQ(read_text(path("opened")), path("page.html") + "\n");
        else
            EXPECT_NE(r.err.find("no xdg-open here"), std::string::npos) << r.err;
    }
}

}  // namespace
