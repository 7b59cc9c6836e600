// The shape of a surface, from its faces: pieces, boundary loops, handles,
// winding, and the stitching type that shape suggests.
#include "sculpt/surface_topology.h"

#include "standin/standin.h"
#include "tests/support/scratch_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using faces = std::vector<std::vector<int>>;

// A grid of `columns` x `rows` quads, vertex (i, j) numbered j * (columns + 1)
// + i, the last column joined to the first with `wrap_columns` and the last
// row to the first with `wrap_rows`.
faces grid(int columns, int rows, bool wrap_columns, bool wrap_rows)
{
    const auto at = [&](int i, int j) {
        if (wrap_columns)
            i %= columns;
        if (wrap_rows)
            j %= rows;
        return j * (columns + 1) + i;
    };
    faces out;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            out.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    return out;
}

// A grid closed at both ends by a pole each, whose quads stand on the pole
// twice, as a modeller's sphere does.
faces sphere(int columns, int rows)
{
    faces out = grid(columns, rows - 2, true, false);
    const int south = 1000, north = 1001, top = (rows - 2) * (columns + 1);
    for (int i = 0; i < columns; ++i) {
        out.push_back({south, south, (i + 1) % columns, i});
        out.push_back({top + i, top + (i + 1) % columns, north, north});
    }
    return out;
}

faces joined(faces a, const faces &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

faces moebius_band(int columns)
{
    // Two rows of vertices; the last column meets the first with its rows
    // swapped.
    faces out;
    for (int i = 0; i < columns; ++i) {
        const bool last = i + 1 == columns;
        out.push_back({i, last ? 100 : i + 1, last ? 0 : 100 + i + 1, 100 + i});
    }
    return out;
}

TEST(surface_topology, counts_the_shape_of_each_kind_of_surface)
{
    faces flipped = grid(4, 4, false, false);
    std::swap(flipped[5][1], flipped[5][3]);
    faces fin = grid(2, 1, false, false);
    fin.push_back({1, 4, 20});  // a third face on the edge 1-4
    const struct {
        const char *what;
        faces surface;
        int pieces, loops, handles, euler;
        bool orientable, wound;
        bool suggests;
        sculpt_type type;
    } cases[] = {
        {"a tetrahedron", {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}}, 1, 0, 0, 2, true, true, true, SCULPT_SPHERE},
        {"a sphere with poles", sphere(8, 6), 1, 0, 0, 2, true, true, true, SCULPT_SPHERE},
        {"a torus", grid(8, 4, true, true), 1, 0, 1, 0, true, true, true, SCULPT_TORUS},
        {"a sheet", grid(3, 2, false, false), 1, 1, 0, 1, true, true, true, SCULPT_PLANE},
        {"a tube", grid(8, 3, true, false), 1, 2, 0, 0, true, true, true, SCULPT_CYLINDER},
        {"a sheet with one face wound the other way", flipped, 1, 1, 0, 1, true, false, true, SCULPT_PLANE},
        {"two sheets", joined(grid(2, 2, false, false), {{50, 51, 52}}), 2, 2, 0, 2, true, true, false,
         SCULPT_SPHERE},
        {"a Moebius band", moebius_band(6), 1, 1, 0, 0, false, false, false, SCULPT_SPHERE},
        {"three faces on one edge", fin, 1, 1, 0, 1, true, true, false, SCULPT_SPHERE},
        {"nothing", {}, 0, 0, 0, 0, true, true, false, SCULPT_SPHERE},
        {"only faces of fewer than three corners", {{1, 2}, {3, 3, 3}}, 0, 0, 0, 0, true, true, false,
         SCULPT_SPHERE},
    };
    for (const auto &c : cases) {
        const surface_topology t = measure_topology(c.surface);
        EXPECT_EQ(t.pieces, c.pieces) << c.what;
        EXPECT_EQ(t.boundary_loops, c.loops) << c.what;
        EXPECT_EQ(t.handles, c.handles) << c.what;
        EXPECT_EQ(t.euler_characteristic, c.euler) << c.what;
        EXPECT_EQ(t.orientable, c.orientable) << c.what;
        EXPECT_EQ(t.consistently_wound, c.wound) << c.what;
        EXPECT_EQ(t.suggests_type, c.suggests) << c.what;
        if (c.suggests)
            EXPECT_EQ(t.suggested, c.type) << c.what;
    }
    EXPECT_EQ(measure_topology(fin).shared_edges, 1);
}

// Through a model file: the example scene's objects, and a tube whose
// vertices a texture seam splits (the seam's column stored twice, at the
// same positions).
TEST(surface_topology, of_model_objects)
{
    std::string error;
    ac_object *scene = host_load_model(QELMPRIMS_EXAMPLES "/scene.ac", &error);
    ASSERT_TRUE(scene) << error;
    const struct {
        const char *name;
        sculpt_type type;
    } expected[] = {{"ball", SCULPT_SPHERE}, {"box", SCULPT_SPHERE}, {"tube", SCULPT_CYLINDER}};
    const std::vector<ac_object *> objects = host_mesh_objects(scene);
    for (const auto &e : expected) {
        ac_object *found = nullptr;
        for (ac_object *o : objects)
            if (host_object_name(o) && *host_object_name(o) == e.name)
                found = o;
        ASSERT_TRUE(found) << e.name;
        const surface_topology t = object_topology(found);
        EXPECT_TRUE(t.suggests_type) << e.name;
        EXPECT_EQ(t.suggested, e.type) << e.name;
    }
    host_delete_model(scene);

    // Four columns around, one row of quads; vertices 4 and 9 repeat 0 and 5.
    std::string tube = "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nname \"seam\"\nnumvert 10\n";
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i <= 4; ++i) {
            const int k = i % 4;
            const double x = k == 1 ? 1 : k == 3 ? -1 : 0, z = k == 0 ? 1 : k == 2 ? -1 : 0;
            tube += std::to_string(x) + " " + std::to_string(row) + " " + std::to_string(z) + "\n";
        }
    tube += "numsurf 4\n";
    for (int i = 0; i < 4; ++i)
        tube += "SURF 0x10\nmat 0\nrefs 4\n" + std::to_string(i) + " 0 0\n" + std::to_string(i + 1)
                + " 0 0\n" + std::to_string(i + 6) + " 0 0\n" + std::to_string(i + 5) + " 0 0\n";
    tube += "kids 0\n";
    const scratch_file file("seam.ac", tube);
    scene = host_load_model(file.path(), &error);
    ASSERT_TRUE(scene) << error;
    const surface_topology t = object_topology(host_mesh_objects(scene).at(0));
    EXPECT_EQ(t.vertices, 8);
    EXPECT_EQ(t.boundary_loops, 2);
    EXPECT_TRUE(t.suggests_type);
    EXPECT_EQ(t.suggested, SCULPT_CYLINDER);
    host_delete_model(scene);
}

}  // namespace
