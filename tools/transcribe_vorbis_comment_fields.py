#!/usr/bin/env python3
"""Transcribes the Vorbis comment field tables from the markdown document of the tag formats into
src/tagutil/tagio/VorbisCommentFieldTable.h: the reading table (normalised field keys to tag item
types and conversions), the writing table (tag item types to fixed field names and value forms) and
the list of supported tag item types, which must be exactly the types of the writing table.

Usage: tools/transcribe_vorbis_comment_fields.py MARKDOWN_FILE

Run it again whenever the tables change, and commit the output.
"""

import pathlib
import re
import sys

# The markdown table reader of the tag item type transcription, which lives in the same folder.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from transcribe_tag_item_types import table_rows  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
HEADER = ROOT / "src" / "tagutil" / "tagio" / "VorbisCommentFieldTable.h"

READ_TABLE_HEADER = "| Keys | Item (TagItemType) | Conversion |"
WRITE_TABLE_HEADER = "| Type | Item | Field names | Value |"
SUPPORTED_INTRO = "Supported item types (`supportedTags`"

READ_ROW_COUNT = 83
WRITE_ROW_COUNT = 79

CONVERSIONS = {
    "text": "Text",
    "free text": "FreeText",
    "described text": "DescribedText",
    "integer": "Integer",
    "number pair": "NumberPair",
    "date": "Date",
    "flag": "Flag",
    "rating": "Rating",
    "performer": "Performer",
    "language code": "LanguageCode",
    "country code": "CountryCode",
    "script code": "ScriptCode",
    "disc TOC": "DiscToc",
    "embedded cover": "EmbeddedCover",
    "linked cover": "LinkedCover",
    "picture block": "PictureBlock",
}
GAIN_MEMBERS = {
    "album gain": "AlbumGain",
    "album peak": "AlbumPeak",
    "track gain": "TrackGain",
    "track peak": "TrackPeak",
}
VALUE_FORMS = {
    "item text": "ItemText",
    "item text (description and language are not written)": "ItemText",
    "item text under each name": "ItemText",
    "artists (below)": "Artists",
    "album covers (below)": "Covers",
    "performers (below)": "Performers",
    "described item (below)": "Described",
    "replay gain (below)": "ReplayGain",
}


def fail(message):
    sys.exit("transcribe_vorbis_comment_fields: " + message)


def type_name(class_name):
    if not class_name.endswith("TagItem"):
        fail("not a tag item class: " + class_name)
    return class_name[: -len("TagItem")]


def item_types(cell):
    """The (class, number) pairs named in a cell, in order."""
    return [(type_name(name), int(number)) for name, number in re.findall(r"`(\w+)` \((\d+)\)", cell)]


def quoted(cell):
    return re.findall(r'"([^"]*)"', cell)


def read_rows(lines):
    result = []
    for keys_cell, item_cell, conversion_cell in table_rows(lines, READ_TABLE_HEADER):
        types = item_types(item_cell)
        if not types:
            fail("no item type in row: " + item_cell)
        prefix = False
        if keys_cell.startswith("every key beginning with"):
            keys = quoted(keys_cell)
            prefix = True
        elif keys_cell.startswith("any other key"):
            keys = []
        else:
            keys = quoted(keys_cell)
            if not keys:
                fail("no keys in row: " + keys_cell)
        if conversion_cell == "gain":
            member = next((v for k, v in GAIN_MEMBERS.items() if item_cell.startswith(k)), None)
            if member is None:
                fail("unknown gain member: " + item_cell)
            conversion = member
        elif conversion_cell in CONVERSIONS:
            conversion = CONVERSIONS[conversion_cell]
        else:
            fail("unknown conversion: " + conversion_cell)
        for key in keys:
            if not re.fullmatch(r"[a-z0-9]+", key):
                fail("key not in normalised form: " + key)
        second = types[1][0] if len(types) > 1 else types[0][0]
        result.append((keys, prefix, types[0][0], second, conversion))
    if len(result) != READ_ROW_COUNT:
        fail("reading table has %d rows, expected %d" % (len(result), READ_ROW_COUNT))
    return result


def write_rows(lines):
    result = []
    for number_cell, item_cell, names_cell, value_cell in table_rows(lines, WRITE_TABLE_HEADER):
        name = type_name(re.fullmatch(r"`(\w+)`", item_cell).group(1))
        if value_cell not in VALUE_FORMS:
            fail("unknown value form: " + value_cell)
        names = quoted(names_cell)
        form = VALUE_FORMS[value_cell]
        if form in ("Covers", "Described"):
            names = []
        elif not names:
            fail("no field names in row: " + names_cell)
        result.append((int(number_cell), name, names, form))
    if len(result) != WRITE_ROW_COUNT:
        fail("writing table has %d rows, expected %d" % (len(result), WRITE_ROW_COUNT))
    return result


def supported_types(lines):
    for line in lines:
        if line.startswith(SUPPORTED_INTRO):
            return [(type_name(name), int(number)) for number, name in re.findall(r"(\d+) `(\w+)`", line)]
    fail("supported type list not found")


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    lines = pathlib.Path(sys.argv[1]).read_text(encoding="utf-8").splitlines()
    reads = read_rows(lines)
    writes = write_rows(lines)
    supported = supported_types(lines)
    if [(name, number) for number, name, _, _ in writes] != supported:
        fail("the supported type list differs from the writing table")

    out = []
    out.append("// Generated by tools/transcribe_vorbis_comment_fields.py from the field tables of the Vorbis")
    out.append("// comment format; change the tables and run the script again rather than editing this file.")
    out.append("#pragma once")
    out.append("")
    out.append('#include "tagutil/TagItemType.h"')
    out.append("")
    out.append("#include <array>")
    out.append("")
    out.append("// How the value of a read comment becomes tag items.")
    out.append("enum class VorbisCommentConversion {")
    members = list(dict.fromkeys(list(CONVERSIONS.values()) + list(GAIN_MEMBERS.values())))
    for member in members:
        out.append("    %s," % member)
    out.append("};")
    out.append("")
    out.append("// How the items of one type become comments when a tag is written.")
    out.append("enum class VorbisCommentValueForm {")
    for member in dict.fromkeys(VALUE_FORMS.values()):
        out.append("    %s," % member)
    out.append("};")
    out.append("")
    out.append("// One row of the reading table: the field keys (letters and digits of the field name, lower")
    out.append("// case, separated by blanks) that lead to an item type. With keyPrefix the row takes every key")
    out.append("// that begins with its key; a row without keys takes every key that no other row takes.")
    out.append("// secondType is the count type of a number pair, else the type again.")
    out.append("struct VorbisCommentReadField")
    out.append("{")
    out.append("    const char *keys;")
    out.append("    bool keyPrefix;")
    out.append("    TagItemType type;")
    out.append("    TagItemType secondType;")
    out.append("    VorbisCommentConversion conversion;")
    out.append("};")
    out.append("")
    out.append("// One row of the writing table, in ascending type order: the fixed field names (separated by")
    out.append("// blanks, each written in turn) and the value form. Covers and described items have no fixed")
    out.append("// name.")
    out.append("struct VorbisCommentWriteField")
    out.append("{")
    out.append("    TagItemType type;")
    out.append("    const char *fieldNames;")
    out.append("    VorbisCommentValueForm form;")
    out.append("};")
    out.append("")
    out.append("inline const std::array<VorbisCommentReadField, %d> &vorbisCommentReadFields()" % len(reads))
    out.append("{")
    out.append("    static const std::array<VorbisCommentReadField, %d> fields{{" % len(reads))
    for keys, prefix, first, second, conversion in reads:
        out.append("        {%s, %s, TagItemType::%s, TagItemType::%s, VorbisCommentConversion::%s},"
                   % (c_string(" ".join(keys)), "true" if prefix else "false", first, second, conversion))
    out.append("    }};")
    out.append("    return fields;")
    out.append("}")
    out.append("")
    out.append("inline const std::array<VorbisCommentWriteField, %d> &vorbisCommentWriteFields()" % len(writes))
    out.append("{")
    out.append("    static const std::array<VorbisCommentWriteField, %d> fields{{" % len(writes))
    for number, name, names, form in writes:
        out.append("        {TagItemType::%s, %s, VorbisCommentValueForm::%s}," % (name, c_string(" ".join(names)), form))
    out.append("    }};")
    out.append("    return fields;")
    out.append("}")
    out.append("")
    HEADER.write_text("\n".join(out), encoding="utf-8")


if __name__ == "__main__":
    main()
