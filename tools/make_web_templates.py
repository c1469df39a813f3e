#!/usr/bin/env python3
"""Draws the pictures of the web page templates under resources/ornaos/templates/web.

The templates themselves (the .htm files beside the pictures) are written by hand; each names its
pictures in src="..." or background="..." so that the export copies them beside the pages. Standard
library only; run from the repository root.
"""
import math
import os

import pngkit

WEB = os.path.join("resources", "ornaos", "templates", "web")

SLATE = (34, 40, 52)
PANEL = (46, 54, 70)
RULE = (150, 160, 178)
AMBER = (236, 170, 70)
PAPER = (246, 242, 232)
INK = (70, 62, 54)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def write(rel, w, h, pixel):
    path = os.path.join(WEB, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    pngkit.write_pixels(path, w, h, pixel)


def gallery_tile(x, y):
    """A dark woven tile that repeats without seams (64 x 64)."""
    u, v = x / 64 * 2 * math.pi, y / 64 * 2 * math.pi
    t = 0.5 + 0.25 * math.sin(u * 2) * math.sin(v * 2) + 0.25 * math.sin(u + v)
    return mix(SLATE, PANEL, t) + (255,)


def gallery_mark(x, y):
    """The gallery's round mark (48 x 48): an amber ring around a dot."""
    d = math.hypot(x + 0.5 - 24, y + 0.5 - 24)
    ring = max(0.0, 1 - abs(d - 17) / 2.5)
    dot = max(0.0, min(1.0, 7 - d))
    a = max(ring, dot)
    return AMBER + (255 * a,)


def paper_edge(x, y):
    """A film edge for the paper template (32 x 24): sprocket holes in a dark band."""
    hole = 9 <= x % 32 <= 22 and 7 <= y <= 16
    return (PAPER if hole else mix(INK, (30, 26, 22), 0.5)) + (255,)


def paper_grain(x, y):
    """A faint paper grain (48 x 48)."""
    n = math.sin(x * 12.9898 + y * 78.233) * 43758.5453
    g = (n - math.floor(n)) * 6
    return tuple(c - g for c in PAPER) + (255,)


def main():
    write("gallery-files/tile.png", 64, 64, gallery_tile)
    write("gallery-files/mark.png", 48, 48, gallery_mark)
    write("paper-files/edge.png", 32, 24, paper_edge)
    write("paper-files/grain.png", 48, 48, paper_grain)


if __name__ == "__main__":
    main()
