#!/usr/bin/env python3
"""Draws the room system's artwork and writes the application resources that use it.

Writes resources/ornaos/data/roomart/*.png and the resource files ornashow.dat (the main canvas
"ornashow" and the "splash screen"), sscin.dat and sscout.dat (the show builder's and the print panel's
resources) and editmenu.dat. The animate room's pieces come from make_animate_art.py, its sound dialog's from make_sound_art.py, the text effects dialog's from make_textfx_art.py, the seq room's from make_seq_art.py. The ask tablet and the background painter keep their own pieces in asktablet.dat and
background.dat; they are merged into ornashow.dat here, so edit them there and run this again.

One look with the menu art: dark slate panels, thin light rules, soft light-grey marks, one amber accent
for what is lit. Labels on pictures use a small built-in pixel font. Standard library only; run from the
repository root.
"""
import json
import math
import os
import sys

import pngkit

DATA = os.path.join("resources", "ornaos", "data")
ART = "roomart"
OUT = os.path.join(DATA, ART)

SLATE = (34, 40, 52)
PANEL = (46, 54, 70)
RULE = (150, 160, 178)
MARK = (214, 220, 230)
AMBER = (236, 170, 70)
WHITE = (255, 255, 255)


def png(name, w, h, pixel):
    """Writes a w x h RGBA picture; pixel(x, y) gives (r, g, b, a). Returns its resource-relative name."""
    pngkit.write_pixels(os.path.join(OUT, name), w, h, pixel)
    return ART + "/" + name


# ---- a 5 x 7 pixel font for the labels drawn into pictures

GLYPHS = {
    "A": "01110 10001 10001 11111 10001 10001 10001", "B": "11110 10001 10001 11110 10001 10001 11110",
    "C": "01111 10000 10000 10000 10000 10000 01111", "D": "11110 10001 10001 10001 10001 10001 11110",
    "E": "11111 10000 10000 11110 10000 10000 11111", "F": "11111 10000 10000 11110 10000 10000 10000",
    "G": "01111 10000 10000 10011 10001 10001 01111", "H": "10001 10001 10001 11111 10001 10001 10001",
    "I": "11111 00100 00100 00100 00100 00100 11111", "J": "00111 00010 00010 00010 00010 10010 01100",
    "K": "10001 10010 10100 11000 10100 10010 10001", "L": "10000 10000 10000 10000 10000 10000 11111",
    "M": "10001 11011 10101 10101 10001 10001 10001", "N": "10001 11001 10101 10011 10001 10001 10001",
    "O": "01110 10001 10001 10001 10001 10001 01110", "P": "11110 10001 10001 11110 10000 10000 10000",
    "Q": "01110 10001 10001 10001 10101 10010 01101", "R": "11110 10001 10001 11110 10100 10010 10001",
    "S": "01111 10000 10000 01110 00001 00001 11110", "T": "11111 00100 00100 00100 00100 00100 00100",
    "U": "10001 10001 10001 10001 10001 10001 01110", "V": "10001 10001 10001 10001 10001 01010 00100",
    "W": "10001 10001 10001 10101 10101 10101 01010", "X": "10001 10001 01010 00100 01010 10001 10001",
    "Y": "10001 10001 01010 00100 00100 00100 00100", "Z": "11111 00001 00010 00100 01000 10000 11111",
    "-": "00000 00000 00000 01110 00000 00000 00000", " ": "00000 00000 00000 00000 00000 00000 00000",
    "1": "00100 01100 00100 00100 00100 00100 01110", "2": "01110 10001 00001 00010 00100 01000 11111",
}


def text_mask(text, scale):
    """Coverage 0..1 of the text at (x, y), with its width and height: pixel glyphs, softened edges."""
    cols = []
    for ch in text.upper():
        rows = GLYPHS.get(ch, GLYPHS[" "]).split()
        for c in range(5):
            cols.append([rows[r][c] == "1" for r in range(7)])
        cols.append([False] * 7)
    if cols:
        cols.pop()
    w, h = len(cols) * scale, 7 * scale

    def cover(x, y):
        c, r = int(x // scale), int(y // scale)
        if 0 <= c < len(cols) and 0 <= r < 7 and cols[c][r]:
            return 1.0
        return 0.0
    return cover, w, h


def rounded(x, y, w, h, r):
    """Inside a rounded rectangle: 1 inside, fading over one pixel at the edge, 0 outside."""
    fx, fy = x + 0.5, y + 0.5
    cx = min(max(fx, r), w - r)
    cy = min(max(fy, r), h - r)
    d = math.hypot(fx - cx, fy - cy)
    return max(0.0, min(1.0, r - d + 0.5))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def panel(name, w, h, alpha=200, radius=10):
    """A slate panel with a light rule inside its edge."""
    def px(x, y):
        inside = rounded(x, y, w, h, radius)
        rim = rounded(x, y, w, h, radius) - rounded(x - 1, y - 1, w - 2, h - 2, radius - 1)
        base = mix(PANEL, SLATE, y / max(1, h - 1))
        col = mix(base, RULE, max(0.0, min(1.0, rim)) * 0.8)
        return col + (alpha * inside,)
    return png(name, w, h, px)


def label_art(name, text, w, h, state):
    """A room label: 0 resting, 1 the room shown (amber), 2 under the pointer."""
    cover, tw, th = text_mask(text, 2)
    ox, oy = (w - tw) // 2, (h - th) // 2 + 1

    def px(x, y):
        inside = rounded(x, y, w, h, 8)
        fill = {0: SLATE, 1: mix(SLATE, AMBER, 0.55), 2: mix(SLATE, RULE, 0.35)}[state]
        ink = {0: RULE, 1: WHITE, 2: MARK}[state]
        t = cover(x - ox, y - oy)
        col = mix(fill, ink, t)
        if state == 1 and y >= h - 3:
            col = AMBER
        return col + ((230 if state else 190) * inside if not t else 255,)
    return png(name, w, h, px)


ICONS = ["folder", "picture", "stack", "scanner", "camera", "film",
         "disk", "package", "export", "printer", "pages", "globe"]


def icon_cover(kind, x, y, s):
    """Coverage of a simple line icon of size s at (x, y) from its top-left."""
    u, v = x / s, y / s

    def box(l, t, r, b):
        return 1.0 if l <= u <= r and t <= v <= b else 0.0

    def frame(l, t, r, b, wd=0.07):
        return box(l, t, r, b) - box(l + wd, t + wd, r - wd, b - wd)

    def ring(cx, cy, rad, wd=0.07):
        d = math.hypot(u - cx, v - cy)
        return 1.0 if abs(d - rad) <= wd / 2 + 0.01 else 0.0
    if kind == "folder":
        return max(frame(0.1, 0.3, 0.9, 0.85), box(0.1, 0.2, 0.45, 0.3))
    if kind == "picture":
        return max(frame(0.1, 0.15, 0.9, 0.85), 1.0 if v > 0.75 - 0.5 * abs(u - 0.45) and 0.15 < u < 0.85 and v < 0.8 else 0.0)
    if kind == "stack":
        return max(frame(0.1, 0.35, 0.7, 0.9), frame(0.2, 0.25, 0.8, 0.8) * (1 - box(0.1, 0.35, 0.7, 0.9)),
                   frame(0.3, 0.1, 0.9, 0.7) * (1 - box(0.2, 0.25, 0.8, 0.8)))
    if kind == "scanner":
        return max(frame(0.08, 0.45, 0.92, 0.85), box(0.15, 0.3, 0.85, 0.36), box(0.2, 0.6, 0.8, 0.66))
    if kind == "camera":
        return max(frame(0.08, 0.3, 0.92, 0.85), ring(0.5, 0.57, 0.17), box(0.32, 0.18, 0.6, 0.3))
    if kind == "film":
        holes = 1.0 if (0.12 < u < 0.88 and (0.2 < v < 0.28 or 0.72 < v < 0.8) and int(u * 10) % 2) else 0.0
        return max(frame(0.08, 0.12, 0.92, 0.88), holes)
    if kind == "disk":
        return max(frame(0.12, 0.12, 0.88, 0.88), box(0.3, 0.12, 0.7, 0.38) - box(0.37, 0.19, 0.63, 0.31))
    if kind == "package":
        return max(frame(0.12, 0.3, 0.88, 0.88), box(0.47, 0.3, 0.53, 0.88), frame(0.3, 0.12, 0.7, 0.3))
    if kind == "export":
        arrow = 1.0 if (0.45 <= v <= 0.55 and 0.3 <= u <= 0.85) or (abs(u - 0.75) + abs(v - 0.5) < 0.17 and u > 0.62) else 0.0
        return max(frame(0.1, 0.15, 0.55, 0.85), arrow)
    if kind == "printer":
        return max(frame(0.08, 0.4, 0.92, 0.75), frame(0.25, 0.12, 0.75, 0.4), frame(0.25, 0.65, 0.75, 0.92))
    if kind == "pages":
        return max(frame(0.1, 0.1, 0.45, 0.55), frame(0.55, 0.1, 0.9, 0.55), frame(0.1, 0.6, 0.45, 0.92),
                   frame(0.55, 0.6, 0.9, 0.92))
    if kind == "globe":
        return max(ring(0.5, 0.5, 0.38), 1.0 if abs(u - 0.5) < 0.035 and abs(v - 0.5) < 0.38 else 0.0,
                   1.0 if abs(v - 0.5) < 0.035 and abs(u - 0.5) < 0.38 else 0.0)
    return 0.0


def button_art(name, w, h, icon, lit):
    """A big room button: the resting face is part of the panel picture, this is the lit face."""
    def px(x, y):
        inside = rounded(x, y, w, h, 9)
        glow = mix(mix(SLATE, AMBER, 0.35), SLATE, y / h) if lit else mix(PANEL, SLATE, y / h)
        ink = WHITE if lit else RULE
        s = min(w, h - 18) - 8
        t = icon_cover(icon, x - (w - s) / 2, y - 4, s) if 0 <= x - (w - s) / 2 < s and 0 <= y - 4 < s else 0.0
        col = mix(glow, ink, t)
        if lit and (x < 2 or y < 2 or x >= w - 2 or y >= h - 2):
            col = mix(col, AMBER, 0.8)
        return col + (255 * inside,)
    return png(name, w, h, px)


def resting_faces(name, labels, icons, panel_text, mode):
    """The panel with every button unlit: what shows while no button is lit."""
    w, h = 200, 306
    spots = []
    for k in range(6):
        col, row = k % 2, k // 2
        spots.append((6 + col * 98, 6 + row * 78, 92, 72, icons[k], labels[k]))
    spots.append((6, 244, 188, 56, "pages" if mode == "out" else "film", panel_text))
    covers = [(x, y, bw, bh, text_mask(t, 1), icon) for x, y, bw, bh, icon, t in spots]

    def px(x, y):
        inside = rounded(x, y, w, h, 10)
        base = mix(PANEL, SLATE, y / max(1, h - 1))
        col, a = base, 200 * inside
        for bx, by, bw, bh, (cover, tw, th), icon in covers:
            lx, ly = x - bx, y - by
            if 0 <= lx < bw and 0 <= ly < bh:
                face = rounded(lx, ly, bw, bh, 9)
                s = min(bw, bh - 18) - 8
                ox = (bw - s) / 2
                t = icon_cover(icon, lx - ox, ly - 4, s) if 0 <= lx - ox < s and 0 <= ly - 4 < s else 0.0
                c = cover(lx - (bw - tw) // 2, ly - (bh - 15) - (14 - th) // 2)
                fill = mix(mix(PANEL, SLATE, 0.3), SLATE, ly / bh)
                col = mix(mix(base, fill, face), RULE, max(t * 0.75, c * 0.8) * face)
                a = max(a, 230 * face)
        return col + (a,)
    return png(name, w, h, px)


def caption_art(name, text, w, h, lit=True):
    cover, tw, th = text_mask(text, 1)
    ox, oy = (w - tw) // 2, (h - th) // 2

    def px(x, y):
        t = cover(x - ox, y - oy)
        return (WHITE if lit else MARK) + (255 * t,)
    return png(name, w, h, px)


def small_art(name, icon, w, h):
    def px(x, y):
        inside = rounded(x, y, w, h, 6)
        t = icon_cover(icon, x - 3, y - 3, w - 6) if 3 <= x < w - 3 and 3 <= y < h - 3 else 0.0
        return mix(PANEL, MARK, t) + (235 * inside,)
    return png(name, w, h, px)


def logo_art(name, s):
    def px(x, y):
        fx, fy = x + 0.5 - s / 2, y + 0.5 - s / 2
        d = math.hypot(fx, fy) / (s / 2)
        a = max(0.0, min(1.0, (1 - d) * s / 2))
        ang = math.atan2(fy, fx)
        band = 0.5 + 0.5 * math.sin(3 * ang + d * 4)
        col = mix(mix(SLATE, AMBER, 0.7), MARK, band * (1 - d))
        return col + (255 * a,)
    return png(name, s, s, px)


def strip_art(name, w, h, top=True):
    def px(x, y):
        k = y / max(1, h - 1)
        col = mix(PANEL, SLATE, k)
        if top and y == h - 1:
            col = RULE
        return col + (245,)
    return png(name, w, h, px)


def splash_art(name, w, h):
    cover, tw, th = text_mask("VORN", 12)
    ox, oy = (w - tw) // 2, 60

    def px(x, y):
        inside = rounded(x, y, w, h, 18)
        k = y / h
        col = mix(mix(PANEL, AMBER, 0.12 * (1 - k)), SLATE, k)
        t = cover(x - ox, y - oy)
        col = mix(col, MARK, t * 0.95)
        rim = inside - rounded(x - 2, y - 2, w - 4, h - 4, 16)
        col = mix(col, RULE, max(0.0, rim) * 0.8)
        return col + (255 * inside,)
    return png(name, w, h, px)


def solid(name, w, h, rgba):
    return png(name, w, h, lambda x, y: rgba)


def show_pebble_art(name):
    """A strip of film with three empty frames; the program draws a slide into each frame's box."""
    w, h = 118, 33
    boxes = [(6, 4, 40, 29), (42, 4, 76, 29), (78, 4, 112, 29)]

    def px(x, y):
        inside = rounded(x, y, w, h, 4)
        col = mix(SLATE, PANEL, 0.4)
        for left, top, right, bottom in boxes:
            if left <= x < right and top <= y < bottom:
                col = mix(SLATE, RULE, 0.25)
        if y < 3 or y >= h - 3:
            col = MARK if (x % 6) in (2, 3) else col
        return col + (255 * inside,)
    return png(name, w, h, px)


def movie_mark_art(name):
    """The corner mark of a movie pebble: a tiny frame of film."""
    def px(x, y):
        edge = x in (0, 9) or y in (0, 7)
        hole = y in (1, 6) and x % 3 == 1
        return (AMBER if edge or hole else SLATE) + (230,)
    return png(name, 10, 8, px)


# ---- the element trees

def image(name, rect, images, **kw):
    d = {"kind": "image", "name": name, "rect": rect, "images": images, "alpha": True}
    d.update(kw)
    return d


def container(name, rect, children=None, **kw):
    d = {"kind": "container", "name": name, "rect": rect}
    if children:
        d["children"] = children
    d.update(kw)
    return d


def text(name, rect, value, style, **kw):
    d = {"kind": "text", "name": name, "rect": rect, "text": value, "style": style}
    d.update(kw)
    return d


FULL = {"relSize": [1, 1]}

IN_LABELS = ["OPEN SHOW", "ONE PICTURE", "MANY FILES", "SCAN", "CAMERA", "SHOW PEBBLE"]
OUT_LABELS = ["SAVE SHOW", "STAND-ALONE", "EXPORT", "PRINT ONE", "PRINT ALL", "WEB PAGES"]


def button_panel(mode, labels, icons, panel_text):
    """The six big buttons, the seventh that opens the larger panel, and the row of small buttons."""
    suffix = "In" if mode == "in" else "Out"
    big = []
    for k in range(6):
        col, row = k % 2, k // 2
        x, y = 6 + col * 98, 6 + row * 78
        face = button_art(f"{mode}_button{k + 1}.png", 92, 72, icons[k], True)
        caption = caption_art(f"{mode}_button{k + 1}_label.png", labels[k], 92, 14)
        big.append(image(f"button{k + 1}", [y, x, y + 72, x + 92], [face], opacity=0.0, children=[
            container(f"button{k + 1}{mode}", [56, 0, 72, 92], children=[
                image(f"button{k + 1}Verbose{suffix}", [1, 0, 15, 92], [caption], opacity=0.0)])]))
    ssc_face = button_art(f"{mode}_ssc.png", 188, 56, "pages" if mode == "out" else "film", True)
    ssc_caption = caption_art(f"{mode}_ssc_label.png", panel_text, 188, 14)
    big.append(image("sscButton", [244, 6, 300, 194], [ssc_face], opacity=0.0, children=[
        container(f"sscButton{suffix}", [40, 0, 56, 188], children=[
            image(f"sscButtonLabel{suffix}", [1, 0, 15, 188], [ssc_caption], opacity=0.0)])]))
    big.append(container("sscContainer", [0, 0, 306, 200], visible=False))
    rest = resting_faces(f"{mode}_panel_rest.png", labels, icons, panel_text, mode)
    # Both rows keep to the right edge; a container wider than 640 moves them 100 pixels further in.
    big_row = container("bigButtons", [128, 600, 434, 800], [image("resting faces", [0, 0, 306, 200], [rest])] + big,
                        positioner={"anchor": [1, 0], "offset": [0, 128]})
    small = []
    for k in range(6):
        pic = small_art(f"{mode}_small{k + 1}.png", icons[k], 28, 28)
        small.append(container(f"button{k + 1}{mode}Min", [4, 4 + k * 32, 32, 32 + k * 32], children=[
            image(f"button{k + 1}minLabel{suffix}", [0, 0, 28, 28], [pic])]))
    sscsmall = small_art(f"{mode}_small_ssc.png", "pages" if mode == "out" else "film", 28, 28)
    small.append(container(f"sscButtonMin{suffix}", [36, 86, 64, 114], children=[
        image(f"sscButtonMin{suffix}Label", [0, 0, 28, 28], [sscsmall])]))
    small_row = container("smallButtons", [56, 600, 124, 800], small, visible=False,
                          positioner={"anchor": [1, 0], "offset": [0, 56]})
    name = "inButtonsContainer" if mode == "in" else "outButtonsContainer"
    # As wide as the room: the in room's pebble surface lies in it while the room is shown.
    return container(name, [0, 0, 600, 800], [big_row, small_row], visible=False, positioner=FULL)


def slot_art(name, w, h, arrow=False):
    """A white text field with a light rule; the template slot adds an amber mark at its right end."""
    def px(x, y):
        inside = rounded(x, y, w, h, 5)
        rim = inside - rounded(x - 1, y - 1, w - 2, h - 2, 4)
        col = mix(WHITE, RULE, max(0.0, min(1.0, rim)))
        if arrow:
            ax, ay = x - (w - 18), y - h / 2
            if 0 <= ax <= 6 and abs(ay) <= 6 - ax:
                col = AMBER
        return col + (255 * inside,)
    return png(name, w, h, px)


def toggle_art(name, w, h, checked):
    """The picture size toggle: a box, ticked (index 1) for small pictures, with room for its label."""
    def px(x, y):
        inside = rounded(x, y, w, h, 8)
        col = mix(PANEL, SLATE, y / h)
        rim = inside - rounded(x - 1, y - 1, w - 2, h - 2, 7)
        col = mix(col, RULE, max(0.0, min(1.0, rim)) * 0.6)
        bx, by = x - 8, y - (h - 16) // 2
        if 0 <= bx < 16 and 0 <= by < 16:
            box = rounded(bx, by, 16, 16, 3)
            col = mix(col, WHITE if not checked else mix(SLATE, AMBER, 0.8), box)
            if checked:
                # A tick from (3, 8) down to (7, 12) and up to (13, 4).
                d = min(abs((by - 8) - (bx - 3)) if 3 <= bx <= 7 else 9, abs((by - 12) + (bx - 7) * 8 / 6) if 7 <= bx <= 13 else 9)
                col = mix(col, WHITE, max(0.0, min(1.0, 1.6 - d)))
        return col + (240 * inside,)
    return png(name, w, h, px)


def dialog_button_art(name, w, h, pressed):
    def px(x, y):
        inside = rounded(x, y, w, h, 8)
        base = mix(mix(SLATE, AMBER, 0.6), SLATE, y / h * 0.5) if pressed else mix(PANEL, SLATE, y / h)
        rim = inside - rounded(x - 1, y - 1, w - 2, h - 2, 7)
        col = mix(base, AMBER if pressed else RULE, max(0.0, min(1.0, rim)) * 0.9)
        return col + (250 * inside,)
    return png(name, w, h, px)


def web_dialog():
    """The web export dialog "htmlDialog": e-mail, link and template slots, the size toggle, Cancel, OK."""
    w, h = 460, 330
    face = panel("web_dialog.png", w, h, alpha=245, radius=14)
    slot = slot_art("web_slot.png", 420, 28)
    template_slot = slot_art("web_template_slot.png", 420, 28, arrow=True)
    toggles = [toggle_art("web_size_large.png", 280, 30, False), toggle_art("web_size_small.png", 280, 30, True)]
    buttons = [dialog_button_art("web_button.png", 96, 30, False), dialog_button_art("web_button_pressed.png", 96, 30, True)]

    def labelled_slot(label_name, label, slot_name, picture, top):
        return [text(label_name, [top, 20, top + 18, 300], label, "dialog label", origin=[2, 13]),
                image(slot_name + " face", [top + 18, 20, top + 46, 440], [picture]),
                text(slot_name, [top + 18, 20, top + 46, 440], "", "dialog slot", origin=[6, 19])]

    def button(name, label, left):
        return image(name, [282, left, 312, left + 96], buttons, children=[
            text(name + " label", [0, 0, 30, 96], label, "dialog button", origin=[48, 20], align="center")])

    kids = [text("web title", [12, 20, 40, 440], "Export the show as web pages", "dialog title", origin=[2, 20])]
    kids += labelled_slot("emailAddress", "E-mail address", "emailSlot", slot, 48)
    kids += labelled_slot("webLink", "Web link", "webSlot", slot, 102)
    kids += labelled_slot("template", "Page template (press to change)", "templateSlot", template_slot, 156)
    kids += [text("picture size", [212, 20, 230, 300], "Picture size", "dialog label", origin=[2, 13]),
             image("scalePictures", [230, 20, 260, 300], toggles, children=[
                 text("scale label", [0, 32, 30, 280], "Small pictures, 320 x 240", "dialog button", origin=[0, 20])]),
             button("cancel", "Cancel", 236), button("ok", "OK", 344)]
    return container("htmlDialog", [110, 28, 110 + h, 28 + w], [image("frame", [0, 0, h, w], [face], children=kids)],
                     visible=False, priority=0x6000)


FRAME = []


def room(name, title, children, accent):
    if not FRAME:
        FRAME.append(panel("room_frame.png", 780, 534, alpha=150, radius=14))
    frame = FRAME[0]
    kids = [image("room frame", [56, 10, 590, 790], [frame], fitH=True, fitV=True,
                  positioner={"relSize": [1, 1], "scale": [0.975, 0.89], "offset": [10, 56]}),
            text("room title", [68, 28, 102, 400], title, "room title", origin=[0, 26])]
    return container(name, [0, 0, 600, 800], kids + children, visible=False, positioner=FULL)


def chevron(x, y, cx, cy, size, left):
    """Coverage of a filled arrow head pointing left or right, centred on (cx, cy)."""
    u = (cx - x) if left else (x - cx)
    v = abs(y - cy)
    return 1.0 if -size / 2 <= u <= size / 2 and v <= (size / 2 - u) * 0.9 else 0.0


def frame_art(name, lit):
    """A big filmstrip frame: 90 pixels of slate with the frame number's row, in a 96-pixel pitch."""
    def px(x, y):
        if x >= 90:
            return (0, 0, 0, 0)
        inside = rounded(x, y, 90, 96, 7)
        rim = inside - rounded(x - 1, y - 1, 88, 94, 6)
        col = mix(PANEL, SLATE, y / 95)
        col = mix(col, AMBER if lit else RULE, max(0.0, min(1.0, rim)) * (1.0 if lit else 0.7))
        if lit and (x < 2 or y < 2 or x >= 88 or y >= 94):
            col = AMBER
        return col + (235 * inside,)
    return png(name, 96, 96, px)


def badge_art(name, kind):
    """The movie badge (a bit of film) and the sound badge (a note), 14 x 12."""
    def px(x, y):
        if kind == "movie":
            edge = x in (0, 13) or y in (0, 11)
            hole = y in (2, 9) and x % 3 == 1
            return (AMBER if edge or hole else SLATE) + (235,)
        head = math.hypot(x - 4.5, y - 8.5) <= 2.6
        stem = 6 <= x <= 7 and 1 <= y <= 8
        flag = 7 <= x <= 11 and 1 <= y <= 2
        return (AMBER + (255,)) if head or stem or flag else (SLATE + (200,))
    return png(name, 14, 12, px)


def bar_art(name, w, h, at):
    """An insertion mark: an amber bar 4 pixels wide at x = at, the rest clear."""
    return png(name, w, h, lambda x, y: AMBER + (255,) if at <= x < at + 4 else (0, 0, 0, 0))


def strip_end_art(name, w, h, left):
    """An end of the big filmstrip: a slate panel with an arrow head above the counter."""
    def px(x, y):
        inside = rounded(x, y, w, h, 9)
        col = mix(PANEL, SLATE, y / (h - 1))
        t = chevron(x, y, w / 2, 18, 16, left)
        col = mix(col, MARK, t * 0.9)
        return col + (235 * inside,)
    return png(name, w, h, px)


def small_button_art(name, w, h, kind):
    """The reset button (menu lines) and the projector (a lens and a play mark)."""
    def px(x, y):
        inside = rounded(x, y, w, h, 7)
        col = mix(mix(PANEL, SLATE, 0.3), SLATE, y / h)
        if kind == "reset":
            t = 1.0 if 12 <= x < w - 12 and (y - 9) % 7 in (0, 1) and 9 <= y < h - 8 else 0.0
        else:
            lens = abs(math.hypot(x - 14, y - h / 2) - 7) <= 1.2
            t = 1.0 if lens or chevron(x, y, 31, h / 2, 12, False) else 0.0
        col = mix(col, AMBER if kind != "reset" else MARK, t)
        return col + (240 * inside,)
    return png(name, w, h, px)


def close_art(name, w, h):
    """The info panel's close button: a light cross on a slate disc."""
    def px(x, y):
        inside = max(0.0, min(1.0, w / 2 - math.hypot(x + 0.5 - w / 2, y + 0.5 - h / 2) + 0.5))
        u, v = x + 0.5 - w / 2, y + 0.5 - h / 2
        cross = 1.0 if (abs(u - v) < 1.1 or abs(u + v) < 1.1) and abs(u) < w / 4 + 0.5 else 0.0
        return mix(SLATE, MARK, cross) + (230 * inside,)
    return png(name, w, h, px)


def in_room_panels():
    """The in room's info panel (the pebble under the pointer), its preferences panel and its help line.
    Both panels keep to the room's lower right corner and can be dragged."""
    info_face = panel("in_info_panel.png", 300, 100, alpha=235)
    prefs_face = panel("in_prefs_panel.png", 300, 100, alpha=235)
    rows = [("filename text", 34), ("filesize text", 52), ("filechannels text", 70), ("filemode text", 88)]
    info = image("info panel", [0, 0, 100, 300], [info_face], positioner={"anchor": [1, 1], "offset": [-20, -30]},
                 children=[text("info title", [4, 12, 22, 240], "Under the pointer", "dialog label", origin=[0, 13])] +
                 [text(n, [top - 14, 12, top + 4, 290], "", "info text", origin=[0, 13]) for n, top in rows] +
                 [image("info button 0", [6, 274, 24, 292], [close_art("in_info_close.png", 18, 18)])])
    prefs = image("prefs panel", [0, 0, 100, 300], [prefs_face], visible=False,
                  positioner={"anchor": [1, 1], "offset": [-20, -30]}, children=[
        text("prefs title", [4, 12, 22, 240], "Preferences", "dialog label", origin=[0, 13]),
        text("prefs line", [30, 12, 48, 290], "File names follow the pointer: see the main menu", "info text",
             origin=[0, 13])])
    # Ends short of the import buttons at the top right.
    help_line = text("help", [70, 130, 100, 490], "Drop pictures, movies and shows here, or use the buttons",
                     "help text", origin=[0, 20])
    return [info, prefs, help_line]


BIG_FRAME = []


def big_frame(name, rect):
    """One frame of the big filmstrip and what it holds; the left, right and middle frames are alike."""
    if not BIG_FRAME:
        BIG_FRAME.append({
            "faces": [frame_art("big_frame.png", False), frame_art("big_frame_lit.png", True)],
            "movie": badge_art("big_movie.png", "movie"), "sound": badge_art("big_sound.png", "sound"),
            "time": panel("big_time_panel.png", 28, 14, alpha=230, radius=4),
            # The mark lies in the gap after the frame; its element reaches into the next frame's left half,
            # so that a point anywhere between the two middles finds it.
            "glue": bar_art("big_glue.png", 96, 92, 43),
        })
    a = BIG_FRAME[0]
    return image(name, rect, a["faces"], children=[
        container("thumb container", [6, 5, 66, 85]),
        text("frame number", [70, 5, 90, 85], "", "frame number", origin=[40, 15], align="center"),
        image("movie", [9, 8, 21, 22], [a["movie"]], visible=False),
        image("sound", [9, 24, 21, 38], [a["sound"]], visible=False),
        image("time panel", [50, 56, 64, 84], [a["time"]], visible=False, children=[
            text("time panel text", [0, 0, 14, 28], "", "frame number", origin=[14, 11], align="center")]),
        image("huge glue", [2, 48, 94, 144], [a["glue"]], visible=False),
    ])


def big_filmstrip():
    """The seq room's big filmstrip, laid out by the program for the canvas width (here for 800 pixels:
    three middle frames). The right frame is moved into place by the program; the right end follows the
    container's right edge. Hidden until the seq room shows it: the animate room has no place for it."""
    left_end = strip_end_art("big_left_end.png", 67, 112, True)
    right_end = strip_end_art("big_right_end.png", 81, 112, False)
    reset = small_button_art("big_reset.png", 44, 34, "reset")
    projector = small_button_art("big_projector.png", 44, 34, "projector")
    left_glue = bar_art("big_left_glue.png", 93, 108, 42)
    return container("filmstrip container", [0, 0, 112, 628], [
        image("min left arrow", [0, 0, 112, 67], [left_end], children=[
            text("left arrow", [4, 4, 58, 63], "0", "strip counter", origin=[29.5, 48], align="center"),
            image("reset button", [66, 11, 100, 55], [reset]),
            image("huge left glue", [2, 19, 110, 112], [left_glue], visible=False)]),
        big_frame("left frame", [8, 67, 104, 163]),
        big_frame("right frame", [8, -7, 104, 89]),
        image("min right arrow", [0, 547, 112, 628], [right_end], positioner={"anchor": [1, 0]}, children=[
            text("right arrow", [4, 9, 58, 72], "0", "strip counter", origin=[31.5, 48], align="center"),
            image("projector", [66, 18, 100, 62], [projector])]),
        image("drag element", [14, 0, 74, 80], [], visible=False),
    ], deferChildren=True, visible=False)


def filmstrip():
    frame = panel("nano_frame.png", 60, 48, alpha=230, radius=6)
    base = strip_art("nano_base.png", 8, 80, top=False)
    arrow_l = png("nano_left_arrow.png", 20, 20, lambda x, y: MARK + (230 if x >= 6 + abs(y - 9.5) * 0.8 and x < 15 else 0,))
    arrow_r = png("nano_right_arrow.png", 20, 20, lambda x, y: MARK + (230 if x <= 13 - abs(y - 9.5) * 0.8 and x > 4 else 0,))
    indicator = png("nano_indicator.png", 20, 70, lambda x, y: AMBER + (200 if y < 3 or y > 66 else 0,))
    glue = solid("nano_glue.png", 4, 60, AMBER + (255,))
    c = container("nano filmstrip container", [118, 0, 198, 700], [
        image("nano left base", [0, 0, 80, 20], [base], fitH=True, children=[
            image("nano left arrow", [30, 0, 50, 20], [arrow_l])]),
        # The program sets the container's width for the canvas; the centre and the right end follow it.
        image("nano center base", [0, 20, 80, 620], [base], fitH=True, positioner={"relSize": [1, 0]}),
        image("nano right base", [0, 640, 80, 700], [base], fitH=True, positioner={"anchor": [1, 0]}, children=[
            image("nano right arrow", [30, 20, 50, 40], [arrow_r])]),
        image("nano left frame", [7, 20, 55, 80], [frame], children=[
            container("nano thumb container", [0, 0, 47, 59])]),
        image("nano right frame", [7, 640, 55, 700], [frame], positioner={"anchor": [1, 0], "offset": [0, 7]}),
        image("nano glue", [0, 0, 60, 4], [glue], visible=False),
        image("drag element", [7, 0, 55, 60], [glue], visible=False),
        image("indicator container", [0, 20, 70, 40], [indicator]),
    ])
    # The big filmstrip over the sequence strip; the program widens the pair to the wider of the two.
    return container("filmstrips", [390, 50, 588, 750], [big_filmstrip(), c],
                     positioner={"anchor": [0.5, 1], "offset": [0, -12]})


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(DATA, "asktablet.dat")) as f:
        ask = json.load(f)
    with open(os.path.join(DATA, "background.dat")) as f:
        background = json.load(f)
    with open(os.path.join(DATA, "printpreview.dat")) as f:
        printing = json.load(f)
    # The out room's mini TV, settings dialog and shortcuts panel: tools/make_outroom_art.py.
    with open(os.path.join(DATA, "outroom.dat")) as f:
        outroom = json.load(f)

    styles = dict(ask.get("styles", {}))
    styles.update(printing["styles"])
    styles.update(outroom["styles"])
    styles.update({
        "room title": {"size": 20, "colour": [200, 214, 220, 230]},
        "app name": {"size": 17, "colour": [255, 214, 220, 230]},
        "splash text": {"size": 14, "colour": [255, 214, 220, 230]},
        "credits": {"size": 15, "colour": [255, 214, 220, 230]},
        "credits head": {"size": 22, "colour": [255, 236, 170, 70]},
        "progress": {"size": 13, "colour": [255, 214, 220, 230]},
        "dialog title": {"size": 16, "colour": [255, 214, 220, 230]},
        "dialog label": {"size": 12, "colour": [255, 150, 160, 178]},
        "dialog slot": {"size": 13, "colour": [255, 20, 24, 32]},
        "dialog button": {"size": 12, "colour": [255, 230, 234, 240]},
        "frame number": {"size": 11, "colour": [255, 214, 220, 230]},
        "info text": {"size": 11, "colour": [255, 214, 220, 230]},
        "help text": {"size": 12, "colour": [200, 150, 160, 178]},
        "strip counter": {"size": 13, "colour": [255, 255, 255, 255]},
        # The web dialog's text entry canvas takes its style by this name.
        "textEntryBox": {"size": 13, "colour": [255, 20, 24, 32]},
    })
    images = dict(background["images"])
    images.update({"6025": "images/slideframe_empty.png", "6026": "images/slideframe_overlay.png"})
    import make_animate_art
    animate, animate_images, animate_styles, animate_elements = make_animate_art.animate_room(sys.modules[__name__])
    images.update(animate_images)
    styles.update(animate_styles)
    import make_sound_art
    sound_dialog, sound_images, sound_styles, sound_elements = make_sound_art.sound_dialog(sys.modules[__name__])
    images.update(sound_images)
    styles.update(sound_styles)
    import make_textfx_art
    make_textfx_art.add_to_animate_room(sys.modules[__name__], animate)
    styles.update(make_textfx_art.STYLES)
    make_textfx_art.write_editmenu(DATA)
    import make_palette_art
    make_palette_art.add_to_text_fx_dialog(sys.modules[__name__], animate)
    import make_seq_art
    seq_children, seq_pointers, seq_styles = make_seq_art.seq_room(sys.modules[__name__])
    styles.update(seq_styles)

    labels = []
    for k, word in enumerate(["IN", "SEQ", "ANIMATE", "OUT"]):
        pics = [label_art(f"label{k + 1}_{s}.png", word, 104, 30, s) for s in range(3)]
        labels.append(image(f"roomLabel{k + 1}", [0, k * 110, 30, k * 110 + 104], pics))
    app_pics = [panel("appname_0.png", 150, 30, alpha=0, radius=8), panel("appname_1.png", 150, 30, alpha=200, radius=8)]
    top = image("top border", [0, 0, 48, 800], [strip_art("top_border.png", 8, 48)], fitH=True, priority=100,
                positioner={"relSize": [1, 0]}, children=[
        image("orna logo", [6, 10, 42, 46], [logo_art("logo.png", 36)]),
        image("applicationName", [9, 54, 39, 204], app_pics, children=[
            text("application name text", [0, 0, 30, 150], "VORN studio", "app name", origin=[75, 21], align="center")]),
        container("roomLabelShadows", [9, 352, 39, 786], labels, positioner={"anchor": [1, 0], "offset": [-14, 9]}),
    ])

    bg_element = dict(background["elements"]["ornashow background"])
    bg_element.update({"rect": [0, 0, 600, 800], "positioner": FULL})
    gradient = dict(background["elements"]["murv gradient"])

    pebbles = container("pebbles", [0, 0, 600, 800], [
        container("in pebbles", [56, 10, 590, 580], positioner={"relSize": [0.6, 0.9], "offset": [10, 56]})],
        visible=False, positioner=FULL)
    paths = {"kind": "plain", "name": "_paths", "rect": [0, 0, 1, 1], "visible": False,
             "lists": {"_paths": ["", "", "vornplayer-mac", "vornplayer"]}}

    rooms = container("map room", [0, 0, 600, 800], [
        room("in room", "collect", [button_panel("in", IN_LABELS, ICONS[:6], "SHOW BUILDER"), filmstrip()]
             + in_room_panels(), "in"),
        room("seq room", "sequence", seq_children, "seq"),
        room("animate room", "animate", animate + [sound_dialog], "animate"),
        room("out room", "output", [button_panel("out", OUT_LABELS, ICONS[6:], "PRINT PREVIEW"), web_dialog(),
                                    printing["elements"]["printPreview"], outroom["elements"]["mtv"]], "out"),
        pebbles, paths,
        # Where the in room scatters new imports: the pebble surface's place, less a margin the program keeps.
        container("loaderLayer", [0, 0, 600, 800], [
            container("positioningContainer", [56, 10, 590, 580], positioner={"relSize": [0.6, 0.9], "offset": [10, 56]})],
            visible=False, positioner=FULL),
        # Above every room: the pop-up menus and floating panels of the rooms' dialogs, and what a drag
        # carries. It covers the screen and takes no press of its own; the room system takes it out of the
        # map's pages and shows it.
        container("floater", [0, 0, 600, 800], visible=False, positioner=FULL, priority=0x4000),
    ], positioner=FULL, priority=10, userData=[0, 0, 0, 0], kind="map")

    ind = [solid("pr_left.png", 4, 10, AMBER + (255,)), solid("pr_mid.png", 352, 10, AMBER + (255,)),
           solid("pr_right.png", 4, 10, MARK + (255,))]
    slate = container("progress slate", [0, 0, 60, 400], [
        image("slate face", [0, 0, 60, 400], [panel("slate.png", 400, 60, alpha=235)]),
        text("pr message", [8, 16, 28, 384], "", "progress", origin=[0, 14]),
        container("pr indicator", [38, 20, 48, 380], [
            image("pr ind left", [0, 0, 10, 4], [ind[0]]),
            image("pr ind mid", [0, 4, 10, 4], [ind[1]]),
            image("pr ind right", [0, 4, 10, 8], [ind[2]])]),
    ], visible=False)
    progress = container("progress bar", [520, 200, 580, 600], [slate], priority=0x50000000,
                         positioner={"anchor": [0.5, 1], "offset": [0, -20]})

    tablet = dict(ask["elements"]["ask tablet container"])
    tablet["positioner"] = {"anchor": [0.5, 0.5]}
    ask_holder = container("ask tablet", [0, 0, 600, 800], [tablet], priority=0x70000000, positioner=FULL)

    blackout = container("blackout", [0, 0, 600, 800], [
        image("player imel", [60, 80, 540, 720], [], positioner={"anchor": [0.5, 0.5]})],
        visible=False, fill=[255, 0, 0, 0], priority=0x68000000, positioner=FULL)

    credits_face = panel("credits.png", 480, 320, alpha=240, radius=16)
    credits = container("significantOthers", [140, 160, 460, 640], [
        image("credits face", [0, 0, 320, 480], [credits_face]),
        text("credits title", [24, 0, 60, 480], "VORN studio", "credits head", origin=[240, 26], align="center"),
        text("credits line 1", [90, 0, 120, 480], "slide shows from your pictures", "credits", origin=[240, 20], align="center"),
        text("credits line 2", [130, 0, 160, 480], "collect, sequence, animate, output", "credits", origin=[240, 20], align="center"),
        text("credits hint", [270, 0, 300, 480], "press C for the crew, any other key to close", "credits", origin=[240, 20], align="center"),
        container("basicCrew", [170, 40, 260, 440], [
            text("crew line", [0, 0, 30, 400], "made by the VORN crew", "credits", origin=[200, 20], align="center")],
            visible=False),
    ], visible=False, deferChildren=True, priority=0x60000001, positioner={"anchor": [0.5, 0.5]})
    backdrop = container("sigBackDrop", [0, 0, 600, 800], visible=False, fill=[150, 10, 12, 18],
                         priority=0x60000000, positioner=FULL)

    canvas = {"kind": "canvas", "name": "ornashow", "fillDesktop": True, "fill": [255, 20, 24, 32], "children": [
        bg_element, gradient, rooms, top, progress, backdrop, credits, blackout, ask_holder,
        outroom["elements"]["settings2"], outroom["elements"]["playbackShortcuts"],
    ] + seq_pointers}
    splash = {"kind": "canvas", "name": "splash screen", "fillDesktop": True, "fill": [255, 12, 14, 20], "children": [
        image("splash", [150, 160, 450, 640], [splash_art("splash.png", 480, 300)], positioner={"anchor": [0.5, 0.5]},
              children=[
            text("splash line", [190, 0, 220, 480], "slide shows from your pictures", "splash text", origin=[240, 18], align="center"),
            container("progress bar", [250, 60, 262, 420], fill=[255, 60, 70, 88])]),
    ]}

    # Pebbles: the thumbnail of a picture, movie or page ("in pebble", fitted by the program) and a show's
    # first three slides ("show pebble"). The program copies the shadow into each pebble's record.
    shadow = {"offset": [1, 2], "softness": 2, "opacity": 0.6}
    glow = {"radius": 2, "colour": [255] + list(AMBER)}
    pebble_elements = {
        "in pebble": image("in pebble", [0, 0, 24, 32], [], shadow=shadow, glow=glow, deferChildren=True,
                           children=[image("movie mark", [2, 2, 10, 12], [movie_mark_art("movie_mark.png")])]),
        "show pebble": image("show pebble", [0, 0, 33, 118], [show_pebble_art("show_pebble.png")],
                             shadow=shadow, glow=glow),
    }

    ornashow = {
        "format": "vorn-resources", "version": 1,
        "comment": "The application resources: the main canvas, the splash, their strings and pictures. Written by tools/make_room_art.py; the ask tablet and the background come from asktablet.dat and background.dat.",
        "stringSets": {
            "applstrings": ["", "initializing the application room system..", "Do you really want to quit?"],
            "pr strings": ["processing, please wait..."],
        },
        "images": images, "styles": styles,
        "elements": dict({"murv gradient": gradient, "printText": printing["elements"]["printText"],
                          "center frame": big_frame("center frame", [8, 0, 104, 96]),
                          # The name balloon that follows the pointer over the pebbles. No fill: the
                          # balloon hides by its text's opacity, which a fill would not follow.
                          "pebble name": text("pebble name", [0, 0, 20, 100], "", "info text", origin=[6, 14])},
                         **animate_elements, **sound_elements, **pebble_elements, **make_textfx_art.ELEMENTS),
        "canvases": {"ornashow": canvas, "splash screen": splash},
    }
    with open(os.path.join(DATA, "ornashow.dat"), "w") as f:
        json.dump(ornashow, f, indent=1)
        f.write("\n")

    write_builder_panels()


# The show builder's rows, in the order the build reads them; each row's choices in the order of its
# values. The source row's size limits are 2 MB and 5 MB.
BUILDER_ROWS = [
    ("SOURCE", ["all pebbles", "selected pebbles", "unselected pebbles", "show pages only",
                "files under 2 MB", "files under 5 MB"]),
    ("ORDER", ["as they lie", "random order", "by name, A to Z", "by name, Z to A", "newest first",
               "oldest first"]),
    ("TRANSITIONS", ["favourite transitions", "each transition once", "lively transitions", "dissolves",
                     "page curls", "cuts"]),
    ("DELAY", ["click to advance", "no delay", "2 seconds", "5 seconds", "10 seconds", "random delay"]),
    ("SOUND", ["no sound", "CD track 1", "random CD track", "current CD track", "a sound file",
               "a sound for each slide"]),
    ("ENDING", ["play once", "end on black", "end on white", "loop", "then sequence", "then animate"]),
]
ROW_W, ROW_H = 160, 30


def builder_row_look(name, caption, lit):
    """A row item: a light pill with its row's caption; lit, an amber one under the pointer."""
    cover, tw, th = text_mask(caption, 1)

    def px(x, y):
        inside = rounded(x, y, ROW_W, ROW_H, 7)
        fill = mix(SLATE, AMBER, 0.55) if lit else MARK
        ink = WHITE if lit else (110, 118, 135)
        col = mix(fill, ink, cover(x - 10, y - 3))
        return col + (255 * inside,)
    return png(name, ROW_W, ROW_H, px)


def builder_choice_look(name):
    def px(x, y):
        inside = rounded(x, y, ROW_W, ROW_H, 7)
        rim = inside - rounded(x - 1, y - 1, ROW_W - 2, ROW_H - 2, 6)
        col = mix(mix(PANEL, SLATE, y / ROW_H * 0.6), RULE, max(0.0, min(1.0, rim)) * 0.7)
        return col + (255 * inside,)
    return png(name, ROW_W, ROW_H, px)


def write_builder_panels():
    """sscin.dat: the in room's show builder. sscout.dat: the out room's larger panel."""
    # ---- the show builder
    panel_w, panel_h = 200, 306
    title, _, _ = text_mask("SHOW BUILDER", 1)
    memo, _, _ = text_mask("MEMORIES", 1)

    def face(x, y):
        inside = rounded(x, y, panel_w, panel_h, 10)
        rim = inside - rounded(x - 1, y - 1, panel_w - 2, panel_h - 2, 9)
        col = mix(mix(PANEL, SLATE, y / (panel_h - 1)), RULE, max(0.0, min(1.0, rim)) * 0.8)
        t = max(title(x - 27, y - 14), memo(x - 139, y - 38))
        return mix(col, MARK, t * 0.9) + (255 * inside,)
    face_pic = png("ssc_in_face.png", panel_w, panel_h, face)

    def dot(state):
        def px(x, y):
            d = math.hypot(x - 6.5, y - 6.5)
            disc = max(0.0, min(1.0, 6.5 - d))
            if state == 0:
                ring = max(0.0, min(1.0, 1.2 - abs(d - 5.5)))
                return MARK + (255 * ring * 0.8,)
            return (AMBER if state == 2 else MARK) + (255 * disc,)
        return png(f"ssc_in_dot{state}.png", 14, 14, px)
    dots_pics = [dot(s) for s in range(3)]
    dots = [image(f"memDot{k}", [35, 27 + (k - 1) * 22, 49, 41 + (k - 1) * 22], dots_pics) for k in range(1, 6)]

    def doit(pressed):
        cover, tw, th = text_mask("BUILD SHOW", 1)

        def px(x, y):
            inside = rounded(x, y, 120, 26, 8)
            fill = mix(SLATE, AMBER, 0.75 if pressed else 0.5)
            col = mix(fill, WHITE, cover(x - (120 - tw) // 2, y - (26 - th) // 2))
            return col + (255 * inside,)
        return png(f"ssc_in_doit{int(pressed)}.png", 120, 26, px)
    eset = container("SSC Eset", [0, 0, panel_h, panel_w], [
        image("sscPanel", [0, 0, panel_h, panel_w], [face_pic], children=dots + [
            image("doit", [276, 40, 302, 160], [doit(False), doit(True)])])], visible=False, wanted=1)

    elements = {"SSC Eset": eset}
    strings = {}
    choice_look = builder_choice_look("ssc_in_choice.png")
    bullet = png("ssc_in_bullet.png", ROW_W, ROW_H, lambda x, y: AMBER + (255 if 3 <= x < 6 and 8 <= y < 22 else 0,))
    for k, (caption, choices) in enumerate(BUILDER_ROWS):
        name = f"SSC Inroom Line{k + 1}"
        strings[name] = choices
        looks = [builder_row_look(f"ssc_in_row{k + 1}.png", caption, False), choice_look]
        hilites = [builder_row_look(f"ssc_in_row{k + 1}_lit.png", caption, True), bullet]
        elements[name] = image(name, [0, 0, ROW_H, ROW_W], looks, children=[
            image("hilite", [0, 0, ROW_H, ROW_W], hilites),
            text("label", [0, 0, ROW_H, ROW_W], "", "ssc row", origin=[10, 25])])
    doc = {"format": "vorn-resources", "version": 1,
           "comment": "The in room's show builder: the panel, its memory dots and button, and the six option rows "
                      "with their choices. Written by tools/make_room_art.py.",
           "stringSets": strings, "styles": {"ssc row": {"size": 12, "colour": [255, 51, 51, 51]}},
           "elements": elements}
    with open(os.path.join(DATA, "sscin.dat"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")

    # ---- the out room's panel
    dots = [image(f"memDot{k}", [8, 8 + (k - 1) * 18, 20, 20 + (k - 1) * 18],
                  [png("memdot.png", 12, 12, lambda x, y: MARK + (255 * max(0, min(1, 6 - math.hypot(x - 5.5, y - 5.5))),))])
            for k in range(1, 6)]
    eset = container("SSC Eset", [0, 0, 190, 200], [
        image("sscPanel", [0, 0, 190, 200], [panel("ssc_panel.png", 200, 190, alpha=235)], children=dots + [
            image("doit", [150, 50, 180, 150], [label_art("doit.png", "BUILD", 100, 30, 1)])])])
    rows = {
        "SSC Inroom Line1": ["in the order they lie", "by name", "by date", "at random"],
        "SSC Inroom Line2": ["favourite transition", "random transitions", "no transitions"],
        "SSC Inroom Line3": ["2 seconds a slide", "5 seconds a slide", "10 seconds a slide"],
        "SSC Inroom Line4": ["no sound", "a CD track", "a sound file"],
        "SSC Inroom Line5": ["play once", "loop"],
        "SSC Inroom Line6": ["click to advance", "timed"],
    }
    doc = {"format": "vorn-resources", "version": 1,
           "comment": "The out room's larger panel. Written by tools/make_room_art.py.",
           "stringSets": rows, "elements": {"SSC Eset": eset}}
    with open(os.path.join(DATA, "sscout.dat"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")

if __name__ == "__main__":
    main()
