#!/usr/bin/python3
"""Generates src/coreutil/data/accents.csv, the accent folding table of word splitting.

Rows map an accented Latin letter to its plain ASCII letters, case kept:
  - every character of the Basic Multilingual Plane whose canonical decomposition (or, for Latin
    letters, whose <compat> decomposition) is ASCII letters followed by combining marks only:
    U+00E9 -> "e", U+1EA5 -> "a", U+01C6 -> "dz";
  - Latin letters that Unicode does not decompose but names "LATIN ... LETTER X WITH ..."
    (stroke, bar, hook, ...): U+00F8 -> "o", U+0142 -> "l";
  - the ligatures and special letters below;
  - a plain ASCII letter followed by a combining mark that has no precomposed form: the macron
    below of transliterations (a + U+0331 -> "a") and the small e above of older German print
    (a + U+0364 -> "ae"), so that such pairs fold as one.
Only keys of at most two UTF-16 code units and values of one or two ASCII letters are kept.

Run with Debian's python3 (its unicodedata is the Unicode version of the system):
    /usr/bin/python3 tools/generate_accents_table.py [output file]
"""

import os
import re
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(HERE, '..', 'src', 'coreutil', 'data', 'accents.csv')

LIGATURES = {
    '\u00e6': 'ae', '\u00c6': 'AE',  # æ Æ
    '\u0153': 'oe', '\u0152': 'OE',  # œ Œ
    '\u00df': 'ss', '\u1e9e': 'SS',  # ß ẞ
    '\u0133': 'ij', '\u0132': 'IJ',  # ĳ Ĳ
    '\u0195': 'hv', '\u01f6': 'HV',  # ƕ Ƕ
    '\ua74f': 'oo', '\ua74e': 'OO',  # ꝏ Ꝏ
}

MACRON_BELOW = '\u0331'
SMALL_E_ABOVE = '\u0364'
E_ABOVE_BASES = 'aouAOU'

ASCII_LETTER = re.compile(r'^[A-Za-z]{1,2}$')
NAMED_LETTER = re.compile(r'^LATIN (SMALL|CAPITAL) LETTER ([A-Z]) WITH ')


def decompose(char):
    """The ASCII letters of a character that decomposes to letters and combining marks."""
    decomposition = unicodedata.decomposition(char)
    if not decomposition:
        return None
    parts = decomposition.split()
    if parts[0].startswith('<'):
        if parts[0] != '<compat>' or not unicodedata.name(char, '').startswith('LATIN '):
            return None
        parts = parts[1:]
    letters = ''
    for part in parts:
        c = chr(int(part, 16))
        if unicodedata.combining(c) or unicodedata.category(c) == 'Mn':
            continue
        if c.isascii() and c.isalpha():
            letters += c
            continue
        deeper = decompose(c)
        if deeper is None:
            return None
        letters += deeper
    return letters if ASCII_LETTER.match(letters) else None


def named(char):
    match = NAMED_LETTER.match(unicodedata.name(char, ''))
    if not match:
        return None
    letter = match.group(2)
    return letter.lower() if match.group(1) == 'SMALL' else letter


def rows():
    table = {}
    for code in range(0x80, 0x10000):
        if 0xD800 <= code <= 0xDFFF:
            continue
        char = chr(code)
        plain = LIGATURES.get(char) or decompose(char) or named(char)
        if plain:
            table[char] = plain
    for base in [chr(c) for c in range(ord('A'), ord('Z') + 1)] + \
            [chr(c) for c in range(ord('a'), ord('z') + 1)]:
        pairs = [(MACRON_BELOW, base)]
        if base in E_ABOVE_BASES:
            pairs.append((SMALL_E_ABOVE, base + ('e' if base.islower() else 'E')))
        for mark, plain in pairs:
            key = base + mark
            if len(unicodedata.normalize('NFC', key)) == 2:  # no precomposed form
                table[key] = plain
    for key, plain in table.items():
        assert len(key.encode('utf-16-le')) <= 4 and ASCII_LETTER.match(plain), (key, plain)
    return table


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUT
    table = rows()
    lines = ['accented\tunaccented'] + ['%s\t%s' % item for item in sorted(table.items())]
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(lines))
    pairs = sum(1 for key in table if len(key) == 2)
    print('%s: %d rows (%d of two code units), Unicode %s'
          % (os.path.basename(path), len(table), pairs, unicodedata.unidata_version))


if __name__ == '__main__':
    main()
