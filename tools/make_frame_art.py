#!/usr/bin/env python3
"""Draws the slide frame pictures of the filmstrips (our own art) as PNG files.

slideframe_empty.png  resource image 6025: an empty filmstrip cell; its first pixel is the empty-slot
                      colour, so it stays 0xFF3F3F3F.
slideframe_overlay.png resource image 6026: a bevel laid over a slide's picture, stretched to it.

Run from the repository root:  python3 tools/make_frame_art.py
Only the standard library is used.
"""
from pathlib import Path

import pngkit

OUT = Path(__file__).resolve().parent.parent / "resources" / "ornaos" / "data" / "images"
W, H = 100, 76


def png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)"""
    pngkit.write_pixels(str(path), width, height, pixel)


def empty_cell(x, y):
    base = 0x3F
    # Sprocket holes along the top and bottom edges, a sunken inner panel between them.
    if y < 6 or y >= H - 6:
        if 2 <= y % (H - 6) < 5 and x % 10 in (3, 4, 5, 6):
            return (0x1A, 0x1A, 0x1A, 255)
        return (base, base, base, 255)
    if x < 3 or x >= W - 3:
        return (base, base, base, 255)
    if y == 6 or x == 3:
        return (0x26, 0x26, 0x26, 255)
    if y == H - 7 or x == W - 4:
        return (0x5A, 0x5A, 0x5A, 255)
    return (0x33, 0x33, 0x33, 255)


def overlay(x, y):
    # Light top and left edges, dark bottom and right edges, clear inside.
    if y == 0 or x == 0:
        return (255, 255, 255, 150)
    if y == 1 or x == 1:
        return (255, 255, 255, 70)
    if y == H - 1 or x == W - 1:
        return (0, 0, 0, 150)
    if y == H - 2 or x == W - 2:
        return (0, 0, 0, 70)
    return (0, 0, 0, 0)


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    png(OUT / "slideframe_empty.png", W, H, empty_cell)
    png(OUT / "slideframe_overlay.png", W, H, overlay)
