"""The animate room's artwork and element trees, for tools/make_room_art.py (which imports this file).

The room: three page panels (previous, current, next), a corner in each corner of the room with an effect
button and a row of five favourite dots, and the in- and out-transition dialogs with their lists, speed
sliders between a turtle and a hare, dice and done buttons. The border tile (image 9030) fills the border
around a page fitted into a preview. Same look as the other rooms; standard library only.
"""
import math

# The panels' pictures hold a 640 x 480 page at these sizes.
SIDE_PICTURE = (176, 132)
CENTRAL_PICTURE = (240, 180)

DOT_COLOURS = {
    "red": (222, 92, 84),
    "green": (112, 196, 120),
    "blue": (96, 150, 232),
    "left blue": (86, 196, 222),
}


def dot_art(art, name, colour, state):
    """A 16 x 16 favourite dot: 0 marked (bright, ringed), 1 empty (a ring only), 2 plain (filled, dim)."""
    def px(x, y):
        d = math.hypot(x + 0.5 - 8, y + 0.5 - 8)
        disc = max(0.0, min(1.0, 6.5 - d))
        ring = max(0.0, min(1.0, 1.2 - abs(d - 6.5)))
        if state == 0:
            halo = max(0.0, min(1.0, 1.1 - abs(d - 7.4)))
            col = art.mix(colour, art.WHITE, 0.35 * max(0.0, 1 - d / 4))
            col = art.mix(col, art.AMBER, halo)
            return col + (255 * max(disc, halo),)
        if state == 1:
            return art.RULE + (200 * ring,)
        return art.mix(colour, art.SLATE, 0.35) + (235 * disc,)
    return art.png(name, 16, 16, px)


def dots(art, colour_name, prefix, state):
    """The five dots of a row, their names as the program looks them up."""
    pics = [dot_art(art, f"dot_{prefix}_{s}.png", DOT_COLOURS[colour_name], s) for s in range(3)]
    names = ["top", "2", "3", "4", "bot"]
    return [art.image(f"{colour_name} dot {n}", [4, 4 + k * 22, 20, 20 + k * 22], pics, imageIndex=state)
            for k, n in enumerate(names)]


EFFECT_ICONS = {"text": "T", "sound": "S", "in": "I", "out": "O"}


def effect_button_art(art, name, label, icon, w=130, h=40):
    """An effect button: a lit face with its label; the room shows it at 0.4 at rest and 0.6 when lit."""
    cover, tw, th = art.text_mask(label, 1)
    ox, oy = 40 + (w - 40 - tw) // 2, (h - th) // 2

    def glyph(x, y):
        u, v = (x - 6) / 28, (y - 6) / 28
        if not (0 <= u <= 1 and 0 <= v <= 1):
            return 0.0
        if icon == "text":
            return 1.0 if (0.15 < v < 0.3 and 0.15 < u < 0.85) or (0.42 < u < 0.58 and 0.15 < v < 0.9) else 0.0
        if icon == "sound":
            d = math.hypot(u - 0.3, v - 0.5)
            box = 0.1 < u < 0.3 and 0.35 < v < 0.65
            waves = any(abs(d - r) < 0.05 and u > 0.35 for r in (0.3, 0.45))
            return 1.0 if box or waves else 0.0
        # Transitions: two overlapping frames, the arrow pointing in or out.
        frame = lambda l, t, r, b: 1.0 if (l <= u <= r and t <= v <= b) and not (l + 0.07 < u < r - 0.07 and t + 0.07 < v < b - 0.07) else 0.0
        arrow = 1.0 if abs(v - 0.5) < 0.05 and 0.3 < u < 0.75 else 0.0
        tip = 0.75 if icon == "in" else 0.3
        head = 1.0 if abs(u - tip) + abs(v - 0.5) < 0.14 and ((u < tip) if icon == "in" else (u > tip)) else 0.0
        return max(frame(0.0, 0.1, 0.55, 0.9) if icon == "in" else frame(0.45, 0.1, 1.0, 0.9), arrow, head)

    def px(x, y):
        inside = art.rounded(x, y, w, h, 9)
        base = art.mix(art.mix(art.SLATE, art.AMBER, 0.4), art.SLATE, y / h)
        rim = inside - art.rounded(x - 1, y - 1, w - 2, h - 2, 8)
        col = art.mix(base, art.AMBER, max(0.0, min(1.0, rim)))
        col = art.mix(col, art.WHITE, max(glyph(x, y), cover(x - ox, y - oy)))
        return col + (255 * inside,)
    return art.png(name, w, h, px)


def corner(art, name, rect, button_name, label, icon, dot_panel, colour, prefix, state, right):
    """A corner of the room: on the left the button then the dots, on the right the dots then the button."""
    pic = effect_button_art(art, f"fx_{prefix}_button.png", label, icon)
    button = art.image(button_name, [4, 210 if right else 0, 44, 340 if right else 130], [pic], opacity=0.4)
    row = art.container(dot_panel, [12, 80 if right else 140, 36, 200 if right else 260],
                        dots(art, colour, prefix, state))
    return art.container(name, rect, [button, row], priority=4096)


def frame_piece(art, name, w, h, sprockets):
    """A piece of the film frame around a side panel's picture; top and bottom carry sprocket holes."""
    def px(x, y):
        col = art.mix(art.SLATE, art.PANEL, 0.5)
        if sprockets and 4 <= y < h - 4 and (x % 12) in range(3, 9):
            col = art.mix(art.SLATE, art.MARK, 0.55)
        if (sprockets and (y == h - 1 if name.endswith("top.png") else y == 0)) or \
                (not sprockets and (x == w - 1 if name.endswith("left.png") else x == 0)):
            col = art.AMBER
        return col + (240,)
    return art.png(name, w, h, px)


def side_panel(art, name, imel, prefix, rect):
    """A side page panel: the picture framed as film; the frame hides while a dialog plays previews here."""
    w, h = rect[3] - rect[1], rect[2] - rect[0]
    pw, ph = SIDE_PICTURE
    left, top = (w - pw) // 2, (h - ph) // 2
    face = art.panel(f"{prefix}_panel_face.png", w, h, alpha=220, radius=8)
    pieces = [
        art.image("trans top", [0, 0, top, w], [frame_piece(art, f"{prefix}_trans_top.png", w, top, True)]),
        art.image("trans bottom", [top + ph, 0, h, w], [frame_piece(art, f"{prefix}_trans_bottom.png", w, h - top - ph, True)]),
        art.image("trans left", [top, 0, top + ph, left], [frame_piece(art, f"{prefix}_trans_left.png", left, ph, False)]),
        art.image("trans right", [top, left + pw, top + ph, w], [frame_piece(art, f"{prefix}_trans_right.png", w - left - pw, ph, False)]),
    ]
    picture = art.image(imel, [top, left, top + ph, left + pw], [], alpha=False)
    return art.container(name, rect, [art.image(f"{prefix} panel face", [0, 0, h, w], [face]), picture] + pieces)


def central_panel(art, rect):
    w, h = rect[3] - rect[1], rect[2] - rect[0]
    pw, ph = CENTRAL_PICTURE
    left, top = (w - pw) // 2, (h - ph) // 2
    face = art.panel("central_panel_face.png", w, h, alpha=230, radius=10)
    return art.container("central panel", rect, [
        art.image("central panel face", [0, 0, h, w], [face]),
        art.image("central imel", [top, left, top + ph, left + pw], [], alpha=False)])


def border_tile(art):
    """Image 9030: a quiet diagonal weave around pages fitted into a preview."""
    def px(x, y):
        k = ((x + y) % 8) / 8
        col = art.mix(art.SLATE, art.PANEL, 0.5 + 0.5 * math.sin(k * math.pi))
        if (x - y) % 8 == 0:
            col = art.mix(col, art.RULE, 0.25)
        return col + (255,)
    return art.png("border_tile.png", 16, 16, px)


def turtle_art(art):
    def px(x, y):
        shell = ((x - 14) / 9) ** 2 + ((y - 15) / 7) ** 2 <= 1 and y <= 16
        head = math.hypot(x - 25, y - 14) <= 3
        legs = y in range(16, 20) and x in (8, 9, 18, 19)
        pattern = shell and ((x + y) % 5 == 0)
        on = shell or head or legs
        col = art.mix(art.MARK, art.SLATE, 0.4) if pattern else art.MARK
        return col + (255 if on else 0,)
    return art.png("fx_turtle.png", 30, 24, px)


def hare_art(art):
    def px(x, y):
        body = ((x - 14) / 9) ** 2 + ((y - 16) / 6) ** 2 <= 1
        head = math.hypot(x - 23, y - 11) <= 4
        ear1 = abs(x - 21 + (y - 6) * 0.3) <= 1.2 and 0 <= y <= 8
        ear2 = abs(x - 24 + (y - 6) * 0.3) <= 1.2 and 1 <= y <= 8
        tail = math.hypot(x - 5, y - 13) <= 2
        on = body or head or ear1 or ear2 or tail
        return art.MARK + (255 if on else 0,)
    return art.png("fx_hare.png", 30, 24, px)


def dice_art(art):
    def px(x, y):
        inside = art.rounded(x, y, 44, 44, 9)
        col = art.mix(art.MARK, art.WHITE, y / 44)
        pips = [(12, 12), (32, 12), (22, 22), (12, 32), (32, 32)]
        if any(math.hypot(x + 0.5 - a, y + 0.5 - b) <= 3.6 for a, b in pips):
            col = art.SLATE
        return col + (255 * inside,)
    return art.png("fx_dice.png", 44, 44, px)


def list_area_art(art, w, h):
    """The list's light ground: the rows' dark text reads on it; the knob sits in the strip on the left."""
    def px(x, y):
        inside = art.rounded(x, y, w, h, 6)
        col = art.mix(art.MARK, art.WHITE, 0.3) if x >= 10 else art.mix(art.SLATE, art.PANEL, 0.6)
        rim = inside - art.rounded(x - 1, y - 1, w - 2, h - 2, 5)
        col = art.mix(col, art.RULE, max(0.0, min(1.0, rim)))
        return col + (255 * inside,)
    return art.png("fx_list_area.png", w, h, px)


def dialog(art, name, title, scroll, prefix):
    """A transition dialog over the current page: the list, the slider, the dice and the done button."""
    w, h = 328, 240
    face = art.panel("fx_dialog.png", w, h, alpha=245, radius=14)
    knob = art.png("fx_scroll_knob.png", 10, 20, lambda x, y: art.AMBER + (255 * art.rounded(x, y, 10, 20, 5),))
    track = art.png("fx_slider_base.png", 120, 16,
                    lambda x, y: (art.mix(art.SLATE, art.RULE, 0.7) if 7 <= y <= 8 else art.SLATE) + (255 if 7 <= y <= 8 else 60,))
    slider_knob = art.png("fx_slider_knob.png", 16, 16,
                          lambda x, y: art.AMBER + (255 * max(0.0, min(1.0, 7 - math.hypot(x + 0.5 - 8, y + 0.5 - 8))),))
    done = [art.label_art(f"fx_done_{s}.png", "DONE", 88, 30, s) for s in (0, 1)]
    ok = [art.label_art(f"fx_ok_{s}.png", "OK", 60, 28, s) for s in (0, 1)]
    cancel = [art.label_art(f"fx_cancel_{s}.png", "CANCEL", 60, 28, s) for s in (0, 1)]
    base = art.image("dialog base", [0, 0, h, w], [face], children=[
        art.image("ok button", [200, 170, 228, 230], ok),
        art.image("cancel button", [200, 240, 228, 300], cancel)])
    kids = [
        base,
        art.text(f"{prefix} title", [8, 16, 30, 300], title, "fx title", origin=[0, 16]),
        art.image(scroll, [34, 14, 160, 214], [list_area_art(art, 200, 126)], children=[
            art.image("scroll button", [0, 0, 20, 10], [knob])]),
        art.image("dice", [40, 240, 84, 284], [dice_art(art)], opacity=0.3),
        art.text(f"{prefix} dice label", [86, 226, 102, 300], "random", "fx small", origin=[36, 12], align="center"),
        art.image("turtle", [176, 14, 200, 44], [turtle_art(art)], opacity=0.5),
        art.image("slider base", [180, 50, 196, 170], [track], children=[
            art.image("slider button", [0, 50, 16, 66], [slider_knob])]),
        art.image("hare", [176, 176, 200, 206], [hare_art(art)], opacity=0.5),
        art.text(f"{prefix} speed label", [204, 50, 220, 170], "speed", "fx small", origin=[60, 12], align="center"),
        art.image("done", [196, 226, 226, 314], done),
    ]
    return art.container(name, [150, 236, 150 + h, 236 + w], kids, visible=False, deferChildren=True,
                         priority=0x1000)


def animate_room(art):
    """The room's children, with the image numbers, styles and resource elements they need."""
    children = [
        side_panel(art, "prev trans panel", "prev imel", "prev", [172, 24, 332, 224]),
        central_panel(art, [160, 250, 380, 550]),
        side_panel(art, "next trans panel", "next imel", "next", [172, 576, 332, 776]),
        corner(art, "up left container", [108, 24, 156, 364], "realtime text", "TEXT FX", "text", "up left dot panel",
               "red", "text", 1, False),
        corner(art, "up right container", [108, 436, 156, 776], "sound fx", "SOUND FX", "sound", "up right dot panel",
               "green", "sound", 2, True),
        corner(art, "low left container", [392, 24, 440, 364], "in transition", "IN TRANS", "in", "low left dot panel",
               "blue", "in", 2, False),
        corner(art, "low right container", [392, 436, 440, 776], "out transition", "OUT TRANS", "out",
               "low right dot panel", "left blue", "out", 2, True),
        dialog(art, "in trans dialog", "In transition", "in scroll", "in"),
        dialog(art, "out trans dialog", "Out transition", "out scroll", "out"),
    ]
    images = {"9030": border_tile(art)}
    styles = {
        "fx title": {"size": 15, "colour": [255, 214, 220, 230]},
        "fx small": {"size": 11, "colour": [255, 150, 160, 178]},
        "fx list": {"size": 12, "colour": [255, 20, 24, 32]},
    }
    row_bar = art.png("fx_row_bar.png", 8, 21, lambda x, y: art.AMBER + (235,))
    elements = {
        "intrans text": {"kind": "text", "name": "intrans text", "rect": [0, 0, 21, 180], "text": "",
                         "style": "fx list", "origin": [6, 15]},
        "outtrans text": {"kind": "text", "name": "outtrans text", "rect": [0, 0, 21, 180], "text": "",
                          "style": "fx list", "origin": [6, 15]},
        # A list row: its own picture is the selection bar.
        "scroll element": {"kind": "image", "name": "scroll element", "rect": [0, 0, 21, 186], "images": [row_bar],
                           "alpha": True, "fitH": True, "fitV": True},
    }
    return children, images, styles, elements
