#!/usr/bin/env python3
"""Writes seeded random .ac models and the runs to make with each, for
windows/run-tests.sh, which runs them through the Windows plug-in under
Wine and through the Linux tool and compares every file written.

    python3 windows/make_random_models.py DIR [--count N] [--seed S]

Each model holds one to four objects (some under a group, now and then a
light): height-field grids of quads, some cut into triangles, and loose
soups of 3- and 4-corner surfaces.  Texture coordinates run inside and
outside the unit square; some vertices stand where others stand, and a
few surfaces name one vertex twice.  Coordinates are written with one to
seven digits, so they exercise the readers' rounding.

DIR/jobs.txt gets one run a line, tab-separated: a name for the run's
logs, then the test host's arguments after the plug-in:
    NAME  --export  MODEL  OUT.tga
    NAME  --extrude  MODEL  --select  OBJECT:SURFACES ... -o OUT.ac
Model paths are relative to DIR's parent's run directories ("../models/").
"""
import argparse
import os
import random


def num(rng, low, high):
    digits = rng.choice([0, 1, 2, 3, 4, 6, 7])
    value = rng.uniform(low, high)
    text = "%.*f" % (digits, value)
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "", "-") else text


def grid_object(rng, name):
    columns, rows = rng.randint(1, 5), rng.randint(1, 5)
    size = rng.choice([0.5, 1, 2, 10])
    u_scale = rng.choice([1, 1, 0.5, 2, -1])
    u_offset = rng.choice([0, 0, 0.25, -0.5, 1])
    vertices, surfaces = [], []
    for j in range(rows + 1):
        for i in range(columns + 1):
            vertices.append((num(rng, -0.01, 0.01) if rng.random() < 0.5 else str(i * size / columns),
                             num(rng, -0.3, 0.3),
                             str(j * size / rows)))
            if rng.random() < 0.1:  # a second vertex at the same place
                vertices.append(vertices[-1])

    index = {}
    k = 0
    for j in range(rows + 1):
        for i in range(columns + 1):
            index[(i, j)] = k
            k += 1
            if k < len(vertices) and vertices[k] == vertices[k - 1] and (i, j) != (columns, rows):
                k += 1

    def corner(i, j):
        u = u_offset + u_scale * i / columns
        v = j / rows
        return (index[(i, j)], num(rng, u - 1e-4, u + 1e-4) if rng.random() < 0.2 else repr(round(u, 6)),
                repr(round(v, 6)))

    for j in range(rows):
        for i in range(columns):
            a, b, c, d = corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1)
            if rng.random() < 0.3:
                surfaces += [[a, b, c], [a, c, d]]
            else:
                surfaces.append([a, b, c, d])
    return vertices, surfaces


def soup_object(rng, name):
    count = rng.randint(3, 12)
    vertices = [(num(rng, -2, 2), num(rng, -2, 2), num(rng, -2, 2)) for _ in range(count)]
    for _ in range(rng.randint(0, 2)):
        vertices.append(rng.choice(vertices))
    surfaces = []
    for _ in range(rng.randint(1, 8)):
        corners = rng.choice([3, 3, 4, 4])
        refs = rng.sample(range(len(vertices)), corners) if len(vertices) >= corners else list(range(corners))
        if rng.random() < 0.05:
            refs[-1] = refs[0]  # a surface that names one vertex twice
        surfaces.append([(r, num(rng, -0.5, 1.5), num(rng, -0.5, 1.5)) for r in refs])
    return vertices, surfaces


def write_object(out, rng, name, materials):
    make = grid_object if rng.random() < 0.6 else soup_object
    vertices, surfaces = make(rng, name)
    out.append("OBJECT poly")
    out.append('name "%s"' % name)
    if rng.random() < 0.2:
        out.append("loc %s %s %s" % (num(rng, -3, 3), num(rng, -3, 3), num(rng, -3, 3)))
    out.append("numvert %d" % len(vertices))
    out.extend("%s %s %s" % v for v in vertices)
    out.append("numsurf %d" % len(surfaces))
    for s in surfaces:
        out.append("SURF 0x%x" % rng.choice([0, 0x10, 0x20, 0x30]))
        out.append("mat %d" % rng.randrange(materials))
        out.append("refs %d" % len(s))
        out.extend("%d %s %s" % c for c in s)
    out.append("kids 0")
    return len(surfaces)


def write_model(path, rng):
    materials = rng.randint(1, 2)
    out = ["AC3Db"]
    for m in range(materials):
        out.append('MATERIAL "m%d" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans 0' % m)
    meshes = []  # (name, surface count), depth first
    objects = rng.randint(1, 4)
    out.append("OBJECT world")
    grouped = objects > 1 and rng.random() < 0.5
    light = rng.random() < 0.2
    out.append("kids %d" % ((1 if grouped else objects) + (1 if light else 0)))
    if grouped:
        out.append("OBJECT group")
        out.append('name "group"')
        out.append("kids %d" % objects)
    for k in range(objects):
        name = "part%d" % k
        meshes.append((name, write_object(out, rng, name, materials)))
    if light:
        out.append("OBJECT light")
        out.append('name "lamp"')
        if rng.random() < 0.7:
            out.append("loc %s %s %s" % (num(rng, -9, 9), num(rng, -9, 9), num(rng, -9, 9)))
        out.append("kids 0")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")
    return meshes, materials


def selection(rng, meshes):
    k = rng.randrange(len(meshes))
    name, count = meshes[k]
    first = rng.randrange(count)
    last = min(count - 1, first + rng.randint(0, 3))
    items = str(first) if first == last else "%d-%d" % (first, last)
    if rng.random() < 0.2:
        items = "*"
    target = name if rng.random() < 0.5 else "#%d" % k
    return "%s:%s" % (target, items)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--seed", type=int, default=16)
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    jobs = []
    for n in range(args.count):
        rng = random.Random(args.seed * 100003 + n)
        base = "random%03d" % n
        meshes, materials = write_model(os.path.join(args.dir, base + ".ac"), rng)
        model = "../models/%s.ac" % base
        jobs.append([base, "--export", model, base + ".tga"])
        run = ["--extrude", model]
        for _ in range(rng.randint(1, 2)):
            run += ["--select", selection(rng, meshes)]
        if rng.random() < 0.2:
            run += ["--material", str(rng.randrange(materials))]
        times = rng.randint(1, 3)
        undo = rng.randint(0, times)
        redo = rng.randint(0, undo)
        run += ["--times", str(times), "--undo", str(undo), "--redo", str(redo), "-o", base + "-extruded.ac"]
        if rng.random() < 0.5:
            run += ["--export", base + "-extruded.tga"]
        jobs.append([base + "-extruded"] + run)
    with open(os.path.join(args.dir, "jobs.txt"), "w") as f:
        for job in jobs:
            f.write("\t".join(job) + "\n")


if __name__ == "__main__":
    main()
