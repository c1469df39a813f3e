#include "effects/TextFxRoomLinks.h"

#include "collect/CollectSeams.h"
#include "kelvo/core/ResultCodes.h"

namespace TextFxRoom {

namespace {
long g_mode = 0;
}

void SetDialogMode(long mode) { g_mode = mode; }
long DialogMode() { return g_mode; }

void UnmarkDots(CFiveFavs *) {}
void SetDotsOverride(CFiveFavs *, CElButtonProc) {}

long RenderPanel(CImElement *, CSeqElement *)
{
    CollectSeams::Say("RenderPagePanel");
    return kNoErr;
}

long RefreshPanels(uint8_t)
{
    CollectSeams::Say("RefreshAnimatePanels");
    return kNoErr;
}

} // namespace TextFxRoom
