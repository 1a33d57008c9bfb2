#!/usr/bin/env python3
"""Transcribes the tables of the ASF container from the markdown design document of the audio
containers into src/tagutil/streamio/AsfUuidTable.h (the object GUIDs: name, text form and the numeric
fields of each) and src/tagutil/streamio/AsfTables.h:

- the three attribute reading tables (text, byte-array and number attributes: normalised keys to
  tag item types and the conversion of the value);
- the codec table of the audio attributes (format tag to codec names, number and types);
- the attribute names under which the writer stores the item types written as plain text.

Usage: tools/transcribe_asf_tables.py MARKDOWN_FILE

Run it again whenever the tables change, and commit the output.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
HEADER = ROOT / "src" / "tagutil" / "streamio" / "AsfTables.h"
UUID_HEADER = ROOT / "src" / "tagutil" / "streamio" / "AsfUuidTable.h"

UUID_ROW_COUNT = 14
TEXT_ROW_COUNT = 80
BYTES_ROW_COUNT = 6
NUMBER_ROW_COUNT = 11
CODEC_ROW_COUNT = 7
NAME_ROW_COUNT = 66

TEXT_CONVERSIONS = [
    ("text; empty description; language `QLocale::English`", "LocalizedText"),
    ("text as a base-10 int", "Integer"),
    ("base-10 int as for Bpm, plus 1", "IntegerPlusOne"),
    ("base-10 int as for Bpm", "Integer"),
    ("country of ", "Country"),
    ("language of ", "Language"),
    ("script of ", "Script"),
    ("one item per name that `Id3v2TagIo::parseGenre", "Genre"),
    ("`DiscTocTagItem::fromTocString_E", "DiscToc"),
    ("`PartialDateTime(text, ", "Date"),
    ("true when `StringUtil::indexString(text)` contains", "Explicit"),
    ("`AudioTag::appendNumberString", "NumberPair"),
    ("text", "Text"),
]
BYTES_CONVERSIONS = [
    ("the whole value is the image", "BannerImage"),
    ("byte: time stamp format", "SynchronizedLyrics"),
    ("`DiscTocTagItem::fromBytes_E", "DiscToc"),
    ("byte: picture type", "Picture"),
    ("description text, then the", "DescribedText"),
]
NUMBER_CONVERSIONS = [
    ("taken and dropped", "Drop"),
    ("v / 10000", "Duration"),
    ("1601-01-01", "FileTime"),
    ("v ≠ 0", "Flag"),
    ("nothing when v ≤ 0", "Rating"),
    ("v + 1", "PlusOne"),
    ("v", "Value"),
]
COMPRESSION = {"0": "Lossy", "1": "Lossless", "2": "Unknown"}
BITRATE = {"0": "Constant", "1": "Variable"}
CODECS = {"0": "MpegAudio", "7": "WindowsMediaAudio", "14": "Pcm"}


def fail(message):
    sys.exit("transcribe_asf_tables: " + message)


def part_lines(lines, number):
    """The lines of the Part with the given number, up to the next Part."""
    start = next((i for i, line in enumerate(lines) if line.startswith("# Part %s:" % number)), None)
    if start is None:
        fail("Part not found: " + number)
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("# ")), len(lines))
    return lines[start:end]


def table_rows(lines, header):
    """The data rows of the first table whose header line is header, split into cells."""
    for index, line in enumerate(lines):
        if line.strip() == header:
            rows = []
            for row in lines[index + 2:]:
                if not row.strip().startswith("|"):
                    break
                rows.append([cell.strip() for cell in row.strip().strip("|").split("|")])
            return rows
    fail("table not found: " + header)


def quoted(cell):
    return re.findall(r'"([^"]*)"', cell)


def item_types(cell):
    """The (name, number) pairs of a cell such as "DiscNumber (30), and DiscCount (28)"."""
    return [(name, int(number)) for name, number in re.findall(r"`?(\w+)`? \((\d+)\)", cell)]


def conversion(cell, table, what):
    for prefix, member in table:
        if cell.startswith(prefix):
            return member
    fail("unknown %s conversion: %s" % (what, cell))


def keys_of(cell):
    keys = quoted(cell)
    if not keys:
        fail("no keys in row: " + cell)
    for key in keys:
        if not re.fullmatch(r"[a-z0-9]+", key):
            fail("key not in normalised form: " + key)
    return keys


def uuid_rows(part):
    rows = []
    for constant, text, _ in table_rows(part, "| Constant | Text form | ASF object |"):
        name = re.fullmatch(r"`AsfUuids::(\w+)`", constant).group(1)
        if not re.fullmatch(r"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}", text):
            fail("not a GUID text form: " + text)
        rows.append((name, text))
    if len(rows) != UUID_ROW_COUNT:
        fail("GUID table has %d rows, expected %d" % (len(rows), UUID_ROW_COUNT))
    return rows


def attribute_rows(part, header, table, count, what):
    rows = []
    for keys_cell, item_cell, value_cell in table_rows(part, header):
        member = conversion(value_cell, table, what)
        types = item_types(item_cell)
        if not types:
            if item_cell != "none" or member != "Drop":
                fail("no item type in row: " + item_cell)
            types = [("UnknownAsfData", 110)]
        second = types[1][0] if len(types) > 1 else types[0][0]
        rows.append((keys_of(keys_cell), types[0][0], second, member))
    if len(rows) != count:
        fail("%s table has %d rows, expected %d" % (what, len(rows), count))
    return rows


def codec_rows(part):
    rows = []
    header = "| Format tag | Codec name | Codec full name | Codec number | Compression type | Bitrate type |"
    for tags_cell, name_cell, full_cell, number_cell, compression_cell, bitrate_cell in table_rows(part, header):
        if tags_cell.startswith("any other"):
            tags = [-1]
        else:
            tags = [int(tag, 16) for tag in re.findall(r"0x[0-9A-Fa-f]{4}", tags_cell)]
        name = (quoted(name_cell) or [""])[0]
        full = (quoted(full_cell) or [""])[0]
        compression = COMPRESSION[compression_cell.split()[0]]
        bitrate = BITRATE[bitrate_cell.split()[0]]
        codec = CODECS[number_cell]
        for tag in tags:
            rows.append((tag, name, full, codec, compression, bitrate))
    if len(table_rows(part, header)) != CODEC_ROW_COUNT:
        fail("codec table has %d rows, expected %d" % (len(table_rows(part, header)), CODEC_ROW_COUNT))
    if rows[-1][0] != -1:
        fail("the codec table must end with the row of any other format tag")
    return rows


def name_rows(part):
    rows = []
    for type_cell, name_cell in table_rows(part, "| Type | Attribute name |"):
        types = item_types(type_cell)
        names = quoted(name_cell)
        if len(types) != 1 or len(names) != 1:
            fail("malformed name row: %s | %s" % (type_cell, name_cell))
        rows.append((types[0][0], types[0][1], names[0]))
    if len(rows) != NAME_ROW_COUNT:
        fail("name table has %d rows, expected %d" % (len(rows), NAME_ROW_COUNT))
    if [number for _, number, _ in rows] != sorted(number for _, number, _ in rows):
        fail("the name table is not in ascending type order")
    return rows


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def uuid_fields(text):
    digits = text.replace("-", "")
    fields = ["0x" + digits[0:8], "0x" + digits[8:12], "0x" + digits[12:16]]
    fields += ["0x" + digits[i:i + 2] for i in range(16, 32, 2)]
    return ", ".join(fields)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    lines = pathlib.Path(sys.argv[1]).read_text(encoding="utf-8").splitlines()
    tree = part_lines(lines, "5.130")
    mapping = part_lines(lines, "5.133")
    audio = part_lines(lines, "5.137")
    encoding = part_lines(lines, "5.138")

    uuids = uuid_rows(tree)
    texts = attribute_rows(mapping, "| Keys | Item (TagItemType) | Value |", TEXT_CONVERSIONS, TEXT_ROW_COUNT, "text")
    bytes_rows = attribute_rows(mapping, "| Keys | Item | Value layout and rule |", BYTES_CONVERSIONS,
                                BYTES_ROW_COUNT, "byte-array")
    numbers = attribute_rows(mapping, "| Keys | Item | Value |", NUMBER_CONVERSIONS, NUMBER_ROW_COUNT, "number")
    codecs = codec_rows(audio)
    names = name_rows(encoding)

    ids = []
    ids.append("// Generated by tools/transcribe_asf_tables.py from the GUID table of the ASF container; change the")
    ids.append("// table and run the script again rather than editing this file.")
    ids.append("#pragma once")
    ids.append("")
    ids.append("// The object GUIDs: X(name, text form, the eleven numeric fields of QUuid).")
    ids.append("#define QUAVERO_ASF_UUIDS(X) \\")
    for index, (name, text) in enumerate(uuids):
        end = " \\" if index + 1 < len(uuids) else ""
        ids.append("    X(%s, %s, %s)%s" % (name, c_string(text), uuid_fields(text), end))
    ids.append("")
    UUID_HEADER.write_text("\n".join(ids), encoding="utf-8")

    out = []
    out.append("// Generated by tools/transcribe_asf_tables.py from the tables of the ASF container; change the")
    out.append("// tables and run the script again rather than editing this file.")
    out.append("#pragma once")
    out.append("")
    out.append('#include "tagutil/AudioAttributes.h"')
    out.append('#include "tagutil/TagItemType.h"')
    out.append("")
    out.append("#include <array>")
    out.append("")
    out.append("// How the value of a text attribute becomes tag items.")
    out.append("enum class AsfTextConversion {")
    for member in dict.fromkeys(member for _, member in TEXT_CONVERSIONS):
        out.append("    %s," % member)
    out.append("};")
    out.append("")
    out.append("// How the value of a byte-array attribute becomes a tag item.")
    out.append("enum class AsfBytesConversion {")
    for member in dict.fromkeys(member for _, member in BYTES_CONVERSIONS):
        out.append("    %s," % member)
    out.append("};")
    out.append("")
    out.append("// How the number of a BOOL, DWORD, QWORD or WORD attribute becomes a tag item.")
    out.append("enum class AsfNumberConversion {")
    for member in dict.fromkeys(member for _, member in NUMBER_CONVERSIONS):
        out.append("    %s," % member)
    out.append("};")
    out.append("")
    out.append("// One row of a reading table: the keys (letters and digits of the attribute name, lower case,")
    out.append("// separated by blanks), the item type, the second type of a number pair (else the type again)")
    out.append("// and the conversion. A dropped number row names UnknownAsfData but makes no item.")
    out.append("template <class Conversion>")
    out.append("struct AsfReadAttribute")
    out.append("{")
    out.append("    const char *keys;")
    out.append("    TagItemType type;")
    out.append("    TagItemType secondType;")
    out.append("    Conversion conversion;")
    out.append("};")
    out.append("")
    for function, enum, rows in (("asfTextAttributes", "AsfTextConversion", texts),
                                 ("asfBytesAttributes", "AsfBytesConversion", bytes_rows),
                                 ("asfNumberAttributes", "AsfNumberConversion", numbers)):
        kind = "std::array<AsfReadAttribute<%s>, %d>" % (enum, len(rows))
        out.append("inline const %s &%s()" % (kind, function))
        out.append("{")
        out.append("    static const %s rows{{" % kind)
        for keys, first, second, member in rows:
            out.append("        {%s, TagItemType::%s, TagItemType::%s, %s::%s},"
                       % (c_string(" ".join(keys)), first, second, enum, member))
        out.append("    }};")
        out.append("    return rows;")
        out.append("}")
        out.append("")
    out.append("// One codec by its WAVEFORMATEX format tag; the last row (format tag -1) stands for every other.")
    out.append("struct AsfCodec")
    out.append("{")
    out.append("    int formatTag;")
    out.append("    const char *name;")
    out.append("    const char *fullName;")
    out.append("    AudioCodecType codec;")
    out.append("    CompressionType compressionType;")
    out.append("    BitrateType bitrateType;")
    out.append("};")
    out.append("")
    out.append("inline const std::array<AsfCodec, %d> &asfCodecs()" % len(codecs))
    out.append("{")
    out.append("    static const std::array<AsfCodec, %d> rows{{" % len(codecs))
    for tag, name, full, codec, compression, bitrate in codecs:
        out.append("        {%s, %s, %s, AudioCodecType::%s, CompressionType::%s, BitrateType::%s},"
                   % ("-1" if tag < 0 else "0x%04X" % tag, c_string(name), c_string(full), codec, compression,
                      bitrate))
    out.append("    }};")
    out.append("    return rows;")
    out.append("}")
    out.append("")
    out.append("// The attribute name of each item type that the writer stores as plain text, in ascending type")
    out.append("// order.")
    out.append("struct AsfAttributeName")
    out.append("{")
    out.append("    TagItemType type;")
    out.append("    const char *name;")
    out.append("};")
    out.append("")
    out.append("inline const std::array<AsfAttributeName, %d> &asfTextAttributeNames()" % len(names))
    out.append("{")
    out.append("    static const std::array<AsfAttributeName, %d> rows{{" % len(names))
    for type_name, _, name in names:
        out.append("        {TagItemType::%s, %s}," % (type_name, c_string(name)))
    out.append("    }};")
    out.append("    return rows;")
    out.append("}")
    out.append("")
    HEADER.write_text("\n".join(out), encoding="utf-8")


if __name__ == "__main__":
    main()
