#!/usr/bin/env python3
"""Draws the printing artwork and writes its resources.

Writes resources/ornaos/data/printart/*.png, printpreview.dat (the out room's "printPreview" panel and the
"printText" label style, which tools/make_room_art.py merges into ornashow.dat) and pagesetup.dat (the
page setup panel the image library shows over the front canvas). Run from the repository root, then run
tools/make_room_art.py. Standard library only; the look is the room art's.
"""
import json
import math
import os

import make_room_art as room
import pngkit

DATA = os.path.join("resources", "ornaos", "data")
ART = "printart"
OUT = os.path.join(DATA, ART)

SLATE, PANEL, RULE, MARK, AMBER, WHITE = room.SLATE, room.PANEL, room.RULE, room.MARK, room.AMBER, room.WHITE
INK = (20, 20, 20)


def png(name, w, h, pixel):
    pngkit.write_pixels(os.path.join(OUT, name), w, h, pixel)
    return ART + "/" + name


def face(name, w, h, lit, mark):
    """A small button face: slate at rest, amber when lit; mark(x, y) gives the icon's coverage."""
    def px(x, y):
        inside = room.rounded(x, y, w, h, 6)
        base = room.mix(room.mix(SLATE, AMBER, 0.55), SLATE, y / h * 0.5) if lit else room.mix(PANEL, SLATE, y / h)
        ink = WHITE if lit else MARK
        col = room.mix(base, ink, mark(x, y))
        rim = inside - room.rounded(x - 1, y - 1, w - 2, h - 2, 5)
        col = room.mix(col, AMBER if lit else RULE, max(0.0, rim) * 0.7)
        return col + (245 * inside,)
    return png(name, w, h, px)


def grid_mark(n, w, h):
    side = h - 10
    ox, oy = (w - side) / 2, 5

    def mark(x, y):
        u, v = (x - ox) / side, (y - oy) / side
        if not (0 <= u < 1 and 0 <= v < 1):
            return 0.0
        cu, cv = (u * n) % 1, (v * n) % 1
        edge = 1.2 * n / side
        return 1.0 if cu < edge or cv < edge or u > 1 - edge / n or v > 1 - edge / n else 0.0
    return mark


def text_mark(text, w, h, scale=1):
    cover, tw, th = room.text_mask(text, scale)
    ox, oy = (w - tw) // 2, (h - th) // 2
    return lambda x, y: cover(x - ox, y - oy)


def arrow_mark(w, h, right):
    def mark(x, y):
        u = (x - w / 2) * (1 if right else -1)
        return 1.0 if -4 <= u <= 5 and abs(y - h / 2 + 0.5) <= (5 - u) * 0.9 else 0.0
    return mark


def check_mark(w, h):
    def mark(x, y):
        cx, cy = x - w / 2, y - h / 2
        d1 = abs((cy - 4) - (cx + 3)) / math.sqrt(2) if -8 <= cx <= -2 else 9
        d2 = abs((cy - 4) + (cx + 3) * 1.2) / 1.5 if -3 <= cx <= 8 else 9
        return 1.0 if min(d1, d2) < 1.4 else 0.0
    return mark


def cross_mark(w, h):
    def mark(x, y):
        cx, cy = x - w / 2 + 0.5, y - h / 2 + 0.5
        return 1.0 if abs(cx) < 7 and abs(cy) < 7 and (abs(cx - cy) < 1.6 or abs(cx + cy) < 1.6) else 0.0
    return mark


def radio_face(name, w, h, on):
    """A choice in the page setup: a ring on the left, filled when chosen."""
    def px(x, y):
        inside = room.rounded(x, y, w, h, 7)
        base = room.mix(PANEL, SLATE, y / h)
        if on:
            base = room.mix(base, AMBER, 0.25)
        d = math.hypot(x + 0.5 - 16, y + 0.5 - h / 2)
        ring = max(0.0, 1 - abs(d - 7) * 0.9)
        dot = max(0.0, min(1.0, 4.5 - d)) if on else 0.0
        col = room.mix(base, AMBER if on else MARK, max(ring, dot))
        rim = inside - room.rounded(x - 1, y - 1, w - 2, h - 2, 6)
        col = room.mix(col, AMBER if on else RULE, max(0.0, rim) * 0.6)
        return col + (240 * inside,)
    return png(name, w, h, px)


def plate(name, w, h, alpha, radius=12):
    def px(x, y):
        inside = room.rounded(x, y, w, h, radius)
        rim = inside - room.rounded(x - 1, y - 1, w - 2, h - 2, radius - 1)
        col = room.mix(room.mix(PANEL, SLATE, y / max(1, h - 1)), RULE, max(0.0, rim) * 0.8)
        return col + (alpha * inside,)
    return png(name, w, h, px)


def image(name, rect, images, **kw):
    d = {"kind": "image", "name": name, "rect": rect, "images": images, "alpha": True}
    d.update(kw)
    return d


def text(name, rect, value, style, **kw):
    d = {"kind": "text", "name": name, "rect": rect, "text": value, "style": style}
    d.update(kw)
    return d


BW, BH = 40, 30


def button(name, marks, slot, column):
    """One of the column's buttons; marks gives the icon of each face (normal, then lit or pressed)."""
    faces = [face(f"pp_{name}_{k}.png", BW, BH, k == 1, m) for k, m in enumerate(marks)]
    return image(name, [0, 0, BH, BW], faces, positioner={"relPos": [column, slot / 8 + 0.012], "offset": [-BW / 2, 0]})


def preview():
    # The pp container is 1.2 times the paper, which takes its top-left part: the right and bottom sixths
    # hold the buttons and the pager.
    paper_share = 1 / 1.2
    col = paper_share + (1 - paper_share) / 2
    buttons = []
    for k in range(4):
        n = k + 1
        buttons.append(button(f"{n}x{n}", [grid_mark(n, BW, BH)] * 2, k, col))
    buttons.append(button("filenames", [text_mark("ABC", BW, BH)] * 2, 4, col))
    buttons.append(button("transitions", [text_mark("12", BW, BH, 2)] * 2, 5, col))
    buttons.append(button("accept", [check_mark(BW, BH)] * 2, 6, col))
    buttons.append(button("cancel", [cross_mark(BW, BH)] * 2, 7, col))
    pager_y = paper_share + (1 - paper_share) / 2
    back = image("back", [0, 0, BH, BW], [face("pp_back_0.png", BW, BH, False, arrow_mark(BW, BH, False)),
                                          face("pp_back_1.png", BW, BH, True, arrow_mark(BW, BH, False))],
                 positioner={"relPos": [0.02, pager_y], "offset": [0, -BH / 2]}, visible=False)
    forward = image("forward", [0, 0, BH, BW], [face("pp_forward_0.png", BW, BH, False, arrow_mark(BW, BH, True)),
                                                face("pp_forward_1.png", BW, BH, True, arrow_mark(BW, BH, True))],
                    positioner={"relPos": [paper_share - 0.02, pager_y], "anchor": [0, 0], "offset": [-BW, -BH / 2]})
    counter = text("subOfTotal", [0, 0, 24, 140], "", "print counter", origin=[70, 17], align="center",
                   positioner={"relPos": [paper_share / 2, pager_y], "offset": [-70, -12]})
    paper_container = {"kind": "container", "name": "paperContainer", "rect": [0, 0, 468, 324],
                       "positioner": {"relSize": [1, 1]}, "children": [
        image("paperPage", [0, 0, 390, 270], [], alpha=False, positioner={"relSize": [paper_share, paper_share]}),
        back, forward, counter]}
    pp = {"kind": "container", "name": "ppContainer", "rect": [0, 0, 468, 324], "fill": [255, 46, 54, 70],
          "positioner": {"relSize": [0.415, 0.987], "anchor": [0.5, 0.5], "scale": [1.2, 1.2]},
          "children": [paper_container] + buttons}
    strings = {"kind": "plain", "name": "_strings", "rect": [0, 0, 1, 1], "visible": False,
               "lists": {"_strings": ["VORN show", "untitled picture", "", "of"]}}
    backdrop = plate("pp_backdrop.png", 780, 474, 240, radius=14)
    return image("printPreview", [122, 10, 596, 790], [backdrop], fitH=True, fitV=True, visible=False,
                 priority=20, positioner={"relSize": [1, 1], "scale": [0.975, 0.79], "offset": [10, 122]},
                 children=[strings, pp])


def page_setup():
    w, h = 360, 250
    panel = plate("ps_panel.png", w, h, 245)
    backdrop = png("ps_backdrop.png", 8, 8, lambda x, y: (10, 12, 18, 140))

    def radio(name, label, rect):
        rw, rh = rect[3] - rect[1], rect[2] - rect[0]
        faces = [radio_face(f"ps_{name}_{k}.png", rw, rh, k == 1) for k in range(2)]
        return image(name, rect, faces, children=[
            text(f"{name} label", [0, 30, rh, rw], label, "setup choice", origin=[0, 19])])

    def push(name, label, rect):
        rw, rh = rect[3] - rect[1], rect[2] - rect[0]
        faces = [face(f"ps_{name}_{k}.png", rw, rh, k == 1, lambda x, y: 0.0) for k in range(2)]
        return image(name, rect, faces, children=[
            text(f"{name} label", [0, 0, rh, rw], label, "setup button", origin=[rw // 2, 20], align="center")])

    children = [
        text("page setup title", [12, 0, 40, 360], "Page Setup", "setup title", origin=[180, 22], align="center"),
        text("paper caption", [48, 20, 68, 340], "Paper size", "setup caption", origin=[0, 15]),
        radio("a4", "A4", [72, 20, 100, 120]), radio("letter", "Letter", [72, 130, 100, 230]),
        radio("a5", "A5", [72, 240, 100, 340]),
        text("orientation caption", [112, 20, 132, 340], "Orientation", "setup caption", origin=[0, 15]),
        radio("portrait", "Portrait", [136, 20, 164, 175]), radio("landscape", "Landscape", [136, 185, 164, 340]),
        push("cancel", "Cancel", [196, 130, 226, 230]), push("ok", "OK", [196, 240, 226, 340]),
    ]
    return {"kind": "container", "name": "page setup", "rect": [0, 0, 600, 800], "positioner": {"relSize": [1, 1]},
            "children": [
                image("page setup backdrop", [0, 0, 600, 800], [backdrop], fitH=True, fitV=True,
                      positioner={"relSize": [1, 1]}),
                image("page setup panel", [175, 220, 425, 580], [panel], positioner={"anchor": [0.5, 0.5]},
                      children=children)]}


def main():
    os.makedirs(OUT, exist_ok=True)
    doc = {
        "format": "vorn-resources", "version": 1,
        "comment": "The out room's print preview and the labels' style, merged into ornashow.dat by tools/make_room_art.py. Written by tools/make_print_art.py.",
        "styles": {"print counter": {"size": 13, "colour": [255, 214, 220, 230]},
                   "print text": {"size": 48, "colour": [255, 0, 0, 0]}},
        "elements": {"printPreview": preview(),
                     "printText": {"kind": "text", "name": "printText", "rect": [0, 0, 10, 10], "style": "print text",
                                   "text": ""}},
    }
    with open(os.path.join(DATA, "printpreview.dat"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    setup = {
        "format": "vorn-resources", "version": 1,
        "comment": "The page setup panel of the image library's printing. Written by tools/make_print_art.py.",
        "styles": {"setup title": {"size": 18, "colour": [255, 236, 170, 70]},
                   "setup caption": {"size": 13, "colour": [255, 150, 160, 178]},
                   "setup choice": {"size": 14, "colour": [255, 214, 220, 230]},
                   "setup button": {"size": 14, "colour": [255, 255, 255, 255]}},
        "elements": {"page setup": page_setup()},
    }
    with open(os.path.join(DATA, "pagesetup.dat"), "w") as f:
        json.dump(setup, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
