#!/usr/bin/env python3
"""Makes the shell's own resource pictures: the background gradient (image 1009), the background tile,
and the ask tablet's button faces. Deterministic: running it again gives the same files."""
import math
import os
import sys

import pngkit

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "ornaos", "data", "images")


def save_png(path, width, height, rgba_rows):
    pngkit.write_rows(path, width, height, rgba_rows)


def grey_rows(width, height, value):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            g = max(0, min(255, int(value(x, y))))
            row += [g, g, g, 255]
        rows.append(row)
    return rows


def gradient(x, y):
    # A soft light above the centre of the canvas, falling off to the corners.
    dx, dy = (x - 7.5) / 8.0, (y - 3.0) / 6.0
    return 215 - 120 * min(1.0, math.sqrt(dx * dx + dy * dy))


def hash01(x, y):
    h = (x * 374761393 + y * 668265263) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def tile(x, y):
    # A fine woven grain that repeats seamlessly every 256 pixels.
    weave = 6 * math.sin(2 * math.pi * x / 8.0) * math.sin(2 * math.pi * y / 8.0)
    grain = sum(hash01((x + dx) & 255, (y + dy) & 255) for dx in (0, 1) for dy in (0, 1)) / 4.0
    return 236 + weave + 18 * (grain - 0.5)


def button(pressed):
    w, h = 96, 26
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            edge = x == 0 or y == 0 or x == w - 1 or y == h - 1
            if edge:
                v = 60
            elif pressed:
                v = 150 - y
            else:
                v = 230 - y * 2 if (x > 1 and y > 1) else 250
            row += [v, v, v, 255]
        rows.append(row)
    return w, h, rows


def main():
    os.makedirs(OUT, exist_ok=True)
    save_png(os.path.join(OUT, "background_gradient.png"), 16, 12, grey_rows(16, 12, gradient))
    save_png(os.path.join(OUT, "background_tile.png"), 256, 256, grey_rows(256, 256, tile))
    for name, pressed in (("tablet_button.png", False), ("tablet_button_pressed.png", True)):
        w, h, rows = button(pressed)
        save_png(os.path.join(OUT, name), w, h, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
