/*
 * Passes the dialog's requests on to the room's own functions and to the dots.
 */
#include "effects/TextFxRoomLinks.h"

#include "effects/CFiveFavs.h"
#include "effects/PagePanels.h"
#include "shell/kit/DialogPanel.h"

namespace TextFxRoom {

// The leading :: reaches the global function; without it this one would call itself without end.
void SetDialogMode(long mode) { ::SetDialogMode(mode); }

void UnmarkDots(CFiveFavs *dots)
{
    if (!dots) return;
    dots->UnmarkCurrent();
    dots->current = -1;
}

void SetDotsOverride(CFiveFavs *dots, CElButtonProc handler)
{
    if (dots) dots->overrideHandler = handler;
}

long RenderPanel(CImElement *panel, CSeqElement *slide) { return RenderPagePanel(panel, slide); }

long RefreshPanels(uint8_t redraw) { return RefreshAnimatePanels(redraw); }

} // namespace TextFxRoom
