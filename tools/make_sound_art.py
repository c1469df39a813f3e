"""The sound effect dialog's artwork and element trees, for tools/make_room_art.py (which imports this file).

The dialog "sound fx dialog" sits in the animate room over the current page: nine category buttons with
their labels, the list of sounds with its scroll knob, three options (loop, continue, fade out), the
speaker that previews, the dice and the done button. The mixer panel "mixer body" is a resource element
the dialog makes inside itself: three sliders (volume, CD, wave) and its own done button. A slider's track
is 255 pixels wider than its knob, so a knob's x is its level. Same look as the other rooms; standard
library only.
"""
import math

import make_animate_art

DIALOG = (520, 228)           # width, height
DIALOG_TOP_LEFT = (160, 140)  # in the room
CATEGORY_NAMES = ["Chimes", "Effects", "Music", "Nature", "Voices", "No sound", "My sounds", "Audio CD",
                  "Show media"]
OPTION_NAMES = ["loop", "continue", "fade out the last"]
ROW = 19                      # category rows
OPTION_ROW = 22
SLIDER_TRAVEL = 255
MIXER_KNOB = (12, 16)
MIXER = (300, 170)


def radio_art(art, name, on):
    """A category button: a ring, with an amber dot inside when on (image 1)."""
    def px(x, y):
        d = math.hypot(x + 0.5 - 8, y + 0.5 - 8)
        ring = max(0.0, min(1.0, 1.1 - abs(d - 6.5)))
        dot = max(0.0, min(1.0, 4.2 - d)) if on else 0.0
        col = art.mix(art.RULE, art.AMBER, dot)
        return col + (255 * max(ring, dot),)
    return art.png(name, 16, 16, px)


def check_art(art, name, on):
    """An option button: a box, filled amber with a light tick when on (image 1)."""
    def px(x, y):
        box = art.rounded(x, y, 16, 16, 3)
        rim = box - art.rounded(x - 1, y - 1, 14, 14, 2)
        col = art.mix(art.SLATE, art.AMBER, 0.85) if on else art.mix(art.SLATE, art.PANEL, 0.5)
        col = art.mix(col, art.RULE, max(0.0, min(1.0, rim)))
        if on:
            d = min(abs((y - 8) - (x - 3)) if 3 <= x <= 7 else 9,
                    abs((y - 12) + (x - 7) * 8 / 6) if 7 <= x <= 13 else 9)
            col = art.mix(col, art.WHITE, max(0.0, min(1.0, 1.6 - d)))
        return col + (255 * box,)
    return art.png(name, 16, 16, px)


def label_ground(art, name, w, h):
    """The press area behind a label's text: almost clear, so only the text shows."""
    return art.png(name, w, h, lambda x, y: art.SLATE + (24 * art.rounded(x, y, w, h, 4),))


def speaker_art(art):
    """The speaker: fully opaque where it acts (body, cone and waves), clear around it."""
    def px(x, y):
        fx, fy = x + 0.5, y + 0.5
        body = 7 <= fx <= 15 and 14 <= fy <= 26
        cone = 15 <= fx <= 24 and abs(fy - 20) <= (fx - 15) * 0.9 + 6
        on = body or cone
        for r in (6.0, 11.0):
            d = math.hypot(fx - 22, fy - 20)
            if abs(d - r) <= 1.4 and fx > 24 and abs(fy - 20) < r * 0.8:
                on = True
        col = art.mix(art.MARK, art.WHITE, fy / 40)
        return col + (255 if on else 0,)
    return art.png("sfx_speaker.png", 40, 40, px)


def list_ground_art(art, w, h, strip):
    """The list's light ground, with the scroll knob's dark strip on the right."""
    def px(x, y):
        inside = art.rounded(x, y, w, h, 6)
        col = art.mix(art.MARK, art.WHITE, 0.3) if x < w - strip else art.mix(art.SLATE, art.PANEL, 0.6)
        rim = inside - art.rounded(x - 1, y - 1, w - 2, h - 2, 5)
        col = art.mix(col, art.RULE, max(0.0, min(1.0, rim)))
        return col + (255 * inside,)
    return art.png("sfx_list_area.png", w, h, px)


def mixer_body(art):
    """The mixer panel: a title, three labelled sliders and "mix done"."""
    w, h = MIXER
    face = art.panel("mixer_face.png", w, h, alpha=250, radius=12)
    kw, kh = MIXER_KNOB
    track_w = SLIDER_TRAVEL + kw
    track = art.png("mixer_track.png", track_w, kh, lambda x, y: (
        art.mix(art.SLATE, art.RULE, 0.7) if 7 <= y <= 8 else art.SLATE) + (255 if 7 <= y <= 8 else 70,))
    knob = art.png("mixer_knob.png", kw, kh, lambda x, y: art.AMBER + (255 * art.rounded(x, y, kw, kh, 4),))
    done = [f"roomart/fx_done_{s}.png" for s in (0, 1)]

    def slider(name, label, top):
        left = (w - track_w) // 2
        return [
            art.text(f"{name} label", [top, left, top + 16, left + 120], label, "fx small", origin=[0, 12]),
            art.container(f"{name} slider", [top + 16, left, top + 16 + kh, left + track_w], [
                art.image("mixer slider", [0, 0, kh, track_w], [track]),
                art.image("mixer button", [0, 0, kh, kw], [knob], priority=0x100)]),
        ]

    kids = [art.text("mixer title", [6, 14, 26, 200], "Mixer", "fx title", origin=[0, 16])]
    kids += slider("volume", "volume", 30) + slider("cd", "CD", 66) + slider("wave", "wave", 102)
    kids.append(art.image("mix done", [h - 38, w - 100, h - 8, w - 12], done))
    return art.image("mixer body", [0, 0, h, w], [face], children=kids, visible=False)


def sound_dialog(art):
    """The dialog in the room, with the pictures, styles and resource elements it needs."""
    w, h = DIALOG
    face = art.panel("sfx_dialog.png", w, h, alpha=245, radius=14)
    ok = [f"roomart/fx_ok_{s}.png" for s in (0, 1)]
    cancel = [f"roomart/fx_cancel_{s}.png" for s in (0, 1)]
    done = [f"roomart/fx_done_{s}.png" for s in (0, 1)]
    radio = [radio_art(art, f"sfx_category_{s}.png", s == 1) for s in (0, 1)]
    check = [check_art(art, f"sfx_option_{s}.png", s == 1) for s in (0, 1)]
    category_ground = label_ground(art, "sfx_category_label.png", 130, 16)
    option_ground = label_ground(art, "sfx_option_label.png", 104, 16)
    knob = "roomart/fx_scroll_knob.png"
    strip = 12
    list_w, list_h = 200, 8 * 21

    buttons = [art.image(f"category {k + 1} button", [k * ROW, 0, k * ROW + 16, 16], radio) for k in range(9)]
    labels = [art.image(f"category {k + 1}", [k * ROW, 0, k * ROW + 16, 130], [category_ground], children=[
        art.text(f"category {k + 1} text", [0, 0, 16, 130], CATEGORY_NAMES[k], "fx small", origin=[4, 12])])
        for k in range(9)]
    options = [art.image(f"option {k + 1}", [k * OPTION_ROW, 0, k * OPTION_ROW + 16, 16], check) for k in range(3)]
    option_labels = [art.image(f"option label {k + 1}", [k * OPTION_ROW, 0, k * OPTION_ROW + 16, 104], [option_ground],
                               children=[art.text(f"option {k + 1} text", [0, 0, 16, 104], OPTION_NAMES[k], "fx small",
                                                  origin=[4, 12])])
                     for k in range(3)]
    kids = [
        art.image("dialog base", [0, 0, h, w], [face], children=[
            art.image("ok button", [190, 300, 218, 360], ok),
            art.image("cancel button", [190, 370, 218, 430], cancel)]),
        art.text("sound title", [6, 16, 28, 300], "Sound", "fx title", origin=[0, 16]),
        art.container("category buttons", [34, 12, 34 + 9 * ROW, 28], buttons),
        art.container("category labels", [34, 32, 34 + 9 * ROW, 162], labels),
        art.image("sfx scroll bar", [34, 172, 34 + list_h, 172 + list_w], [list_ground_art(art, list_w, list_h, strip)],
                  children=[art.image("scroll button", [0, list_w - strip + 1, 20, list_w - 1], [knob])]),
        art.container("options", [36, 388, 36 + 3 * OPTION_ROW, 404], options),
        art.container("option labels", [36, 408, 36 + 3 * OPTION_ROW, 512], option_labels),
        art.image("speaker", [112, 392, 152, 432], [speaker_art(art)]),
        art.text("speaker label", [154, 380, 168, 444], "listen", "fx small", origin=[32, 11], align="center"),
        art.image("dice", [110, 452, 154, 496], [make_animate_art.dice_art(art)], opacity=0.3),
        art.text("sound dice label", [156, 436, 170, 512], "random", "fx small", origin=[38, 11], align="center"),
        art.image("done", [188, 420, 218, 508], done),
    ]
    top, left = DIALOG_TOP_LEFT
    dialog = art.container("sound fx dialog", [top, left, top + h, left + w], kids, visible=False,
                           deferChildren=True, priority=0x1000)
    elements = {
        "sound text": {"kind": "text", "name": "sound text", "rect": [0, 0, 21, 180], "text": "",
                       "style": "fx list", "origin": [6, 15]},
        "mixer body": mixer_body(art),
    }
    return dialog, {}, {}, elements
