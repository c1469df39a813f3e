// The hover lighting the seq room's sort and selection panels and its pebble sizer share: when the pointer
// counts as inside an element, whether selected pebbles lie under a panel, and the fade after the pointer
// has left (0.999 - k x the seconds since the fade began).
#pragma once

#include "kelvo/core/Geometry.h"

#include <cstdint>

class CElement;
class CTxElement;

// The panels fade at 4 per second, the sizer's buttons at 2.
constexpr float kPanelFadeRate = 4.0f;
constexpr float kSizerFadeRate = 2.0f;

// The point (local) lies in the element's rectangle, the application can be activated and the main menu
// is not open.
bool PointerInside(const CElement *element, C2iVector local);
// The main menu is open; and open from its menu button (the application name) rather than at the pointer.
bool MainMenuOpen();
bool MainMenuOpenFromButton();
// Some selected pebble of the pebble surface has a corner strictly inside the pavement (both in desktop
// co-ordinates).
bool PanelCoveredBySelection(CElement *pavement);

// One fade: its start on the layer's clock, taken when the opacity is exactly 1.0.
struct CFade {
    uint64_t startMicros = 0;
    // The opacity after o for this heartbeat (never below 0).
    float Next(float o, float rate);
};

// Opacity of an image or text element (1 for any other), and setting it (a text element's text opacity).
float OpacityOf(const CElement *element);
void SetOpacity(CElement *element, float opacity, int redraw);
// A button's opacity with its text (a text child) alike.
void SetButtonOpacity(CElement *button, float opacity, int redraw);
// The element itself when it is a text element, else its first text child; null for none.
CTxElement *TextOf(CElement *element);
