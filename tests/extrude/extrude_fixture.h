// A scene built in the test, the plug-in loaded into the process as the
// host loads it, and what the host showed and redrew while it ran.
#pragma once

#include "extrude/surface_area.h"
#include "standin/standin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

class extrude_fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        plugin = host_load_plugin(QELMPRIMS_PLUGIN_PATH, &error);
        ASSERT_NE(plugin, nullptr) << error;
        host_set_message_sink(
            [this](host_message_kind, const std::string &text) { messages.push_back(text); });
        host_reset_redraw_count();
    }
    void TearDown() override
    {
        host_scene_set(nullptr);  // runs the reset hooks: history, selection
        host_unload_plugin(plugin);
        host_set_message_sink({});
    }

    // Runs the command as the Surface menu item does.
    void run_extrude()
    {
        int result = 0;
        std::string error;
        ASSERT_TRUE(host_run_command_line("ac3d qelmprims_extrudesurface", &result, &error)) << error;
    }

    // A mesh object in the scene with a grid of `columns` x `rows` squares
    // of side `side` in the plane z = 0, facing +z.  Each square's corners
    // run counter-clockwise from its lower left with texture coordinates
    // (0, 0), (1, 0), (1, 1), (0, 1); surface k is column k % columns, row
    // k / columns.
    ac_object *add_grid(int columns, int rows, float side = 1, float x0 = 0)
    {
        ac_object *object = host_new_object(AC_OBJECT_MESH);
        std::vector<ac_vertex *> v;
        for (int j = 0; j <= rows; ++j)
            for (int i = 0; i <= columns; ++i) {
                v.push_back(host_add_vertex(object, x0 + i * side, j * side, 0));
            }
        auto at = [&](int i, int j) { return v[static_cast<size_t>(j * (columns + 1) + i)]; };
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i)
                add_surface(object, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)},
                            {0, 0, 1, 0, 1, 1, 0, 1});
        object_calc_normals_force(object);
        host_add_child(host_scene_root(), object);
        return object;
    }

    static ac_surface *add_surface(ac_object *object, const std::vector<ac_vertex *> &corners,
                                   const std::vector<float> &uv, int col = 0)
    {
        ac_surface *s = new_surface();
        for (size_t i = 0; i < corners.size(); ++i)
            surface_add_vertex(s, corners[i], uv[2 * i], uv[2 * i + 1]);
        surface_set_col(s, col);
        host_add_surface(object, s);
        return s;
    }

    static std::vector<ac_surface *> surfaces(ac_object *object)
    {
        std::vector<ac_surface *> r;
        for (ac_list *n = ac_object_get_surfacelist(object); n; n = n->next)
            r.push_back(static_cast<ac_surface *>(n->item));
        return r;
    }
    static std::vector<ac_vertex *> vertices(ac_object *object)
    {
        std::vector<ac_vertex *> r;
        for (ac_list *n = ac_object_get_vertexlist(object); n; n = n->next)
            r.push_back(static_cast<ac_vertex *>(n->item));
        return r;
    }
    static std::vector<ac_svertex *> corners(ac_surface *surface)
    {
        std::vector<ac_svertex *> r;
        for (ac_list *n = surface->vertices; n; n = n->next)
            r.push_back(static_cast<ac_svertex *>(n->item));
        return r;
    }
    static std::vector<float> uvs(ac_surface *surface)
    {
        std::vector<float> r;
        for (ac_svertex *c : corners(surface)) {
            r.push_back(c->u);
            r.push_back(c->v);
        }
        return r;
    }
    static std::vector<float> position(const ac_vertex *v) { return {v->x, v->y, v->z}; }

    // How far surfaces facing +z move together: half the square root of
    // their summed areas, in 32-bit floats.
    static float move_of(const std::vector<ac_surface *> &selected)
    {
        float area = 0;
        for (ac_surface *s : selected)
            area += surface_area(s);
        return static_cast<float>(std::sqrt(area)) * 0.5f;
    }

    static std::string saved() { return ac_file_text(host_scene_root()); }

    host_plugin *plugin = nullptr;
    std::vector<std::string> messages;
};
