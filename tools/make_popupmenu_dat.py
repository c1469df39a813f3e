#!/usr/bin/env python3
"""Writes resources/ornaos/data/popupmenu.dat: the menu rows, marks, text templates and string sets.

Run from the repository root after tools/make_menu_art.py; the row pictures are the ones it draws.
"""
import json
import os

WIDTH = 160


def row(picture, height):
    return {
        "kind": "container",
        "rect": [0, 0, height, WIDTH],
        "wanted": 17,
        "children": [{
            "kind": "image", "name": "background", "rect": [0, 0, height, WIDTH],
            "images": ["menuart/" + picture], "alpha": True, "fitH": True, "fitV": True,
            "positioner": {"relSize": [1, 1]},
        }],
    }


def image(picture, w, h):
    return {"kind": "image", "rect": [0, 0, h, w], "images": ["menuart/" + picture], "alpha": True}


def text(style, x, y):
    return {"kind": "text", "rect": [0, 0, 20, 100], "style": style, "origin": [x, y]}


elements = {}
for family, prefix in (("Clear Menu", "clear"), ("Solid Menu", "solid")):
    elements[family + " Top Container"] = row(prefix + "_top.png", 24)
    # List rows step by 18 pixels, so the clear family's middle row is that tall.
    elements[family + " Middle Container"] = row(prefix + "_middle.png", 18 if family == "Clear Menu" else 20)
    elements[family + " Bevel Container"] = row(prefix + "_bevel.png", 7)
    elements[family + " Bottom Container"] = row(prefix + "_bottom.png", 8)
    elements[family + " Middle Container Sm"] = row(prefix + "_middle_sm.png", 16)
elements["Solid Menu Top Container Sm"] = row("solid_top_sm.png", 18)

elements.update({
    "menuTopText": text("title", 10, 17),
    "menuMiddleText": text("item", 14, 14),
    "menuTopHotKey": text("hotkey", 4, 17),
    "menuMiddleHotKey": text("hotkey", 4, 14),
    "checkedTopText": text("title", 24, 17),
    "checkedMiddleText": text("item", 24, 14),
    "fontTopText": text("title", 10, 17),
    "fontMiddleText": text("item", 14, 14),
    "check": image("check.png", 12, 12),
    "right arrow": image("right_arrow.png", 6, 10),
    "right arrow white": image("right_arrow_white.png", 6, 10),
    "up arrow": image("up_arrow.png", 10, 6),
    "down arrow": image("down_arrow.png", 10, 6),
    "up arrow white": image("up_arrow_white.png", 10, 6),
    "down arrow white": image("down_arrow_white.png", 10, 6),
    "time slider": image("time_slider.png", 120, 12),
    "font slider": image("font_slider.png", 120, 12),
    "font button": image("font_button.png", 8, 12),
    # A name list's row: its own picture is the selection bar.
    "scroll element": {"kind": "image", "rect": [0, 0, 18, WIDTH], "images": ["menuart/solid_middle.png"],
                       "alpha": True, "fitH": True, "fitV": True},
})

undo = [""] * 30
for kind, word in {0: "Delete", 2: "Move", 3: "Paste", 5: "Sound", 7: "Transition", 8: "Flip", 9: "Rotate",
                   11: "Settings", 12: "Delay", 15: "Text", 21: "Text Style", 23: "Background", 24: "Layout",
                   25: "Sort", 26: "Build Show", 28: "Scale", 29: "Pile Up"}.items():
    undo[kind] = word

string_sets = {
    "Main Strings": ["New Show", "Open Show...", "Save Show", "Save Show As...", "", "Page Setup...",
                     "Print All Slides...", "", "Undo", "Redo", "", "Hide File Names", "", "CD Player", "",
                     "Quit"],
    "Main Win Hot Keys": ["Ctrl+N", "Ctrl+O", "Ctrl+S", "Shift+Ctrl+S", "", "Shift+Ctrl+P", "Ctrl+P", "",
                          "Ctrl+Z", "Ctrl+Y", "", "", "", "", "", "Ctrl+Q"],
    "Undo Strings": undo,
    "Filename Strings": ["Hide File Names", "Show File Names"],
    "CD Menu Strings": ["Play", "Pause", "Next Track", "Previous Track", "Stop"],
    "Filmstrip Strings": ["Select", "", "Copy", "Paste", "", "Flip", "Rotate", "", "Show Settings", "",
                          "Playback Shortcuts..."],
    "Filmstrip Win Hot Keys": ["", "", "", "Ctrl+V", "", "", "", "", "", "", ""],
    "Paste Strings": ["Paste Slides", "Paste Sound", "Paste Transition", "Paste"],
    "Select Strings": ["Select All", "Invert Selection", "Delete Selected"],
    "Select Win Hot Keys": ["Ctrl+A", "Ctrl+I", "Del"],
    "Copy Strings": ["Copy Slide", "Copy Sound", "Copy Transition"],
    "Copy Win Hot Keys": ["Ctrl+C", "", ""],
    "Flip Strings": ["Flip Horizontally", "Flip Vertically"],
    "Rotate Strings": ["Rotate Left", "Rotate Right"],
    "Settings Strings": ["Loop Show", "", "Click to Advance", "No Delay", "2 Seconds", "5 Seconds",
                         "10 Seconds", "", "Delay per Slide"],
    "Font Size Strings": ["12 pt", "18 pt", "24 pt", "36 pt", "48 pt", "72 pt", "96 pt"],
    "Font Spacing Strings": ["80 %", "90 %", "100 %", "110 %", "125 %", "150 %"],
    "Font Shadow Strings": ["0 %", "25 %", "50 %", "75 %", "100 %"],
    # Folders relative to the program: entry 0 the page templates, entry 1 the web page templates.
    "win template folders": ["ornaos\\templates\\pages", "ornaos\\templates\\web"],
    # The text effects dialog's five background categories (tools/make_palette_art.py draws them).
    "win background folders": ["ornaos\\backgrounds\\gradients", "ornaos\\backgrounds\\waves",
                               "ornaos\\backgrounds\\rings", "ornaos\\backgrounds\\checks",
                               "ornaos\\backgrounds\\frames"],
}

doc = {
    "format": "vorn-resources",
    "version": 1,
    "comment": "Pop-up menus: row containers, marks, text templates and the menus' string sets. "
               "Written by tools/make_popupmenu_dat.py; pictures by tools/make_menu_art.py.",
    "styles": {
        "title": {"face": "DejaVuSans-Bold.ttf", "size": 13, "colour": [255, 230, 234, 240]},
        "item": {"face": "DejaVuSans.ttf", "size": 12, "colour": [255, 126, 126, 126]},
        "hotkey": {"face": "DejaVuSans.ttf", "size": 10, "colour": [255, 126, 126, 126]},
    },
    "stringSets": string_sets,
    "elements": elements,
}

path = os.path.join("resources", "ornaos", "data", "popupmenu.dat")
with open(path, "w", encoding="utf-8") as f:
    json.dump(doc, f, indent=1, ensure_ascii=False)
    f.write("\n")
