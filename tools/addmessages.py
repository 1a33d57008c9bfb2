#!/usr/bin/env python3
"""Adds catalogue entries to a module's translations file.

Usage: tools/addmessages.py <catalogue.xml> <after-id> < entries.tsv
Each input line is "<kind>\t<0xid>\t<English text>[\t<German text>]". The entries go in after the entry with
<after-id> (or at the end when it is "end"), tab-indented like the rest of the file. Ids that are
already in the file are skipped.
"""
import re
import sys
from xml.sax.saxutils import escape


def main():
    path, after = sys.argv[1], sys.argv[2]
    text = open(path, encoding='utf-8').read()
    present = set(re.findall(r'>(0x[0-9a-f]{8})</id>', text))
    blocks = []
    for line in sys.stdin:
        line = line.rstrip('\n')
        if not line.strip():
            continue
        kind, mid, rest = line.split('\t', 2)
        english, _, german = rest.partition('\t')
        if mid in present:
            continue
        present.add(mid)
        texts = '\t\t<tr l="eng-US">%s</tr>\n' % escape(english)
        if german:
            texts += '\t\t<tr l="ger-DE">%s</tr>\n' % escape(german)
        blocks.append('\t<t>\n%s\t\t<id t="%s">%s</id>\n\t</t>\n' % (texts, kind, mid))
    if after == 'end':
        pos = text.rindex('</text>')
    else:
        pos = text.index('>%s</id>' % after)
        pos = text.index('\t</t>\n', pos) + len('\t</t>\n')
    text = text[:pos] + ''.join(blocks) + text[pos:]
    open(path, 'w', encoding='utf-8').write(text)


if __name__ == '__main__':
    main()
