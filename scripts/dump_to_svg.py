#!/usr/bin/env python3
"""Turns a workstation screen dump (WORKSTATION_SCREEN_DUMP) into an SVG
picture of the 80x25 text screen: one cell per character, PC colours, the
cursor where the dump says.

    dump_to_svg.py DUMP SVG [--title TEXT]
"""
import argparse
import html
import sys

ROWS, COLS = 25, 80
CELL_W, CELL_H = 9, 18
# The sixteen PC colours, as a VGA shows them.
PALETTE = [
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
]


def parse(text):
    lines = text.split("\n")
    if len(lines) < ROWS * 2 + 4:
        raise ValueError("not a screen dump: too few lines")
    chars = lines[:ROWS]
    attrs = lines[ROWS + 1:ROWS * 2 + 1]
    rest = [l for l in lines[ROWS * 2 + 1:] if l]
    cursor = None
    mono = False
    for l in rest:
        words = l.split()
        if words[:1] == ["cursor"] and len(words) == 4 and words[3] == "shown":
            cursor = (int(words[1]), int(words[2]))
        if words[:1] == ["display"]:
            mono = words[1] == "monochrome"
    for r in range(ROWS):
        if len(chars[r]) != COLS or len(attrs[r]) != COLS * 2:
            raise ValueError(f"row {r} is not 80 cells")
    grid = [[(chars[r][c], int(attrs[r][2 * c:2 * c + 2], 16)) for c in range(COLS)]
            for r in range(ROWS)]
    return grid, cursor, mono


def colours(attr, mono):
    if mono:
        if attr & 0x77 == 0x70:
            return PALETTE[0], PALETTE[7]
        if attr & 0x07 == 0:
            return PALETTE[0], PALETTE[0]
        return (PALETTE[15] if attr & 8 else PALETTE[7]), PALETTE[0]
    return PALETTE[attr & 15], PALETTE[(attr >> 4) & 7]


def svg(grid, cursor, mono, title):
    w, h = COLS * CELL_W, ROWS * CELL_H
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
           f'viewBox="0 0 {w} {h}" font-family="DejaVu Sans Mono, monospace" font-size="15">']
    if title:
        out.append(f"<title>{html.escape(title)}</title>")
    out.append(f'<rect width="{w}" height="{h}" fill="#000000"/>')
    for r, row in enumerate(grid):
        c = 0
        while c < COLS:  # runs of one background
            bg = colours(row[c][1], mono)[1]
            start = c
            while c < COLS and colours(row[c][1], mono)[1] == bg:
                c += 1
            if bg != "#000000":
                out.append(f'<rect x="{start * CELL_W}" y="{r * CELL_H}" '
                           f'width="{(c - start) * CELL_W}" height="{CELL_H}" fill="{bg}"/>')
        c = 0
        while c < COLS:  # runs of one foreground, blanks skipped
            if row[c][0] == " ":
                c += 1
                continue
            fg = colours(row[c][1], mono)[0]
            start = c
            text = ""
            while c < COLS and colours(row[c][1], mono)[0] == fg and row[c][0] != " ":
                text += row[c][0]
                c += 1
            out.append(f'<text x="{start * CELL_W}" y="{r * CELL_H + 14}" fill="{fg}" '
                       f'textLength="{len(text) * CELL_W}" lengthAdjust="spacingAndGlyphs" '
                       f'xml:space="preserve">{html.escape(text)}</text>')
    if cursor and 0 <= cursor[0] < ROWS and 0 <= cursor[1] < COLS:
        out.append(f'<rect x="{cursor[1] * CELL_W}" y="{cursor[0] * CELL_H + 15}" '
                   f'width="{CELL_W}" height="2" fill="#aaaaaa"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    p = argparse.ArgumentParser(description="screen dump to SVG")
    p.add_argument("dump")
    p.add_argument("svg")
    p.add_argument("--title", default="")
    a = p.parse_args()
    try:
        with open(a.dump, encoding="utf-8") as f:
            grid, cursor, mono = parse(f.read())
    except (OSError, ValueError) as e:
        print(f"dump_to_svg: {a.dump}: {e}", file=sys.stderr)
        return 1
    with open(a.svg, "w", encoding="utf-8") as f:
        f.write(svg(grid, cursor, mono, a.title))
    return 0


if __name__ == "__main__":
    sys.exit(main())
