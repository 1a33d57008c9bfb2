#!/usr/bin/env python3
"""Transcribes the tag item type table, the category table and the lists of plain leaf classes from the
markdown document of the tag model into src/tagutil/TagItemTable.h, and adds a catalogue entry to
src/tagutil/translations/tagutil.xml for every display name that has none yet.

Usage: tools/transcribe_tag_item_types.py MARKDOWN_FILE

Message ids stay stable: an id already in the generated header is kept; a display name without one
gets a fresh random id (one id per distinct English text, shared by a type and a category of the same
name). Run it again whenever the table changes, and commit both outputs.
"""

import html
import pathlib
import re
import secrets
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
HEADER = ROOT / "src" / "tagutil" / "TagItemTable.h"
CATALOGUE = ROOT / "src" / "tagutil" / "translations" / "tagutil.xml"

TYPE_TABLE_HEADER = "| Number | Class | Base class | Data type | Category | Display name |"
CATEGORY_TABLE_HEADER = "| Number | Display name | Types, in list order |"
UNKNOWN_TABLE_HEADER = "| Type | Class | Base | Extra fields in order |"
PLAIN_STRING_LEAVES_INTRO = "plain leaves, with their `TagItemType`"

# Ids that other texts of the program already give to a display name.
KNOWN_IDS = {"album cover": 0x644EC6FA}

# The value classes whose leaves add nothing to them live in the value class's own files.
VALUE_CLASSES = [
    "BooleanTagItem",
    "DateTimeTagItem",
    "FloatingPointTagItem",
    "IntegerTagItem",
    "StringTagItem",
    "UnknownDataTagItem",
    "UnknownStringTagItem",
]
TYPE_COUNT = 126
PLAIN_STRING_LEAF_COUNT = 77
CATEGORY_COUNT = 18


def fail(message):
    sys.exit("transcribe_tag_item_types: " + message)


def table_rows(lines, header_start):
    """The data rows of the first table whose header line starts with header_start, split into cells."""
    for index, line in enumerate(lines):
        if line.startswith(header_start):
            rows = []
            for row in lines[index + 2:]:
                if not row.startswith("|"):
                    break
                rows.append([cell.strip() for cell in row.strip().strip("|").split("|")])
            return rows
    fail("table not found: " + header_start)


def unquote(cell):
    match = re.fullmatch(r'"([^"]*)"', cell)
    if not match:
        fail("quoted text expected: " + cell)
    return match.group(1)


def class_name(cell):
    match = re.fullmatch(r"`(\w+)`", cell)
    if not match:
        fail("class name expected: " + cell)
    return match.group(1)


def short_name(name):
    if not name.endswith("TagItem"):
        fail("not a tag item class: " + name)
    return name[: -len("TagItem")]


def camel_case(text):
    return "".join(word[:1].upper() + word[1:] for word in re.split(r"[^A-Za-z0-9]+", text) if word)


def upper_snake(name):
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name).upper()


def parse(markdown):
    lines = markdown.splitlines()

    types = []
    for cells in table_rows(lines, TYPE_TABLE_HEADER):
        number, name, base, data_type, category, display = cells
        types.append({
            "number": int(number),
            "name": short_name(class_name(name)),
            "base": class_name(base),
            "data_type": int(data_type),
            "category": -1 if category == "none" else int(category),
            "display": unquote(display),
        })
    if len(types) != TYPE_COUNT or [t["number"] for t in types] != list(range(TYPE_COUNT)):
        fail("expected the types 0 to %d in order, found %d rows" % (TYPE_COUNT - 1, len(types)))
    names = [t["name"] for t in types]
    if names != sorted(names, key=str.lower):
        fail("the numbering does not follow the case-insensitive alphabetical order of the names")
    by_name = {t["name"]: t for t in types}

    categories = []
    for cells in table_rows(lines, CATEGORY_TABLE_HEADER):
        number, display, members = cells
        entries = re.findall(r"`(\w+)` \((\d+)\)", members)
        member_names = []
        for member, member_number in entries:
            row = by_name.get(short_name(member))
            if row is None or row["number"] != int(member_number):
                fail("category %s names an unknown type %s (%s)" % (number, member, member_number))
            if row["category"] != int(number):
                fail("%s is listed in category %s but its row says %d" % (member, number, row["category"]))
            member_names.append(row["name"])
        categories.append({"number": int(number), "display": unquote(display), "members": member_names})
    if [c["number"] for c in categories] != list(range(CATEGORY_COUNT)):
        fail("expected the categories 0 to %d in order" % (CATEGORY_COUNT - 1))
    listed = [name for c in categories for name in c["members"]]
    expected = [t["name"] for t in types if t["category"] >= 0]
    if sorted(listed) != sorted(expected):
        fail("the category lists do not hold every categorised type exactly once")

    plain = {base: [] for base in VALUE_CLASSES}
    for t in types:
        if t["base"] in ("BooleanTagItem", "DateTimeTagItem", "FloatingPointTagItem", "IntegerTagItem"):
            plain[t["base"]].append(t["name"])

    paragraph = next((line for line in lines if PLAIN_STRING_LEAVES_INTRO in line), None)
    if paragraph is None:
        fail("the list of plain string leaves was not found")
    plain_strings = {short_name(name) for name, _ in re.findall(r"`(\w+TagItem)` \((\d+)\)", paragraph)}
    if len(plain_strings) != PLAIN_STRING_LEAF_COUNT:
        fail("expected %d plain string leaves, found %d" % (PLAIN_STRING_LEAF_COUNT, len(plain_strings)))
    for name in plain_strings:
        if by_name[name]["base"] != "StringTagItem":
            fail(name + " is listed as a plain string leaf but is no string item")
    plain["StringTagItem"] = [t["name"] for t in types if t["name"] in plain_strings]

    for cells in table_rows(lines, UNKNOWN_TABLE_HEADER):
        name = short_name(class_name(cells[1]))
        base = class_name(cells[2])
        if by_name[name]["base"] != base:
            fail(name + " has two different base classes")
        if cells[3] == "none":
            plain[base].append(name)
    for base in ("UnknownDataTagItem", "UnknownStringTagItem"):
        plain[base].sort(key=lambda name: by_name[name]["number"])

    return types, categories, plain


def existing_ids():
    """The ids of the current header: type name or category number -> id."""
    ids = {}
    if HEADER.exists():
        text = HEADER.read_text(encoding="utf-8")
        for name, value in re.findall(r"X\(\d+, (\w+), \w+, \d, -?\d+, 0x([0-9a-f]{8})_msg\)", text):
            ids["type:" + name] = int(value, 16)
        for number, value in re.findall(r"X\((\d+), \w+, 0x([0-9a-f]{8})_msg", text):
            ids["category:" + number] = int(value, 16)
    return ids


def assign_ids(types, categories):
    previous = existing_ids()
    by_text = dict(KNOWN_IDS)
    used = set(by_text.values()) | set(previous.values())
    keyed = [("type:" + t["name"], t) for t in types if t["display"]]
    keyed += [("category:%d" % c["number"], c) for c in categories]
    for key, row in keyed:
        if key in previous and row["display"] not in by_text:
            by_text[row["display"]] = previous[key]
    for key, row in keyed:
        if row["display"] not in by_text:
            fresh = secrets.randbits(32)
            while fresh in used or fresh < 0x10000000:
                fresh = secrets.randbits(32)
            used.add(fresh)
            by_text[row["display"]] = fresh
        row["id"] = by_text[row["display"]]
    for t in types:
        t.setdefault("id", 0)
    return by_text


def macro(name, parameters, rows):
    body = [f"#define {name}({parameters})"] + rows
    return " \\\n    ".join(body) + "\n"


def render(types, categories, plain):
    out = [
        "// Generated by tools/transcribe_tag_item_types.py from the tag item type table of the tag model;",
        "// change the table and run the script again rather than editing this file.",
        "#pragma once",
        "",
        '#include "coreutil/MessageId.h"',
        "",
        "// The kinds of tag item, one per leaf class of TagItem (the class name less the suffix TagItem),",
        "// numbered in the case-insensitive alphabetical order of these names. Formats, editors and",
        "// scripts name a type by its number, so the numbers never change.",
        "enum class TagItemType : int {",
    ]
    out += [f"    {t['name']} = {t['number']}," for t in types]
    out += [
        "};",
        "",
        "// The groups in which editors and pickers show the tag item types.",
        "enum class TagItemCategory : int {",
    ]
    out += [f"    {camel_case(c['display'])} = {c['number']}," for c in categories]
    out += ["};", ""]
    out.append("// One row per type: X(number, name, base class, data type, category or -1, display name id or 0).")
    rows = []
    for t in types:
        display_id = f"0x{t['id']:08x}_msg" if t["id"] else "0"
        comment = f' /* "{t["display"]}" */' if t["display"] else ""
        rows.append(f"X({t['number']}, {t['name']}, {t['base']}, {t['data_type']}, {t['category']}, {display_id}){comment}")
    out.append(macro("QUAVERO_TAG_ITEM_TYPES", "X", rows))
    out.append("// One row per category: X(number, name, display name id, the types in the order shown).")
    rows = []
    for c in categories:
        members = ", ".join("TagItemType::" + name for name in c["members"])
        rows.append(f"X({c['number']}, {camel_case(c['display'])}, 0x{c['id']:08x}_msg, {members})"
                    f' /* "{c["display"]}" */')
    out.append(macro("QUAVERO_TAG_ITEM_CATEGORIES", "X", rows))
    out.append("// The leaf classes that add nothing to their value class but their type, by value class.")
    for base in VALUE_CLASSES:
        name = "QUAVERO_PLAIN_" + upper_snake(base[: -len("TagItem")]) + "_TAG_ITEMS"
        out.append(macro(name, "X", [f"X({leaf})" for leaf in plain[base]]))
    return "\n".join(out)


def update_catalogue(by_text):
    text = CATALOGUE.read_text(encoding="utf-8")
    present = {int(value, 16) for value in re.findall(r"<id t=\"\w+\">0x([0-9a-f]{8})</id>", text)}
    entries = ""
    for display, value in by_text.items():
        if value in present:
            continue
        entries += (f"\t<t>\n\t\t<tr l=\"eng-US\">{html.escape(display, quote=False)}</tr>\n"
                    f"\t\t<id t=\"tr\">0x{value:08x}</id>\n\t</t>\n")
    if entries:
        marker = "<text>\n"
        if marker not in text:
            fail("no <text> element in " + str(CATALOGUE))
        text = text.replace(marker, marker + entries, 1)
        CATALOGUE.write_text(text, encoding="utf-8")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    types, categories, plain = parse(pathlib.Path(sys.argv[1]).read_text(encoding="utf-8"))
    by_text = assign_ids(types, categories)
    HEADER.write_text(render(types, categories, plain), encoding="utf-8")
    update_catalogue(by_text)
    print("%d types, %d categories, %d display names" % (len(types), len(categories), len(by_text)))


if __name__ == "__main__":
    main()
