/*
 * Tracks a press on an image button, flashes a button and runs the deferred play. The button's
 * image index doubles as the tracking state, 1 for pressed and 0 for released.
 */
#include "shell/RoomHelpers.h"

#include "collect/CEditMenu.h"
#include "collect/CMainMenu.h"
#include "collect/PlayFromSequence.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"

namespace {

void ShowImage(CImElement *button, int32_t index) { button->SetImage(index, 0, 1, 1, 1); }

// The right and bottom edges lie outside: with left 10 and right 20, x = 19 is inside and 20 is
// not.
bool Inside(const CiRect &r, C2iVector p) { return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom; }

} // namespace

uint8_t TrackButtonPress(CImElement *button)
{
    if (!button) return 1;
    ShowImage(button, 1);
    // The button is already up, so there is nothing to follow; the flash still shows the click.
    if (!CPlatform::ButtonDown()) {
        FlashButton(button);
        return 1;
    }
    while (CPlatform::ButtonDown()) {
        C2iVector p = button->KelvoDesktopToLocal(CPlatform::PointerLoc());
        bool inside = Inside(button->LocalLocation(), p);
        // The image is set only when the pointer crosses the edge, not on every pass.
        if (inside && button->ImageIndex() == 0) ShowImage(button, 1);
        else if (!inside && button->ImageIndex() == 1) ShowImage(button, 0);
        CAppl::WaitForInput(CAppl::kIdleMicros);
    }
    // A release outside leaves image 0, so the image tells where the press ended.
    return button->ImageIndex() == 0 ? 0 : 1;
}

void FlashButton(CImElement *button)
{
    if (!button) return;
    ShowImage(button, 1);
    CTimer::SleepMicros(50000);
    ShowImage(button, 0);
}

long DeferredPlayShow(CCFEntryParms *)
{
    PlaySequenceIfAny();
    return kNoErr;
}
