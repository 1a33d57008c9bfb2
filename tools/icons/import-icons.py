#!/usr/bin/python3
"""Draws the program's icons from Debian's Adwaita icon theme (package adwaita-icon-theme).

For every row of icon-names.tsv whose module is "guiutil" the theme's symbolic icon named in the
"source" column is copied to src/guiutil/icons/<name>/16.png and 32.png (or into the "mac" and
"win" subfolders for the names whose variants column says so). An icon that the theme ships only as
SVG is rendered with rsvg-convert or ImageMagick.

For every row whose module is "app" the icon is composed into src/app/icons/<name>/16.png and
32.png: the source "base+badge" is the base icon with the badge icon, coloured and small, in its
lower right corner (the base is cleared around the badge so that both stay readable); a source
without "+" is the base alone. "appIcon" is the program's own drawing, tools/icons/appIcon.svg,
rendered in the sizes of APP_ICON_SIZES. Composing needs ImageMagick and rsvg-convert.

The pictures of the application's pages (APP_IMAGES: a name and the theme's symbolic icon it is drawn
from) are rendered at IMAGE_SIZE pixels into src/app/images/<name>.png, listed between the image
markers of the application's resource file.

The theme's licence is copied next to the images of each module, and the icon entries of the
module's resource file (between its icon markers) are written anew.

Run from anywhere: tools/icons/import-icons.py [--theme-dir DIR] [--module guiutil|app|images|all]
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
APP_ICON_DIR = os.path.join(ROOT, "src", "app", "icons")
APP_QRC = os.path.join(ROOT, "src", "app", "quavero-app.qrc")
APP_ICON_SVG = os.path.join(ROOT, "tools", "icons", "appIcon.svg")
APP_ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
APP_IMAGE_DIR = os.path.join(ROOT, "src", "app", "images")
APP_IMAGES = (("folder_mac", "folder"), ("folder_win", "folder"), ("check", "object-select"),
              ("image", "image-x-generic"))
IMAGE_SIZE = 128
IMAGE_BEGIN = "<!-- images: begin (written by tools/icons/import-icons.py) -->"
IMAGE_END = "<!-- images: end -->"
# The badge's side as a share of the icon's, and its colour by what it says.
BADGE_SHARE = 9 / 16
BADGE_COLOURS = {
    "list-add": "#26a269",
    "folder-new": "#26a269",
    "list-remove": "#c01c28",
    "list-remove-all": "#c01c28",
}
BADGE_DEFAULT_COLOUR = "#1c71d8"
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


def theme_png(theme, source, size, scratch):
    """The path of the theme's symbolic icon as a PNG of the size, rendered into scratch if needed."""
    png = find_png(theme, source, size)
    if png:
        return png
    target = os.path.join(scratch, "%s-%d.png" % (source, size))
    render_svg(theme, source, size, target)
    return target


def compose(theme, source, size, target, scratch):
    base, _, badge = source.partition("+")
    base_png = theme_png(theme, base, size, scratch)
    if not badge:
        shutil.copyfile(base_png, target)
        return
    extent = max(1, round(size * BADGE_SHARE))
    badge_png = theme_png(theme, badge, 16 if size <= 16 else size // 2, scratch)
    colour = BADGE_COLOURS.get(badge, BADGE_DEFAULT_COLOUR)
    placed = ["(", badge_png, "-resize", "%dx%d" % (extent, extent), "-background", "none",
              "-gravity", "southeast", "-extent", "%dx%d" % (size, size)]
    subprocess.run(["convert", base_png,
                    # clear the base under the badge and one pixel around it
                    *placed, "-alpha", "extract", "-morphology", "Dilate", "Square:1",
                    "-background", "black", "-alpha", "shape", ")",
                    "-compose", "DstOut", "-composite",
                    # -extent composes too, so Over comes before the badge is placed
                    "-compose", "Over",
                    *placed, "-fill", colour, "-colorize", "100", ")",
                    "-composite",
                    # no time stamps: the same theme gives the same bytes
                    "-strip", "-define", "png:exclude-chunks=date,time", "PNG32:" + target], check=True)


def write_qrc(qrc, files, begin=None, end=None):
    begin = begin or BEGIN
    end = end or END
    with open(qrc, encoding="utf-8") as f:
        text = f.read()
    if begin not in text or end not in text:
        sys.exit("import-icons: %s lacks the markers %s" % (qrc, begin))
    head, rest = text.split(begin, 1)
    _, tail = rest.split(end, 1)
    indent = head[head.rfind("\n") + 1:]
    entries = "".join("\n%s<file>%s</file>" % (indent, path) for path in sorted(files))
    with open(qrc, "w", encoding="utf-8") as f:
        f.write(head + begin + entries + "\n" + indent + end + tail)


def import_app_images(theme):
    import tempfile
    os.makedirs(APP_IMAGE_DIR, exist_ok=True)
    files = []
    with tempfile.TemporaryDirectory() as scratch:
        for name, source in APP_IMAGES:
            target = os.path.join(APP_IMAGE_DIR, name + ".png")
            rendered = os.path.join(scratch, name + ".png")
            render_svg(theme, source, IMAGE_SIZE, rendered)
            # no time stamps: the same theme gives the same bytes
            subprocess.run(["convert", rendered, "-strip", "-define", "png:exclude-chunks=date,time",
                            "PNG32:" + target], check=True)
            files.append(os.path.relpath(target, os.path.dirname(APP_QRC)))
    shutil.copyfile(LICENCE_SOURCE, os.path.join(APP_IMAGE_DIR, "LICENSE.adwaita"))
    write_qrc(APP_QRC, files, IMAGE_BEGIN, IMAGE_END)
    print("import-icons: %d application images" % len(files))


def import_app_icons(theme):
    import tempfile
    rows = [r for r in read_rows() if r["module"] == "app"]
    files = []
    with tempfile.TemporaryDirectory() as scratch:
        for row in rows:
            name = row["name"]
            folder = os.path.join(APP_ICON_DIR, name)
            if os.path.isdir(folder):
                shutil.rmtree(folder)
            os.makedirs(folder)
            if name == "appIcon":
                for size in APP_ICON_SIZES:
                    target = os.path.join(folder, "%d.png" % size)
                    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", target, APP_ICON_SVG],
                                   check=True)
                    files.append(os.path.relpath(target, os.path.dirname(APP_QRC)))
                continue
            if row["source"] == "-":
                sys.exit("import-icons: no source for the application icon %r" % name)
            for size in SIZES:
                target = os.path.join(folder, "%d.png" % size)
                compose(theme, row["source"], size, target, scratch)
                files.append(os.path.relpath(target, os.path.dirname(APP_QRC)))
    shutil.copyfile(LICENCE_SOURCE, os.path.join(APP_ICON_DIR, "LICENSE.adwaita"))
    write_qrc(APP_QRC, files)
    print("import-icons: %d application icons, %d files" % (len(rows), len(files)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--theme-dir", default="/usr/share/icons/Adwaita")
    parser.add_argument("--module", choices=("guiutil", "app", "images", "all"), default="all")
    args = parser.parse_args()

    if args.module in ("images", "app", "all"):
        import_app_images(args.theme_dir)
    if args.module == "images":
        return

    if args.module in ("app", "all"):
        import_app_icons(args.theme_dir)
    if args.module == "app":
        return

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
    write_qrc(QRC, files)
    print("import-icons: %d icons, %d files" % (len(rows), len(files)))


if __name__ == "__main__":
    main()
