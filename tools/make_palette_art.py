"""The backgrounds and templates palette of the text effects dialog, for tools/make_room_art.py.

Draws the background pictures of the five categories into resources/ornaos/backgrounds/<category>/, the
cells of each category's pane (the pictures scaled down) and of the templates' pane (a sketch of each
template's text, with and without its background), and returns the "palette" element that covers the
dialog. The page templates themselves are written at build time by tools/templates (the engine's own page
save) over the same pictures; TEMPLATES below is kept in step with it. Standard library only.
"""
import math
import os

BACKGROUNDS = os.path.join("resources", "ornaos", "backgrounds")

COLS, ROWS_, CELL_W, CELL_H, GAP_X, GAP_Y = 5, 4, 80, 60, 10, 8
GRID = [48, 16]   # top, left of the cells inside the palette
GRID_W = COLS * CELL_W + (COLS - 1) * GAP_X
GRID_H = ROWS_ * CELL_H + (ROWS_ - 1) * GAP_Y
PALETTE = [0, 0, 334, 604]
PICTURE_W, PICTURE_H = 320, 240


def clamp(v):
    return max(0, min(255, int(v)))


def poster(c):
    # Steps of 4 keep the pictures small without visible bands.
    return tuple(clamp(v) & 0xFC for v in c)


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def gradient(top, bottom, glow=None):
    def px(u, v):
        c = lerp(top, bottom, v)
        if glow:
            d = math.hypot(u - glow[0], v - glow[1])
            c = lerp(c, glow[2], max(0.0, 1.0 - d / glow[3]) ** 2)
        return c
    return px


def waves(deep, light, freq, amp):
    def px(u, v):
        k = 0.5 + 0.5 * math.sin((v + amp * math.sin(u * freq * math.pi)) * 18)
        return lerp(deep, light, 0.25 + 0.5 * k * (1 - v * 0.6))
    return px


def rings(centre, inner, outer, count):
    def px(u, v):
        d = math.hypot((u - centre[0]) * 1.33, v - centre[1])
        k = 0.5 + 0.5 * math.cos(d * count * math.pi)
        return lerp(outer, inner, max(0.0, 1.0 - d) * (0.6 + 0.4 * k))
    return px


def checks(a, b, n):
    def px(u, v):
        s = math.sin(u * n * math.pi) * math.sin(v * n * 0.75 * math.pi)
        return lerp(a, b, 0.5 + 0.5 * max(-1.0, min(1.0, s * 3)))
    return px


def frame(centre, edge, width):
    def px(u, v):
        d = min(u, v, 1 - u, 1 - v)
        t = max(0.0, min(1.0, (width - d) / 0.02))
        return lerp(centre, edge, t * (0.7 + 0.3 * math.sin(u * 40) * math.sin(v * 40)))
    return px


# Five categories: the tab's label, the folder, and the pictures (file name, description, drawing).
CATEGORIES = [
    ("GRADIENTS", "gradients", [
        ("dusk", "Dusk: violet into amber", gradient((60, 40, 110), (240, 150, 70), (0.7, 0.75, (255, 220, 140), 0.5))),
        ("sea", "Open sea: deep blue", gradient((20, 60, 120), (10, 20, 50))),
        ("meadow", "Meadow: green and gold", gradient((190, 210, 120), (40, 110, 50))),
        ("ember", "Ember: red glow", gradient((30, 10, 10), (160, 40, 20), (0.5, 1.0, (250, 170, 60), 0.7))),
    ]),
    ("WAVES", "waves", [
        ("lagoon", "Lagoon: turquoise waves", waves((10, 70, 100), (90, 200, 210), 2, 0.05)),
        ("dunes", "Dunes: sand ripples", waves((170, 120, 60), (240, 210, 150), 3, 0.04)),
        ("silk", "Silk: rose folds", waves((120, 40, 70), (240, 170, 190), 1, 0.08)),
        ("storm", "Storm: grey swell", waves((40, 50, 60), (150, 160, 170), 4, 0.03)),
    ]),
    ("RINGS", "rings", [
        ("night", "Night: rings round a moon", rings((0.7, 0.3), (220, 220, 240), (10, 15, 40), 6)),
        ("pond", "Pond: ripples", rings((0.5, 0.5), (150, 210, 200), (20, 60, 70), 9)),
        ("sun", "Sun: warm halo", rings((0.5, 0.6), (255, 230, 150), (180, 60, 30), 4)),
        ("target", "Target: bold rings", rings((0.5, 0.5), (230, 230, 230), (120, 20, 30), 12)),
    ]),
    ("CHECKS", "checks", [
        ("linen", "Linen: soft cream weave", checks((230, 215, 190), (200, 180, 150), 24)),
        ("board", "Board: dark and light", checks((40, 40, 50), (200, 200, 210), 8)),
        ("picnic", "Picnic: red and white", checks((200, 40, 40), (245, 240, 235), 10)),
        ("mint", "Mint: pale squares", checks((170, 220, 200), (230, 250, 240), 14)),
    ]),
    ("FRAMES", "frames", [
        ("gold", "Gold frame on black", frame((15, 15, 20), (200, 160, 70), 0.08)),
        ("wood", "Wooden frame on cream", frame((240, 230, 210), (110, 70, 40), 0.1)),
        ("silver", "Silver frame on blue", frame((30, 50, 90), (190, 195, 205), 0.06)),
        ("white", "White border on grey", frame((90, 90, 95), (250, 250, 250), 0.05)),
    ]),
]

# The templates tools/templates writes: file name, description, background (category index, picture
# index), and the text lines as (top, left, right, height, alignment) on the 640 x 480 page for the sketch.
TEMPLATES = [
    ("title.shp", "Title page: a big title and a line below", (0, 0),
     [(150, 40, 600, 64, 1), (250, 40, 600, 28, 1)]),
    ("caption.shp", "Caption along the bottom", (1, 0), [(390, 40, 600, 32, 0)]),
    ("credits.shp", "Closing credits: three lines", (2, 0),
     [(120, 40, 600, 30, 1), (180, 40, 600, 24, 1), (300, 40, 600, 40, 1)]),
    ("postcard.shp", "Postcard greetings at the top", (3, 0), [(60, 50, 600, 48, 0), (130, 50, 600, 26, 0)]),
]


def write_picture(folder, name, draw):
    import pngkit
    path = os.path.join(BACKGROUNDS, folder)
    os.makedirs(path, exist_ok=True)
    pngkit.write_pixels(os.path.join(path, name + ".png"), PICTURE_W, PICTURE_H,
                        lambda x, y: poster(draw((x + 0.5) / PICTURE_W, (y + 0.5) / PICTURE_H)) + (255,))


def cell_origin(i):
    return (i % COLS) * (CELL_W + GAP_X), (i // COLS) * (CELL_H + GAP_Y)


def grid_picture(art, name, cells):
    """The pane's picture: cells is a list of pixel functions (u, v) -> rgb, one per cell in order."""
    def px(x, y):
        c, r = x // (CELL_W + GAP_X), y // (CELL_H + GAP_Y)
        cx, cy = x - c * (CELL_W + GAP_X), y - r * (CELL_H + GAP_Y)
        i = r * COLS + c
        if cx >= CELL_W or cy >= CELL_H:
            return (0, 0, 0, 0)
        if i >= len(cells):
            edge = cx in (0, CELL_W - 1) or cy in (0, CELL_H - 1)
            return art.RULE + (70,) if edge else art.SLATE + (60,)
        return poster(cells[i]((cx + 0.5) / CELL_W, (cy + 0.5) / CELL_H)) + (255,)
    return art.png(name, GRID_W, GRID_H, px)


def template_sketch(background, lines):
    """A template's cell: bars where its text lies, over its background (or black without it)."""
    def px(u, v):
        y, x = v * 480, u * 640
        for top, left, right, height, align in lines:
            width = (right - left) * (0.75 if height > 40 else 0.55)
            l = left + ((right - left - width) / 2 if align == 1 else 0)
            if top <= y <= top + height * 0.8 and l <= x <= l + width:
                return (245, 245, 245)
        return background(u, v) if background else (12, 12, 16)
    return px


def palette(art):
    """Writes the pictures and returns the "palette" element for the text effects dialog."""
    for label, folder, pictures in CATEGORIES:
        for name, _, draw in pictures:
            write_picture(folder, name, draw)

    shadow = art.png("pal_shadow.png", CELL_W, CELL_H, lambda x, y: (0, 0, 0, 70))
    panes = []
    for n, (label, folder, pictures) in enumerate(CATEGORIES):
        picture = grid_picture(art, f"pal_cells_{n}.png", [p[2] for p in pictures])
        panes.append(art.container(f"category{n}", [0, 0, PALETTE[2], PALETTE[3]], [
            art.image("selectLayer", [GRID[0], GRID[1], GRID[0] + GRID_H, GRID[1] + GRID_W], [picture],
                      lists={"_strings": [p[0] + ".png" for p in pictures]}),
            art.container("description", [0, 0, 1, 1], visible=False,
                          lists={"_strings": [p[1] for p in pictures]}),
        ], visible=False, deferChildren=True))
    sketches = [[], []]
    for leaf, _, (c, p), lines in TEMPLATES:
        sketches[0].append(template_sketch(None, lines))
        sketches[1].append(template_sketch(CATEGORIES[c][2][p][2], lines))
    template_pictures = [grid_picture(art, f"pal_templates_{k}.png", sketches[k]) for k in (0, 1)]
    panes.append(art.container("category5", [0, 0, PALETTE[2], PALETTE[3]], [
        art.image("selectLayer", [GRID[0], GRID[1], GRID[0] + GRID_H, GRID[1] + GRID_W], template_pictures,
                  lists={"_strings": [t[0] for t in TEMPLATES]}),
        art.container("description", [0, 0, 1, 1], visible=False, lists={"_strings": [t[1] for t in TEMPLATES]}),
    ], visible=False, deferChildren=True))

    shadows = []
    for i in range(COLS * ROWS_):
        x, y = cell_origin(i)
        shadows.append(art.image(f"shadow{i}", [y, x, y + CELL_H, x + CELL_W], [shadow]))
    titles = [art.label_art(f"pal_title_{n}.png", word, 220, 30, 1)
              for n, word in enumerate([c[0] for c in CATEGORIES] + ["TEMPLATES"])]
    tabs = []
    for n, (label, _, _) in enumerate(CATEGORIES):
        pics = [art.label_art(f"pal_tab_{n}_{s}.png", label[0], 40, 26, s) for s in (0, 1)]
        left = 300 + n * 46
        tabs.append(art.image(f"cat{n}", [10, left, 36, left + 40], pics,
                              lists={"_strings": [label.capitalize()]}))
    toggle = [art.label_art(f"pal_include_{s}.png", "WITH PICTURE", 150, 26, s) for s in (0, 1)]
    back = [art.label_art(f"pal_back_{s}.png", "BACK", 100, 30, s) for s in (0, 1)]
    face = art.panel("pal_face.png", PALETTE[3], PALETTE[2], alpha=245, radius=12)
    kids = [art.image("palette face", [0, 0, PALETTE[2], PALETTE[3]], [face]),
            art.image("paletteTitle", [8, 16, 38, 236], titles)] + panes + tabs + [
        art.container("shadowLayer", [GRID[0], GRID[1], GRID[0] + GRID_H, GRID[1] + GRID_W], shadows,
                      priority=10),
        art.text("cellName", [70, 470, 200, 596], "", "tfx value", origin=[0, 14], wrap=True),
        art.image("includeBackground", [230, 450, 256, 600], toggle, visible=False),
        art.image("backButton", [290, 480, 320, 580], back),
    ]
    return art.container("palette", PALETTE, kids, visible=False, priority=0x100)


def add_to_text_fx_dialog(art, animate_children):
    """Puts the palette over the dialog's controls (the dialog's last child, drawn on top)."""
    dialog = next(c for c in animate_children if c.get("name") == "text fx dialog")
    dialog.setdefault("children", []).append(palette(art))


def folder_lists():
    """The "win background folders" entries, relative to the program."""
    return ["ornaos\\backgrounds\\" + folder for _, folder, _ in CATEGORIES]
