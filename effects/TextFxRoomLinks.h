// What the text effects dialog asks of the animate room around it: the dialog mode, the "text fx"
// favourite dots, the border tile and the current page panel.
//
// Until the room is in the program each of these does the least: the mode is kept here, calls on dots
// that do not exist do nothing, and the panel calls say their seam once.
#pragma once

#include "kelvo/ui/CElement.h"

#include <cstdint>

class CFiveFavs;
class CImElement;
class CSeqElement;

namespace TextFxRoom {

void SetDialogMode(long mode);
long DialogMode();
// The current dot shows plain and no dot is current any more.
void UnmarkDots(CFiveFavs *dots);
// Presses on the dots go to handler while it is set (null gives them back to the room).
void SetDotsOverride(CFiveFavs *dots, CElButtonProc handler);
// The slide drawn into the central page panel as the room shows it. 0 or the drawing's code.
long RenderPanel(CImElement *panel, CSeqElement *slide);
// The room's three panels drawn again. 0 or the first panel's code.
long RefreshPanels(uint8_t redraw);

} // namespace TextFxRoom
