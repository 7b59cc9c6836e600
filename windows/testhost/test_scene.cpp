// The scene the test host exports and extrudes.
#include "test_scene.h"

// sin by its Taylor series after reduction to [-pi, pi]: the same code in
// both builds of the host, where the two C libraries' sin could differ in
// the last bit and so give the two plug-ins different scenes.
static const double PI = 3.14159265358979323846;

static double series_sin(double x)
{
    while (x > PI)
        x -= 2 * PI;
    while (x < -PI)
        x += 2 * PI;
    double term = x, sum = x;
    for (int k = 1; k < 20; ++k) {
        term *= -x * x / ((2.0 * k) * (2.0 * k + 1.0));
        sum += term;
    }
    return sum;
}

static double series_cos(double x)
{
    return series_sin(x + PI / 2);
}

// A UV sphere of 32 by 32 quads over a 33 by 33 grid of vertices: the seam
// and the poles repeat their vertices, so that the texture coordinates
// tile the unit square, u = i / 32 around and v = j / 32 from the bottom.
static ac_object *make_sphere(void)
{
    enum {
        N = 32
    };
    ac_object *sphere = scene_new_object(AC_OBJECT_MESH, "sphere");
    ac_vertex *grid[N + 1][N + 1];
    for (int j = 0; j <= N; ++j) {
        double theta = PI * j / N;
        for (int i = 0; i <= N; ++i) {
            double phi = 2 * PI * i / N;
            double ring = series_sin(theta);
            grid[j][i] = scene_add_vertex(sphere, (float)(ring * series_cos(phi)),
                                          (float)(-series_cos(theta)), (float)(-ring * series_sin(phi)));
        }
    }
    for (int j = 0; j < N; ++j) {
        for (int i = 0; i < N; ++i) {
            ac_vertex *corners[4] = {grid[j][i], grid[j][i + 1], grid[j + 1][i + 1], grid[j + 1][i]};
            float u0 = (float)i / N, u1 = (float)(i + 1) / N;
            float v0 = (float)j / N, v1 = (float)(j + 1) / N;
            float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
            ac_surface *quad = scene_add_surface(sphere, 4, corners, uv);
            surface_set_shading(quad, 1);
        }
    }
    return sphere;
}

// An axis-aligned box, each face mapped onto its own sixth of the unit
// square (three columns, two rows).
static ac_object *make_box(const char *name, const float low[3], const float high[3])
{
    ac_object *box = scene_new_object(AC_OBJECT_MESH, name);
    ac_vertex *v[8];
    for (int k = 0; k < 8; ++k)
        v[k] = scene_add_vertex(box, (k & 1) ? high[0] : low[0], (k & 2) ? high[1] : low[1],
                                (k & 4) ? high[2] : low[2]);
    static const int faces[6][4] = {
        {1, 3, 7, 5}, {0, 4, 6, 2},  // +x, -x
        {2, 6, 7, 3}, {0, 1, 5, 4},  // +y, -y
        {4, 5, 7, 6}, {0, 2, 3, 1},  // +z, -z
    };
    for (int f = 0; f < 6; ++f) {
        ac_vertex *corners[4] = {v[faces[f][0]], v[faces[f][1]], v[faces[f][2]], v[faces[f][3]]};
        float u0 = (float)(f % 3) / 3, u1 = (float)(f % 3 + 1) / 3;
        float v0 = (float)(f / 3) / 2, v1 = (float)(f / 3 + 1) / 2;
        float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
        ac_surface *face = scene_add_surface(box, 4, corners, uv);
        surface_set_col(face, f % 2);
    }
    return box;
}

// A pyramid over a regular pentagon: the base has five corners, so the
// exporter asks the host to triangulate it.
static ac_object *make_crown(void)
{
    ac_object *crown = scene_new_object(AC_OBJECT_MESH, "crown");
    ac_vertex *base[5];
    float base_uv[10];
    for (int k = 0; k < 5; ++k) {
        double angle = 2 * PI * k / 5;
        base[k] = scene_add_vertex(crown, (float)(0.6 * series_cos(angle)), 1.0f,
                                   (float)(0.6 * series_sin(angle)));
        base_uv[2 * k] = (float)(0.25 + 0.2 * series_cos(angle));
        base_uv[2 * k + 1] = (float)(0.5 + 0.4 * series_sin(angle));
    }
    ac_vertex *top = scene_add_vertex(crown, 0.0f, 1.8f, 0.0f);
    ac_vertex *reversed[5] = {base[4], base[3], base[2], base[1], base[0]};
    float reversed_uv[10];
    for (int k = 0; k < 5; ++k) {
        reversed_uv[2 * k] = base_uv[2 * (4 - k)];
        reversed_uv[2 * k + 1] = base_uv[2 * (4 - k) + 1];
    }
    scene_add_surface(crown, 5, reversed, reversed_uv);
    for (int k = 0; k < 5; ++k) {
        ac_vertex *corners[3] = {base[k], base[(k + 1) % 5], top};
        float u = 0.5f + 0.1f * (float)k;
        float uv[6] = {u, 0.1f, u + 0.1f, 0.1f, u + 0.05f, 0.9f};
        scene_add_surface(crown, 3, corners, uv);
    }
    return crown;
}

static ac_object *make_leaf(void)
{
    ac_object *leaf = scene_new_object(AC_OBJECT_MESH, "leaf");
    ac_vertex *corners[4] = {
        scene_add_vertex(leaf, 0.5f, 1.5f, 0.0f), scene_add_vertex(leaf, 1.0f, 1.5f, 0.0f),
        scene_add_vertex(leaf, 1.0f, 1.75f, 0.25f), scene_add_vertex(leaf, 0.5f, 1.75f, 0.25f)};
    float uv[8] = {0.125f, 0.125f, 0.875f, 0.125f, 0.875f, 0.875f, 0.125f, 0.875f};
    scene_add_surface(leaf, 4, corners, uv);
    return leaf;
}

test_scene build_test_scene(void)
{
    test_scene scene;
    scene.root = scene_new_object(AC_OBJECT_WORLD, "world");
    scene.sphere = make_sphere();
    scene_add_child(scene.root, scene.sphere);

    ac_object *tree = scene_new_object(AC_OBJECT_GROUP, "tree");
    scene_add_child(scene.root, tree);
    const float trunk_low[3] = {-0.125f, -1.0f, -0.125f}, trunk_high[3] = {0.125f, 1.0f, 0.125f};
    scene.trunk = make_box("trunk", trunk_low, trunk_high);
    scene_add_child(tree, scene.trunk);
    ac_object *crown = make_crown();
    scene_add_child(tree, crown);
    scene_add_child(crown, make_leaf());
    scene_add_child(tree, scene_new_object(AC_OBJECT_MESH, "empty"));  // counts, gets no file
    scene_add_child(tree, scene_new_object(AC_OBJECT_LIGHT, "lamp"));

    ac_object *meshes[4] = {scene.sphere, scene.trunk, crown, (ac_object *)list_get_item(crown->children, 0)};
    for (int k = 0; k < 4; ++k)
        object_calc_normals_force(meshes[k]);
    return scene;
}

const char *const test_scene_files[TEST_SCENE_FILES] = {"sphere", "trunk", "crown", "leaf"};
