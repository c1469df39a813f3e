// The player's two windows: the black full-desktop canvas and the 640 x 480 picture canvas on it.
#pragma once

#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CImCanvas.h"

namespace player {

// Covers the whole desktop in black; a click on it counts as a click on the show.
class CFullCanvas : public CCanvas {
public:
    using CCanvas::CCanvas;

    long HandleButtonDown(const CPlatformEvent &event) override;
    // Nothing for no area; otherwise the area is filled black on the screen. 26 either way.
    long Repaint(const CiRect *area) override;
    void Erase(const CiRect *area) override { Repaint(area); }
    void Invalidate(const CiRect *area) override { Repaint(area); }
};

// Shows the page being played, centred on the desktop.
class CEImCanvas : public CImCanvas {
public:
    using CImCanvas::CImCanvas;

    long HandleButtonDown(const CPlatformEvent &event) override;
};

// Fills the rectangle (full-canvas co-ordinates) black on the full-screen canvas; 0.
long FillRectBlack(const CiRect *rect);

}  // namespace player
