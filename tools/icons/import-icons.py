#!/usr/bin/python3
"""Draws the toolkit's icons from Debian's Adwaita icon theme (package adwaita-icon-theme).

For every row of icon-names.tsv whose module is "guiutil" the theme's symbolic icon named in the
"source" column is copied to src/guiutil/icons/<name>/16.png and 32.png (or into the "mac" and
"win" subfolders for the names whose variants column says so). An icon that the theme ships only as
SVG is rendered with rsvg-convert or ImageMagick. The theme's licence is copied next to the images,
and the icon entries of src/guiutil/guiutil.qrc (between its icon markers) are written anew.

Run from anywhere: tools/icons/import-icons.py [--theme-dir DIR]
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NAMES = os.path.join(ROOT, "tools", "icons", "icon-names.tsv")
ICON_DIR = os.path.join(ROOT, "src", "guiutil", "icons")
QRC = os.path.join(ROOT, "src", "guiutil", "guiutil.qrc")
LICENCE_SOURCE = "/usr/share/doc/adwaita-icon-theme/copyright"
LICENCE_TARGET = os.path.join(ICON_DIR, "LICENSE.adwaita")
SIZES = (16, 32)
BEGIN = "<!-- icons: begin (written by tools/icons/import-icons.py) -->"
END = "<!-- icons: end -->"


def read_rows():
    rows = []
    with open(NAMES, encoding="utf-8") as f:
        header = None
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if header is None:
                header = cells
                continue
            rows.append(dict(zip(header, cells)))
    return rows


def find_png(theme, source, size):
    pattern = os.path.join(theme, "%dx%d" % (size, size), "*", source + "-symbolic.symbolic.png")
    found = sorted(glob.glob(pattern))
    return found[0] if found else None


def render_svg(theme, source, size, target):
    found = sorted(glob.glob(os.path.join(theme, "scalable", "*", source + "-symbolic.svg")))
    if not found:
        sys.exit("import-icons: the theme has no icon %r" % source)
    if shutil.which("rsvg-convert"):
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", target, found[0]], check=True)
    else:
        subprocess.run(["convert", "-background", "none", "-density", "384", found[0],
                        "-resize", "%dx%d" % (size, size), "PNG32:" + target], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--theme-dir", default="/usr/share/icons/Adwaita")
    args = parser.parse_args()

    rows = [r for r in read_rows() if r["module"] == "guiutil"]
    files = []
    for row in rows:
        name = row["name"]
        folder = os.path.join(ICON_DIR, name)
        if os.path.isdir(folder):
            shutil.rmtree(folder)
        subfolders = row["variants"].split(",") if row["variants"] != "-" else [""]
        for sub in subfolders:
            target_dir = os.path.join(folder, sub) if sub else folder
            os.makedirs(target_dir, exist_ok=True)
            for size in SIZES:
                target = os.path.join(target_dir, "%d.png" % size)
                png = find_png(args.theme_dir, row["source"], size)
                if png:
                    shutil.copyfile(png, target)
                else:
                    render_svg(args.theme_dir, row["source"], size, target)
                files.append(os.path.relpath(target, os.path.dirname(QRC)))

    shutil.copyfile(LICENCE_SOURCE, LICENCE_TARGET)

    with open(QRC, encoding="utf-8") as f:
        text = f.read()
    if BEGIN not in text or END not in text:
        sys.exit("import-icons: %s lacks the icon markers" % QRC)
    head, rest = text.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    indent = head[head.rfind("\n") + 1:]
    entries = "".join("\n%s<file>%s</file>" % (indent, path) for path in sorted(files))
    with open(QRC, "w", encoding="utf-8") as f:
        f.write(head + BEGIN + entries + "\n" + indent + END + tail)
    print("import-icons: %d icons, %d files" % (len(rows), len(files)))


if __name__ == "__main__":
    main()
