#!/usr/bin/env python3
"""Draws the library graph of docs/layers.txt as an SVG: one row per layer of the rules (top row first),
a box per unit, an arrow per direct use between units of the picture.

  layers_picture.py [--rules FILE] OUT.svg      writes the picture
  layers_picture.py [--rules FILE] --check SVG  fails when SVG is not what the rules draw now
"""

import argparse
import os
import sys
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers import Rules  # noqa: E402

COL_W, BOX_W, BOX_H, ROW_GAP, MARGIN = 190, 170, 30, 40, 20

# Colours by part of the tree.
FILL = [('kelvo', '#dfe9f5'), ('vornos', '#dfe9f5'), ('pixwell', '#dfe9f5'), ('vorn_plugin_api', '#e8e2f4'),
        ('plugins', '#e8e2f4'), ('vorn_engine', '#e3f1df'), ('vorn_player', '#f8e7d2'), ('vornplayer', '#f8e7d2'),
        ('vorn_showwriter', '#eeeeee'), ('vorn_sample_show', '#eeeeee')]


def fill_of(name):
    for prefix, colour in FILL:
        if name.startswith(prefix):
            return colour
    return '#fbf0c4'


def place(rules):
    """Each box of the picture: name -> (row, left column, right column, is a band)."""
    boxes = {}
    for row, (_, words) in enumerate(rules.layers):
        for w in words:
            name, _, cols = w.partition('@')
            first, _, last = cols.partition('-')
            boxes[name] = (row, int(first or 0), int(last or first or 0), name in rules.groups)
    return boxes


def draw(rules):
    boxes = place(rules)
    rows = len(rules.layers)
    cols = max(b[2] for b in boxes.values()) + 1
    width = cols * COL_W + 2 * MARGIN
    height = rows * BOX_H + (rows - 1) * ROW_GAP + 2 * MARGIN

    def rect(name):
        row, c0, c1, _ = boxes[name]
        x = MARGIN + c0 * COL_W + (COL_W - BOX_W) / 2
        return x, MARGIN + row * (BOX_H + ROW_GAP), (c1 - c0) * COL_W + BOX_W

    bands = [b[0] for b in boxes.values() if b[3]]
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'viewBox="0 0 {width} {height}" font-family="DejaVu Sans, sans-serif" font-size="13">',
           '<defs><marker id="arrow" viewBox="0 0 10 10" refX="10" refY="5" markerWidth="7" markerHeight="7" '
           'orient="auto"><path d="M 0 0 L 10 5 L 0 10 z" fill="#555"/></marker></defs>',
           f'<rect width="{width}" height="{height}" fill="white"/>']
    for name in boxes:
        if name not in rules.units:
            continue
        row = boxes[name][0]
        x, y, w = rect(name)
        for used in rules.direct(name, linked_only=True):
            if used not in boxes or boxes[used][3]:
                continue
            urow = boxes[used][0]
            if any(row < b < urow for b in bands):
                continue   # what every unit above a band uses is the band itself
            ux, uy, uw = rect(used)
            out.append(f'<line x1="{x + w / 2:.1f}" y1="{y + BOX_H:.1f}" x2="{ux + uw / 2:.1f}" y2="{uy:.1f}" '
                       'stroke="#555" stroke-width="1.2" marker-end="url(#arrow)"/>')
    for name in boxes:
        x, y, w = rect(name)
        label = name
        if boxes[name][3]:
            parts = ", ".join(m.replace(name + "_", "") for m in rules.groups[name])
            label = f'{name}: {parts} (every library above stands on it; its parts below)'
        out.append(f'<rect x="{x:.1f}" y="{y:.1f}" width="{w:.1f}" height="{BOX_H}" rx="5" fill="{fill_of(name)}" '
                   'stroke="#333"/>')
        out.append(f'<text x="{x + w / 2:.1f}" y="{y + BOX_H / 2 + 4.5:.1f}" text-anchor="middle">{escape(label)}</text>')
    out.append('</svg>')
    return '\n'.join(out) + '\n'


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--rules', default=os.path.join(os.path.dirname(here), 'docs', 'layers.txt'))
    parser.add_argument('--check', action='store_true')
    parser.add_argument('svg')
    a = parser.parse_args(argv)
    picture = draw(Rules(a.rules))
    if a.check:
        with open(a.svg, encoding='utf-8') as f:
            if f.read() != picture:
                print(f'{a.svg} is not the picture of {a.rules}; run scripts/layers_picture.py {a.svg}',
                      file=sys.stderr)
                return 1
        return 0
    with open(a.svg, 'w', encoding='utf-8') as f:
        f.write(picture)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
