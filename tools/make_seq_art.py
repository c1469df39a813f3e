"""The seq room's artwork and element trees, for tools/make_room_art.py (which imports this file).

The room: the sort panel on the left and the selection panel on the right, each a lit strip over a dim
pavement that expands into a column of buttons; the pebble sizer's three buttons at the top; the loader
that follows the selected pebbles; the drop and delete pointers of the main canvas. What lights up is a
face over a resting picture: the program fades the faces in and out. Standard library only.
"""
import math

STRIP_W, STRIP_H = 110, 96
HEADER_H = 44          # the glass and its label lie over this much of the strip and the first button
BAND = (64, 88)        # the strip's dot row or mode band
FIRST_H = 70           # the first expanded button, its band from 44 to 67
BUTTON_H, SEPARATOR_H = 22, 6
# Below the room title.
PANEL_TOP = 116

# The sort buttons by their names and what each one sorts by (the program's index-to-kind table).
SORT_BUTTONS = [("nameColor", "BY DATE"), ("dateColor", "BY SIZE"), ("sizeColor", "BY TYPE"),
                ("typeColor", "BY WIDTH"), ("widthColor", "BY HEIGHT")]
# The selection panel's column below "standardColor": (name, text); no text for a separator.
SELECT_BUTTONS = [("allColor", "select all"), ("noneColor", "select none"), ("inverseColor", "invert"),
                  ("separator1Color", None), ("addColor", "add"), ("subtractColor", "subtract"),
                  ("deleteColor", "delete"), ("separator2Color", None), ("sequenceColor", "add to show"),
                  ("separator3Color", None), ("groupColor", "pile up")]

# Above the pebble surface (priority 5242963 in the room) or below it.
ABOVE_PEBBLES = 6291456
BELOW_PEBBLES = 200


def face(art, name, w, h, lit, label=None, band=None, radius=8):
    """A lit face (amber over slate) or a resting one (dim slate); label in the pixel font at band."""
    cover, tw, th = art.text_mask(label, 1) if label else (lambda x, y: 0.0, 0, 0)
    top, bottom = band if band else (0, h)
    ox, oy = (w - tw) // 2, top + (bottom - top - th) // 2

    def px(x, y):
        inside = art.rounded(x, y, w, h, radius)
        if lit:
            col = art.mix(art.mix(art.SLATE, art.AMBER, 0.45), art.SLATE, y / h * 0.6)
            rim = inside - art.rounded(x - 1, y - 1, w - 2, h - 2, radius - 1)
            col = art.mix(col, art.AMBER, max(0.0, min(1.0, rim)))
            ink = art.WHITE
        else:
            col = art.mix(art.PANEL, art.SLATE, y / h)
            ink = art.RULE
        col = art.mix(col, ink, cover(x - ox, y - oy) * 0.9)
        return col + (255 * inside,)
    return art.png(name, w, h, px)


def pavement_art(art, name, w, h, strip_left, label):
    """The ground a panel lies on: a dim well, the strip's place and its label faint on it."""
    cover, tw, th = art.text_mask(label, 1)

    def px(x, y):
        inside = art.rounded(x, y, w, h, 12)
        rim = inside - art.rounded(x - 1, y - 1, w - 2, h - 2, 11)
        col = art.mix(art.SLATE, art.RULE, max(0.0, min(1.0, rim)) * 0.35)
        sx, sy = x - strip_left, y - 10
        strip = art.rounded(sx, sy, STRIP_W, STRIP_H, 8) if 0 <= sx < STRIP_W and 0 <= sy < STRIP_H else 0.0
        col = art.mix(col, art.PANEL, strip * 0.8)
        t = cover(sx - (STRIP_W - tw) // 2, sy - (HEADER_H - th) // 2)
        col = art.mix(col, art.RULE, t * 0.6)
        return col + (120 * inside + 80 * strip,)
    return art.png(name, w, h, px)


def glass_art(art, name, w, h):
    """A soft sheen over the top of a strip; the label is a text element on it."""
    def px(x, y):
        inside = art.rounded(x, y + 8, w, h + 8, 8) if y < h else 0.0
        k = 1 - y / h
        return art.WHITE + (60 * k * k * inside,)
    return art.png(name, w, h, px)


def dot_pictures(art):
    """The layout memory dots: 0 an empty slot (ringed), 1 a stored layout (light), 2 the current one (amber)."""
    def dot(state):
        def px(x, y):
            d = math.hypot(x + 0.5 - 8, y + 0.5 - 8)
            disc = max(0.0, min(1.0, 6.5 - d))
            ring = max(0.0, min(1.0, 1.3 - abs(d - 6)))
            if state == 0:
                # An empty slot is a dark disc with a light ring: a press anywhere on it counts.
                return art.mix(art.SLATE, art.MARK, ring * 0.8) + (255 * disc,)
            if state == 1:
                return art.mix(art.MARK, art.RULE, 0.3) + (255 * disc,)
            halo = max(0.0, min(1.0, 1.2 - abs(d - 7.2)))
            return art.mix(art.AMBER, art.WHITE, 0.3 * max(0.0, 1 - d / 4)) + (255 * max(disc, halo),)
        return art.png(f"seq_memdot_{state}.png", 16, 16, px)
    return [dot(s) for s in range(3)]


def dot_row(art, dots):
    """Five dots, 16 pixels each, 6 apart, centred in the strip's width."""
    left = (STRIP_W - (5 * 16 + 4 * 6)) // 2
    return [art.image(f"memDot{k + 1}", [4, left + k * 22, 20, left + k * 22 + 16], dots, imageIndex=0)
            for k in range(5)]


def pointer_icon(art, name, w, h):
    """An arrow pointer, white with a dark edge."""
    def px(x, y):
        u, v = x - 3, y - 1
        body = 0 <= u <= v * 0.62 and v <= 11 or (0 <= u - (v - 11) * 0.5 <= 2 and 9 <= v <= 15 and u > 2)
        edge = 0 <= u <= v * 0.62 + 1.2 and v <= 12.5
        if body:
            return art.WHITE + (255,)
        return art.SLATE + (200 if edge else 0,)
    return art.png(name, w, h, px)


def sort_panel(art, dots):
    """"leftPanelContainer": the strip with its dot row, the glass and label, the expanded column."""
    strip_face = face(art, "seq_sort_strip.png", STRIP_W, STRIP_H, True, "LAYOUTS", (HEADER_H, BAND[0]))
    strip = art.image("sortColor", [0, 0, STRIP_H, STRIP_W], [strip_face], opacity=0.0, children=[
        art.container("sortColorMemDotContainer", [BAND[0], 0, BAND[1], STRIP_W], dot_row(art, dots))])
    glass = art.image("sortGlass", [0, 0, HEADER_H, STRIP_W], [glass_art(art, "seq_glass.png", STRIP_W, HEADER_H)],
                      opacity=0.0, children=[
        art.text("sortLabel", [0, 0, HEADER_H, STRIP_W], "sort", "seq label", origin=[STRIP_W / 2, 28],
                 align="center")])
    column, resting, top = [], [], 0
    first = [("recallColor", "BY NAME", FIRST_H)] + [(n, t, BUTTON_H) for n, t in SORT_BUTTONS]
    for name, label, h in first:
        band = (HEADER_H, 68) if name == "recallColor" else (0, h)
        pic = face(art, f"seq_sort_{name}.png", STRIP_W, h, True, label, band, radius=6)
        column.append(art.image(name, [top, 0, top + h, STRIP_W], [pic], opacity=0.0))
        resting.append((top, h, label, band))
        top += h
    dots_h = 32
    dots_face = face(art, "seq_sort_dots.png", STRIP_W, dots_h, True, None, None, radius=6)
    column.append(art.image("memDotContainerColor", [top, 0, top + dots_h, STRIP_W], [dots_face], opacity=0.0, children=[
        art.container("memDotRow", [4, 0, 28, STRIP_W], dot_row(art, dots))]))
    resting.append((top, dots_h, None, None))
    top += dots_h
    rest = column_rest(art, "seq_sort_column.png", resting, top)
    expanded = art.container("leftPanelExpandedContainer", [0, 0, top, STRIP_W],
                             [art.image("sortColumnRest", [0, 0, top, STRIP_W], [rest])] + column,
                             visible=False, deferChildren=True)
    container = art.container("leftPanelContainer", [PANEL_TOP, 25, PANEL_TOP + top, 25 + STRIP_W],
                              [strip, expanded, glass], visible=False, priority=ABOVE_PEBBLES,
                              positioner={"offset": [25, PANEL_TOP]})
    pavement = art.image("sortPavement", [PANEL_TOP - 10, 14, PANEL_TOP + top + 10, 14 + STRIP_W + 22],
                         [pavement_art(art, "seq_sort_pavement.png", STRIP_W + 22, top + 20, 11, "SORT")],
                         priority=BELOW_PEBBLES, positioner={"offset": [14, PANEL_TOP - 10]})
    return pavement, container


def column_rest(art, name, pieces, h):
    """The expanded column at rest: each button's place dim, its label faint."""
    masks = [(top, bh, art.text_mask(label, 1) if label else None, band) for top, bh, label, band in pieces]

    def px(x, y):
        for top, bh, mask, band in masks:
            if top <= y < top + bh:
                ly = y - top
                inside = art.rounded(x, ly, STRIP_W, bh, 6)
                col = art.mix(art.PANEL, art.SLATE, ly / bh)
                if mask:
                    cover, tw, th = mask
                    b0, b1 = band
                    col = art.mix(col, art.RULE, cover(x - (STRIP_W - tw) // 2, ly - b0 - (b1 - b0 - th) // 2) * 0.8)
                return col + (235 * inside,)
        return (0, 0, 0, 0)
    return art.png(name, STRIP_W, h, px)


def select_panel(art):
    """"rightPanelContainer": the strip that names the mode, the glass and label, the twelve buttons."""
    strip_face = face(art, "seq_select_strip.png", STRIP_W, STRIP_H, True)
    strip = art.image("selectColor", [0, 0, STRIP_H, STRIP_W], [strip_face], opacity=0.0, children=[
        art.image("singlePointer", [HEADER_H + 2, (STRIP_W - 16) // 2, HEADER_H + 20, (STRIP_W + 16) // 2],
                  [pointer_icon(art, "seq_pointer.png", 16, 18)], opacity=0.0),
        art.text("selectText", [BAND[0], 0, BAND[1], STRIP_W], "standard", "seq mode", origin=[STRIP_W / 2, 17],
                 align="center")])
    glass = art.image("selectGlass", [0, 0, HEADER_H, STRIP_W], [glass_art(art, "seq_glass.png", STRIP_W, HEADER_H)],
                      opacity=0.0, children=[
        art.text("selectLabel", [0, 0, HEADER_H, STRIP_W], "select", "seq label", origin=[STRIP_W / 2, 28],
                 align="center")])
    column, rest_texts, resting, top = [], [], [], 0
    rows = [("standardColor", "standard", FIRST_H)] + [
        (n, t, BUTTON_H if t else SEPARATOR_H) for n, t in SELECT_BUTTONS]
    for name, label, h in rows:
        if label is None:
            pic = art.png(f"seq_select_{name}.png", STRIP_W, h,
                          lambda x, y, h=h: art.AMBER + (255 if y == h // 2 and 10 <= x < STRIP_W - 10 else 0,))
            column.append(art.image(name, [top, 0, top + h, STRIP_W], [pic], opacity=0.0))
        else:
            # The first button's text lies in its band (44 to 67); above it lie the glass and its label.
            band = (HEADER_H, 68) if name == "standardColor" else (0, h)
            pic = face(art, f"seq_select_{name}.png", STRIP_W, h, True, None, None, radius=6)
            column.append(art.image(name, [top, 0, top + h, STRIP_W], [pic], opacity=0.0, children=[
                art.text(name + " text", [band[0], 0, band[1], STRIP_W], label, "seq button",
                         origin=[STRIP_W / 2, 17], align="center")]))
            rest_texts.append(art.text(name + " rest", [top + band[0], 0, top + band[1], STRIP_W], label, "seq rest",
                                       origin=[STRIP_W / 2, 17], align="center"))
        resting.append((top, h, label))
        top += h

    def rest_px(x, y):
        for t, h, label in resting:
            if t <= y < t + h:
                ly = y - t
                if label is None:
                    return art.RULE + (120 if ly == h // 2 and 10 <= x < STRIP_W - 10 else 0,)
                inside = art.rounded(x, ly, STRIP_W, h, 6)
                return art.mix(art.PANEL, art.SLATE, ly / h) + (235 * inside,)
        return (0, 0, 0, 0)
    rest = art.png("seq_select_column.png", STRIP_W, top, rest_px)
    expanded = art.container("rightPanelExpandedContainer", [0, 0, top, STRIP_W],
                             [art.image("selectColumnRest", [0, 0, top, STRIP_W], [rest])] + rest_texts + column,
                             visible=False, deferChildren=True)
    container = art.container("rightPanelContainer", [PANEL_TOP, 665, PANEL_TOP + top, 665 + STRIP_W],
                              [strip, expanded, glass], visible=False, priority=ABOVE_PEBBLES,
                              positioner={"anchor": [1, 0], "offset": [-25, PANEL_TOP]})
    pavement = art.image("selectPavement", [PANEL_TOP - 10, 654, PANEL_TOP + top + 10, 654 + STRIP_W + 22],
                         [pavement_art(art, "seq_select_pavement.png", STRIP_W + 22, top + 20, 11, "SELECT")],
                         priority=BELOW_PEBBLES, positioner={"anchor": [1, 0], "offset": [-14, PANEL_TOP - 10]})
    return pavement, container


def sizer_glyph(kind, x, y, w, h):
    """Two squares and an arrow between them: bigger, base size (one square) or smaller."""
    def square(cx, cy, s):
        return 1.0 if abs(abs(x - cx) - s) < 1.0 and abs(y - cy) <= s + 0.5 or \
            abs(abs(y - cy) - s) < 1.0 and abs(x - cx) <= s + 0.5 else 0.0
    cx, cy = w / 2 - 0.5, h / 2 - 0.5
    if kind == "medium":
        return square(cx, cy, 6)
    small, big = (5, 9) if kind == "big" else (9, 5)
    return max(square(cx, cy, small) * 0.6, square(cx, cy, big))


def sizer(art):
    """"pebbleSizer": a plate with the three buttons at rest; their lit faces fade over it."""
    w, h, bw, bh = 126, 40, 38, 32
    names = [("pebbleBig", "big"), ("pebbleMedium", "medium"), ("pebbleSmall", "small")]

    def plate_px(x, y):
        inside = art.rounded(x, y, w, h, 10)
        col = art.mix(art.PANEL, art.SLATE, y / h)
        for k, (_, kind) in enumerate(names):
            bx, by = x - (4 + k * (bw + 2)), y - 4
            if 0 <= bx < bw and 0 <= by < bh:
                col = art.mix(col, art.RULE, sizer_glyph(kind, bx, by, bw, bh) * 0.8)
        return col + (225 * inside,)
    plate = art.png("seq_sizer.png", w, h, plate_px)
    buttons = []
    for k, (name, kind) in enumerate(names):
        def lit_px(x, y, kind=kind):
            inside = art.rounded(x, y, bw, bh, 7)
            col = art.mix(art.mix(art.SLATE, art.AMBER, 0.5), art.SLATE, y / bh * 0.6)
            col = art.mix(col, art.WHITE, sizer_glyph(kind, x, y, bw, bh))
            return col + (255 * inside,)
        pic = art.png(f"seq_sizer_{kind}.png", bw, bh, lit_px)
        left = 4 + k * (bw + 2)
        buttons.append(art.image(name, [4, left, 4 + bh, left + bw], [pic], opacity=0.0))
    return art.image("pebbleSizer", [62, 337, 62 + h, 337 + w], [plate], children=buttons, visible=False,
                     priority=ABOVE_PEBBLES, positioner={"anchor": [0.5, 0], "offset": [0, 62]})


def loader(art):
    """The loader: a round button with a film frame and a plus, put by the program beside the selection."""
    s = 40

    def px(x, y):
        d = math.hypot(x + 0.5 - s / 2, y + 0.5 - s / 2)
        disc = max(0.0, min(1.0, s / 2 - d))
        ring = max(0.0, min(1.0, 1.5 - abs(d - (s / 2 - 2))))
        col = art.mix(art.mix(art.SLATE, art.AMBER, 0.65), art.SLATE, y / s * 0.5)
        u, v = x - 10, y - 12
        frame = 0 <= u < 20 and 0 <= v < 16 and (u < 2 or u >= 18 or v < 2 or v >= 14)
        plus = (abs(x + 0.5 - 20) < 1.5 and 15 <= y < 25) or (abs(y + 0.5 - 20) < 1.5 and 15 <= x < 25)
        col = art.mix(col, art.WHITE, 1.0 if frame or plus else ring * 0.7)
        return col + (255 * disc,)
    pic = art.png("seq_loader.png", s, s, px)
    # The container lies where the pebble surface lies in the room, so that the selection's corner (in
    # the surface's co-ordinates) is the loader's offset in it.
    return art.container("loaderLayer", [0, 0, 600, 800], [
        art.container("loaderContainer", [56, 10, 590, 490], [
            art.image("loader", [0, 0, s, s], [pic], visible=False, positioner={"offset": [0, 0]})],
            positioner={"relSize": [0.6, 0.9], "offset": [10, 56]})],
        priority=ABOVE_PEBBLES + 16, positioner={"relSize": [1, 1]})


def pointers(art):
    """The main canvas's drop and delete pointers (hidden; the program only finds them)."""
    def drop_px(x, y):
        arrow = abs(x + 0.5 - 16) < 2 and 4 <= y < 22 or (y >= 14 and abs(x + 0.5 - 16) <= 26 - y and y < 26)
        return (art.AMBER if arrow else art.SLATE) + (255 if arrow else 0,)

    def delete_px(x, y):
        u, v = x + 0.5 - 16, y + 0.5 - 16
        cross = (abs(u - v) < 2.2 or abs(u + v) < 2.2) and abs(u) < 10
        return art.mix(art.WHITE, art.AMBER, 0.3) + (255 if cross else 0,)
    return [art.image("drop pointer", [0, 0, 32, 32], [art.png("seq_drop_pointer.png", 32, 32, drop_px)], visible=False),
            art.image("delete pointer", [0, 0, 32, 32], [art.png("seq_delete_pointer.png", 32, 32, delete_px)],
                      visible=False)]


def seq_room(art):
    """The room's children, the main canvas's children and the styles they need."""
    dots = dot_pictures(art)
    sort_pavement, sort_container = sort_panel(art, dots)
    select_pavement, select_container = select_panel(art)
    children = [sort_pavement, select_pavement, sort_container, select_container, sizer(art), loader(art)]
    styles = {
        "seq label": {"size": 14, "colour": [255, 255, 255, 255]},
        "seq mode": {"size": 13, "colour": [255, 255, 255, 255]},
        "seq button": {"size": 12, "colour": [255, 255, 255, 255]},
        "seq rest": {"size": 12, "colour": [255, 150, 160, 178]},
    }
    return children, pointers(art), styles
