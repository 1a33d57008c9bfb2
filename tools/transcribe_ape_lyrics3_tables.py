#!/usr/bin/env python3
"""Transcribes the key tables of the APE and Lyrics3 tag formats from the markdown document of the tag
formats into src/tagutil/tagio/ApeTagKeyTable.h and src/tagutil/tagio/Lyrics3FieldTable.h.

Usage: tools/transcribe_ape_lyrics3_tables.py MARKDOWN_FILE

APE: the plain text keys of the reader (index form -> item type), the index forms with a conversion of
their own (index form -> the first item type their conversion makes), the fixed keys of the plain groups
of the writer (item type -> key) and the supported item types.
Lyrics3: the field identifiers with the item type a field is read as (none for the fields with a rule of
their own) and the supported item types in their order.

Every item type is written by its number and its class name, and the script checks that the two agree
with the tag item type table. Run it again whenever the tables change, and commit the outputs.
"""

import pathlib
import re
import sys

from transcribe_tag_item_types import table_rows

ROOT = pathlib.Path(__file__).resolve().parent.parent
APE_HEADER = ROOT / "src" / "tagutil" / "tagio" / "ApeTagKeyTable.h"
LYRICS3_HEADER = ROOT / "src" / "tagutil" / "tagio" / "Lyrics3FieldTable.h"

TYPE_TABLE_HEADER = "| Number | Class | Base class | Data type | Category | Display name |"
APE_READ_PLAIN_INTRO = "- Plain text items, the value taken as text:"
APE_READ_CONVERTED_HEADER = "| index form | result |"
APE_WRITE_PLAIN_INTRO = "- Plain groups:"
APE_SUPPORTED_INTRO = "`ApeTagIo::supportedTags` returns the"
LYRICS3_IDENTIFIER_HEADER = "| Identifier | Content |"
LYRICS3_MAPPING_HEADER = "| Field | Read as | Written from |"
LYRICS3_SUPPORTED_INTRO = "- `supportedTags`: in this order"

APE_READ_PLAIN_COUNT = 68
APE_READ_CONVERTED_COUNT = 23
APE_WRITE_PLAIN_COUNT = 69
APE_SUPPORTED_COUNT = 82
LYRICS3_FIELD_COUNT = 8
LYRICS3_SUPPORTED_COUNT = 9


def fail(message):
    sys.exit("transcribe_ape_lyrics3_tables: " + message)


def section(lines, title):
    """The lines of the section whose top heading ends with ": " and title, up to the next top heading."""
    for index, line in enumerate(lines):
        if line.startswith("# ") and line.endswith(": " + title):
            end = next((i for i in range(index + 1, len(lines)) if lines[i].startswith("# ")), len(lines))
            return lines[index + 1:end]
    fail("section not found: " + title)


def line_starting(lines, start):
    line = next((line for line in lines if line.startswith(start)), None)
    if line is None:
        fail("line not found: " + start)
    return line


def item_types(markdown_lines):
    types = {}
    for cells in table_rows(markdown_lines, TYPE_TABLE_HEADER):
        match = re.fullmatch(r"`(\w+)TagItem`", cells[1])
        if not match:
            fail("class name expected: " + cells[1])
        types[int(cells[0])] = match.group(1)
    return types


def checked_type(types, name, number):
    number = int(number)
    if types.get(number) != name:
        fail("%s is not type %d" % (name, number))
    return name


def ape_tables(lines, types):
    read_part = section(lines, "APE tag structure and reading")
    write_part = section(lines, "APE tag writing")

    plain_read = []
    entries = line_starting(read_part, APE_READ_PLAIN_INTRO)[len(APE_READ_PLAIN_INTRO):]
    for entry in entries.strip().rstrip(".").split(";"):
        match = re.fullmatch(r'\s*((?:"\w+"(?: and )?)+) `(\w+)TagItem` \((\d+)\)\s*', entry)
        if not match:
            fail("unexpected plain read entry: " + entry)
        name = checked_type(types, match.group(2), match.group(3))
        for key in re.findall(r'"(\w+)"', match.group(1)):
            plain_read.append((key, name))

    converted_read = []
    for cells in table_rows(read_part, APE_READ_CONVERTED_HEADER):
        keys = re.findall(r'"(\w+)"', cells[0])
        match = re.search(r"`(\w+)TagItem`(?: \((\d+))?", cells[1])
        if not keys or not match or match.group(1) not in types.values():
            fail("unexpected conversion row: " + " | ".join(cells))
        name = match.group(1)
        if match.group(2):
            checked_type(types, name, match.group(2))
        converted_read += [(key, name) for key in keys]

    plain_write = []
    entries = line_starting(write_part, APE_WRITE_PLAIN_INTRO)[len(APE_WRITE_PLAIN_INTRO):]
    for entry in entries.strip().rstrip(".").split(";"):
        match = re.fullmatch(r'\s*(\d+) `(\w+)TagItem` "([^"]+)"\s*', entry)
        if not match:
            fail("unexpected plain write entry: " + entry)
        plain_write.append((checked_type(types, match.group(2), match.group(1)), match.group(3)))

    line = line_starting(write_part, APE_SUPPORTED_INTRO)
    supported = []
    for first, last in re.findall(r"(\d+)(?: to (\d+))?", line.split("order:", 1)[1]):
        supported += range(int(first), int(last or first) + 1)
    declared = int(re.search(r"returns the (\d+) types", line).group(1))

    keys = [key for key, _ in plain_read + converted_read]
    if len(keys) != len(set(keys)):
        fail("an APE index form is listed twice")
    counts = [(len(plain_read), APE_READ_PLAIN_COUNT, "plain read keys"),
              (len(converted_read), APE_READ_CONVERTED_COUNT, "converted read keys"),
              (len(plain_write), APE_WRITE_PLAIN_COUNT, "plain write keys"),
              (len(supported), APE_SUPPORTED_COUNT, "supported types"),
              (declared, APE_SUPPORTED_COUNT, "declared supported types")]
    for found, expected, what in counts:
        if found != expected:
            fail("expected %d APE %s, found %d" % (expected, what, found))
    if supported != sorted(set(supported)):
        fail("the APE supported types are not ascending")
    return plain_read, converted_read, plain_write, [(types[n], n) for n in supported]


def lyrics3_tables(lines, types):
    part = section(lines, "Lyrics3 tag")
    identifiers = [re.fullmatch(r'"(\w{3})"', cells[0]).group(1) for cells in table_rows(part, LYRICS3_IDENTIFIER_HEADER)]
    read_as = {}
    for cells in table_rows(part, LYRICS3_MAPPING_HEADER):
        match = re.fullmatch(r'"(\w{3})"', cells[0])
        if not match:
            continue  # the row of the other identifiers
        # A field read as exactly one item of its own text names that item first; the others
        # (ignored, timed lyrics, covers) have a rule of their own.
        simple = re.fullmatch(r"`(\w+)TagItem`(?: with .*)?", cells[1])
        name = None
        if simple:
            name = simple.group(1)
            if name not in types.values():
                fail("unknown item class " + name)
        read_as[match.group(1)] = name
    if sorted(read_as) != sorted(identifiers):
        fail("the Lyrics3 identifier and mapping tables name different fields")
    line = line_starting(part, LYRICS3_SUPPORTED_INTRO)
    supported = [(checked_type(types, name, number), int(number))
                 for name, number in re.findall(r"`(\w+)TagItem` \((\d+)\)", line)]
    if len(identifiers) != LYRICS3_FIELD_COUNT or len(supported) != LYRICS3_SUPPORTED_COUNT:
        fail("expected %d Lyrics3 fields and %d supported types" % (LYRICS3_FIELD_COUNT, LYRICS3_SUPPORTED_COUNT))
    return [(identifier, read_as[identifier]) for identifier in identifiers], supported


PREAMBLE = """// Generated by tools/transcribe_ape_lyrics3_tables.py from the tables of the tag formats; change the
// tables and run the script again rather than editing this file.
#pragma once

"""


def macro(name, parameters, rows):
    return " \\\n    ".join([f"#define {name}({parameters})"] + rows) + "\n"


def render_ape(plain_read, converted_read, plain_write, supported):
    text = PREAMBLE
    text += "// Index forms of text and link keys whose value becomes the text of an item of the type.\n"
    text += macro("QUAVERO_APE_PLAIN_READ_KEYS", "X", [f'X("{k}", {t})' for k, t in plain_read])
    text += "\n// Index forms with a conversion of their own, by the (first) item type the conversion makes.\n"
    text += macro("QUAVERO_APE_CONVERTED_READ_KEYS", "X", [f'X("{k}", {t})' for k, t in converted_read])
    text += "\n// The key of the one text item a plain group of the type is written as.\n"
    text += macro("QUAVERO_APE_PLAIN_WRITE_KEYS", "X", [f'X({t}, "{k}")' for t, k in plain_write])
    text += "\n// The item types the writer stores, ascending.\n"
    text += macro("QUAVERO_APE_SUPPORTED_TYPES", "X", [f"X({t})" for t, _ in supported])
    return text


def render_lyrics3(fields, supported):
    text = PREAMBLE
    text += "// The identifiers of the fields whose text becomes an item of the type, in upper case.\n"
    text += macro("QUAVERO_LYRICS3_TEXT_FIELDS", "X", [f'X("{i}", {t})' for i, t in fields if t])
    text += "\n// The identifiers of the fields with a rule of their own.\n"
    text += macro("QUAVERO_LYRICS3_OTHER_FIELDS", "X", [f'X("{i}")' for i, t in fields if not t])
    text += "\n// The item types the writer stores, in their fixed order.\n"
    text += macro("QUAVERO_LYRICS3_SUPPORTED_TYPES", "X", [f"X({t})" for t, _ in supported])
    return text


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    lines = pathlib.Path(sys.argv[1]).read_text(encoding="utf-8").splitlines()
    types = item_types(lines)
    APE_HEADER.write_text(render_ape(*ape_tables(lines, types)), encoding="utf-8")
    LYRICS3_HEADER.write_text(render_lyrics3(*lyrics3_tables(lines, types)), encoding="utf-8")


if __name__ == "__main__":
    main()
