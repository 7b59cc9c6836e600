#!/usr/bin/env python3
"""qelmprims view's page in a real browser: headless chromium opens the page
from its file with the network off, for a model of two objects and for a
lone map, and reads the state the page keeps.  The counts drawn at each
level are the viewer's grid (written out here by hand for the two map
sizes); the figures are check's own; the prim's pixels in each fixed view
match the silhouette the tool's PNG preview draws for that view; nothing
reaches for the network and no console error is printed.

Usage: view_page_test.py TOOL EXAMPLES.  Exits 77 (skipped) when there is no
chromium.
"""
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from headless_chromium import Browser, find_chromium  # noqa: E402

TOOL = None
EXAMPLES = None
SKIPPED = 77

# Vertices and triangles of the viewer's grid at levels 0 to 3: 6, 8, 16
# and 32 sides for a 64 x 64 map; 4 x 9, 4 x 16, 8 x 32 and 16 x 64
# segments for a 32 x 128 one.
GRIDS = {
    (64, 64): [(49, 72), (81, 128), (289, 512), (1089, 2048)],
    (32, 128): [(50, 72), (85, 128), (297, 512), (1105, 2048)],
}

# The PNG preview: four panels of 320 pixels, their top left corners, in
# the order the picture lays them out; the colours that are not the prim.
PANEL = 320
PANELS = {"front": (10, 10), "side": (340, 10), "top": (10, 340), "turned": (340, 340)}
PANEL_LABEL_ROWS = 16
NOT_PRIM = {(52, 55, 63), (110, 114, 126), (225, 225, 225)}
PAGE_BACKGROUND = (52, 55, 63)
# The direction of each sphere's bump, off every axis and plane of symmetry.
BUMP = (0.6, 0.48, 0.64)
# How far, in the preview's pixels, a silhouette may lie from the other.
TOLERANCE = 3


def sphere_obj(path, objects, segments=24):
    """A Wavefront model of UV spheres, each (name, centre, radii), laid out
    in texture space as the prim's own grid.  Each has a bump towards one
    corner of its box, so that no view of it is the mirror of another."""
    lines, base = [], 0
    for name, (cx, cy, cz), (rx, ry, rz) in objects:
        lines.append("o " + name)
        for s in range(segments + 1):
            polar = math.pi * s / segments
            ring = 0 if s in (0, segments) else math.sin(polar)
            for t in range(segments + 1):
                # Round the way the prim's grid faces outwards in-world.
                a = -2 * math.pi * t / segments
                n = (ring * math.cos(a), -math.cos(polar), ring * math.sin(a))
                bump = 1 + 0.5 * math.exp(-sum((p - q) ** 2 for p, q in zip(n, BUMP)) / 0.25)
                lines.append("v %.6f %.6f %.6f" % (cx + rx * bump * n[0], cy + ry * bump * n[1],
                                                  cz + rz * bump * n[2]))
                lines.append("vt %.6f %.6f" % (t / segments, s / segments))
        corner = lambda t, s: base + s * (segments + 1) + t + 1  # noqa: E731
        for s in range(segments):
            for t in range(segments):
                quad = [corner(t, s), corner(t, s + 1), corner(t + 1, s + 1), corner(t + 1, s)]
                lines.append("f " + " ".join("%d/%d" % (i, i) for i in quad))
        base += (segments + 1) ** 2
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def run(*args, cwd=None):
    result = subprocess.run([TOOL] + list(args), cwd=cwd, capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError("qelmprims %s failed (%d): %s" % (" ".join(args), result.returncode, result.stderr))
    return result.stdout


def mask_of_preview(picture, view):
    """The prim's pixels in one panel of the tool's PNG preview, as a set of
    (x, y) in the panel."""
    width, height, rows = picture
    left, top = PANELS[view]
    return {(x, y) for y in range(PANEL_LABEL_ROWS, PANEL) for x in range(PANEL)
            if rows[top + y][left + x] not in NOT_PRIM}


def near(mask, point, radius):
    x, y = point
    r = int(math.ceil(radius))
    return any((x + dx, y + dy) in mask for dy in range(-r, r + 1) for dx in range(-r, r + 1))


class page_test(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="qelmprims-view-test-")
        # The side panel is 340 pixels wide: the scene gets 320 x 320, the
        # preview's panel.
        cls.browser = Browser(find_chromium(), width=660, height=320)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        shutil.rmtree(cls.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def open(self, page, settings=""):
        """Opens the page (again) with the settings as its URL's hash, and
        gives the state once drawn."""
        b = self.browser
        b.navigate("about:blank")
        b.wait_for("document.readyState === 'complete' && location.href === 'about:blank'")
        b.navigate("file://" + page + ("#" + settings if settings else ""))
        b.wait_for("document.readyState === 'complete' && window.qelmprims !== undefined")
        return json.loads(b.evaluate("document.getElementById('qelmprims-state').textContent"))

    def set(self, settings):
        """Changes the hash of the page open, as a user editing the URL does."""
        self.browser.evaluate("window.location.hash = %s" % json.dumps(settings))
        return json.loads(self.browser.wait_for(
            "(function (s) { return s && window.qelmprims.lod === %d && s; })"
            "(document.getElementById('qelmprims-state').textContent)" % int(settings.split("lod=")[1][0])))

    def assert_quiet(self):
        """No console error, and nothing fetched but the page's own file and data."""
        b = self.browser
        b.drain_events()
        self.assertEqual(b.console_errors, [])
        elsewhere = [u for u in b.requests if not u.startswith(("file:", "data:", "about:", "blob:"))]
        self.assertEqual(elsewhere, [])

    def assert_silhouette(self, page, settings, picture, view):
        """The prim the page draws with `settings` in `view` covers the
        preview's silhouette for that view, and no more, within TOLERANCE
        pixels."""
        b = self.browser
        self.open(page, settings + "&view=" + view)
        # The hint over the scene is text, not the drawing compared.
        b.evaluate("document.getElementById('hint').hidden = true")
        b.evaluate("new Promise(function (r) { requestAnimationFrame(function () { requestAnimationFrame(r); }); })",
                   await_promise=True)
        rect = b.evaluate("(function () { var r = document.querySelector('#scene canvas').getBoundingClientRect();"
                          " return [r.left, r.top, r.width, r.height]; })()")
        left, top, width, height = [int(round(v)) for v in rect]
        shot_width, shot_height, rows = b.screenshot()
        k = min(width, height) / PANEL  # the page's pixels per preview pixel
        page_mask = set()
        for y in range(top, min(top + height, shot_height)):
            for x in range(left, min(left + width, shot_width)):
                if max(abs(a - c) for a, c in zip(rows[y][x], PAGE_BACKGROUND)) > 8:
                    # In the preview's panel: the two views share their centre.
                    u = (x - left + 0.5 - width / 2) / k + PANEL / 2
                    v = (y - top + 0.5 - height / 2) / k + PANEL / 2
                    if v >= PANEL_LABEL_ROWS:
                        page_mask.add((int(math.floor(u)), int(math.floor(v))))
        preview_mask = mask_of_preview(picture, view)
        self.assertGreater(len(preview_mask), 500, "the preview shows no prim in its %s view" % view)
        missed = [p for p in preview_mask if not near(page_mask, p, TOLERANCE)]
        added = [p for p in page_mask if not near(preview_mask, p, TOLERANCE)]
        self.assertEqual((missed[:5], added[:5]), ([], []),
                         "%s view: %d preview pixels not covered, %d page pixels beyond the silhouette"
                         % (view, len(missed), len(added)))

    def test_model_of_two_objects(self):
        model = self.path("two.obj")
        sphere_obj(model, [("ball", (-1.5, 0, 0), (1, 0.8, 0.6)), ("egg", (1.5, 0.3, 0), (0.5, 1, 0.5))])
        page = self.path("two.html")
        self.assertIn("wrote", run("view", model, "-o", page))

        # First each object's best type, with check's figures for it.
        best = json.loads(run("check", "--bake", "--json", model))
        state = self.open(page)
        self.assertEqual(state["lod"], 3)
        self.assertEqual([(o["object"], o["type"], o["largest"], o["rms"]) for o in state["objects"]],
                         [(c["object"], c["type"], c["largest"], c["rms"]) for c in best])

        # A type given shows first, for every object.
        run("view", model, "--type", "cylinder", "-o", self.path("cylinders.html"))
        state = self.open(self.path("cylinders.html"))
        self.assertEqual([o["type"] for o in state["objects"]], ["cylinder", "cylinder"])
        self.open(page)

        # Each level the viewer's grid, under any type; check's figures
        # for the type chosen, whatever the level.
        for type_name in ("torus", "cylinder"):
            figures = json.loads(run("check", "--bake", "--json", "--type", type_name, model))
            for level, (vertices, triangles) in enumerate(GRIDS[(64, 64)]):
                with self.subTest(type=type_name, level=level):
                    state = self.set("lod=%d&type=%s" % (level, type_name))
                    self.assertEqual(
                        [(o["object"], o["type"], o["vertices"], o["triangles"], o["largest"], o["rms"])
                         for o in state["objects"]],
                        [(c["object"], type_name, vertices, triangles, c["largest"], c["rms"]) for c in figures])

        # The controls set the same, as a user clicks them.
        self.open(page)
        self.browser.evaluate("document.querySelector('input[name=lod][value=\"1\"]').click();"
                              "var t = document.getElementById('type'); t.value = 'plane';"
                              "t.dispatchEvent(new Event('change'));")
        state = json.loads(self.browser.evaluate("document.getElementById('qelmprims-state').textContent"))
        self.assertEqual([(o["type"], o["vertices"]) for o in state["objects"]], [("plane", 81)] * 2)
        # The address then holds the settings: opened again, it shows the same.
        address = self.browser.evaluate("window.location.hash").lstrip("#")
        self.assertEqual(self.open(page, address), state)

        # Each object's prim, alone, against the picture bake draws of it.
        maps = self.path("maps")
        os.mkdir(maps)
        run("bake", model, "--type", "sphere", "--preview", "-o", os.path.join(maps, "prim.tga"))
        for number, name in ((1, "ball"), (2, "egg")):
            with self.subTest(object=name):
                picture = read_picture(os.path.join(maps, name + "_prim.png"))
                self.assert_silhouette(page, "lod=3&type=sphere&show=prim&box=0&object=%d" % number, picture,
                                       "front")
        self.assert_quiet()

    def test_names_markup_would_end(self):
        # A name that would close the page's script or start markup comes
        # back as it is.
        name = 'ball</script><b title="x">&amp;'
        model = self.path("named.obj")
        sphere_obj(model, [(name, (0, 0, 0), (1, 1, 1))], segments=8)
        page = self.path("named.html")
        run("view", model, "-o", page)
        state = self.open(page)
        self.assertEqual([o["object"] for o in state["objects"]], [name])
        self.assertEqual(self.browser.evaluate("document.querySelectorAll('b').length"), 0)
        self.assert_quiet()

    def test_fitted_prims(self):
        # The example scene's box has no layout a prim can follow: bake fits
        # the grid to it.  The page shows the prims bake makes, with bake's
        # figures for them, whatever the method.
        model = os.path.join(EXAMPLES, "scene.ac")
        page = self.path("fitted.html")
        run("view", model, "--method", "fit", "--type", "sphere", "-o", page)
        baked = json.loads(run("bake", model, "--method", "fit", "--type", "sphere", "--json",
                               "-o", self.path("fitted.tga")))
        state = self.open(page)
        self.assertEqual([(o["object"], o["type"], o["largest"], o["rms"]) for o in state["objects"]],
                         [(b["object"], b["type"], b["largest"], b["rms"]) for b in baked])
        self.assertIn("fit", [b["method"] for b in baked])
        self.assert_quiet()

    def test_lone_map(self):
        model = self.path("egg.obj")
        sphere_obj(model, [("egg", (0, 0, 0), (0.5, 1, 0.3))])
        egg_map = self.path("egg.tga")
        run("bake", model, "--size", "32x128", "-o", egg_map)
        page = self.path("egg.html")
        run("view", egg_map, "-o", page)

        state = self.open(page, "lod=0")
        self.assertEqual(state["objects"], [{"object": "egg.tga", "type": "sphere", "vertices": 50,
                                             "triangles": 72, "largest": None, "rms": None}])
        for level, (vertices, triangles) in enumerate(GRIDS[(32, 128)]):
            with self.subTest(level=level):
                state = self.set("lod=%d" % level)
                self.assertEqual((state["objects"][0]["vertices"], state["objects"][0]["triangles"]),
                                 (vertices, triangles))

        # The level the viewer picks by distance falls as the camera backs
        # away (the wheel, through the orbit controls), down to the lowest.
        self.open(page, "lod=3&distance=1")
        seen = []
        for _ in range(12):
            state = json.loads(self.browser.evaluate("document.getElementById('qelmprims-state').textContent"))
            seen.append(state["objects"][0]["vertices"])
            for _ in range(10):
                self.browser.call("Input.dispatchMouseEvent", {"type": "mouseWheel", "x": 160, "y": 160,
                                                               "deltaX": 0, "deltaY": 100}, session=True)
        self.assertEqual(seen[0], GRIDS[(32, 128)][3][0])
        self.assertEqual(seen, sorted(seen, reverse=True))
        self.assertEqual(seen[-1], GRIDS[(32, 128)][0][0])

        # Every view of the preview, and the boxes that turn the prim.
        for flags in ([], ["--mirror"], ["--invert"]):
            picture_path = self.path("egg%s.png" % "".join(flags))
            run("preview", egg_map, "--type", "sphere", *flags, "-o", picture_path)
            picture = read_picture(picture_path)
            settings = "lod=3&type=sphere&show=prim&box=0&mirror=%d&invert=%d" % ("--mirror" in flags,
                                                                                 "--invert" in flags)
            for view in (PANELS if not flags else ["front", "top"]):
                with self.subTest(flags=flags, view=view):
                    self.assert_silhouette(page, settings, picture, view)
        self.assert_quiet()

    def test_refused_map(self):
        # One colour all over: no area, so the viewer shows its placeholder
        # sphere at every level but the lowest, and so does the page.
        flat = self.path("flat.tga")
        with open(flat, "wb") as f:
            f.write(bytes([0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 64, 0, 24, 0]) + bytes([90, 120, 200]) * 4096)
        page = self.path("flat.html")
        run("view", flat, "-o", page)
        picture_path = self.path("flat.png")
        run("preview", flat, "-o", picture_path)
        state = self.open(page, "lod=2")
        self.assertEqual((state["objects"][0]["vertices"], state["objects"][0]["triangles"]), GRIDS[(64, 64)][2])
        self.assertIn("placeholder", self.browser.evaluate("document.querySelector('.object .notice').textContent"))
        self.assert_silhouette(page, "lod=3&show=prim&box=0", read_picture(picture_path), "front")
        self.assert_quiet()


def read_picture(path):
    from headless_chromium import read_png
    with open(path, "rb") as f:
        return read_png(f.read())


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    TOOL = os.path.abspath(sys.argv.pop(1))
    EXAMPLES = os.path.abspath(sys.argv.pop(1))
    if not find_chromium():
        print("SKIPPED: no chromium on PATH; install Debian's chromium (scripts/install-deps) to run the "
              "browser tests of view's page")
        sys.exit(SKIPPED)
    unittest.main()
