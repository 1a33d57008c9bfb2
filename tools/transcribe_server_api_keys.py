#!/usr/bin/env python3
"""Transcribes the metadata key table of the service protocol from its markdown document into
src/app/serverapi/ServerApiKeyTable.h.

Usage: tools/transcribe_server_api_keys.py MARKDOWN_FILE

The table lists each key with its tag item type and, for keys whose values are labelled pairs, the
label: a quoted literal, a web site of some kind (the label is that kind's best-known domain, from
SITE_DOMAINS below), or a split of the value at its first colon. Run it again whenever the table
changes, and commit the output.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
HEADER = ROOT / "src" / "app" / "serverapi" / "ServerApiKeyTable.h"
TAG_ITEM_TABLE = ROOT / "src" / "tagutil" / "TagItemTable.h"

TABLE_HEADER = "| key | tag item type | pair label | key | tag item type | pair label |"
KEY_COUNT = 156

# The label of a site link: the domain of the best-known site of the kind.
SITE_DOMAINS = {
    "online music guide": "allmusic.com",
    "online shop": "amazon.com",
    "music sales platform of artists": "bandcamp.com",
    "discography database": "discogs.com",
    "film database": "imdb.com",
    "listening statistics service": "last.fm",
    "social network of musicians": "myspace.com",
    "song facts site": "songfacts.com",
    "audio sharing platform": "soundcloud.com",
    "name authority file": "viaf.org",
    "knowledge base": "wikidata.org",
    "online encyclopaedia": "wikipedia.org",
    "video sharing platform": "youtube.com",
}


def fail(message):
    sys.exit("transcribe_server_api_keys: " + message)


def table_rows(lines):
    for index, line in enumerate(lines):
        if line.startswith(TABLE_HEADER):
            rows = []
            for row in lines[index + 2:]:
                if not row.startswith("|"):
                    break
                rows.append([cell.strip() for cell in row.strip().strip("|").split("|")])
            return rows
    fail("key table not found")


def camel_case(text):
    return "".join(word[:1].upper() + word[1:] for word in re.split(r"[^A-Za-z0-9]+", text) if word)


def tag_item_types():
    """Number -> short name, from the generated tag item table."""
    names = {}
    for number, name in re.findall(r"^    X\((\d+), (\w+), \w*TagItem,", TAG_ITEM_TABLE.read_text(encoding="utf-8"), re.M):
        names[int(number)] = name
    if len(names) != 126:
        fail("the tag item table lists %d types, expected 126" % len(names))
    return names


def parse_entry(key, type_cell, label_cell, types):
    match = re.fullmatch(r"(\d+) `(\w+)TagItem`", type_cell)
    if not match:
        fail("key %s: tag item type expected, found %r" % (key, type_cell))
    number, type_name = int(match.group(1)), match.group(2)
    if types.get(number) != type_name:
        fail("key %s: type %d is %s in the tag item table, not %s" % (key, number, types.get(number), type_name))
    entry = {"key": int(key), "type": type_name, "kind": "NoLabel", "label": "", "credit": False}
    label = label_cell
    if label.endswith("(*musician credit*)"):
        entry["credit"] = True
        label = label[: -len("(*musician credit*)")].strip()
    if not label:
        entry["name"] = type_name + "Key"
    elif label.startswith("*split*"):
        entry["kind"] = "SplitLabel"
        entry["name"] = {
            "InvolvedPeopleList": "MusicianCreditKey" if entry["credit"] else "InvolvedPersonKey",
            "UserDefinedLink": "UserDefinedLinkKey",
            "UserDefinedText": "UserDefinedTextKey",
        }.get(type_name) or fail("key %s: split label on type %s" % (key, type_name))
    elif label.startswith("*site:*"):
        kind = label[len("*site:*"):].strip()
        if kind not in SITE_DOMAINS:
            fail("key %s: no domain for the site kind %r" % (key, kind))
        entry["kind"] = "FixedLabel"
        entry["label"] = SITE_DOMAINS[kind]
        entry["name"] = camel_case(kind) + "LinkKey"
    else:
        quoted = re.fullmatch(r'"([^"]+)"', label)
        if not quoted:
            fail("key %s: unknown label %r" % (key, label_cell))
        entry["kind"] = "FixedLabel"
        entry["label"] = quoted.group(1)
        entry["name"] = camel_case(quoted.group(1)) + ("LinkKey" if type_name == "UserDefinedLink" else "Key")
    return entry


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    lines = pathlib.Path(sys.argv[1]).read_text(encoding="utf-8").splitlines()
    types = tag_item_types()
    entries = []
    for cells in table_rows(lines):
        if len(cells) != 6:
            fail("six cells expected: %r" % cells)
        for offset in (0, 3):
            if cells[offset]:
                entries.append(parse_entry(cells[offset], cells[offset + 1], cells[offset + 2], types))
    entries.sort(key=lambda e: e["key"])
    if [e["key"] for e in entries] != list(range(KEY_COUNT)):
        fail("expected the keys 0 to %d once each, found %d rows" % (KEY_COUNT - 1, len(entries)))
    names = [e["name"] for e in entries]
    duplicates = sorted({n for n in names if names.count(n) > 1})
    if duplicates:
        fail("key names given twice: " + ", ".join(duplicates))

    out = [
        "// Generated by tools/transcribe_server_api_keys.py from the metadata key table of the service",
        "// protocol; change the table and run the script again rather than editing this file.",
        "#pragma once",
        "",
        "// One row per metadata key: X(key, name, tag item type, label kind, label, musician credit).",
        "// Label kinds: NoLabel (the value alone), FixedLabel (the label given here), SplitLabel (label",
        "// and value split at the first colon of the value).",
        "#define QUAVERO_SERVER_API_KEYS(X) \\",
    ]
    for e in entries:
        out.append('    X(%d, %s, %s, %s, "%s", %s) \\' % (
            e["key"], e["name"], e["type"], e["kind"], e["label"], "true" if e["credit"] else "false"))
    out.append("")
    out.append("constexpr int serverApiKeyCount = %d;" % KEY_COUNT)
    HEADER.write_text("\n".join(out) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
