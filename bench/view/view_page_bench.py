#!/usr/bin/env python3
"""How long a page of qelmprims view takes for a 500,000-triangle model,
side by side in one run: the tool writing the page, beside `check --bake`
of the same model (the bakes and the measures of every type that the page
shows, without the page); headless chromium opening the page from its file
and drawing it (until the page's state is set, which it sets after its
first draw), beside chromium opening a page of the same size that holds
nothing to parse or draw (one comment).

Usage: view_page_bench.py TOOL [REPETITIONS]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "tool", "view"))
from headless_chromium import Browser, find_chromium  # noqa: E402
from view_page_test import sphere_obj  # noqa: E402

# 500 x 500 quads, two triangles each.
SEGMENTS = 500


def open_seconds(browser, path, ready):
    browser.navigate("about:blank")
    browser.wait_for("location.href === 'about:blank' && document.readyState === 'complete'")
    start = time.monotonic()
    browser.navigate("file://" + path)
    browser.wait_for(ready, timeout=300)
    return time.monotonic() - start


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = os.path.abspath(sys.argv[1])
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    if not find_chromium():
        sys.exit("view_page_bench: no chromium on PATH (install Debian's chromium)")
    folder = tempfile.mkdtemp(prefix="qelmprims-view-bench-")
    try:
        model = os.path.join(folder, "big.obj")
        sphere_obj(model, [("big", (0, 0, 0), (1, 0.8, 0.6))], segments=SEGMENTS)
        page = os.path.join(folder, "big.html")
        floor = os.path.join(folder, "floor.html")
        writes, checks, opens, floors = [], [], [], []
        browser = Browser(find_chromium(), 1280, 800)
        try:
            for _ in range(repetitions):
                start = time.monotonic()
                subprocess.run([tool, "view", model, "-o", page], check=True, stdout=subprocess.DEVNULL)
                writes.append(time.monotonic() - start)
                start = time.monotonic()
                subprocess.run([tool, "check", "--bake", model], check=True, stdout=subprocess.DEVNULL)
                checks.append(time.monotonic() - start)
                if not os.path.exists(floor):
                    with open(floor, "w") as f:
                        f.write("<!DOCTYPE html><html><body><!--" + "x" * (os.path.getsize(page) - 50)
                                + "--><p id=end>end</p></body></html>")
                opens.append(open_seconds(browser, page, "window.qelmprims !== undefined"))
                floors.append(open_seconds(browser, floor, "document.getElementById('end') !== null"))
            browser.drain_events()
            errors = browser.console_errors
        finally:
            browser.close()
        if errors:
            sys.exit("view_page_bench: the page printed errors: %s" % errors)
        write, checked = statistics.median(writes), statistics.median(checks)
        opened, bare = statistics.median(opens), statistics.median(floors)
        print("model: %d triangles, page %.1f MB, %d repetitions (medians)"
              % (2 * SEGMENTS * SEGMENTS, os.path.getsize(page) / 1e6, repetitions))
        print("%-44s %8.3f s" % ("the tool writes the page", write))
        print("%-44s %8.3f s  (the write takes %.2f x this)" % ("check --bake of the model", checked, write / checked))
        print("%-44s %8.3f s  (%.2f x the write)" % ("chromium opens and draws it", opened, opened / write))
        print("%-44s %8.3f s  (the page takes %.1f x this floor)"
              % ("chromium opens a bare page of the same size", bare, opened / bare))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
