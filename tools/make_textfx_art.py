"""The text effects dialog's artwork and element trees, for tools/make_room_art.py (which imports this file).

The dialog lies over the animate room: a control panel on the right (a select button and a value label
for each style property, the effect names with their fade toggles), a row of buttons under the page
(background colour, templates, backgrounds, apply), the dice, the projector and the colour picker on the
left, silver edges round the central page, and done and cancel. The central page picture gets the page
text layer and the overlay the commit renders into. The resource element "animate element" is one text
element on the page; the text style "text editor" is the one-line editor's. Also writes editmenu.dat, the
string sets of the style and alignment labels and of the alignment and position menus. Same look as the other rooms; standard library only.
"""
import json
import math
import os

# The room's central panel and the page picture in it, as the animate room lays them out.
CENTRAL_PANEL = [160, 250, 380, 550]
CENTRAL_PICTURE = [20, 30, 200, 270]

# The dialog's own rectangle in the room: round the page's silver edges, the side buttons and panels.
DIALOG_AREA = [146, 186, 480, 790]

ROW = 22
# (select button, its label, value label or None); the colour row shows a swatch instead of a label.
ROWS = [
    ("font select", "font", "current font"),
    ("font color select", "colour", None),
    ("font size select", "size", "current size"),
    ("font style select", "style", "current style"),
    ("spacing select", "spacing", "current spacing"),
    ("line spacing select", "lines", "current line spacing"),
    ("shadow select", "shadow", "current shadow"),
    ("position select", "place", "current position"),
    ("align select", "align", "current align"),
    ("fx in select", "effect in", "current fx in"),
    ("fx out select", "effect out", "current fx out"),
]

STYLE_STRINGS = ["plain", "bold", "italic", "underline", "outline", "mixed"]
ALIGN_STRINGS = ["left", "centre", "right"]


def pill_art(art, name, w, h, lit):
    """A select button: a rounded slate pill with a light rim, amber when lit."""
    def px(x, y):
        inside = art.rounded(x, y, w, h, h // 2)
        rim = inside - art.rounded(x - 1, y - 1, w - 2, h - 2, h // 2 - 1)
        base = art.mix(art.PANEL, art.AMBER, 0.45) if lit else art.mix(art.PANEL, art.RULE, 0.25)
        col = art.mix(base, art.MARK, max(0.0, min(1.0, rim)) * 0.7)
        return col + (235 * inside,)
    return art.png(name, w, h, px)


def silver_art(art, name, w, h):
    def px(x, y):
        k = (x / max(1, w - 1)) if w < h else (y / max(1, h - 1))
        col = art.mix(art.MARK, art.RULE, 0.5 + 0.5 * math.sin(k * math.pi))
        return col + (230,)
    return art.png(name, w, h, px)


def fade_art(art, name, on):
    """A fade toggle: a soft ramp, lit amber when on."""
    def px(x, y):
        inside = art.rounded(x, y, 22, 16, 4)
        ramp = x / 21
        col = art.mix(art.SLATE, art.AMBER if on else art.RULE, ramp)
        rim = inside - art.rounded(x - 1, y - 1, 20, 14, 3)
        col = art.mix(col, art.MARK, max(0.0, min(1.0, rim)) * 0.6)
        return col + (255 * inside if on else 170 * inside,)
    return art.png(name, 22, 16, px)


def projector_art(art):
    def px(x, y):
        inside = art.rounded(x, y, 44, 44, 9)
        col = art.mix(art.PANEL, art.SLATE, y / 44)
        body = 8 <= x <= 30 and 14 <= y <= 32
        lens = math.hypot(x + 0.5 - 34, y + 0.5 - 23) <= 5
        reels = any(math.hypot(x + 0.5 - cx, y + 0.5 - 10) <= 4 for cx in (13, 24))
        beam = 36 <= x <= 42 and abs(y - 23) <= (x - 34) * 0.9
        if body or reels:
            col = art.MARK
        if lens or beam:
            col = art.AMBER
        return col + (255 * inside,)
    return art.png("tfx_projector.png", 44, 44, px)


def dice_art(art):
    def px(x, y):
        inside = art.rounded(x, y, 44, 44, 9)
        col = art.mix(art.MARK, art.WHITE, y / 44)
        pips = [(12, 12), (32, 12), (22, 22), (12, 32), (32, 32)]
        if any(math.hypot(x + 0.5 - a, y + 0.5 - b) <= 3.6 for a, b in pips):
            col = art.SLATE
        return col + (255 * inside,)
    return art.png("tfx_dice.png", 44, 44, px)


def picker_art(art):
    """The colour picker's face: a hue ring round a grey disc."""
    def px(x, y):
        fx, fy = x + 0.5 - 22, y + 0.5 - 22
        d = math.hypot(fx, fy)
        hue = (math.atan2(fy, fx) / (2 * math.pi)) % 1.0
        sector = hue * 6
        i, f = int(sector) % 6, sector - int(sector)
        rgb = [(1, f, 0), (1 - f, 1, 0), (0, 1, f), (0, 1 - f, 1), (f, 0, 1), (1, 0, 1 - f)][i]
        col = tuple(255 * c for c in rgb) if d > 12 else art.MARK
        a = max(0.0, min(1.0, 21.5 - d))
        return col + (255 * a,)
    return art.png("tfx_picker.png", 44, 44, px)


def right_panel(art, w, h):
    face = art.panel("tfx_right_panel.png", w, h, alpha=255, radius=12)
    pills = [pill_art(art, f"tfx_select_{s}.png", 80, 18, s) for s in (0, 1)]
    fade = [fade_art(art, f"tfx_fade_{s}.png", s) for s in (0, 1)]
    kids = [art.image("right panel face", [0, 0, h, w], [face])]
    for k, (button, label, value) in enumerate(ROWS):
        top = 10 + k * ROW
        kids.append(art.image(button, [top, 10, top + 18, 90], pills, opacity=0.6, children=[
            art.text(button + " label", [0, 0, 18, 80], label, "tfx button", origin=[40, 13], align="center")]))
        if value:
            right = 186 if button.startswith("fx ") else w - 8
            kids.append(art.text(value, [top, 96, top + 18, right], "", "tfx value", origin=[0, 13]))
        if button == "font color select":
            kids.append(art.container("current color frame", [top + 1, 96, top + 17, 140], [
                art.container("current color", [1, 1, 15, 43], fill=[255, 255, 255, 255]),
                art.container("current color split", [1, 22, 15, 43], fill=[255, 255, 255, 255], visible=False),
            ], fill=[255, 150, 160, 178]))
        if button.startswith("fx "):
            name = "fx in fade" if "in" in button.split()[1] else "fx out fade"
            kids.append(art.image(name, [top + 1, 190, top + 17, 212], fade, userData=[0, 0, 0, 0]))
    # The font label is cut at a blank to this many characters.
    kids[1]["userData"] = [0, 0, 0, 18]
    return art.container("right control panel", [150, 560, 150 + h, 560 + w], kids)


def bottom_panel(art, w, h):
    face = art.panel("tfx_bottom_panel.png", w, h, alpha=255, radius=10)
    button = art.panel("tfx_bottom_button.png", 68, 28, alpha=230, radius=8)
    kids = [art.image("bottom panel face", [0, 0, h, w], [face])]
    labels = [("background color button", "colour"), ("templates button", "templates"),
              ("backgrounds button", "pictures"), ("apply button", "apply")]
    for k, (name, label) in enumerate(labels):
        left = 6 + k * 73
        kids.append(art.image(name, [6, left, 34, left + 68], [button], children=[
            art.text(name + " text", [0, 0, 28, 68], label, "tfx button", origin=[34, 18], align="center")]))
    return art.container("bottom control panel", [436, 250, 436 + h, 250 + w], kids)


def text_fx_dialog(art):
    top, left, bottom, right = CENTRAL_PANEL
    silver_h = silver_art(art, "tfx_silver_h.png", right - left + 8, 4)
    silver_v = silver_art(art, "tfx_silver_v.png", 4, bottom - top + 8)
    done = [art.label_art(f"tfx_done_{s}.png", "DONE", 86, 30, s) for s in (0, 1)]
    cancel = [art.label_art(f"tfx_cancel_{s}.png", "CANCEL", 86, 30, s) for s in (0, 1)]
    ok = [art.label_art(f"tfx_ok_{s}.png", "OK", 60, 28, s) for s in (0, 1)]
    kids = [
        # The framework's dialog base: its own buttons are hidden; done and cancel stand for them.
        art.image("dialog base", [0, 0, 1, 1], [], children=[
            art.image("ok button", [0, 0, 28, 60], ok),
            art.image("cancel button", [0, 0, 28, 60], ok)]),
        right_panel(art, 224, 10 + len(ROWS) * ROW + 6),
        bottom_panel(art, 300, 40),
        art.image("dice", [170, 190, 214, 234], [dice_art(art)]),
        art.image("projector", [224, 190, 268, 234], [projector_art(art)]),
        art.image("picker", [278, 190, 322, 234], [picker_art(art)], visible=False),
        art.image("top silver", [top - 4, left - 4, top, right + 4], [silver_h]),
        art.image("bottom silver", [bottom, left - 4, bottom + 4, right + 4], [silver_h]),
        art.image("left silver", [top - 4, left - 4, bottom + 4, left], [silver_v]),
        art.image("right silver", [top - 4, right, bottom + 4, right + 4], [silver_v]),
        art.image("done", [436, 596, 466, 682], done),
        art.image("cancel", [436, 690, 466, 776], cancel),
    ]
    # The dialog covers only its controls, so that showing and hiding it fades no more than it must.
    area = DIALOG_AREA
    for k in kids:
        r = k["rect"]
        if k["name"] != "dialog base":
            k["rect"] = [r[0] - area[0], r[1] - area[1], r[2] - area[0], r[3] - area[1]]
    return art.container("text fx dialog", area, kids, visible=False, deferChildren=True, priority=0x1000)


def central_layers(art):
    """The page text layer and the commit's overlay, children of the central page picture."""
    h = CENTRAL_PICTURE[2] - CENTRAL_PICTURE[0]
    w = CENTRAL_PICTURE[3] - CENTRAL_PICTURE[1]
    return [
        art.container("central imel pebbles", [0, 0, h, w], visible=False, priority=1,
                      positioner={"relSize": [1, 1]}),
        art.image("central imel overlay", [0, 0, h, w], [], alpha=False, visible=False, priority=2,
                  positioner={"relSize": [1, 1]}),
    ]


def find(children, path):
    """The element description at the '|'-separated path among the children, or None."""
    name, _, rest = path.partition("|")
    for c in children:
        if c.get("name") == name:
            return find(c.get("children", []), rest) if rest else c
    return None


def add_to_animate_room(art, children):
    """Adds the dialog to the animate room's children (in place): the text layers go into the central page
    picture, which a stand-in central panel provides while the room has none."""
    imel = find(children, "central panel|central imel")
    if imel is None:
        top, left, bottom, right = CENTRAL_PANEL
        face = art.panel("tfx_central_face.png", right - left, bottom - top, alpha=230, radius=10)
        imel = art.image("central imel", CENTRAL_PICTURE, [], alpha=False)
        children.append(art.container("central panel", CENTRAL_PANEL, [
            art.image("central panel face", [0, 0, bottom - top, right - left], [face]), imel]))
    imel.setdefault("children", []).extend(central_layers(art))
    # The panel's edges round the page, which the dialog's silver edges stand in for while it is open.
    panel = find(children, "central panel")
    top, left, bottom, right = imel["rect"]
    rule_h = art.png("tfx_edge_h.png", right - left + 4, 2, lambda x, y: art.RULE + (200,))
    rule_v = art.png("tfx_edge_v.png", 2, bottom - top + 4, lambda x, y: art.RULE + (200,))
    edges = {"top": ([top - 2, left - 2, top, right + 2], rule_h), "bottom": ([bottom, left - 2, bottom + 2, right + 2], rule_h),
             "left": ([top - 2, left - 2, bottom + 2, left], rule_v), "right": ([top - 2, right, bottom + 2, right + 2], rule_v)}
    for name, (rect, picture) in edges.items():
        if find(panel.get("children", []), name) is None:
            panel.setdefault("children", []).append(art.image(name, rect, [picture]))
    children.append(art.image("full res imel", [0, 0, 480, 640], [], alpha=False, visible=False))
    children.append(text_fx_dialog(art))


STYLES = {
    "tfx button": {"size": 11, "colour": [255, 230, 234, 240]},
    "tfx value": {"size": 11, "colour": [255, 214, 220, 230]},
    # The one-line editor under the page.
    "text editor": {"size": 15, "colour": [255, 20, 24, 32]},
}

ELEMENTS = {
    # One text element of the edited page; the dialog sizes it to its text.
    "animate element": {"kind": "container", "name": "animate element", "rect": [0, 0, 10, 10]},
}


# The menus' rows: the title first, an empty entry a separator.
ALIGNMENT_MENU = ["Alignment", "Left", "Centre", "Right"]
LOCATION_MENU = ["Position", "Top Left", "Top Centre", "Top Right", "", "Middle Left", "Centre", "Middle Right",
                 "", "Bottom Left", "Bottom Centre", "Bottom Right"]


def write_editmenu(data_folder):
    doc = {"format": "vorn-resources", "version": 1,
           "comment": "The text effects dialog's label strings. Written by tools/make_textfx_art.py.",
           "stringSets": {"Font Style Strings": STYLE_STRINGS, "Font Align Strings": ALIGN_STRINGS,
                          "Alignment Strings": ALIGNMENT_MENU, "Location Strings": LOCATION_MENU}}
    with open(os.path.join(data_folder, "editmenu.dat"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
