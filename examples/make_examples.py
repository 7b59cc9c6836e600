#!/usr/bin/env python3
"""Writes the example models of this folder.

    sphere.ac  a sculpted-prim sphere: 32 x 32 quads whose texture
               coordinates tile the unit square in a regular grid
    sphere.obj the same sphere as a Wavefront file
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

    quads = []
    for j in range(rows):
        for i in range(columns):
            corners = [(i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)]
            quads.append([(index(a, b), a / columns, b / rows) for a, b in corners])
    return vertices, quads


def tube(columns, rows, radius, height):
    """An open cylinder around the y axis, u around and v up."""
    vertices = []
    for j in range(rows + 1):
        for i in range(columns):
            lon = 2 * math.pi * i / columns
            vertices.append((radius * math.cos(lon), height * (j / rows - 0.5), -radius * math.sin(lon)))

    def index(i, j):
        return j * columns + i % columns

    quads = []
    for j in range(rows):
        for i in range(columns):
            corners = [(i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)]
            quads.append([(index(a, b), a / columns, b / rows) for a, b in corners])
    return vertices, quads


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


def main():
    write("sphere.ac", HEADER + ["OBJECT world", "kids 1"] + poly_object("sphere", uv_sphere(32, 32, 1.0)))
    write("sphere.obj", obj_file("sphere", uv_sphere(32, 32, 1.0)))
    kids = (poly_object("ball", uv_sphere(16, 16, 0.5), loc=(-1.5, 0, 0))
            + poly_object("box", box(1.0))
            + poly_object("tube", tube(16, 4, 0.4, 1.2), loc=(1.5, 0, 0)))
    write("scene.ac", HEADER + ["OBJECT world", "kids 1", "OBJECT group", 'name "prims"', "kids 3"] + kids)


if __name__ == "__main__":
    main()
