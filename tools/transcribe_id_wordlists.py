#!/usr/bin/env python3
"""Transcribes the identification word lists and the version phrase list from their markdown
document into src/app/data/*.csv.

Usage: tools/transcribe_id_wordlists.py MARKDOWN_FILE

The word-list table names, per list, its resource, its header line and its entries in file order;
the phrase table gives one phrase per row in five columns. Each list becomes one UTF-8 file: the
header line, then one entry (or TAB-separated phrase row) per line, lines separated by a line feed
and no line feed at the end, so that no list holds an empty entry. Run it again whenever a table
changes, and commit the output.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "src" / "app" / "data"

WORD_TABLE_HEADER = "| accessor | resource | header line | entries, in file order |"
PHRASE_TABLE_HEADER = ("| `IdVersionType` | `Phrase` | `IdVersionSignalPhraseType` | `mustBeInBrackets` "
                       "| `IdSegmentInterpretation` |")
PHRASE_COLUMNS = ["IdVersionType", "Phrase", "IdVersionSignalPhraseType", "mustBeInBrackets",
                  "IdSegmentInterpretation"]

# Entries the table writes in words rather than quotes.
NAMED_ENTRIES = {"a backslash": "\\"}

WORD_LIST_COUNT = 13
PHRASE_COUNT = 35


def fail(message):
    sys.exit("transcribe_id_wordlists: " + message)


def table_rows(lines, header):
    for index, line in enumerate(lines):
        if line.startswith(header):
            rows = []
            for row in lines[index + 2:]:
                if not row.startswith("|"):
                    break
                rows.append([cell.strip() for cell in row.strip().strip("|").split("|")])
            return rows
    fail("table not found: " + header)


def quoted(cell, what):
    match = re.fullmatch(r'"([^"]*)"', cell)
    if not match:
        fail("%s: quoted text expected, found %r" % (what, cell))
    return match.group(1)


def entries(cell, what):
    # A closing remark in brackets ("to" stands twice ...) is a note, not an entry.
    cell = re.sub(r'\s*\([^()]*\)\s*$', "", cell)
    result = []
    for item in re.findall(r'"[^"]*"|[^,]+', cell):
        item = item.strip()
        if not item:
            continue
        if item in NAMED_ENTRIES:
            result.append(NAMED_ENTRIES[item])
        else:
            result.append(quoted(item, what))
    return result


def write(name, lines):
    text = "\n".join(lines)
    (DATA / name).write_bytes(text.encode("utf-8"))


def word_lists(lines):
    rows = table_rows(lines, WORD_TABLE_HEADER)
    if len(rows) != WORD_LIST_COUNT:
        fail("expected %d word lists, found %d" % (WORD_LIST_COUNT, len(rows)))
    names = []
    for cells in rows:
        if len(cells) != 4:
            fail("four cells expected: %r" % cells)
        match = re.fullmatch(r'"(:/data/(\w+\.csv))"', cells[1])
        if not match:
            fail("resource expected, found %r" % cells[1])
        name = match.group(2)
        header = quoted(cells[2], name)
        words = entries(cells[3], name)
        if not words:
            fail(name + ": no entries")
        for word in words:
            if word != word.lower() or "\n" in word or not word:
                fail("%s: entry %r is not a lower-case word" % (name, word))
        write(name, [header] + words)
        names.append(name)
    return names


def phrase_list(lines):
    rows = table_rows(lines, PHRASE_TABLE_HEADER)
    if len(rows) != PHRASE_COUNT:
        fail("expected %d phrases, found %d" % (PHRASE_COUNT, len(rows)))
    out = ["\t".join(PHRASE_COLUMNS)]
    for cells in rows:
        if len(cells) != 5:
            fail("five cells expected: %r" % cells)
        version_type, phrase, signal_type, brackets, interpretation = cells
        if not re.fullmatch(r"[1-7]", version_type) or not re.fullmatch(r"[1-3]", signal_type):
            fail("phrase row %r: version type 1-7 and signal phrase type 1-3 expected" % cells)
        if interpretation and not re.fullmatch(r"\d", interpretation):
            fail("phrase row %r: interpretation number expected" % cells)
        brackets = quoted(brackets, phrase)
        if brackets not in ("true", "false"):
            fail("phrase row %r: \"true\" or \"false\" expected" % cells)
        out.append("\t".join([version_type, quoted(phrase, "phrase"), signal_type, brackets, interpretation]))
    write("versionPhrases.csv", out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    lines = pathlib.Path(sys.argv[1]).read_text(encoding="utf-8").splitlines()
    DATA.mkdir(parents=True, exist_ok=True)
    word_lists(lines)
    phrase_list(lines)


if __name__ == "__main__":
    main()
