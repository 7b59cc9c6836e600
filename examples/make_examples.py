#!/usr/bin/env python3
"""Writes the example models of this folder.

    sphere, torus, cylinder, plane (.ac and .obj)
               the base models: each 32 x 32 quads whose texture
               coordinates tile the unit square in a regular grid, the
               finest grid the viewer builds from a 64 x 64 map, so that
               a map made from one follows it closely (a sphere of radius
               1; a torus of ring radius 0.75 and tube radius 0.25; an
               open tube 1 across and 1 high; a flat square of side 1)
    scene.ac   several mesh objects under a group, placed with loc

A sculpt map reads the shape from a regular texture grid, so every row of
the sphere has 32 quads, the rows at the poles too: there two corners of
each quad stand on the pole vertex.  Vertices are shared along the seam and
at the poles, as a modeller would keep them, while each corner has its own
texture coordinate.

Run it from anywhere: python3 examples/make_examples.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def fmt(x):
    s = "%.6f" % x
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def grid_quads(columns, rows, index):
    """The quads of a columns x rows grid, each corner (vertex index, u, v)
    with the grid's own texture coordinate (i / columns, j / rows); index
    maps a grid point to its vertex (shared along a seam or at a pole).
    Each quad runs counter-clockwise in the texture square."""
    quads = []
    for j in range(rows):
        for i in range(columns):
            corners = [(i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)]
            quads.append([(index(a, b), a / columns, b / rows) for a, b in corners])
    return quads


def uv_sphere(columns, rows, radius):
    """Vertices and quads (lists of (vertex index, u, v)) of a UV sphere.

    Column i runs around the y axis with u = i / columns, row j from the
    south pole (v = 0) to the north pole (v = 1).  Each quad runs
    counter-clockwise seen from outside.
    """
    vertices = [(0.0, -radius, 0.0)]  # south pole
    for j in range(1, rows):
        lat = math.pi * j / rows - math.pi / 2
        for i in range(columns):
            lon = 2 * math.pi * i / columns
            vertices.append((radius * math.cos(lat) * math.cos(lon),
                             radius * math.sin(lat),
                             -radius * math.cos(lat) * math.sin(lon)))
    vertices.append((0.0, radius, 0.0))  # north pole
    north = len(vertices) - 1

    def index(i, j):
        if j == 0:
            return 0
        if j == rows:
            return north
        return 1 + (j - 1) * columns + i % columns

    return vertices, grid_quads(columns, rows, index)


def tube(columns, rows, radius, height):
    """An open cylinder around the y axis, u around and v up."""
    vertices = []
    for j in range(rows + 1):
        for i in range(columns):
            lon = 2 * math.pi * i / columns
            vertices.append((radius * math.cos(lon), height * (j / rows - 0.5), -radius * math.sin(lon)))

    def index(i, j):
        return j * columns + i % columns

    return vertices, grid_quads(columns, rows, index)


def torus(columns, rows, ring_radius, tube_radius):
    """A ring around the y axis: u around the ring, v around the tube,
    from its inside bottom outwards and up; closed both ways, as the
    torus stitching joins the grid."""
    vertices = []
    for j in range(rows):
        phi = 2 * math.pi * j / rows
        for i in range(columns):
            lon = 2 * math.pi * i / columns
            d = ring_radius - tube_radius * math.cos(phi)
            vertices.append((d * math.cos(lon), -tube_radius * math.sin(phi), -d * math.sin(lon)))

    def index(i, j):
        return (j % rows) * columns + i % columns

    return vertices, grid_quads(columns, rows, index)


def sheet(columns, rows, size):
    """A flat square in the x, z plane facing up (+y), u along x and v
    along -z, so that the map's rows run away from the viewer."""
    vertices = []
    for j in range(rows + 1):
        for i in range(columns + 1):
            vertices.append((size * (i / columns - 0.5), 0.0, -size * (j / rows - 0.5)))

    return vertices, grid_quads(columns, rows, lambda i, j: j * (columns + 1) + i)


def box(size):
    """A cube whose six faces sit in a 3 x 2 grid of the texture square."""
    h = size / 2
    vertices = [(x, y, z) for x in (-h, h) for y in (-h, h) for z in (-h, h)]

    def v(x, y, z):
        return vertices.index((x * h, y * h, z * h))

    # Each face counter-clockwise seen from outside.
    faces = [
        [v(1, -1, 1), v(1, -1, -1), v(1, 1, -1), v(1, 1, 1)],      # +x
        [v(-1, -1, -1), v(-1, -1, 1), v(-1, 1, 1), v(-1, 1, -1)],  # -x
        [v(-1, 1, 1), v(1, 1, 1), v(1, 1, -1), v(-1, 1, -1)],      # +y
        [v(-1, -1, -1), v(1, -1, -1), v(1, -1, 1), v(-1, -1, 1)],  # -y
        [v(-1, -1, 1), v(1, -1, 1), v(1, 1, 1), v(-1, 1, 1)],      # +z
        [v(1, -1, -1), v(-1, -1, -1), v(-1, 1, -1), v(1, 1, -1)],  # -z
    ]
    quads = []
    for k, face in enumerate(faces):
        u0, v0 = (k % 3) / 3, (k // 3) / 2
        uvs = [(u0, v0), (u0 + 1 / 3, v0), (u0 + 1 / 3, v0 + 0.5), (u0, v0 + 0.5)]
        quads.append([(face[c], uvs[c][0], uvs[c][1]) for c in range(4)])
    return vertices, quads


def poly_object(name, mesh, loc=None, indent=""):
    vertices, quads = mesh
    out = ["OBJECT poly", 'name "%s"' % name]
    if loc:
        out.append("loc " + " ".join(fmt(c) for c in loc))
    out.append("numvert %d" % len(vertices))
    out += [" ".join(fmt(c) for c in p) for p in vertices]
    out.append("numsurf %d" % len(quads))
    for q in quads:
        out += ["SURF 0x10", "mat 0", "refs %d" % len(q)]
        out += ["%d %s %s" % (i, fmt(u), fmt(v)) for i, u, v in q]
    out.append("kids 0")
    return out


def obj_file(name, mesh):
    """The mesh as .obj text, with one texture coordinate per distinct u, v."""
    vertices, quads = mesh
    out = ["# written by make_examples.py", "o " + name]
    out += ["v " + " ".join(fmt(c) for c in p) for p in vertices]
    uv_index = {}
    for q in quads:
        for _, u, v in q:
            key = (fmt(u), fmt(v))
            if key not in uv_index:
                uv_index[key] = len(uv_index) + 1
                out.append("vt %s %s" % key)
    for q in quads:
        out.append("f " + " ".join("%d/%d" % (i + 1, uv_index[(fmt(u), fmt(v))]) for i, u, v in q))
    return out


HEADER = ["AC3Db", 'MATERIAL "white" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans 0']


def write(name, lines):
    with open(os.path.join(HERE, name), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


# The base models: each the finest grid a 64 x 64 map gives the prim,
# 32 x 32 quads whose texture coordinates are the grid's own.
BASE_MODELS = {
    "sphere": uv_sphere(32, 32, 1.0),
    "torus": torus(32, 32, 0.75, 0.25),
    "cylinder": tube(32, 32, 0.5, 1.0),
    "plane": sheet(32, 32, 1.0),
}


def main():
    for name, mesh in BASE_MODELS.items():
        write(name + ".ac", HEADER + ["OBJECT world", "kids 1"] + poly_object(name, mesh))
        write(name + ".obj", obj_file(name, mesh))
    kids = (poly_object("ball", uv_sphere(16, 16, 0.5), loc=(-1.5, 0, 0))
            + poly_object("box", box(1.0))
            + poly_object("tube", tube(16, 4, 0.4, 1.2), loc=(1.5, 0, 0)))
    write("scene.ac", HEADER + ["OBJECT world", "kids 1", "OBJECT group", 'name "prims"', "kids 3"] + kids)


if __name__ == "__main__":
    main()
