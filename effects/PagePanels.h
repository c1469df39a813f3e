// The animate room's three page panels (previous, current and next slide, each drawn as it will look in
// the 640 x 480 presentation area) and the transition previews played inside the side panels.
//
// A preview runs to its end inside the handler that starts it: from the side panel's page into the
// current page and back to the panel's own picture. A key or click already queued cuts each half short.
#pragma once

#include "kelvo/core/KelvoEvents.h"

#include <cstdint>

class CBaseTransition;
class CElement;
class CImage;
class CImElement;
class CSeqElement;

// What the room's set-up found; each null until then.
struct CPagePanels {
    CElement *room = nullptr;
    CImElement *current = nullptr;   // "central imel"
    CImElement *previous = nullptr;  // "prev imel"
    CImElement *next = nullptr;      // "next imel"
    CImage *borderTile = nullptr;    // fills the border around a fitted page; owned by the room
};
CPagePanels &PagePanels();

// The sequence strip's current slide becomes the hot slide: on the big filmstrip, and, while there is no big
// filmstrip, on the sequence strip when the animate room is shown. The hot slide is what the dialogs write
// when nothing else is selected.
void MakeCurrentSlideHot();
// Makes the current slide hot, then draws the current, previous and next slide into their panels while the
// room is shown; the first failing panel ends it with its code (later panels keep their pictures). 0 while
// the room is hidden.
long RefreshAnimatePanels(uint8_t redraw);
// The refresh as a deferred call, and its posting (what the filmstrips call).
long DeferredPanelRefresh(CCFEntryParms *parms);
void PostPanelRefresh();

// The slide drawn into the panel's picture: black for no slide, an invalid record or an empty slot;
// pictures of presentation size or more fitted through the slide's turn, smaller ones at the panel's
// share of 640 and centred. 0, the load's code or the drawing's.
long RenderPagePanel(CImElement *panel, CSeqElement *slide);
// Plays the named transition at the speed in the panel, from the side page to the current page and back.
long PlayTransitionPreview(CImElement *panel, const char *name, float speed);
// One half: from `from` to `to` in the panel's picture. 0, 14 without a picture, or the manager's code.
long PlayPanelTransition(CImElement *panel, const char *name, float speed, CImage *from, CImage *to);
// Brings what one step of the transition drew into the panel's picture, record by record of its update
// table, each rectangle clipped to the pictures; a kind outside 0 .. 3 ends the step. 0.
long DrawTransitionStep(CImage *panel, CImage *from, CImage *to, CBaseTransition *transition);
