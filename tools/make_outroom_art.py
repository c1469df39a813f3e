#!/usr/bin/env python3
"""Draws the out room's artwork and writes its resources.

Writes resources/ornaos/data/outroomart/*.png and outroom.dat: the mini TV "mtv" (the screen, its bezel
with the arrows and the caption, and its texts), the show settings dialog "settings2" and the playback
shortcuts panel "playbackShortcuts", with their styles. tools/make_room_art.py merges them into
ornashow.dat, so run this first and then that. Standard library only; the look is the room art's.
"""
import json
import math
import os

import make_room_art as room
import pngkit

DATA = os.path.join("resources", "ornaos", "data")
ART = "outroomart"
OUT = os.path.join(DATA, ART)

SLATE, PANEL, RULE, MARK, AMBER, WHITE = room.SLATE, room.PANEL, room.RULE, room.MARK, room.AMBER, room.WHITE
SCREEN = (14, 16, 22)


def png(name, w, h, pixel):
    pngkit.write_pixels(os.path.join(OUT, name), w, h, pixel)
    return ART + "/" + name


def image(name, rect, images, **kw):
    d = {"kind": "image", "name": name, "rect": rect, "images": images, "alpha": True}
    d.update(kw)
    return d


def text(name, rect, value, style, **kw):
    d = {"kind": "text", "name": name, "rect": rect, "text": value, "style": style}
    d.update(kw)
    return d


def container(name, rect, children=None, **kw):
    d = {"kind": "container", "name": name, "rect": rect}
    if children:
        d["children"] = children
    d.update(kw)
    return d


def plate(name, w, h, alpha, radius=12):
    def px(x, y):
        inside = room.rounded(x, y, w, h, radius)
        rim = inside - room.rounded(x - 1, y - 1, w - 2, h - 2, radius - 1)
        col = room.mix(room.mix(PANEL, SLATE, y / max(1, h - 1)), RULE, max(0.0, rim) * 0.8)
        return col + (alpha * inside,)
    return png(name, w, h, px)


def triangle(name, w, h, right, colour, alpha=240):
    """A small arrow head pointing left or right, centred."""
    def px(x, y):
        u = (x + 0.5 - w / 2) * (1 if right else -1)
        v = abs(y + 0.5 - h / 2)
        edge = (w * 0.3 - u) * 0.75 - v + 0.5
        back = u + w * 0.22 + 0.5
        cover = max(0.0, min(1.0, edge, back))
        return colour + (alpha * cover,)
    return png(name, w, h, px)


# ---- the mini TV

TV_W, TV_H = 400, 320
SCREEN_RECT = [24, 40, 264, 360]     # 320 x 240 inside the bezel


def mini_tv():
    sw, sh = SCREEN_RECT[3] - SCREEN_RECT[1], SCREEN_RECT[2] - SCREEN_RECT[0]

    def screen_px(x, y):
        # The empty screen: dark glass with a soft glow in the middle and faint scan lines.
        d = math.hypot((x - sw / 2) / sw, (y - sh / 2) / sh)
        col = room.mix(room.mix(SCREEN, PANEL, max(0.0, 0.5 - d)), SCREEN, 0.15 if y % 3 == 0 else 0.0)
        return col + (255,)
    screen = png("mtv_screen.png", sw, sh, screen_px)

    def bezel_px(x, y):
        inside = room.rounded(x, y, TV_W, TV_H, 16)
        hole = room.rounded(x - SCREEN_RECT[1] + 3, y - SCREEN_RECT[0] + 3, sw + 6, sh + 6, 6)
        base = room.mix(PANEL, SLATE, y / TV_H)
        rim = inside - room.rounded(x - 1, y - 1, TV_W - 2, TV_H - 2, 15)
        col = room.mix(base, RULE, max(0.0, rim) * 0.8)
        # A thin light rule round the glass.
        ring = hole - room.rounded(x - SCREEN_RECT[1] + 4, y - SCREEN_RECT[0] + 4, sw + 8, sh + 8, 7)
        col = room.mix(col, RULE, max(0.0, -ring) * 0.6)
        # The caption band, and the dim arrows under the lit ones.
        if 278 <= y < 306 and 40 <= x < 360:
            col = room.mix(col, SLATE, 0.6)
        return col + (235 * inside * (1 - hole),)
    bezel = png("mtv_bezel.png", TV_W, TV_H, bezel_px)
    dim_left = triangle("mtv_arrow_left_dim.png", 28, 28, False, RULE, 120)
    dim_right = triangle("mtv_arrow_right_dim.png", 28, 28, True, RULE, 120)
    left = triangle("mtv_arrow_left.png", 28, 28, False, AMBER)
    right = triangle("mtv_arrow_right.png", 28, 28, True, AMBER)

    centred = {"anchor": [0.5, 0.5]}
    background = image("slideBackground", SCREEN_RECT, [screen], alpha=False, children=[
        image("slideImage", [0, 0, sh, sw], [], alpha=False, positioner=centred),
        image("slideImageFast", [0, 0, sh, sw], [], alpha=False, positioner=centred, visible=False)])
    preview = image("slidePreview", [0, 0, TV_H, TV_W], [bezel], children=[
        image("leftArrowBase", [278, 44, 306, 72], [dim_left]),
        image("rightArrowBase", [278, 328, 306, 356], [dim_right]),
        image("leftArrow", [278, 44, 306, 72], [left]),
        image("rightArrow", [278, 328, 306, 356], [right]),
        text("frame", [278, 80, 306, 320], "", "mtv caption", origin=[120, 19], align="center")])
    strings = text("_strings", [0, 0, 1, 1], "", "mtv caption", visible=False,
                   lists={"_strings": ["No slides yet", "Slide"]})
    return container("mtv", [118, 44, 118 + TV_H, 44 + TV_W], [background, preview, strings])


# ---- the show settings dialog

def radio_face(name, w, h, on):
    """A choice of the delay modes: a ring, filled amber when chosen."""
    def px(x, y):
        d = math.hypot(x + 0.5 - 11, y + 0.5 - h / 2)
        ring = max(0.0, 1 - abs(d - 7) * 0.9)
        dot = max(0.0, min(1.0, 4.5 - d)) if on else 0.0
        a = max(ring, dot)
        return (AMBER if on else MARK) + (255 * a,)
    return png(name, w, h, px)


def box_face(name, w, h, on):
    """A toggle: a box, amber with a tick when on."""
    def px(x, y):
        bx, by = x - 3, y - (h - 16) // 2
        if not (0 <= bx < 16 and 0 <= by < 16):
            return (0, 0, 0, 0)
        inside = room.rounded(bx, by, 16, 16, 3)
        rim = inside - room.rounded(bx - 1.5, by - 1.5, 13, 13, 2)
        col = room.mix(AMBER if on else PANEL, AMBER if on else MARK, max(0.0, rim))
        if on:
            d = min(abs((by - 8) - (bx - 3)) if 3 <= bx <= 7 else 9,
                    abs((by - 12) + (bx - 7) * 8 / 6) if 7 <= bx <= 13 else 9)
            col = room.mix(col, WHITE, max(0.0, min(1.0, 1.6 - d)))
        return col + (255 * inside,)
    return png(name, w, h, px)


def push_face(name, w, h, pressed):
    def px(x, y):
        inside = room.rounded(x, y, w, h, 8)
        base = room.mix(room.mix(SLATE, AMBER, 0.6), SLATE, y / h * 0.5) if pressed else room.mix(PANEL, SLATE, y / h)
        rim = inside - room.rounded(x - 1, y - 1, w - 2, h - 2, 7)
        col = room.mix(base, AMBER if pressed else RULE, max(0.0, min(1.0, rim)) * 0.9)
        return col + (250 * inside,)
    return png(name, w, h, px)


def track_art(name, w, h):
    def px(x, y):
        cy = abs(y + 0.5 - h / 2)
        cover = max(0.0, min(1.0, 2.5 - cy)) * room.rounded(x, y, w, h, 2)
        mid = abs(x + 0.5 - w / 2) < 1 and cy < 6
        return (AMBER if mid else RULE) + (220 * max(cover, 1.0 if mid else 0.0),)
    return png(name, w, h, px)


def knob_art(name, w, h):
    def px(x, y):
        inside = room.rounded(x, y, w, h, 4)
        col = room.mix(room.mix(WHITE, MARK, y / h), AMBER, 0.15)
        rim = inside - room.rounded(x - 1, y - 1, w - 2, h - 2, 3)
        col = room.mix(col, SLATE, max(0.0, rim) * 0.7)
        return col + (255 * inside,)
    return png(name, w, h, px)


def turtle_art(name, w, h):
    """A slow creature: a domed shell with a head and feet."""
    def px(x, y):
        u, v = (x + 0.5) / w, (y + 0.5) / h
        shell = (u - 0.45) ** 2 / 0.09 + (v - 0.62) ** 2 / 0.16 < 1 and v < 0.72
        head = (u - 0.86) ** 2 + (v - 0.55) ** 2 < 0.012
        feet = v >= 0.72 and v < 0.9 and (0.18 < u < 0.3 or 0.6 < u < 0.72)
        return MARK + (255 if shell or head or feet else 0,)
    return png(name, w, h, px)


def rabbit_art(name, w, h):
    """A fast creature: a round body, a head and two long ears."""
    def px(x, y):
        u, v = (x + 0.5) / w, (y + 0.5) / h
        body = ((u - 0.4) / 0.3) ** 2 + ((v - 0.72) / 0.26) ** 2 < 1
        head = ((u - 0.72) / 0.14) ** 2 + ((v - 0.5) / 0.2) ** 2 < 1
        ears = any(((u - cx) / 0.05) ** 2 + ((v - 0.22) / 0.2) ** 2 < 1 for cx in (0.68, 0.79))
        tail = ((u - 0.1) / 0.07) ** 2 + ((v - 0.66) / 0.1) ** 2 < 1
        return MARK + (255 if body or head or ears or tail else 0,)
    return png(name, w, h, px)


RADIO_W, ROW_H = 220, 24
DELAY_ROWS = [("delayPerSlide", "A delay per slide"), ("asFastAsPossible", "As fast as possible"),
              ("withShortDelays", "Short delays (5 s)"), ("withMediumDelays", "Medium delays (12 s)"),
              ("withLongDelays", "Long delays (20 s)"), ("randomDelays", "Random delays (1 to 10 s)"),
              ("clickToAdvance", "Click to advance")]


def settings_dialog():
    w, h = 500, 380
    face = plate("sd_face.png", w, h, 248, radius=14)
    radios = [radio_face(f"sd_radio_{k}.png", 24, ROW_H, k == 1) for k in range(2)]
    boxes = [box_face(f"sd_box_{k}.png", 24, ROW_H, k == 1) for k in range(2)]
    pushes = [push_face("sd_button_0.png", 96, 30, False), push_face("sd_button_1.png", 96, 30, True)]
    track = track_art("sd_track.png", 71 + 14, 20)
    knob = knob_art("sd_knob.png", 14, 20)

    def choice(name, label, top, left, faces, on=False):
        return image(name, [top, left, top + ROW_H, left + RADIO_W], faces, imageIndex=1 if on else 0, children=[
            text(name + " label", [0, 28, ROW_H, RADIO_W], label, "settings choice", origin=[0, 17])])

    kids = [text("settings title", [12, 20, 40, 480], "Show settings", "dialog title", origin=[2, 20]),
            text("advance caption", [46, 20, 64, 240], "How the slides advance", "dialog label", origin=[2, 13])]
    top = 68
    for k, (name, label) in enumerate(DELAY_ROWS):
        kids.append(choice(name, label, top, 20, radios, on=(name == "clickToAdvance")))
        top += ROW_H + 4
        if name == "delayPerSlide":
            # The jog: pull the knob right to add seconds, left to take them away.
            kids += [image("leftArrow", [top + 2, 44, top + 22, 60], [triangle("sd_minus.png", 16, 20, False, MARK)]),
                     image("slider", [top, 62, top + 20, 62 + 85], [track]),
                     image("pini", [top, 62 + 35, top + 20, 62 + 49], [knob]),
                     image("rightArrow", [top + 2, 149, top + 22, 165], [triangle("sd_plus.png", 16, 20, True, MARK)]),
                     text("timeDisplay", [top, 172, top + 22, 260], "2 seconds", "settings time", origin=[0, 16])]
            top += 28

    right = 270
    kids += [text("speed caption", [46, right, 64, 480], "Transitions", "dialog label", origin=[2, 13]),
             choice("ignoreSpeed", "One speed for every slide", 68, right, boxes),
             image("turtle", [100, right + 6, 120, right + 34], [turtle_art("sd_turtle.png", 28, 20)], opacity=0.6),
             image("slider2", [100, right + 40, 120, right + 40 + 85], [track]),
             image("pini2", [100, right + 40 + 35, 120, right + 40 + 49], [knob]),
             image("rabbit", [100, right + 132, 120, right + 160], [rabbit_art("sd_rabbit.png", 28, 20)], opacity=0.6),
             text("play caption", [136, right, 154, 480], "Playing", "dialog label", origin=[2, 13]),
             choice("loopShow", "Loop the show", 158, right, boxes),
             text("copies caption", [196, right, 214, 480], "A stand-alone show gets", "dialog label", origin=[2, 13]),
             choice("includeWin", "A copy of the player", 218, right, boxes, on=True),
             choice("includeMac", "A copy of the Mac player", 246, right, boxes)]
    for name, label, left in (("cancel", "Cancel", 276), ("ok", "OK", 384)):
        kids.append(image(name, [332, left, 362, left + 96], pushes, children=[
            text(name + " label", [0, 0, 30, 96], label, "dialog button", origin=[48, 20], align="center")]))
    base = container("dialog base", [0, 0, 10, 20], [image("ok button", [0, 0, 10, 10], pushes),
                                                      image("cancel button", [0, 10, 10, 20], pushes)])
    strings = text("_strings", [0, 0, 1, 1], "", "settings time", visible=False,
                   lists={"_strings": ["", "", "seconds"]})
    frame = image("frame", [110, 150, 110 + h, 150 + w], [face], positioner={"anchor": [0.5, 0.5]}, children=kids)
    # Over everything but the prompts: the dimmed rooms around the dialog take no presses.
    backdrop = image("settings backdrop", [0, 0, 600, 800], [png("sd_backdrop.png", 8, 8, lambda x, y: (10, 12, 18, 150))],
                     fitH=True, fitV=True, positioner={"relSize": [1, 1]})
    return container("settings2", [0, 0, 600, 800], [backdrop, frame, base, strings], visible=False,
                     priority=0x60000010, positioner={"relSize": [1, 1]})


# ---- the playback shortcuts panel

SHORTCUTS = [("Right arrow", "the next slide"), ("Left arrow", "the slide before"),
             ("Home, End", "the first or the last slide"), ("Up, Down", "a second less or more on a slide"),
             ("Space", "pause a timed show, and go on"), ("Ctrl + Space", "timed or click to advance"),
             ("1 to 9", "play the CD from that track"), ("0", "fade the CD out"),
             ("+ and -", "the next or the previous track"), ("Ctrl + H", "these shortcuts"),
             ("Esc or Q", "stop the show")]


def shortcuts_panel():
    w, h = 500, 400
    face = plate("ps_face.png", w, h, 250, radius=14)

    def swirl_px(x, y):
        fx, fy = x + 0.5 - 30, y + 0.5 - 30
        r, a = math.hypot(fx, fy), math.atan2(fy, fx)
        on = r < 28 and abs(((r / 4.5 - a / math.pi) % 2) - 1) < 0.25
        return AMBER + (200 if on else 0,)
    swirl = png("ps_swirl.png", 60, 60, swirl_px)
    backs = [push_face("ps_back_0.png", 96, 30, False), push_face("ps_back_1.png", 96, 30, True)]
    kids = [text("shortcuts title", [14, 24, 44, 476], "Playback shortcuts", "dialog title", origin=[2, 20])]
    top = 56
    for key, meaning in SHORTCUTS:
        kids += [text("key " + key, [top, 24, top + 24, 170], key, "shortcut key", origin=[0, 17]),
                 text("does " + key, [top, 176, top + 24, 476], meaning, "shortcut text", origin=[0, 17])]
        top += 26
    kids += [image("squirly", [16, 420, 76, 480], [swirl]),
             text("hitAnyKey", [top + 4, 24, top + 24, 476], "press any key", "dialog label", origin=[0, 14]),
             image("back", [354, 380, 384, 476], backs, children=[
                 text("back label", [0, 0, 30, 96], "Back", "dialog button", origin=[48, 20], align="center")])]
    base = container("dialog base", [0, 0, 10, 20], [image("ok button", [0, 0, 10, 10], backs),
                                                      image("cancel button", [0, 10, 10, 20], backs)])
    return image("playbackShortcuts", [100, 150, 100 + h, 150 + w], [face], visible=False, priority=0x69000000,
                 positioner={"anchor": [0.5, 0.5]}, children=kids + [base])


def main():
    os.makedirs(OUT, exist_ok=True)
    doc = {
        "format": "vorn-resources", "version": 1,
        "comment": "The out room's mini TV, the show settings dialog and the playback shortcuts panel, merged into ornashow.dat by tools/make_room_art.py. Written by tools/make_outroom_art.py.",
        "styles": {"mtv caption": {"size": 15, "colour": [255, 214, 220, 230]},
                   "settings choice": {"size": 13, "colour": [255, 214, 220, 230]},
                   "settings time": {"size": 15, "colour": [255, 255, 255, 255]},
                   "shortcut key": {"size": 14, "colour": [255, 236, 170, 70]},
                   "shortcut text": {"size": 14, "colour": [255, 214, 220, 230]},
                   "dialog title": {"size": 16, "colour": [255, 214, 220, 230]},
                   "dialog label": {"size": 12, "colour": [255, 150, 160, 178]},
                   "dialog button": {"size": 12, "colour": [255, 230, 234, 240]}},
        "elements": {"mtv": mini_tv(), "settings2": settings_dialog(), "playbackShortcuts": shortcuts_panel()},
    }
    with open(os.path.join(DATA, "outroom.dat"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
