// What the text effects dialog asks of the animate room around it: the dialog mode, the "text fx"
// favourite dots and the room's page panels. Every call takes a null row as no dots.
#pragma once

#include "kelvo/ui/CElement.h"

#include <cstdint>

class CFiveFavs;
class CImElement;
class CSeqElement;

namespace TextFxRoom {

void SetDialogMode(long mode);
// The current dot shows plain and no dot is current any more: the page no longer equals a favourite.
void UnmarkDots(CFiveFavs *dots);
// Presses on the dots go to handler while it is set; null gives them back to the room.
void SetDotsOverride(CFiveFavs *dots, CElButtonProc handler);
// The slide drawn into the central page panel as the room shows it. 0 or the drawing's code.
long RenderPanel(CImElement *panel, CSeqElement *slide);
// The room's three panels drawn again. 0 or the first panel's code.
long RefreshPanels(uint8_t redraw);

} // namespace TextFxRoom
