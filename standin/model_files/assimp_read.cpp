// Reading the model files of other modellers (glTF, COLLADA, FBX, STL,
// PLY and every other format Assimp reads) into the host's scene.
//
// Assimp reads the file in a child process under limits on memory and time
// (bounded_child.h): a crafted or broken file that would make the library
// take all memory, spin, or crash ends that child only, and the user is
// told why.  The child converts Assimp's scene into the host's records
// there and hands them back (scene_transfer.h), one object at a time.
// Assimp opens files through an I/O system that opens regular files only,
// so a file that names a pipe or a device (a glTF buffer's "uri") never
// blocks the reader or streams without end; and a file is checked first
// for the damage some of its readers would hang on or miss
// (model_input_checks.h).
//
// The conversion, so that the same model saved by a modeller as .obj and
// as .glb, .dae or .fbx reads to the same objects:
// - each node that holds meshes becomes a poly object named after the node
//   (or its first named mesh where the node has none), in the tree's
//   order; a node without meshes whose subtree has some becomes a group;
//   the root node stands for the world, its own meshes an object in it;
// - node transforms are applied, so positions are in the model's world;
//   the up axis that an FBX file names is turned to y up (Assimp does so
//   itself for COLLADA, 3DS and the like; glTF is y up by definition); STL
//   and PLY name none and are read as they are;
// - faces stay the polygons the file gives (no triangulation), lines stay
//   lines, and positions equal after the transform are one vertex of their
//   object, numbered in the order faces first use them, as the .obj reader
//   numbers them; a transform that mirrors reverses each face's corners, so
//   that faces keep facing out;
// - the first texture-coordinate channel gives the corners' coordinates,
//   which Assimp delivers with their origin at the bottom left, the .ac
//   convention; materials keep their names and diffuse colours.
// Points are counted and told, as the .obj reader tells them.
#include "standin/messages/with_thousands.h"
#include "standin/model_files/model_input_checks.h"
#include "standin/model_files/scene_transfer.h"
#include "standin/scene/position_index.h"
#include "standin/scene/scene.h"
#include "standin/standin.h"
#include "standin/threads/bounded_child.h"

#include <assimp/BaseImporter.h>
#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/importerdesc.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What Assimp is asked to do beyond reading: nothing.  The conversion
// joins vertices by position itself (Assimp's joining keeps apart corners
// whose normals or texture coordinates differ), and checks every index it
// follows, which is all of the library's validation this reader needs.
const unsigned POST_PROCESSING = 0;

// A surface's corner count is a 16-bit field of the host's surface record,
// and so is its material index.
const size_t MAX_CORNERS = UINT16_MAX;
const size_t MAX_MATERIALS = size_t(UINT16_MAX) + 1;

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The extension after the last dot of the file's name, lower case, no dot.
std::string extension_of(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return lower(std::string_view(path).substr(dot + 1));
}

bool lists(const char *extensions, const std::string &extension)
{
    std::string_view list = extensions ? extensions : "";
    while (!list.empty()) {
        const size_t blank = list.find(' ');
        if (lower(list.substr(0, blank)) == extension)
            return true;
        if (blank == std::string_view::npos)
            break;
        list.remove_prefix(blank + 1);
    }
    return false;
}

// Opens regular files only: no pipe, device or folder that a model names
// for its buffers reaches the library.
class regular_files : public Assimp::DefaultIOSystem {
public:
    bool Exists(const char *file) const override { return regular(file); }
    Assimp::IOStream *Open(const char *file, const char *mode) override
    {
        if (!regular(file))
            return nullptr;
        return DefaultIOSystem::Open(file, mode);
    }

private:
    static bool regular(const char *file)
    {
        struct stat st;
        return file && ::stat(file, &st) == 0 && S_ISREG(st.st_mode);
    }
};

// The name users know the format of an extension by, as the host's list
// of formats gives it; else Assimp's name of its reader.
std::string format_name(const std::string &extension, const std::string &reader)
{
    for (const host_model_format &f : host_model_formats())
        if (f.extension == "." + extension)
            return f.name;
    return printable(reader, 80);
}

// The name with its article: "an FBX", "a glTF".
std::string with_article(const std::string &name)
{
    if (name.empty())
        return "a";
    const bool acronym = name.size() > 1 && ((name[1] >= 'A' && name[1] <= 'Z') || (name[1] >= '0' && name[1] <= '9'));
    const char *vowels = acronym ? "AEFHILMNORSX" : "AEIOUaeiou";
    return (std::strchr(vowels, name[0]) ? "an " : "a ") + name;
}

// What a file's first bytes say it is, for a file that the reader of its
// extension refuses: the formats users exchange most, by their marks,
// with the extensions they go by.
struct seen_format {
    const char *what;
    const char *extensions;  // as Assimp lists them, blank-separated
};
seen_format looks_like(const std::string &path)
{
    char head[1024];
    size_t n = 0;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        n = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    }
    const std::string_view text(head, n);
    auto starts = [&](std::string_view mark) { return text.substr(0, mark.size()) == mark; };
    auto has = [&](std::string_view word) { return text.find(word) != std::string_view::npos; };
    if (starts("glTF"))
        return {"a binary glTF file (.glb)", "glb"};
    if (starts("Kaydara FBX Binary") || starts("; FBX"))
        return {"an FBX file (.fbx)", "fbx"};
    if (starts("ply\n") || starts("ply\r"))
        return {"a PLY file (.ply)", "ply"};
    if (starts("AC3D"))
        return {"an AC3D file (.ac)", "ac"};
    if (has("<COLLADA"))
        return {"a COLLADA file (.dae)", "dae"};
    if (starts("{") && has("\"asset\""))
        return {"a glTF file (.gltf)", "gltf"};
    if (starts("solid ") && has("facet"))
        return {"a text STL file (.stl)", "stl"};
    if (starts("\x89PNG"))
        return {"a PNG picture", ""};
    if (starts("\xFF\xD8\xFF"))
        return {"a JPEG picture", ""};
    if (starts("PK\x03\x04"))
        return {"a ZIP archive", ""};
    if (starts("v ") || has("\nv ") || has("\nf "))
        return {"a Wavefront OBJ file (.obj)", "obj"};
    return {nullptr, ""};
}

struct failure {
    std::string what;
};

// The rotation that turns the axes an FBX file names (Assimp leaves them
// in its metadata) to x right, y up, z towards the viewer; identity when
// the file names none, or names them in a way no modeller writes.
aiMatrix4x4 axes_of(const aiScene *scene)
{
    const aiMetadata *meta = scene->mMetaData;
    int up = 1, up_sign = 1, front = 2, front_sign = 1, coord = 0, coord_sign = 1;
    if (!meta || !meta->Get("UpAxis", up))
        return aiMatrix4x4();
    meta->Get("UpAxisSign", up_sign);
    meta->Get("FrontAxis", front);
    meta->Get("FrontAxisSign", front_sign);
    meta->Get("CoordAxis", coord);
    meta->Get("CoordAxisSign", coord_sign);
    if (up < 0 || up > 2 || front < 0 || front > 2 || coord < 0 || coord > 2 || up == front || up == coord
        || front == coord)
        return aiMatrix4x4();
    aiMatrix4x4 m;
    for (int k = 0; k < 4; ++k)
        m[0][k] = m[1][k] = m[2][k] = 0;
    m[0][coord] = coord_sign < 0 ? -1.0f : 1.0f;
    m[1][up] = up_sign < 0 ? -1.0f : 1.0f;
    m[2][front] = front_sign < 0 ? -1.0f : 1.0f;
    return m;
}

class converter {
public:
    converter(const aiScene *scene, const std::string &shown_path, transfer_writer &out)
        : scene_(scene), shown_path_(shown_path), out_(out)
    {
    }

    void run()
    {
        if (scene_->mNumMaterials > MAX_MATERIALS)
            throw failure{"it has " + with_thousands(scene_->mNumMaterials) + " materials: the host holds at most "
                          + with_thousands(MAX_MATERIALS)};
        for (unsigned i = 0; i < scene_->mNumMaterials; ++i)
            material(scene_->mMaterials[i]);
        if (scene_->mNumMaterials == 0) {
            const float white[3] = {1, 1, 1};
            check(out_.material("", white));
        }
        if (scene_->mRootNode)
            walk(scene_->mRootNode);
        if (points_ > 0)
            check(out_.notice(with_thousands(points_) + (points_ == 1 ? " point in " : " points in ") + shown_path_
                              + (points_ == 1 ? " is" : " are")
                              + " not kept: the modeller has no point primitive"));
        check(out_.finish());
    }

private:
    const aiScene *scene_;
    const std::string &shown_path_;
    transfer_writer &out_;
    size_t points_ = 0;
    int32_t objects_ = 0;

    // A node on the way down: its object (or -1 for the world, or -2 for a
    // group not yet written, made when a mesh below it is), and its place
    // in the world.
    struct frame {
        const aiNode *node;
        size_t parent;  // into the frames, or SIZE_MAX for the root
        aiMatrix4x4 world;
        int32_t object;
    };
    std::vector<frame> frames_;

    // Working storage of one object, kept between objects.
    transfer_object object_;
    // The representatives by position: open addressing over their numbers
    // (FREE where none), probed on from a position's hash.  Four bytes a
    // slot, at most half of them full, so that the table of a million
    // positions stays in the cache, as a table of the positions themselves
    // would not; a slot's position is read from rep_keys_.
    static constexpr uint32_t FREE = UINT32_MAX;
    std::vector<uint32_t> by_position_;
    std::vector<position_key> rep_keys_;
    // A mesh's vertex to the first vertex of the object's meshes at its
    // position (its representative); a representative's position, and
    // the object's vertex it became at its first use by a face (UINT32_MAX
    // until then).
    std::vector<uint32_t> same_as_;
    std::vector<aiVector3D> representatives_;
    std::vector<uint32_t> number_of_;

    void check(bool written)
    {
        if (!written)
            throw failure{out_.error()};
    }

    void material(const aiMaterial *m)
    {
        aiString name;
        aiColor4D diffuse(1, 1, 1, 1);
        if (m) {
            m->Get(AI_MATKEY_NAME, name);
            m->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
        }
        const float rgb[3] = {diffuse.r, diffuse.g, diffuse.b};
        check(out_.material(std::string(name.C_Str(), name.length), rgb));
    }

    // The object of frame f, writing it (a group) and the groups above it
    // first where they are not yet written.
    int32_t object_of(size_t f)
    {
        if (frames_[f].object != -2)
            return frames_[f].object;
        const int32_t parent = object_of(frames_[f].parent);
        transfer_object group;
        group.parent = parent;
        group.type = AC_OBJECT_GROUP;
        name(frames_[f].node, &group);
        check(out_.object(group));
        return frames_[f].object = objects_++;
    }

    void name(const aiNode *node, transfer_object *o)
    {
        o->has_name = false;
        o->name.clear();
        if (node->mName.length > 0) {
            o->name.assign(node->mName.C_Str(), node->mName.length);
        } else {
            for (unsigned i = 0; i < node->mNumMeshes && o->name.empty(); ++i) {
                const aiMesh *m = mesh(node, i);
                o->name.assign(m->mName.C_Str(), m->mName.length);
            }
        }
        o->has_name = !o->name.empty();
    }

    const aiMesh *mesh(const aiNode *node, unsigned i) const
    {
        if (!node->mMeshes || node->mMeshes[i] >= scene_->mNumMeshes || !scene_->mMeshes[node->mMeshes[i]])
            throw failure{"a node names a mesh the file does not hold"};
        return scene_->mMeshes[node->mMeshes[i]];
    }

    // The nodes in the tree's order, parents first, without recursion: a
    // file may nest nodes deeper than a stack goes.
    void walk(const aiNode *root)
    {
        frames_.push_back(frame{root, SIZE_MAX, axes_of(scene_) * root->mTransformation, -1});
        std::vector<size_t> to_visit = {0};
        while (!to_visit.empty()) {
            const size_t f = to_visit.back();
            to_visit.pop_back();
            const aiNode *node = frames_[f].node;
            if (node->mNumMeshes > 0 && surfaces_of(f)) {
                object_.parent = f == 0 ? -1 : object_of(frames_[f].parent);
                object_.type = AC_OBJECT_MESH;
                name(node, &object_);
                check(out_.object(object_));
                if (f != 0)
                    frames_[f].object = objects_;
                ++objects_;
            }
            if (node->mNumChildren > 0 && !node->mChildren)
                throw failure{"a node's list of children is missing"};
            // Pushed last child first, so that the first is visited first.
            for (unsigned i = node->mNumChildren; i-- > 0;) {
                const aiNode *child = node->mChildren[i];
                if (!child)
                    throw failure{"a node's child is missing"};
                frames_.push_back(frame{child, f, frames_[f].world * child->mTransformation, -2});
                to_visit.push_back(frames_.size() - 1);
            }
        }
    }

    // Fills object_ with the surfaces of the node's meshes; false if there
    // are none (points only).
    bool surfaces_of(size_t f)
    {
        const aiNode *node = frames_[f].node;
        const aiMatrix4x4 &m = frames_[f].world;
        object_.positions.clear();
        object_.surfaces.clear();
        object_.corners.clear();
        const bool mirrored = m.Determinant() < 0;
        size_t vertices = 0, faces = 0, corners = 0;
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            const aiMesh *mesh = this->mesh(node, i);
            vertices += mesh->mNumVertices;
            faces += mesh->mNumFaces;
            if (mesh->mFaces)
                for (unsigned j = 0; j < mesh->mNumFaces; ++j)
                    corners += mesh->mFaces[j].mNumIndices;
        }
        object_.positions.reserve(3 * vertices);
        object_.surfaces.reserve(faces);
        object_.corners.reserve(corners);
        size_t slots = 16;
        while (slots < 2 * vertices)
            slots *= 2;
        by_position_.assign(slots, FREE);
        representatives_.clear();
        rep_keys_.clear();
        number_of_.clear();
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            const aiMesh *mesh = this->mesh(node, i);
            if (mesh->mNumFaces > 0 && (!mesh->mFaces || !mesh->mVertices))
                throw failure{"a mesh has faces but no vertices"};
            if (mesh->mMaterialIndex >= scene_->mNumMaterials && scene_->mNumMaterials > 0)
                throw failure{"a mesh names a material the file does not hold"};
            const aiVector3D *uv = mesh->mTextureCoords[0];
            file_positions(mesh, m);
            // A mesh of vertices alone is a point cloud.
            if (mesh->mNumFaces == 0)
                points_ += mesh->mNumVertices;
            for (unsigned j = 0; j < mesh->mNumFaces; ++j) {
                const aiFace &face = mesh->mFaces[j];
                const unsigned n = face.mNumIndices;
                if (n == 0)
                    continue;
                if (!face.mIndices)
                    throw failure{"a face has no corners"};
                if (n == 1) {
                    ++points_;
                    continue;
                }
                if (n > MAX_CORNERS)
                    throw failure{"a face of " + with_thousands(n)
                                  + " corners: the host holds at most 65,535 in a surface"};
                if (object_.surfaces.size() >= static_cast<size_t>(INT32_MAX))
                    throw failure{"more surfaces in one object than the host can count"};
                object_.surfaces.push_back(transfer_surface{n, n == 2 ? 2u : 0u, mesh->mMaterialIndex});
                for (unsigned k = 0; k < n; ++k) {
                    const unsigned index = face.mIndices[mirrored && n > 2 ? n - 1 - k : k];
                    if (index >= mesh->mNumVertices)
                        throw failure{"a face names vertex " + std::to_string(index) + " of a mesh of "
                                      + with_thousands(mesh->mNumVertices) + " vertices"};
                    transfer_corner c{vertex(index), 0, 0};
                    if (uv) {
                        c.u = uv[index].x;
                        c.v = uv[index].y;
                        if (!std::isfinite(c.u) || !std::isfinite(c.v))
                            throw failure{"a texture coordinate is not a finite number"};
                    }
                    object_.corners.push_back(c);
                }
            }
        }
        return !object_.surfaces.empty();
    }

    // Files the mesh's vertices by their position in the world, in the
    // mesh's order, each one looked up once.
    void file_positions(const aiMesh *mesh, const aiMatrix4x4 &m)
    {
        const size_t n = mesh->mNumVertices;
        same_as_.resize(n);
        const size_t mask = by_position_.size() - 1;
        for (size_t i = 0; i < n; ++i) {
            const aiVector3D p = m * mesh->mVertices[i];
            const position_key k = key_of(p.x, p.y, p.z);
            size_t slot = position_cells::hash(k) & mask;
            while (by_position_[slot] != FREE && !(rep_keys_[by_position_[slot]] == k))
                slot = (slot + 1) & mask;
            if (by_position_[slot] == FREE) {
                by_position_[slot] = static_cast<uint32_t>(representatives_.size());
                representatives_.push_back(p);
                rep_keys_.push_back(k);
                number_of_.push_back(UINT32_MAX);
            }
            same_as_[i] = by_position_[slot];
        }
    }

    // The object's vertex for the mesh's vertex `index`, made at the first
    // use of its position.
    uint32_t vertex(unsigned index)
    {
        const uint32_t r = same_as_[index];
        uint32_t &v = number_of_[r];
        if (v != UINT32_MAX)
            return v;
        const aiVector3D &p = representatives_[r];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            throw failure{"a vertex position is not a finite number"};
        const size_t next = object_.positions.size() / 3;
        if (next >= static_cast<size_t>(INT32_MAX))
            throw failure{"more vertices in one object than the host can count"};
        object_.positions.insert(object_.positions.end(), {p.x, p.y, p.z});
        return v = static_cast<uint32_t>(next);
    }
};

// In the child: Assimp reads the file, the conversion writes the records
// to `fd`.
bool read_and_convert(const std::string &path, const std::string &shown_path, int fd, std::string *message)
{
    // Never deleted: the child ends with _exit once the model is handed
    // back, and freeing a model's worth of Assimp's small blocks first
    // would cost as much as much of the read.
    Assimp::Importer &importer = *new Assimp::Importer;
    // A model's pivots folded into its nodes' transforms, not kept as
    // helper nodes of their own, which would become groups here.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    importer.SetIOHandler(new regular_files);

    // Only the readers of the file's extension, so that a file of another
    // format under a known extension is told as such, not read by
    // whichever reader takes it.
    const std::string extension = extension_of(path);
    std::string format;
    bool readable = false;
    for (size_t i = 0; i < importer.GetImporterCount() && !readable; ++i) {
        const aiImporterDesc *desc = importer.GetImporterInfo(i);
        if (!desc || !lists(desc->mFileExtensions, extension))
            continue;
        if (format.empty())
            format = desc->mName;
        readable = importer.GetImporter(i)->CanRead(path, importer.GetIOHandler(), true);
    }
    const std::string shown_format = format_name(extension, format);
    if (!readable) {
        const seen_format seen = looks_like(path);
        if (!seen.what)
            *message = shown_path + ": not " + with_article(shown_format) + " file its reader takes: its first bytes are of no "
                       "format it knows (a damaged file, or another format under a ." + printable(extension, 40)
                       + " name)";
        else if (lists(seen.extensions, extension))
            *message = shown_path + ": a damaged " + shown_format + " file: its reader does not take it (cut short, "
                       "or not written to the format)";
        else
            *message = shown_path + ": not " + with_article(shown_format) + " file: it looks like " + seen.what
                       + "; name it by its format";
        return false;
    }
    const std::string fault = model_input_fault(path, extension);
    if (!fault.empty()) {
        *message = shown_path + ": not " + with_article(shown_format) + " file the host can read: " + fault;
        return false;
    }
    const aiScene *scene = importer.ReadFile(path, POST_PROCESSING);
    if (!scene) {
        *message = shown_path + ": not " + with_article(shown_format) + " file its reader takes: "
                   + printable(importer.GetErrorString(), 300);
        return false;
    }
    transfer_writer out(fd);
    try {
        converter(scene, shown_path, out).run();
    } catch (const failure &f) {
        *message = shown_path + ": " + f.what;
        return false;
    }
    return true;
}

// The memory a reader may take for a file: room for the library's own
// structures, which for compressed or text formats run to many times the
// file, within half the machine.
size_t memory_for(uint64_t file_size)
{
    const uint64_t wanted = (uint64_t(512) << 20) + 64 * file_size;
    return static_cast<size_t>(std::min<uint64_t>(wanted, half_the_memory()));
}

// Seconds a reader may take: generous for a large file on a slow disk,
// still an end for one that never finishes.
double seconds_for(uint64_t file_size)
{
    return 60 + static_cast<double>(file_size) / (4 << 20);
}

std::string mebibytes(size_t bytes)
{
    return with_thousands(bytes >> 20) + " MiB";
}

// The whole pages of a stretch of the handed-back scene that the build has
// read: their memory goes back to the system (the memory file's pages are
// freed, as a hole punched in it), while the scene that replaces them
// grows.
void give_back(const char *from, size_t size)
{
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = (reinterpret_cast<uintptr_t>(from) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(from) + size) & ~(page - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void *>(start), end - start, MADV_REMOVE);
}

}  // namespace

ac_object *read_assimp_file(const std::string &path, std::string *error)
{
    const std::string shown_path = printable(path);
    auto fail = [&](const std::string &what) -> ac_object * {
        if (error)
            *error = what;
        return nullptr;
    };
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return fail(shown_path + ": cannot open the file: " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return fail(shown_path + ": not a regular file (a pipe or a device): the reader of ."
                    + printable(extension_of(path), 40) + " files needs the model in a file");
    if (st.st_size == 0)
        return fail(shown_path + ": the file is empty: it holds no model");
    if (::access(path.c_str(), R_OK) != 0)
        return fail(shown_path + ": cannot open the file: " + std::strerror(errno));

    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const child_limits limits = {memory_for(size), seconds_for(size)};
    child_result run = run_bounded(limits, [&](int fd, std::string *message) {
        return read_and_convert(path, shown_path, fd, message);
    });
    switch (run.outcome) {
    case child_outcome::done:
        break;
    case child_outcome::failed:
        return fail(run.message);
    case child_outcome::out_of_memory:
        return fail(shown_path + ": reading it takes more than " + mebibytes(limits.memory_bytes)
                    + ", the most its reader may take for a file of its size: a damaged file, or one that "
                      "unpacks to far more than the host can hold");
    case child_outcome::out_of_time:
        return fail(shown_path + ": reading it took longer than " + with_thousands(static_cast<long long>(limits.seconds))
                    + " seconds, so it was stopped: a damaged file, or one its reader cannot finish");
    case child_outcome::crashed:
        return fail(shown_path + ": its reader failed on it (" + printable(strsignal(run.signal), 60)
                    + "): a damaged file, or a kind of this format the reader does not handle");
    case child_outcome::not_started:
        return fail(shown_path + ": cannot read it: " + run.message);
    }

    struct stat result;
    if (::fstat(run.result_fd, &result) != 0 || result.st_size <= 0) {
        ::close(run.result_fd);
        return fail(shown_path + ": the model came back from its reader empty");
    }
    const size_t length = static_cast<size_t>(result.st_size);
    // Shared, so that what the build has read can be given back to the
    // system as it goes (see give_back); populated at once, as the whole
    // of it is read, in order.
    void *mapped = ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, run.result_fd, 0);
    ::close(run.result_fd);
    if (mapped == MAP_FAILED)
        return fail(shown_path + ": not enough memory to hold the model");
    std::vector<std::string> notices;
    std::string why;
    ac_object *root = transfer_build(static_cast<const char *>(mapped), length, &notices, &why, give_back);
    ::munmap(mapped, length);
    if (!root)
        return fail(shown_path + ": " + why);
    for (const std::string &notice : notices)
        display_message(notice.c_str());
    return root;
}

std::string assimp_format_name(const std::string &extension)
{
    Assimp::Importer importer;
    const std::string bare = lower(std::string_view(extension).substr(extension.rfind('.', 0) == 0 ? 1 : 0));
    for (size_t i = 0; i < importer.GetImporterCount(); ++i) {
        const aiImporterDesc *desc = importer.GetImporterInfo(i);
        if (!desc || !lists(desc->mFileExtensions, bare))
            continue;
        // "Stanford Polygon Library (PLY) Importer": the format, not its reader.
        std::string name = desc->mName ? desc->mName : "";
        for (const char *word : {" Importer", " Reader", " Loader", " importer", " reader", " loader"}) {
            const size_t at = name.rfind(word);
            if (at != std::string::npos && at + std::strlen(word) == name.size())
                name.erase(at);
        }
        return name;
    }
    return "";
}

std::vector<std::string> assimp_extensions()
{
    Assimp::Importer importer;
    std::string list;
    importer.GetExtensionList(list);
    std::vector<std::string> out;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find(';', at);
        if (end == std::string::npos)
            end = list.size();
        std::string ext = list.substr(at, end - at);
        if (ext.rfind("*.", 0) == 0)
            out.push_back(lower(std::string_view(ext).substr(1)));
        at = end + 1;
    }
    return out;
}
