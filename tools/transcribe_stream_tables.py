#!/usr/bin/env python3
"""Transcribes the stream type table, the stream type display names, the ID3v1 genre table and the
display names of the tag format options from the markdown design document of the tag model.

Usage: tools/transcribe_stream_tables.py MARKDOWN_FILE

Writes src/tagutil/AudioStreamTable.h, src/tagutil/tagio/Id3v1GenreTable.h and
src/tagutil/tagio/TagFormatOptionNames.h, and adds a catalogue entry to
src/tagutil/translations/tagutil.xml for every display name that has none yet. Message ids stay
stable: an id already in a generated header is kept, a new text gets a fresh random id, and one
English text has one id within these tables. Run it again whenever the tables change and commit
every output.
"""

import pathlib
import re
import secrets
import sys

# The markdown helpers of the tag model's other transcription.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from transcribe_tag_model_names import escape, quoted, section, table_after  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
STREAM_HEADER = ROOT / "src/tagutil/AudioStreamTable.h"
GENRE_HEADER = ROOT / "src/tagutil/tagio/Id3v1GenreTable.h"
OPTION_HEADER = ROOT / "src/tagutil/tagio/TagFormatOptionNames.h"
CATALOGUE = ROOT / "src/tagutil/translations/tagutil.xml"
ANCHOR = "\t<!-- display names of the stream types and of the tag format options -->\n"

# The full name of the TAK format, which the table leaves to us.
TAK_NAME = "Tom's lossless Audio Kompressor"

TAG_TYPES = {"ID3v1": 2, "ID3v2": 3, "Lyrics3": 4, "APE": 5, "Vorbis comment": 6,
             "ASF metadata": 7, "MP4 metadata": 8, "RIFF metadata": 9, "AIFF metadata": 10}
UPDATE_TYPES = {"save": 0, "keep": 1, "remove": 2}
STREAM_TYPE_NAMES = ["Other", "Mpeg", "Ogg", "Flac", "Speex", "Asf", "Mp4", "MonkeysAudio", "MusePack",
                     "WavPack", "OptimFrog", "Tak", "TrueAudio", "Riff", "Aiff", "Matroska", "RawAac"]


def names(cell):
    return [n.strip().strip("`") for n in cell.split(",") if n.strip() and n.strip() != "none"]


def stream_table(part):
    rows = []
    for cells in table_after(part, "| # | type | suffixes |"):
        number, type_cell, suffixes, ios, codec, written = cells
        stream_type = int(type_cell.split()[0])
        tags = []
        for entry in names(written):
            tag, update = entry.rsplit(" ", 1)
            tags.append((TAG_TYPES[tag], UPDATE_TYPES[update]))
        rows.append({"type": stream_type, "suffixes": names(suffixes), "ios": names(ios),
                     "codec": (names(codec) or [""])[0], "written": tags})
    # The same written tag types are also given as numbers; both forms must agree.
    numbers = re.search(r"As numbers, the written tag types are \(tag type:update type\): (.*)\.", part).group(1)
    as_numbers = {}
    for group in numbers.split("; "):
        label, pairs = re.match(r"(.*?) (\d+:\d.*)", group).groups()
        value = [tuple(int(x) for x in p.split(":")) for p in pairs.split(", ")]
        for name in label.split(", "):
            as_numbers[name] = value
    labels = {1: "MPEG", 2: "Ogg", 3: "FLAC", 4: "Speex", 5: "ASF", 6: "MP4", 7: "Monkey's Audio",
              8: "MusePack", 9: "WavPack", 10: "OptimFROG", 11: "TAK", 12: "True Audio", 13: "RIFF",
              14: "AIFF", 16: "raw AAC"}
    for row in rows:
        if row["type"] in labels and as_numbers[labels[row["type"]]] != row["written"]:
            raise SystemExit("written tag types disagree for stream type %d" % row["type"])
    return rows


def stream_type_names(part):
    result = []
    for value, text in table_after(part, "Display names of `AudioStreamType`"):
        result.append((int(value), TAK_NAME if int(value) == 11 else quoted(text)))
    return result


def genres(part):
    paragraph = re.search(r"^0 \"Blues\".*$", part, re.M).group(0)
    found = [(int(n), t) for n, t in re.findall(r'(\d+) "([^"]*)"', paragraph)]
    if [n for n, _ in found] != list(range(len(found))):
        raise SystemExit("genre numbers are not 0, 1, 2, ...")
    return [t for _, t in found]


def option_names(part):
    tables = {}
    tables["id3v1TextEncodings"] = [(int(r[0]), quoted(r[2]))
                                    for r in table_after(part, "`Id3v1TextEncoding`, the encoding")]
    line = re.search(r"`Id3v2Version`: 2, 3, 4.*$", part, re.M).group(0)
    tables["id3v2Versions"] = [(int(n), t) for n, t in re.findall(r'(\d) "([^"]*)"', line.split("Display names")[1])]
    tables["id3v2TextEncodings"] = [(int(r[0]), quoted(r[1]))
                                    for r in table_after(part, "`Id3v2TextEncoding`, the encoding")]
    tables["vorbisCommentCoverArtTypes"] = [(int(r[0]), quoted(r[2])) for r in
                                            table_after(part, "`VorbisCommentCoverArtType`, how album covers")]
    return tables


def existing_ids():
    ids = {}
    for header in (STREAM_HEADER, OPTION_HEADER):
        if header.exists():
            for m in re.finditer(r'0x([0-9a-f]{8})_msg\}, // "(.*)"', header.read_text(encoding="utf-8")):
                ids[m.group(2).replace('\\"', '"')] = m.group(1)
    return ids


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def comment_text(text):
    return text.replace('"', '\\"')


def write_stream_header(rows, display, ids):
    out = [
        "#pragma once",
        "",
        "// Generated by tools/transcribe_stream_tables.py from the stream type table of the tag model;",
        "// edit the table there and run the script again rather than editing this file.",
        "",
        '#include "coreutil/MessageId.h"',
        '#include "tagutil/TagModelNameTables.h"',
        "",
        "#include <QVector>",
        "",
        "namespace AudioStreamTable {",
        "",
        "// One entry: stream type, lower-case suffixes, container reader-writers in the order they are",
        "// tried, the codec probe (empty for none), and the written tag types as tag type and update",
        "// type pairs (0 save, 1 keep, 2 remove), all as comma-separated texts.",
        "struct Row",
        "{",
        "    int streamType;",
        "    const char *suffixes;",
        "    const char *streamIos;",
        "    const char *codecIo;",
        "    const char *writtenTagTypes;",
        "};",
        "",
        "constexpr Row rows[] = {",
    ]
    for r in rows:
        out.append("    {%d, %s, %s, %s, %s}," % (
            r["type"], cpp_string(",".join(r["suffixes"])), cpp_string(",".join(r["ios"])),
            cpp_string(r["codec"]), cpp_string(",".join("%d:%d" % p for p in r["written"]))))
    out += ["};", "", "constexpr int rowCount = %d;" % len(rows), "",
            "// The display names of the stream types, by value.",
            "inline const QVector<TagModelNameTables::NameRow> &displayNames()", "{",
            "    static const QVector<TagModelNameTables::NameRow> rows = {"]
    for value, text in display:
        out.append('        {%d, 0x%s_msg}, // "%s"' % (value, ids[text], comment_text(text)))
    out += ["    };", "    return rows;", "}", "", "} // namespace AudioStreamTable", ""]
    STREAM_HEADER.write_text("\n".join(out), encoding="utf-8")


def write_genre_header(names_):
    out = [
        "#pragma once",
        "",
        "// Generated by tools/transcribe_stream_tables.py from the ID3v1 genre table; edit the table",
        "// there and run the script again rather than editing this file.",
        "",
        "namespace Id3v1GenreTable {",
        "",
        "// The genre names by their ID3v1 number (the index). Spelling as the ID3v1 list has it.",
        "constexpr const char *names[] = {",
    ]
    for i, name in enumerate(names_):
        out.append("    %s, // %d" % (cpp_string(name), i))
    out += ["};", "", "constexpr int count = %d;" % len(names_), "", "} // namespace Id3v1GenreTable", ""]
    GENRE_HEADER.write_text("\n".join(out), encoding="utf-8")


def write_option_header(tables, ids):
    out = [
        "#pragma once",
        "",
        "// Generated by tools/transcribe_stream_tables.py from the tag format option tables; edit the",
        "// tables there and run the script again rather than editing this file. Each row: value,",
        "// message id of its display name (the English text follows as a comment).",
        "",
        '#include "coreutil/MessageId.h"',
        '#include "tagutil/TagModelNameTables.h"',
        "",
        "#include <QVector>",
        "",
        "namespace TagFormatOptionNames {",
    ]
    for name, rows in tables.items():
        out += ["", "inline const QVector<TagModelNameTables::NameRow> &%s()" % name, "{",
                "    static const QVector<TagModelNameTables::NameRow> rows = {"]
        for value, text in rows:
            out.append('        {%d, 0x%s_msg}, // "%s"' % (value, ids[text], comment_text(text)))
        out += ["    };", "    return rows;", "}"]
    out += ["", "} // namespace TagFormatOptionNames", ""]
    OPTION_HEADER.write_text("\n".join(out), encoding="utf-8")


def update_catalogue(texts, ids):
    catalogue = CATALOGUE.read_text(encoding="utf-8")
    entries = []
    for text in texts:
        if "0x" + ids[text] not in catalogue:
            entries.append('\t<t>\n\t\t<tr l="eng-US">%s</tr>\n\t\t<id t="tr">0x%s</id>\n\t</t>\n'
                           % (escape(text), ids[text]))
    if ANCHOR not in catalogue:
        catalogue = catalogue.replace("<text>\n", "<text>\n" + ANCHOR, 1)
    catalogue = catalogue.replace(ANCHOR, ANCHOR + "".join(entries), 1)
    CATALOGUE.write_text(catalogue, encoding="utf-8")


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    doc = pathlib.Path(sys.argv[1]).read_text(encoding="utf-8")
    stream_part = section(doc, "Stream type table and supported files")
    rows = stream_table(stream_part)
    display = stream_type_names(stream_part)
    genre_names = genres(section(doc, "ID3v1 tag"))
    options = option_names(section(doc, "Tag format options"))

    ids = existing_ids()
    used = set(ids.values())
    texts = []
    for text in [t for _, t in display] + [t for rows_ in options.values() for _, t in rows_]:
        if text not in texts:
            texts.append(text)
        if text not in ids:
            while True:
                fresh = "%08x" % secrets.randbits(32)
                if fresh not in used:
                    break
            used.add(fresh)
            ids[text] = fresh
    write_stream_header(rows, display, ids)
    write_genre_header(genre_names)
    write_option_header(options, ids)
    update_catalogue(texts, ids)
    print("stream table: %d rows, stream type names: %d, genres: %d, option tables: %s"
          % (len(rows), len(display), len(genre_names), ", ".join("%s %d" % (k, len(v)) for k, v in options.items())))


if __name__ == "__main__":
    main()
