// Models saved by other modellers (glTF, COLLADA, FBX, STL, PLY), through
// the tool: each file is written here, as text or through Assimp's own
// exporter, beside an .obj twin that holds the same scene, and must read
// to the same objects, names, vertices and surfaces, and export the same
// maps.  Files that are no such model, cut short or of another format
// under the name, must be refused with exit status 2 and one line that
// names the file.
#include "tests/support/run_tool.h"
#include "tests/support/sanitizers.h"
#include "tests/support/scratch_dir.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum {
    EXIT_USAGE = 2
};

using vec3 = std::array<float, 3>;

// A sheet of two quads over the whole texture; each corner k of a face
// stands on position k and takes texture coordinate k.
const std::vector<vec3> POSITIONS = {{0, 0, 0}, {1, 0, 0.5}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0.5}, {2, 1, 0}};
const std::vector<std::array<float, 2>> UVS = {{0, 0}, {0.5, 0}, {1, 0}, {0, 1}, {0.5, 1}, {1, 1}};
const std::vector<std::vector<int>> QUADS = {{0, 1, 4, 3}, {1, 2, 5, 4}};
const std::vector<std::vector<int>> TRIANGLES = {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}};

std::string number(float f)
{
    std::ostringstream s;
    s << f;
    return s.str();
}

std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

using placement = std::function<vec3(const vec3 &)>;
vec3 as_is(const vec3 &p)
{
    return p;
}
// Where a y-up position stands in a file that names z up, which turns it
// back: y is the file's z, z is minus its y.
vec3 z_up(const vec3 &p)
{
    return {p[0], -p[2], p[1]};
}

// The faces as an .obj part: "o NAME" (or none) and "f" lines, after the
// vertices, moved by `place`, and their texture coordinates; `before` is
// the number of vertices earlier parts of the file define.
std::string obj_text(const std::vector<std::vector<int>> &faces, const std::string &head, const placement &place,
                     bool uvs = true, int before = 0)
{
    std::string text;
    for (const vec3 &p0 : POSITIONS) {
        const vec3 p = place(p0);
        text += "v " + number(p[0]) + " " + number(p[1]) + " " + number(p[2]) + "\n";
    }
    if (uvs)
        for (const auto &t : UVS)
            text += "vt " + number(t[0]) + " " + number(t[1]) + "\n";
    text += head;
    for (const auto &f : faces) {
        text += "f";
        for (int k : f)
            text += " " + std::to_string(before + k + 1) + (uvs ? "/" + std::to_string(before + k + 1) : "");
        text += "\n";
    }
    return text;
}

std::string dae_text(const std::string &up, const placement &place)
{
    std::string positions, uvs, vcount, p;
    for (const vec3 &p0 : POSITIONS) {
        const vec3 q = place(p0);
        positions += number(q[0]) + " " + number(q[1]) + " " + number(q[2]) + " ";
    }
    for (const auto &t : UVS)
        uvs += number(t[0]) + " " + number(t[1]) + " ";
    for (const auto &f : QUADS) {
        vcount += std::to_string(f.size()) + " ";
        for (int k : f)
            p += std::to_string(k) + " " + std::to_string(k) + " ";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
           "<asset><unit name=\"meter\" meter=\"1\"/><up_axis>"
           + up
           + "</up_axis></asset>\n"
             "<library_geometries><geometry id=\"plate-mesh\" name=\"plate-mesh\"><mesh>\n"
             "<source id=\"pos\"><float_array id=\"pos-array\" count=\"18\">"
           + positions
           + "</float_array><technique_common><accessor source=\"#pos-array\" count=\"6\" stride=\"3\">"
             "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" "
             "type=\"float\"/></accessor></technique_common></source>\n"
             "<source id=\"uv\"><float_array id=\"uv-array\" count=\"12\">"
           + uvs
           + "</float_array><technique_common><accessor source=\"#uv-array\" count=\"6\" stride=\"2\">"
             "<param name=\"S\" type=\"float\"/><param name=\"T\" type=\"float\"/></accessor>"
             "</technique_common></source>\n"
             "<vertices id=\"verts\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>\n"
             "<polylist count=\"2\"><input semantic=\"VERTEX\" source=\"#verts\" offset=\"0\"/>"
             "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"1\" set=\"0\"/><vcount>"
           + vcount + "</vcount><p>" + p
           + "</p></polylist>\n</mesh></geometry></library_geometries>\n"
             "<library_visual_scenes><visual_scene id=\"scene\" name=\"scene\">"
             "<node id=\"plate\" name=\"plate\"><instance_geometry url=\"#plate-mesh\"/></node>"
             "</visual_scene></library_visual_scenes>\n"
             "<scene><instance_visual_scene url=\"#scene\"/></scene>\n</COLLADA>\n";
}

std::string base64(const std::string &bytes)
{
    static const char *digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            n |= static_cast<unsigned char>(bytes[i + 2]);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

template <typename T>
void append(std::string *to, T value)
{
    to->append(reinterpret_cast<const char *>(&value), sizeof value);
}

// The triangles as glTF text, its buffer inline.  glTF puts the texture's
// origin at the top left: v is written as 1 - v.  `nodes` are the file's
// nodes (mesh 0 is the sheet), `roots` the scene's.
std::string gltf_text(const std::string &nodes, const std::string &roots)
{
    std::string buffer;
    for (const vec3 &p : POSITIONS)
        for (float c : p)
            append(&buffer, c);
    for (const auto &t : UVS) {
        append(&buffer, t[0]);
        append(&buffer, 1.0f - t[1]);
    }
    for (const auto &f : TRIANGLES)
        for (int k : f)
            append(&buffer, static_cast<uint16_t>(k));
    return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":" + roots + "}],\"nodes\":" + nodes
           + ",\"meshes\":[{\"name\":\"sheet\",\"primitives\":[{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1},"
             "\"indices\":2}]}],\"buffers\":[{\"byteLength\":"
           + std::to_string(buffer.size()) + ",\"uri\":\"data:application/octet-stream;base64," + base64(buffer)
           + "\"}],\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":72},"
             "{\"buffer\":0,\"byteOffset\":72,\"byteLength\":48},{\"buffer\":0,\"byteOffset\":120,\"byteLength\":24}],"
             "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":6,\"type\":\"VEC3\","
             "\"min\":[0,0,0],\"max\":[2,1,0.5]},{\"bufferView\":1,\"componentType\":5126,\"count\":6,"
             "\"type\":\"VEC2\"},{\"bufferView\":2,\"componentType\":5123,\"count\":12,\"type\":\"SCALAR\"}]}\n";
}

std::string stl_text()
{
    std::string text = "solid plate\n";
    for (const auto &f : TRIANGLES) {
        text += "  facet normal 0 0 1\n    outer loop\n";
        for (int k : f)
            text += "      vertex " + number(POSITIONS[k][0]) + " " + number(POSITIONS[k][1]) + " "
                    + number(POSITIONS[k][2]) + "\n";
        text += "    endloop\n  endfacet\n";
    }
    return text + "endsolid plate\n";
}

std::string ply_text()
{
    std::string text = "ply\nformat ascii 1.0\ncomment made by hand\nelement vertex 6\nproperty float x\n"
                       "property float y\nproperty float z\nproperty float s\nproperty float t\n"
                       "element face 2\nproperty list uchar int vertex_indices\nend_header\n";
    for (size_t k = 0; k < POSITIONS.size(); ++k)
        text += number(POSITIONS[k][0]) + " " + number(POSITIONS[k][1]) + " " + number(POSITIONS[k][2]) + " "
                + number(UVS[k][0]) + " " + number(UVS[k][1]) + "\n";
    for (const auto &f : QUADS) {
        text += std::to_string(f.size());
        for (int k : f)
            text += " " + std::to_string(k);
        text += "\n";
    }
    return text;
}

// The gltf node tree of a transform test: a group that turns its child
// half round y, doubles it and moves it, and a second root of its own.
const std::string TRANSFORMED_NODES =
    "[{\"name\":\"assembly\",\"translation\":[1,2,3],\"rotation\":[0,1,0,0],\"scale\":[2,2,2],\"children\":[1]},"
    "{\"name\":\"plate\",\"mesh\":0},{\"name\":\"lone\",\"mesh\":0,\"translation\":[0,0,5]}]";
vec3 assembly(const vec3 &p)
{
    return {1 - 2 * p[0], 2 + 2 * p[1], 3 - 2 * p[2]};
}
vec3 lone(const vec3 &p)
{
    return {p[0], p[1], p[2] + 5};
}
// A node mirrored in x: its faces' corners reversed, so that they keep
// facing out.
vec3 mirrored(const vec3 &p)
{
    return {0 - p[0], p[1], p[2]};  // 0, not -0, as the transform gives
}
std::vector<std::vector<int>> reversed(std::vector<std::vector<int>> faces)
{
    for (auto &f : faces)
        std::reverse(f.begin(), f.end());
    return faces;
}

// A model file and its .obj twin.  `made_from` names an Assimp export
// format: the file is then `source` (the twin where empty) read and
// exported by Assimp, with `edit` applied to its text.
struct twin_case {
    const char *name;
    const char *file;
    std::string text;
    std::string twin;
    const char *made_from = nullptr;
    std::function<std::string(const std::string &)> edit = nullptr;
    std::string source = "";
};

std::string fbx_z_up(const std::string &text)
{
    std::string out = replaced(text, "\"UpAxis\", \"int\", \"Integer\", \"\", 1", "\"UpAxis\", \"int\", \"Integer\", \"\", 2");
    out = replaced(out, "\"FrontAxis\", \"int\", \"Integer\", \"\", 2", "\"FrontAxis\", \"int\", \"Integer\", \"\", 1");
    return replaced(out, "\"FrontAxisSign\", \"int\", \"Integer\", \"\", 1",
                    "\"FrontAxisSign\", \"int\", \"Integer\", \"\", -1");
}

std::vector<twin_case> twin_cases()
{
    const std::string quads = obj_text(QUADS, "o plate\n", as_is);
    const std::string triangles = obj_text(TRIANGLES, "o plate\n", as_is);
    return {
        {"collada_y_up", "plate.dae", dae_text("Y_UP", as_is), quads},
        {"collada_z_up", "plate.dae", dae_text("Z_UP", z_up), quads},
        // Lines beside the faces stay lines, as the .obj reader keeps them.
        {"collada_lines", "plate.dae",
         replaced(dae_text("Y_UP", as_is), "</polylist>\n",
                  "</polylist><lines count=\"2\"><input semantic=\"VERTEX\" source=\"#verts\" offset=\"0\"/>"
                  "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"1\" set=\"0\"/>"
                  "<p>0 0 1 1 1 1 2 2</p></lines>\n"),
         quads + "l 1/1 2/2\nl 2/2 3/3\n"},
        {"gltf_text_with_its_texture_origin_at_the_top", "plate.gltf",
         gltf_text("[{\"name\":\"plate\",\"mesh\":0}]", "[0]"), triangles},
        {"gltf_node_transforms_and_a_group", "scene.gltf", gltf_text(TRANSFORMED_NODES, "[0,2]"),
         obj_text(TRIANGLES, "o assembly\ng plate\n", assembly) + obj_text(TRIANGLES, "o lone\n", lone, true, 6)},
        {"gltf_mirroring_node", "plate.gltf", gltf_text("[{\"name\":\"plate\",\"mesh\":0,\"scale\":[-1,1,1]}]", "[0]"),
         obj_text(reversed(TRIANGLES), "o plate\n", mirrored)},
        {"glb_from_assimp", "plate.glb", "", triangles, "glb2"},
        {"fbx_from_assimp", "plate.fbx", "", quads, "fbxa"},
        // The file says z is up: Assimp exports the scene as it stands in
        // the file, and the axes are named after.
        {"fbx_z_up", "plate.fbx", "", quads, "fbxa", fbx_z_up, obj_text(QUADS, "o plate\n", z_up)},
        {"stl_text", "plate.stl", stl_text(), obj_text(TRIANGLES, "o plate\n", as_is, false)},
        {"ply_text", "sheet.ply", ply_text(), obj_text(QUADS, "", as_is)},
        {"ply_binary_from_assimp", "sheet.ply", "", obj_text(QUADS, "", as_is), "plyb"},
    };
}

class other_formats : public scratch_dir {
protected:
    // The case's source read by Assimp and written in its format.
    void export_with_assimp(const twin_case &c, const std::string &to)
    {
        const std::string source = path("source.obj");
        write("source.obj", c.source.empty() ? c.twin : c.source);
        Assimp::Importer importer;
        const aiScene *scene = importer.ReadFile(source, 0);
        ASSERT_NE(scene, nullptr) << importer.GetErrorString();
        Assimp::Exporter exporter;
        ASSERT_EQ(exporter.Export(scene, c.made_from, to), AI_SUCCESS) << exporter.GetErrorString();
        if (c.edit)
            write(std::filesystem::path(to).filename().string(), c.edit(read_text(to)));
    }

    // The model saved as .ac, by the tool, with the material lines left
    // out (each format names its materials its own way).
    std::string saved(const std::string &model)
    {
        const tool_result result = run_tool({"extrude", path(model), "--select", "#0:0", "--times", "1", "--undo",
                                             "1", "-o", path("saved.ac")},
                                            logs());
        EXPECT_EQ(result.status, 0) << result.err;
        std::istringstream lines(read_text(path("saved.ac")));
        std::string kept;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("MATERIAL ", 0) != 0 && line.rfind("mat ", 0) != 0)
                kept += line + "\n";
        std::filesystem::remove(path("saved.ac"));
        return kept;
    }

    // Every map the tool exports of the model, by name.
    std::map<std::string, std::vector<unsigned char>> maps(const std::string &model)
    {
        const std::string out = path("maps");
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        const tool_result result = run_tool({"export", path(model), "-o", out + "/out.tga"}, logs());
        EXPECT_EQ(result.status, 0) << result.err;
        std::map<std::string, std::vector<unsigned char>> found;
        for (const auto &entry : std::filesystem::directory_iterator(out))
            found[entry.path().filename().string()] = read_bytes(entry.path().string());
        return found;
    }
};

TEST_F(other_formats, each_reads_to_the_scene_of_its_obj_twin_and_exports_its_maps)
{
    for (const twin_case &c : twin_cases()) {
        SCOPED_TRACE(c.name);
        if (c.made_from)
            export_with_assimp(c, path(c.file));
        else
            write(c.file, c.text);
        write("twin.obj", c.twin);
        const std::string ours = saved(c.file), twin = saved("twin.obj");
        EXPECT_FALSE(twin.empty());
        EXPECT_EQ(ours, twin);
        const auto twin_maps = maps("twin.obj");
        EXPECT_FALSE(twin_maps.empty());
        EXPECT_TRUE(maps(c.file) == twin_maps) << "the maps differ from the twin's";
        std::filesystem::remove(path(c.file));
    }
}

TEST_F(other_formats, info_lists_the_objects_by_name_and_the_formats_read)
{
    write("scene.gltf", gltf_text(TRANSFORMED_NODES, "[0,2]"));
    tool_result result = run_tool({"info", path("scene.gltf")}, logs());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Model: " + path("scene.gltf")
                              + "\nMesh objects: 2\nVertices: 12\nSurfaces: 8\nMaterials: 1\nObjects:\n"
                                "  #0 \"plate\": 6 vertices, 4 surfaces\n  #1 \"lone\": 6 vertices, 4 surfaces\n");
    result = run_tool({"info"}, logs());
    ASSERT_EQ(result.status, 0) << result.err;
    for (const char *extension : {" .ac", " .obj", " .glb", " .gltf", " .dae", " .fbx", " .stl", " .ply", " .x3d"})
        EXPECT_NE(result.out.find(extension), std::string::npos) << extension << "\n" << result.out;
}

// Materials keep their names and diffuse colours, and each surface the
// material of its mesh.
TEST_F(other_formats, materials_keep_their_names_and_colours)
{
    std::string gltf = gltf_text("[{\"name\":\"plate\",\"mesh\":0}]", "[0]");
    gltf = replaced(gltf, "\"indices\":2}", "\"indices\":2,\"material\":0}");
    gltf = replaced(gltf, "\"buffers\":", "\"materials\":[{\"name\":\"brick\",\"pbrMetallicRoughness\":"
                                           "{\"baseColorFactor\":[0.75,0.25,0.5,1]}}],\"buffers\":");
    write("brick.gltf", gltf);
    const tool_result result = run_tool({"extrude", path("brick.gltf"), "--select", "#0:0", "--times", "1",
                                         "--undo", "1", "-o", path("saved.ac")},
                                        logs());
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string saved = read_text(path("saved.ac"));
    const size_t brick = saved.find("MATERIAL \"brick\" rgb 0.75 0.25 0.5 ");
    ASSERT_NE(brick, std::string::npos) << saved;
    // Its place among the materials is the index the surfaces take.
    const int index = static_cast<int>(std::count(saved.begin(), saved.begin() + brick, '\n')) - 1;
    EXPECT_NE(saved.find("SURF 0x0\nmat " + std::to_string(index) + "\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("mat " + std::to_string(index == 0 ? 1 : 0) + "\n"), std::string::npos) << saved;
}

TEST_F(other_formats, a_file_of_points_only_is_counted_and_told)
{
    write("cloud.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                       "property float z\nend_header\n0 0 0\n1 0 0\n0 1 0\n");
    const tool_result result = run_tool({"info", path("cloud.ply")}, logs());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Model: " + path("cloud.ply")
                              + "\nMesh objects: 0\nVertices: 0\nSurfaces: 0\nMaterials: 1\nNotice: 3 points in "
                              + path("cloud.ply") + " are not kept: the modeller has no point primitive\n");
}

struct refusal {
    const char *name;
    const char *file;
    std::string text;
    const char *says;  // "@" is the directory
};

// The glTF text with its buffer at `uri` instead of inline.
std::string with_buffer_at(const std::string &gltf, const std::string &uri)
{
    const size_t from = gltf.find("\"uri\":\"") + 7, to = gltf.find('"', from);
    return gltf.substr(0, from) + uri + gltf.substr(to);
}

std::string cut(const std::string &text)
{
    return text.substr(0, text.size() / 2);
}

TEST_F(other_formats, what_is_no_model_of_its_format_is_refused)
{
    // The files Assimp writes, cut in half.
    std::vector<refusal> refusals;
    for (const twin_case &c : twin_cases()) {
        if (!c.made_from || c.edit)
            continue;
        export_with_assimp(c, path(c.file));
        refusals.push_back({c.name, c.file, cut(read_text(path(c.file))), "@/"});
    }
    const std::string obj = obj_text(QUADS, "o plate\n", as_is);
    const std::vector<refusal> more = {
        {"cut_collada", "plate.dae", cut(dae_text("Y_UP", as_is)), "@/plate.dae: not a COLLADA file its reader takes"},
        {"cut_gltf", "plate.gltf", cut(gltf_text("[{\"name\":\"plate\",\"mesh\":0}]", "[0]")),
         "@/plate.gltf: a damaged glTF file: its reader does not take it"},
        {"cut_stl", "plate.stl", cut(stl_text()),
         "@/plate.stl: not an STL file the host can read: the file is cut short"},
        {"cut_ply", "plate.ply", ply_text().substr(0, ply_text().size() - 10),
         "@/plate.ply: not a PLY file the host can read: the file is cut short: its header promises 2 of the "
         "element \"face\""},
        {"empty_glb", "empty.glb", "", "@/empty.glb: the file is empty"},
        {"an_obj_named_glb", "plate.glb", obj,
         "@/plate.glb: not a glTF file: it looks like a Wavefront OBJ file (.obj); name it by its format"},
        {"a_ply_named_fbx", "plate.fbx", ply_text(), "@/plate.fbx: not an FBX file: it looks like a PLY file"},
        {"words_named_dae", "hello.dae", "hello world\n", "@/hello.dae: not a COLLADA file its reader takes"},
        {"a_gltf_whose_buffer_is_a_device", "zero.gltf",
         with_buffer_at(gltf_text("[{\"name\":\"plate\",\"mesh\":0}]", "[0]"), "/dev/zero"),
         "@/zero.gltf: not a glTF file its reader takes"},
        {"a_ply_of_a_billion_vertices", "huge.ply",
         "ply\nformat binary_little_endian 1.0\nelement vertex 1000000000\nproperty float x\nproperty float y\n"
         "property float z\nend_header\n" + std::string(64, '\0'),
         "@/huge.ply: not a PLY file the host can read: the file is cut short"},
        {"an_unknown_extension", "plate.xyzzy", obj, "@/plate.xyzzy: not a model file this host reads"},
    };
    refusals.insert(refusals.end(), more.begin(), more.end());
    std::filesystem::create_directories(path("folder.glb"));
    refusals.push_back({"a_folder", "folder.glb", "", "@/folder.glb: is a directory"});

    for (const refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        if (std::string(r.name) != "a_folder")
            write(r.file, r.text);
        const tool_result result = run_tool({"export", path(r.file), "-o", path("out.tga")}, logs());
        EXPECT_EQ(result.status, EXIT_USAGE) << result.err;
        EXPECT_EQ(result.err.rfind("qelmprims: " + path(r.file) + ": ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(replaced(r.says, "@", dir.string())), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_FALSE(std::filesystem::exists(path("out.tga")));
    }
}

}  // namespace

namespace {

// A COLLADA array that claims a billion and a half values: Assimp makes
// room for them all before it reads one, far past what its reader may
// take, and the file is refused for it.  The reader's memory is not
// limited under the address sanitizer.
TEST_F(other_formats, a_file_that_would_take_more_memory_than_its_reader_may_is_refused)
{
#ifdef UNDER_ADDRESS_SANITIZER
    GTEST_SKIP() << "the reader's memory is not limited under AddressSanitizer";
#else
    write("claims.dae", replaced(dae_text("Y_UP", as_is), "count=\"18\"", "count=\"1500000000\""));
    const tool_result result = run_tool({"export", path("claims.dae"), "-o", path("out.tga")}, logs());
    EXPECT_EQ(result.status, EXIT_USAGE) << result.err;
    EXPECT_EQ(result.err.rfind("qelmprims: " + path("claims.dae") + ": reading it takes more than ", 0), 0u)
        << result.err;
    EXPECT_FALSE(std::filesystem::exists(path("out.tga")));
#endif
}

}  // namespace
