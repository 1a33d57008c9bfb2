"""Reading sections and tables out of the markdown design documents, for the transcription scripts."""

import re


def section(text, title):
    """The text of the section whose heading contains title, up to the next top-level heading."""
    start = re.search(r"^# [^\n]*" + re.escape(title), text, re.M).start()
    end = text.find("\n# ", start + 1)
    return text[start:] if end < 0 else text[start:end]


def table_after(text, marker):
    """The rows (lists of cells) of the first markdown table after marker, without the heading row."""
    pos = text.index(marker)
    rows = []
    started = False
    for line in text[pos:].splitlines():
        if line.startswith("|"):
            started = True
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if all(re.fullmatch(r"-+", c) for c in cells):
                continue
            rows.append(cells)
        elif started:
            break
    return rows[1:]
