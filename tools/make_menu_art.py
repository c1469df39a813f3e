#!/usr/bin/env python3
"""Draws the pop-up menu artwork of popupmenu.dat: row backgrounds, marks, arrows and sliders.

One look throughout: dark slate rows (translucent for the "Clear" family, opaque for "Solid"), a thin
light rule at the top of title rows and in separators, and soft light-grey marks. Standard library only.
Run from the repository root; it rewrites resources/ornaos/data/menuart/*.png.
"""
import os

import pngkit

OUT = os.path.join("resources", "ornaos", "data", "menuart")


def png(path, w, h, pixel):
    """Writes a w x h RGBA picture; pixel(x, y) gives (r, g, b, a)."""
    pngkit.write_pixels(os.path.join(OUT, path), w, h, pixel)


SLATE = (34, 40, 52)
RULE = (150, 160, 178)
MARK = (214, 220, 230)
WHITE = (255, 255, 255)


def shade(base, k):
    return tuple(c * k for c in base)


def row(name, h, alpha, top_rule=False, mid_rule=False, bottom_round=False):
    def px(x, y):
        k = 1.08 - 0.16 * y / max(1, h - 1)
        a = alpha
        if top_rule and y == 0:
            return RULE + (min(255, alpha + 40),)
        if mid_rule and y == h // 2:
            return RULE + (min(255, alpha + 20),)
        if bottom_round and y >= h - 3:
            a = alpha * (h - y) / 4.0
        return shade(SLATE, k) + (a,)
    png(name, 8, h, px)


def triangle(name, w, h, colour, direction):
    """A filled triangle pointing right, up or down, with soft edges."""
    def px(x, y):
        fx, fy = x + 0.5, y + 0.5
        if direction == "right":
            inside = fx <= w * (1 - abs(fy - h / 2) / (h / 2))
        elif direction == "up":
            inside = fy >= h * abs(fx - w / 2) / (w / 2)
        else:
            inside = fy <= h * (1 - abs(fx - w / 2) / (w / 2))
        return colour + ((230 if inside else 0),)
    png(name, w, h, px)


def check(name):
    # Two strokes: a short one down to the right, a long one up to the right.
    def dist(px, py, ax, ay, bx, by):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        return ((px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2) ** 0.5

    def px(x, y):
        fx, fy = x + 0.5, y + 0.5
        d = min(dist(fx, fy, 1.5, 6.5, 4.5, 10.0), dist(fx, fy, 4.5, 10.0, 10.5, 1.5))
        a = max(0.0, min(1.0, 1.8 - d)) * 255
        return MARK + (a,)
    png(name, 12, 12, px)


def slider(name, w, h):
    def px(x, y):
        mid = h // 2
        if abs(y - mid) <= 1 and 2 <= x < w - 2:
            return RULE + (220,)
        if x in (2, w - 3) and abs(y - mid) <= 3:
            return RULE + (200,)
        return (0, 0, 0, 0)
    png(name, w, h, px)


def knob(name, w, h):
    def px(x, y):
        edge = x == 0 or y == 0 or x == w - 1 or y == h - 1
        return (RULE + (255,)) if edge else (MARK + (240,))
    png(name, w, h, px)


def main():
    os.makedirs(OUT, exist_ok=True)
    for family, alpha in (("clear", 200), ("solid", 255)):
        row(family + "_top.png", 24, alpha, top_rule=True)
        row(family + "_top_sm.png", 18, alpha, top_rule=True)
        row(family + "_middle.png", 20, alpha)
        row(family + "_middle_sm.png", 16, alpha)
        row(family + "_bevel.png", 7, alpha, mid_rule=True)
        row(family + "_bottom.png", 8, alpha, bottom_round=True)
    check("check.png")
    triangle("right_arrow.png", 6, 10, MARK, "right")
    triangle("right_arrow_white.png", 6, 10, WHITE, "right")
    triangle("up_arrow.png", 10, 6, MARK, "up")
    triangle("down_arrow.png", 10, 6, MARK, "down")
    triangle("up_arrow_white.png", 10, 6, WHITE, "up")
    triangle("down_arrow_white.png", 10, 6, WHITE, "down")
    slider("time_slider.png", 120, 12)
    slider("font_slider.png", 120, 12)
    knob("font_button.png", 8, 12)


if __name__ == "__main__":
    main()
