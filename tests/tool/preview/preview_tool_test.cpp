// qelmprims preview as a user runs it: the mesh and the picture it writes
// for a hand-made map, and what it says about maps it cannot use.
#include "sculpt/sculpt_decode.h"
#include "sculpt/viewer_path.h"
#include "tests/support/targa_fixture.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// Every vertex of an .obj preview on the viewer's placeholder, a sphere of
// radius 0.3 about the origin.
void expect_placeholder_sphere(const std::string &obj_path)
{
    std::istringstream obj(slurp(obj_path));
    for (std::string line; std::getline(obj, line);)
        if (line.rfind("v ", 0) == 0) {
            std::istringstream words(line.substr(2));
            double x, y, z;
            words >> x >> y >> z;
            ASSERT_NEAR(std::sqrt(x * x + y * y + z * z), 0.3, 1e-6) << line;
        }
}

class preview_tool : public scratch_dir {
protected:
    std::string map_path;

    void SetUp() override
    {
        scratch_dir::SetUp();
        // A sphere drawn as the exporter would: red 1 - x, green z, blue y.
        const double pi = 3.14159265358979323846;
        const sculpt_image sphere = make_image(64, 64, [&](int x, int y) {
            const double lon = 2 * pi * (x + 0.5) / 64, lat = pi * (y + 0.5) / 64 - pi / 2;
            const double px = std::cos(lat) * std::cos(lon), py = std::sin(lat),
                         pz = -std::cos(lat) * std::sin(lon);
            return std::array<uint8_t, 3>{uint8_t((1 - (px + 1) / 2) * 255), uint8_t((pz + 1) / 2 * 255),
                                          uint8_t((py + 1) / 2 * 255)};
        });
        map_path = path("sphere.tga");
        write_file(map_path, targa_bytes(sphere));
        image = sphere;
    }

    tool_result preview(std::vector<std::string> args)
    {
        args.insert(args.begin(), "preview");
        return run_tool(args, dir.string());
    }

    sculpt_image image;
};

TEST_F(preview_tool, writes_the_decoded_mesh_as_obj)
{
    const tool_result r = preview(
        {map_path, "--type", "torus", "--mirror", "--lod", "2", "-o", path("p.obj")});
    ASSERT_EQ(r.status, 0) << r.err;
    sculpt_options options;
    options.type = SCULPT_TORUS;
    options.mirror = true;
    options.level = 2;
    const sculpt_mesh mesh = decode_sculpt_map(image, options);
    const std::vector<int> triangles = sculpt_mesh_triangles(mesh);

    std::istringstream obj(slurp(path("p.obj")));
    size_t v = 0, vt = 0, f = 0;
    for (std::string line; std::getline(obj, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v") {
            float x, y, z;
            words >> x >> y >> z;
            ASSERT_LT(v, mesh.positions.size());
            EXPECT_EQ(x, mesh.positions[v].x);
            EXPECT_EQ(y, mesh.positions[v].y);
            EXPECT_EQ(z, mesh.positions[v].z);
            ++v;
        } else if (kind == "vt") {
            float u, w;
            words >> u >> w;
            ASSERT_LT(vt, mesh.u.size());
            EXPECT_EQ(u, mesh.u[vt]);
            EXPECT_EQ(w, mesh.v[vt]);
            ++vt;
        } else if (kind == "f") {
            // Each corner is "vertex/texture", the same 1-based index.
            for (int k = 0; k < 3; ++k) {
                std::string corner;
                words >> corner;
                const std::string index = std::to_string(triangles[3 * f + k] + 1);
                EXPECT_EQ(corner, index + "/" + index);
            }
            ++f;
        }
    }
    EXPECT_EQ(v, size_t(17 * 17));
    EXPECT_EQ(vt, v);
    EXPECT_EQ(f, size_t(16 * 16 * 2));
}

// The mesh for the world's upload, read back by Assimp: every corner of
// every triangle where the viewer's grid puts it, sized, placed and turned
// y up, with its texture coordinate.
TEST_F(preview_tool, writes_the_mesh_for_upload_as_dae_and_glb)
{
    sculpt_options options;
    options.level = 1;
    const sculpt_mesh mesh = decode_sculpt_map(image, options);
    const std::vector<int> triangles = sculpt_mesh_triangles(mesh);
    for (const char *name : {"p.dae", "p.glb"}) {
        SCOPED_TRACE(name);
        const tool_result r =
            preview({map_path, "--lod", "1", "--size", "1", "2", "3", "--position", "10", "20", "30", "-o", path(name)});
        ASSERT_EQ(r.status, 0) << r.err;
        Assimp::Importer importer;
        const aiScene *scene = importer.ReadFile(path(name), 0);
        ASSERT_NE(scene, nullptr) << importer.GetErrorString();
        ASSERT_EQ(scene->mNumMeshes, 1u);
        const aiMesh *m = scene->mMeshes[0];
        ASSERT_EQ(m->mNumFaces, triangles.size() / 3);
        ASSERT_NE(m->mTextureCoords[0], nullptr);
        // The mesh's node may stand under a root that turns it (COLLADA's
        // axis): positions in the file's world.
        aiMatrix4x4 world;
        for (const aiNode *n = scene->mRootNode->FindNode(m->mName); n; n = n->mParent)
            world = n->mTransformation * world;
        for (unsigned f = 0; f < m->mNumFaces; ++f)
            for (unsigned k = 0; k < 3; ++k) {
                const unsigned i = m->mFaces[f].mIndices[k];
                const sculpt_vec3 &p = mesh.positions[triangles[3 * f + k]];
                const aiVector3D q = world * m->mVertices[i];
                EXPECT_NEAR(q.x, p.x + 10, 1e-5);
                EXPECT_NEAR(q.y, 3 * p.z + 30, 1e-5);
                EXPECT_NEAR(q.z, -(2 * p.y + 20), 1e-5);
                EXPECT_NEAR(m->mTextureCoords[0][i].x, mesh.u[triangles[3 * f + k]], 1e-6);
                EXPECT_NEAR(m->mTextureCoords[0][i].y, mesh.v[triangles[3 * f + k]], 1e-6);
            }
    }
}

TEST_F(preview_tool, writes_a_picture_with_the_shape_drawn)
{
    const tool_result r = preview({map_path});  // sphere.png beside the map
    ASSERT_EQ(r.status, 0) << r.err;
    int width = 0, height = 0, channels = 0;
    stbi_uc *png = stbi_load(path("sphere.png").c_str(), &width, &height, &channels, 3);
    ASSERT_NE(png, nullptr) << stbi_failure_reason();
    EXPECT_GT(width, 400);
    EXPECT_GT(height, 400);
    // The middle of the first view is the sphere's outer side: sand, whose
    // red outweighs its blue, unlike the grey background.
    const stbi_uc *centre = png + 3 * (size_t(170) * width + 170);
    EXPECT_GT(centre[0], centre[2] + 40) << int(centre[0]) << " " << int(centre[1]) << " " << int(centre[2]);
    stbi_image_free(png);
}

TEST_F(preview_tool, warns_of_a_refused_map_and_shows_the_placeholder)
{
    write_file(path("flat.tga"), targa_bytes(make_image(64, 64, [](int, int) {
                   return std::array<uint8_t, 3>{90, 90, 90};
               })));
    const tool_result r = preview({path("flat.tga"), "-o", path("flat.obj")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("placeholder"), std::string::npos) << r.err;
    expect_placeholder_sphere(path("flat.obj"));
}

// A map over 128 x 128 pixels in area is halved by the viewer, averaging
// each 2 x 2 block, before it reads the grid: the prim shown is the halved
// map's, and the preview says so.  The map's odd columns are shifted, so
// that the halving moves every vertex.
TEST_F(preview_tool, a_large_map_shows_the_prim_of_its_halved_reading)
{
    for (auto [map_width, map_height] : {std::pair{256, 256}, {512, 128}}) {
        // Named copies: a lambda may not capture a structured binding in C++17.
        const int width = map_width, height = map_height;
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const sculpt_image large = make_image(width, height, [&](int x, int y) {
            const uint8_t odd = x % 2 ? 40 : 0;
            return std::array<uint8_t, 3>{uint8_t(x * 200 / width + odd), uint8_t(y * 200 / height), 128};
        });
        write_file(path("large.tga"), targa_bytes(large));
        const tool_result r = preview({path("large.tga"), "-o", path("large.obj")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("halves this " + std::to_string(width) + " x " + std::to_string(height)),
                  std::string::npos)
            << r.err;
        const sculpt_mesh halved = decode_sculpt_map(halve_sculpt_image(large), sculpt_options{});
        const sculpt_mesh as_file = decode_sculpt_map(large, sculpt_options{});
        std::istringstream obj(slurp(path("large.obj")));
        size_t v = 0, off_file = 0;
        for (std::string line; std::getline(obj, line);)
            if (line.rfind("v ", 0) == 0) {
                std::istringstream words(line.substr(2));
                float x, y, z;
                words >> x >> y >> z;
                ASSERT_LT(v, halved.positions.size());
                EXPECT_EQ(x, halved.positions[v].x) << line;
                EXPECT_EQ(y, halved.positions[v].y) << line;
                off_file += x != as_file.positions[v].x;
                ++v;
            }
        EXPECT_EQ(v, halved.positions.size());
        EXPECT_GT(off_file, v / 2);
    }
}

// The viewer's verdict is on the whole map: one that fails at the level of
// 8 sides is refused at the highest too, though that level alone would
// pass, as check and bake judge it; the lowest level still shows the shape.
TEST_F(preview_tool, a_map_refused_at_a_lower_level_is_refused_at_every_level_but_the_lowest)
{
    // The pixels the 8 x 8 grid reads (every eighth column and row, and the
    // last row) made one colour: that level has no area.
    sculpt_image map = image;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; x += 8)
            if (y % 8 == 0 || y == 63)
                std::fill_n(&map.rgb[3 * (size_t(y) * 64 + x)], 3, uint8_t(90));
    write_file(path("holed.tga"), targa_bytes(map));

    const tool_result highest = preview({path("holed.tga"), "-o", path("highest.obj")});
    EXPECT_EQ(highest.status, 0) << highest.err;
    EXPECT_NE(
        highest.err.find("the viewer refuses this map (its area 0 at level 1 is below 0.002) and shows a "
                         "placeholder sphere;"),
        std::string::npos)
        << highest.err;
    expect_placeholder_sphere(path("highest.obj"));

    const tool_result lowest = preview({path("holed.tga"), "--lod", "0", "-o", path("lowest.obj")});
    EXPECT_EQ(lowest.status, 0) << lowest.err;
    EXPECT_NE(lowest.err.find("at every level but the lowest; " + path("lowest.obj")
                              + " shows the lowest level's shape"),
              std::string::npos)
        << lowest.err;
    sculpt_options options;
    options.level = 0;
    const sculpt_mesh shape = decode_sculpt_map(map, options);
    std::istringstream lowest_obj(slurp(path("lowest.obj")));
    size_t v = 0;
    for (std::string line; std::getline(lowest_obj, line);)
        if (line.rfind("v ", 0) == 0) {
            std::istringstream words(line.substr(2));
            double x, y, z;
            words >> x >> y >> z;
            ASSERT_LT(v, shape.positions.size());
            EXPECT_NEAR(x, shape.positions[v].x, 1e-5) << line;
            EXPECT_NEAR(z, shape.positions[v].z, 1e-5) << line;
            ++v;
        }
    EXPECT_EQ(v, shape.positions.size());
}

// Without --type, export --preview draws each map as check advises for its
// object, and says which; a type given is drawn as given.
TEST_F(preview_tool, export_draws_the_type_check_advises)
{
    const struct {
        const char *model, *type;  // type null: as the advice has it
        const char *told;
    } cases[] = {
        {"torus.ac", nullptr, " (drawn as a torus, the type check advises)"},
        {"cylinder.ac", nullptr, " (drawn as a cylinder, the type check advises)"},
        {"plane.ac", nullptr, " (drawn as a plane, the type check advises)"},
        {"sphere.ac", nullptr, " (drawn as a sphere, the type check advises)"},
        {"torus.ac", "sphere", "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.model);
        std::vector<std::string> args = {"export", std::string(QELMPRIMS_EXAMPLES) + "/" + c.model, "-o",
                                         path("map.tga"), "--preview", "--plugin", QELMPRIMS_PLUGIN_PATH};
        if (c.type)
            args.insert(args.end(), {"--type", c.type});
        const tool_result r = run_tool(args, dir.string());
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("wrote " + path("map.png") + c.told), std::string::npos) << r.out;
    }
}

TEST_F(preview_tool, export_writes_a_picture_beside_each_map)
{
    // Written twice: the second export must picture its maps again, although
    // their bytes are the same as before.
    for (int round = 0; round < 2; ++round) {
        const tool_result r = run_tool({"export", std::string(QELMPRIMS_EXAMPLES) + "/scene.ac", "-o",
                                        path("scene.tga"), "--preview", "--plugin", QELMPRIMS_PLUGIN_PATH},
                                       dir.string());
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        std::vector<std::string> maps, pictures;
        for (const std::string &name : names()) {
            if (name.size() > 10 && name.compare(name.size() - 10, 10, "_scene.tga") == 0)
                maps.push_back(name.substr(0, name.size() - 4));
            if (name.size() > 10 && name.compare(name.size() - 10, 10, "_scene.png") == 0)
                pictures.push_back(name.substr(0, name.size() - 4));
        }
        EXPECT_GE(maps.size(), 2u);
        EXPECT_EQ(pictures, maps);
        for (const std::string &picture : pictures) {
            EXPECT_NE(r.out.find("wrote " + path(picture + ".png")), std::string::npos) << r.out;
            int width = 0, height = 0, channels = 0;
            stbi_uc *png = stbi_load(path(picture + ".png").c_str(), &width, &height, &channels, 3);
            EXPECT_NE(png, nullptr) << picture;
            stbi_image_free(png);
            if (round == 0)
                std::remove(path(picture + ".png").c_str());
        }
    }
}

TEST_F(preview_tool, refuses_unusable_input_with_status_2)
{
    std::vector<uint8_t> sixteen_bit = targa_bytes(image);
    sixteen_bit[16] = 16;
    write_file(path("sixteen.tga"), sixteen_bit);
    write_file(path("tiny.tga"), targa_bytes(make_image(2, 2, [](int, int) {
                   return std::array<uint8_t, 3>{1, 2, 3};
               })));
    const struct {
        std::vector<std::string> args;
        const char *said;
    } cases[] = {
        {{path("sixteen.tga")}, "16 bits"},       {{path("tiny.tga")}, "too small"},
        {{path("none.tga")}, "No such file or directory"}, {{map_path, "-o", path("p.jpg")}, ".png, .obj, .dae or .glb"},
        {{map_path, "--lod", "4"}, "--lod"},      {{map_path, "--type", "cube"}, "--type"},
        {{map_path, "-o", path("p.glb"), "--size", "1", "0", "1"}, "--size takes three finite numbers above 0"},
        {{map_path, "-o", path("p.png"), "--position", "1", "2", "3"}, "it applies to .dae and .glb"},
    };
    for (const auto &c : cases) {
        const tool_result r = preview(c.args);
        EXPECT_EQ(r.status, 2) << c.said;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
}

}  // namespace
