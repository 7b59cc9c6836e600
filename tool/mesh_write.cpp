// Writing a sculpt grid as .dae or .glb through Assimp's exporters (see
// mesh_write.h).  The scene is made here as Assimp holds one (a root node
// with the mesh's node under it, one mesh, one material), exported to
// memory, and written as a whole, so a full disk leaves no cut file and
// keeps the one there.
#include "mesh_write.h"

#include "common/replace_file.h"
#include "tool_common.h"
#include "write_failure.h"

#include "standin/standin.h"

#include <assimp/Exporter.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <cerrno>
#include <memory>

namespace {

// Makes the scene in the ownership Assimp expects: nodes, arrays, mesh and material come from new
// because the destructors of aiScene and its parts delete them. Pointing one of them at stack or
// shared memory would end in a bad free. The unique_ptr thus frees the whole tree at once.
std::unique_ptr<aiScene> scene_of(const sculpt_mesh &mesh, sculpt_vec3 size, sculpt_vec3 position,
                                  const std::string &name)
{
    std::unique_ptr<aiScene> scene(new aiScene);
    scene->mRootNode = new aiNode("scene");
    aiNode *node = new aiNode(name.empty() ? "sculpted prim" : name);
    node->mParent = scene->mRootNode;
    scene->mRootNode->mNumChildren = 1;
    scene->mRootNode->mChildren = new aiNode *[1]{node};
    node->mNumMeshes = 1;
    node->mMeshes = new unsigned[1]{0};

    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial *[1]{new aiMaterial};
    const aiString material_name("prim");
    scene->mMaterials[0]->AddProperty(&material_name, AI_MATKEY_NAME);
    const aiColor4D white(1, 1, 1, 1);
    scene->mMaterials[0]->AddProperty(&white, 1, AI_MATKEY_COLOR_DIFFUSE);

    aiMesh *m = new aiMesh;
    scene->mNumMeshes = 1;
    scene->mMeshes = new aiMesh *[1]{m};
    m->mName = node->mName;
    m->mMaterialIndex = 0;
    m->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    const unsigned n = static_cast<unsigned>(mesh.positions.size());
    m->mNumVertices = n;
    m->mVertices = new aiVector3D[n];
    m->mTextureCoords[0] = new aiVector3D[n];
    // Assimp stores texture coordinates as 3D vectors whatever their kind; the 2 tells the
    // exporter that only u and v count.
    m->mNumUVComponents[0] = 2;
    for (unsigned i = 0; i < n; ++i) {
        const sculpt_vec3 &p = mesh.positions[i];
        // Size and position apply in the z-up axes, before the turn. With p.y 0.5, size.y 4 and
        // position.y 20, y is 22; with p.z 0.5, size.z 2 and position.z 10, z is 11; the vertex is
        // stored as (x, 11, -22).
        const float x = p.x * size.x + position.x, y = p.y * size.y + position.y, z = p.z * size.z + position.z;
        m->mVertices[i] = aiVector3D(x, z, -y);
        m->mTextureCoords[0][i] = aiVector3D(mesh.u[i], mesh.v[i], 0);
    }
    const std::vector<int> triangles = sculpt_mesh_triangles(mesh);
    // Three indices in a row of the flat list make one face, so face 2 takes entries 6, 7 and 8.
    m->mNumFaces = static_cast<unsigned>(triangles.size() / 3);
    m->mFaces = new aiFace[m->mNumFaces];
    for (unsigned f = 0; f < m->mNumFaces; ++f) {
        m->mFaces[f].mNumIndices = 3;
        m->mFaces[f].mIndices = new unsigned[3];
        for (unsigned k = 0; k < 3; ++k)
            m->mFaces[f].mIndices[k] = static_cast<unsigned>(triangles[3 * f + k]);
    }
    return scene;
}

}  // namespace

bool is_mesh_upload_name(const std::string &path)
{
    return has_extension(path, ".dae") || has_extension(path, ".glb");
}

bool write_sculpt_mesh(const sculpt_mesh &mesh, sculpt_vec3 size, sculpt_vec3 position, const std::string &name,
                       const std::string &path, std::string *error)
{
    const std::unique_ptr<aiScene> scene = scene_of(mesh, size, position, name);
    Assimp::Exporter exporter;
    // A name without .glb goes out as COLLADA, whatever its extension; is_mesh_upload_name is the
    // test for other names.
    const char *format = has_extension(path, ".glb") ? "glb2" : "collada";
    // The blob belongs to the exporter, which must therefore outlive the replace_file call that
    // reads its bytes.
    const aiExportDataBlob *blob = exporter.ExportToBlob(scene.get(), format);
    if (!blob || !blob->data) {
        *error = "cannot make the mesh for '" + printable(path) + "': " + printable(exporter.GetErrorString());
        return false;
    }
    if (!replace_file(path.c_str(), blob->data, blob->size)) {
        *error = write_failure_text("", path, errno);
        return false;
    }
    return true;
}
