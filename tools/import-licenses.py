#!/usr/bin/python3
"""Copies the licence texts that the about dialog's credits link to from Debian's own copies.

The general licences come from /usr/share/common-licenses (package base-files), the licence notes of
the icon theme and of the fingerprint tool from their packages' copyright files. They land in
src/app/licenses/<folder>/<name>, and every file below src/app/licenses (these and the hand-written
agreement and privacy policy) is listed anew between the licence markers of the application's
resource file.

Run from anywhere, after a Debian upgrade, and commit the result: tools/import-licenses.py
"""

import os
import shutil
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APP = os.path.join(ROOT, "src", "app")
LICENSE_DIR = os.path.join(APP, "licenses")
QRC = os.path.join(APP, "quavero-app.qrc")
BEGIN = "<!-- licenses: begin (written by tools/import-licenses.py) -->"
END = "<!-- licenses: end -->"

# (source, target below src/app/licenses)
COPIES = (
    ("/usr/share/common-licenses/GPL-3", "gpl/gpl-3.0.txt"),
    ("/usr/share/common-licenses/LGPL-2.1", "lgpl/lgpl-2.1.txt"),
    ("/usr/share/common-licenses/LGPL-3", "lgpl/lgpl-3.0.txt"),
    ("/usr/share/common-licenses/Apache-2.0", "apache/apache-2.0.txt"),
    ("/usr/share/common-licenses/CC0-1.0", "cc/cc0-1.0.txt"),
    ("/usr/share/doc/adwaita-icon-theme/copyright", "adwaita/adwaita-icon-theme.txt"),
    ("/usr/share/doc/libchromaprint-tools/copyright", "chromaprint/chromaprint.txt"),
)


def main():
    missing = [source for source, _ in COPIES if not os.path.isfile(source)]
    if missing:
        sys.exit("missing: " + ", ".join(missing) + " (install base-files, adwaita-icon-theme, libchromaprint-tools)")
    for source, target in COPIES:
        path = os.path.join(LICENSE_DIR, target)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        shutil.copyfile(source, path)

    entries = []
    for folder, _, files in os.walk(LICENSE_DIR):
        for name in files:
            entries.append(os.path.relpath(os.path.join(folder, name), APP).replace(os.sep, "/"))
    block = "".join("        <file>%s</file>\n" % entry for entry in sorted(entries))

    qrc = open(QRC, encoding="utf-8").read()
    if BEGIN in qrc:
        start = qrc.index(BEGIN) + len(BEGIN) + 1
        qrc = qrc[:start] + block + "        " + qrc[qrc.index(END):]
    else:
        pos = qrc.index("    </qresource>")
        qrc = qrc[:pos] + "        " + BEGIN + "\n" + block + "        " + END + "\n" + qrc[pos:]
    open(QRC, "w", encoding="utf-8").write(qrc)


if __name__ == "__main__":
    main()
