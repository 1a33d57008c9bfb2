#!/usr/bin/env python3
"""Transcribes the MP4 tables from the markdown document of the audio containers into
src/tagutil/streamio/Mp4Tables.h: the reading tables of the item boxes (text items, integer items,
freeform names), the MPEG-4 audio sampling frequencies and object type names with the AAC object
types, and the writing table of the tag item types with the supported type list, which must be
exactly the writing table's types plus the two counts written inside the number pairs.

Usage: tools/transcribe_mp4_tables.py MARKDOWN_FILE

Run it again whenever the tables change, and commit the output.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
HEADER = ROOT / "src" / "tagutil" / "streamio" / "Mp4Tables.h"

READING_HEADING = "MP4 tag reading"
ATTRIBUTES_HEADING = "MP4 audio attributes"
ENCODING_HEADING = "MP4 tag item encoding"

TEXT_TABLE_HEADER = "| Box type | Item (`TagItemType`) |"
INTEGER_TABLE_HEADER = "| Box type | Minimum payload | Item |"
FREEFORM_TABLE_HEADER = "| Key | Item |"
NAME_TABLE_HEADER = "| Object type | Short name | Full name |"
ENCODING_TABLE_HEADER = "| Type | Box type or freeform name | How |"
SAMPLE_RATES_INTRO = "- `Mp4StreamIo::_sampleRates`"
AAC_TYPES_INTRO = "The AAC object types, for the codec number:"
SUPPORTED_INTRO = "`supportedTags()` returns, in this order, the types"

TEXT_ROW_COUNT = 26
INTEGER_ROW_COUNT = 12
FREEFORM_ROW_COUNT = 49
SAMPLE_RATE_COUNT = 13
OBJECT_TYPE_COUNT = 46
ENCODING_ROW_COUNT = 88
SUPPORTED_COUNT = 90

# How the payload of an integer item becomes items, by the wording of the table.
INTEGER_CONVERSIONS = [
    ("16-bit value at 2 unless 0", "NumberPair"),
    ("ID3v1 genre name", "Genre"),
    ("(value - 1) / 99.0", "Rating"),
    ("byte at 0 equals 1", "ExplicitContent"),
    ("byte at 0 is not 0", "Flag"),
    ("16-bit value at 0; 0 adds nothing", "NonZeroUInt16"),
    ("16-bit value at 0", "UInt16"),
]
# How a freeform text becomes an item, by the wording of the table.
FREEFORM_CONVERSIONS = [
    ("fromTocString_E", "DiscToc"),
    ("appendNumberString", "NumberPair"),
    ("codeToLanguage", "Language"),
    ("codeToCountry", "Country"),
    ("codeToScript", "Script"),
    ("PartialDateTime", "Date"),
]
# How the items of a type become item boxes, by the wording of the encoding table.
ENCODINGS = [
    ("freeform", "Freeform"),
    ("text", "Text"),
    ("`createArtworkBox_E", "Artwork"),
    ("`createUInt16Box_E` with the low 16 bits of the rating", "Rating"),
    ("`createUInt16Box_E`", "UInt16"),
    ("`createByteBox_E` with 1 for true, 2 for false", "ExplicitContent"),
    ("`createByteBox_E` with 1 or 0", "Flag"),
    ("number pair", "NumberPair"),
    ("`createReverseDnsBox_E(description, text)`", "Described"),
]
# The rows whose "How" says "see below": the special cases, by type.
SPECIAL_ENCODINGS = {
    "Artist": "Artists",
    "DiscToc": "DiscToc",
    "UnknownMp4Data": "UnknownData",
    "UnknownMp4String": "UnknownString",
}


def fail(message):
    sys.exit("transcribe_mp4_tables: " + message)


def part_lines(lines, heading):
    """The lines of the Part whose heading ends with the given title."""
    for index, line in enumerate(lines):
        if line.startswith("# Part ") and line.endswith(": " + heading):
            end = index + 1
            while end < len(lines) and not lines[end].startswith("# "):
                end += 1
            return lines[index + 1:end]
    fail("Part not found: " + heading)


def table_rows(lines, header_start):
    for index, line in enumerate(lines):
        if line.startswith(header_start):
            rows = []
            for row in lines[index + 2:]:
                if not row.startswith("|"):
                    break
                rows.append([cell.strip() for cell in row.strip().strip("|").split("|")])
            return rows
    fail("table not found: " + header_start)


def line_starting(lines, intro):
    for line in lines:
        if line.startswith(intro):
            return line
    fail("line not found: " + intro)


def quoted(cell):
    return re.findall(r'"([^"]*)"', cell)


def item_types(cell):
    """The (name, number) pairs of the tag item types named in a cell, in order."""
    return [(name, int(number)) for name, number in re.findall(r"\b([A-Z]\w+) \((\d+)\)", cell)]


def number_list(text):
    """The numbers of an enumeration such as "0 to 16, 18, 20 and 21"."""
    result = []
    for part in re.split(r",\s*|\s+and\s+", text.strip().rstrip(":.")):
        match = re.fullmatch(r"(\d+) to (\d+)", part.strip())
        if match:
            result.extend(range(int(match.group(1)), int(match.group(2)) + 1))
        elif part.strip():
            result.append(int(part.strip()))
    return result


def c_string(text):
    """A C string literal of the Latin-1 bytes of text. A hex escape ("\\xA9") takes every hex digit
    after it, so the literal is closed and opened again behind one."""
    literal = ""
    escaped = False
    for char in text:
        code = ord(char)
        if code > 0xFF:
            fail("not Latin-1: " + text)
        if code < 0x20 or code > 0x7E:
            literal += "\\x%02X" % code
            escaped = True
            continue
        if escaped and char in "0123456789abcdefABCDEF":
            literal += '" "'
        escaped = False
        literal += "\\" + char if char in '"\\' else char
    return '"' + literal + '"'


def text_rows(lines):
    result = []
    for box_cell, item_cell in table_rows(lines, TEXT_TABLE_HEADER):
        types = item_types(item_cell)
        if len(types) != 1:
            fail("one item type expected: " + item_cell)
        for box_type in quoted(box_cell):
            result.append((box_type, types[0][0]))
    if len({box for box, _ in result}) != len(result):
        fail("a box type appears twice in the text item table")
    if len(table_rows(lines, TEXT_TABLE_HEADER)) != TEXT_ROW_COUNT:
        fail("text item table has %d rows" % len(table_rows(lines, TEXT_TABLE_HEADER)))
    return result


def integer_rows(lines):
    result = []
    rows = table_rows(lines, INTEGER_TABLE_HEADER)
    for box_cell, minimum_cell, item_cell in rows:
        types = item_types(item_cell)
        if not types:
            fail("no item type: " + item_cell)
        conversion = next((value for words, value in INTEGER_CONVERSIONS if words in item_cell), None)
        if conversion is None:
            fail("unknown integer conversion: " + item_cell)
        second = types[1][0] if len(types) > 1 else types[0][0]
        result.append((quoted(box_cell)[0], int(minimum_cell), types[0][0], second, conversion))
    if len(result) != INTEGER_ROW_COUNT:
        fail("integer item table has %d rows" % len(result))
    return result


def freeform_rows(lines):
    result = []
    rows = table_rows(lines, FREEFORM_TABLE_HEADER)
    for key_cell, item_cell in rows:
        types = item_types(item_cell)
        if not types:
            fail("no item type: " + item_cell)
        conversion = next((value for words, value in FREEFORM_CONVERSIONS if words in item_cell), "Text")
        keys = quoted(key_cell)
        for key in keys:
            if not re.fullmatch(r"[a-z0-9]+", key):
                fail("key not in index form: " + key)
        second = types[1][0] if len(types) > 1 else types[0][0]
        result.append((keys, types[0][0], second, conversion))
    if len(result) != FREEFORM_ROW_COUNT:
        fail("freeform name table has %d rows" % len(result))
    return result


def sample_rates(lines):
    line = line_starting(lines, SAMPLE_RATES_INTRO)
    rates = [int(number) for number in re.findall(r"\b(\d{4,5})\b", line.split("): ", 1)[1])]
    if len(rates) != SAMPLE_RATE_COUNT:
        fail("%d sample rates" % len(rates))
    return rates


def object_type_names(lines):
    result = []
    for index, (number_cell, short_cell, full_cell) in enumerate(table_rows(lines, NAME_TABLE_HEADER)):
        if int(number_cell) != index:
            fail("object types out of order at " + number_cell)
        short = quoted(short_cell)
        full = quoted(full_cell)
        result.append((short[0] if short else "", full[0] if full else ""))
    if len(result) != OBJECT_TYPE_COUNT:
        fail("%d object type names" % len(result))
    return result


def aac_object_types(lines):
    return number_list(line_starting(lines, AAC_TYPES_INTRO)[len(AAC_TYPES_INTRO):])


def encoding_rows(lines):
    result = []
    for type_cell, names_cell, how_cell in table_rows(lines, ENCODING_TABLE_HEADER):
        match = re.fullmatch(r"(\d+) (\w+)", type_cell)
        if not match:
            fail("type expected: " + type_cell)
        number, name = int(match.group(1)), match.group(2)
        if how_cell == "see below":
            if name not in SPECIAL_ENCODINGS:
                fail("unknown special case: " + name)
            encoding = SPECIAL_ENCODINGS[name]
        else:
            encoding = next((value for words, value in ENCODINGS if how_cell.startswith(words)), None)
            if encoding is None:
                fail("unknown encoding: " + how_cell)
        names = quoted(names_cell)
        if encoding in ("UnknownData", "UnknownString", "Described"):
            names = []
        elif not names:
            fail("no box type or name in row: " + type_cell)
        result.append((number, name, names, encoding))
    if len(result) != ENCODING_ROW_COUNT:
        fail("encoding table has %d rows" % len(result))
    return result


def supported_types(lines):
    line = line_starting(lines, SUPPORTED_INTRO)
    numbers = number_list(line[len(SUPPORTED_INTRO):].split(":", 1)[0])
    if len(numbers) != SUPPORTED_COUNT:
        fail("%d supported types" % len(numbers))
    return numbers


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    lines = pathlib.Path(sys.argv[1]).read_text(encoding="utf-8").splitlines()
    reading = part_lines(lines, READING_HEADING)
    attributes = part_lines(lines, ATTRIBUTES_HEADING)
    encoding = part_lines(lines, ENCODING_HEADING)

    texts = text_rows(reading)
    integers = integer_rows(reading)
    freeforms = freeform_rows(reading)
    rates = sample_rates(attributes)
    names = object_type_names(attributes)
    aac_types = aac_object_types(attributes)
    encodings = encoding_rows(encoding)
    supported = supported_types(encoding)
    written = sorted(number for number, _, _, _ in encodings)
    if sorted(set(written) | {28, 106}) != supported:
        fail("the supported type list is not the encoding table plus the two counts")

    out = []
    out.append("// Generated by tools/transcribe_mp4_tables.py from the MP4 tables of the audio containers;")
    out.append("// change the tables and run the script again rather than editing this file.")
    out.append("#pragma once")
    out.append("")
    out.append('#include "tagutil/TagItemType.h"')
    out.append("")
    out.append("#include <array>")
    out.append("")
    out.append("// Box types are the Latin-1 bytes of the header (\"\\xA9\" is the \"©\" of \"©nam\").")
    out.append("")
    out.append("// A text item box (type indicator 1) and the item its text becomes.")
    out.append("struct Mp4TextItemRow")
    out.append("{")
    out.append("    const char *boxType;")
    out.append("    TagItemType type;")
    out.append("};")
    out.append("")
    out.append("// How the payload of a binary or integer item box becomes items.")
    out.append("enum class Mp4IntegerConversion {")
    for member in dict.fromkeys(value for _, value in INTEGER_CONVERSIONS):
        out.append("    %s," % member)
    out.append("};")
    out.append("")
    out.append("// A binary or integer item box (type indicator 0 or 21): the fewest payload bytes it needs,")
    out.append("// the item and, for a number pair, the count item.")
    out.append("struct Mp4IntegerItemRow")
    out.append("{")
    out.append("    const char *boxType;")
    out.append("    int minimumPayload;")
    out.append("    TagItemType type;")
    out.append("    TagItemType secondType;")
    out.append("    Mp4IntegerConversion conversion;")
    out.append("};")
    out.append("")
    out.append("// How the text of a freeform item box becomes an item.")
    out.append("enum class Mp4FreeformConversion {")
    out.append("    Text,")
    for member in dict.fromkeys(value for _, value in FREEFORM_CONVERSIONS):
        out.append("    %s," % member)
    out.append("};")
    out.append("")
    out.append("// A freeform item name by its index form (letters and digits, lower case); keys separated by")
    out.append("// \"|\". secondType is the count of a number pair, else the type again.")
    out.append("struct Mp4FreeformItemRow")
    out.append("{")
    out.append("    const char *keys;")
    out.append("    TagItemType type;")
    out.append("    TagItemType secondType;")
    out.append("    Mp4FreeformConversion conversion;")
    out.append("};")
    out.append("")
    out.append("// The short and full name of an MPEG-4 audio object type.")
    out.append("struct Mp4AudioObjectTypeNames")
    out.append("{")
    out.append("    const char *shortName;")
    out.append("    const char *fullName;")
    out.append("};")
    out.append("")
    out.append("// How the items of a tag item type become item boxes when a tag is written.")
    out.append("enum class Mp4ItemEncoding {")
    members = list(dict.fromkeys([value for _, value in ENCODINGS] + list(SPECIAL_ENCODINGS.values())))
    for member in members:
        out.append("    %s," % member)
    out.append("};")
    out.append("")
    out.append("// A row of the writing table, in ascending type order: the box types or freeform names (separated")
    out.append("// by \"|\"; none where the item supplies them) and the encoding.")
    out.append("struct Mp4ItemEncodingRow")
    out.append("{")
    out.append("    TagItemType type;")
    out.append("    const char *names;")
    out.append("    Mp4ItemEncoding encoding;")
    out.append("};")
    out.append("")

    def array(kind, name, rows):
        out.append("inline const std::array<%s, %d> &%s()" % (kind, len(rows), name))
        out.append("{")
        out.append("    static const std::array<%s, %d> rows{{" % (kind, len(rows)))
        for row in rows:
            out.append("        %s," % row)
        out.append("    }};")
        out.append("    return rows;")
        out.append("}")
        out.append("")

    array("Mp4TextItemRow", "mp4TextItemRows",
          ["{%s, TagItemType::%s}" % (c_string(box), name) for box, name in texts])
    array("Mp4IntegerItemRow", "mp4IntegerItemRows",
          ["{%s, %d, TagItemType::%s, TagItemType::%s, Mp4IntegerConversion::%s}" % (c_string(box), minimum, first,
                                                                                     second, conversion)
           for box, minimum, first, second, conversion in integers])
    array("Mp4FreeformItemRow", "mp4FreeformItemRows",
          ["{%s, TagItemType::%s, TagItemType::%s, Mp4FreeformConversion::%s}" % (c_string("|".join(keys)), first,
                                                                                  second, conversion)
           for keys, first, second, conversion in freeforms])
    array("int", "mp4SampleRateRows", [str(rate) for rate in rates])
    array("Mp4AudioObjectTypeNames", "mp4AudioObjectTypeNameRows",
          ["{%s, %s}" % (c_string(short), c_string(full)) for short, full in names])
    array("int", "mp4AacObjectTypeRows", [str(number) for number in aac_types])
    array("Mp4ItemEncodingRow", "mp4ItemEncodingRows",
          ["{TagItemType::%s, %s, Mp4ItemEncoding::%s}" % (name, c_string("|".join(names_)), encoding)
           for _, name, names_, encoding in encodings])
    array("int", "mp4SupportedTagTypeRows", [str(number) for number in supported])
    HEADER.write_text("\n".join(out), encoding="utf-8")


if __name__ == "__main__":
    main()
