/*
 * Two blocking loops scroll a list, one while the pointer button is down and one while a key is
 * down, and each returns only after the release.
 */
#include "effects/ListScrolling.h"

#include "effects/RoomElements.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/ui/CElement.h"
#include "shell/kit/CTabScrollMenu.h"

#include <algorithm>

namespace {

constexpr int64_t kScrollPassMs = 40;
constexpr int64_t kRepeatDelayMs = 300;

void MoveTo(CElement *element, int32_t left, int32_t top)
{
    CiRect r = element->Location();
    r.Offset(left - r.left, top - r.top);
    element->SetLocation(r, 1);
}

} // namespace

void DragListKnob(CTabScrollMenu *list, CElement *knob, CElement *bar)
{
    if (!list || !LiveElement(knob) || !LiveElement(bar)) return;
    const C2iVector press = CPlatform::PointerLoc();
    const CiRect home = knob->Location();
    // Half the spare height: a bar of 200 and a knob of 40 give a reach of 80, so at most 20
    // pixels a pass.
    const int32_t reach = (bar->Location().Height() - home.Height()) / 2;
    {
        CPointerHider hidden;
        CTimer pass;
        // Heartbeats run inside each pass, so the knob is checked again before every round and
        // once more after the loop.
        while (CPlatform::ButtonDown() && LiveElement(knob)) {
            pass.Restart();
            const int32_t offset = std::clamp(CPlatform::PointerLoc().y - press.y, -reach, reach);
            MoveTo(knob, home.left, home.top + offset);
            // Integer division drops the fraction, so an offset of up to 3 pixels either way does
            // not scroll.
            list->ScrollBy(offset / 4);
            while (pass.DeltaMilliSeconds() < kScrollPassMs) CAppl::Heartbeat(1, 1, 0);
        }
    }
    if (LiveElement(knob)) MoveTo(knob, home.left, home.top);
    list->SnapScroll();
}

void ScrollListWhileKeyHeld(CTabScrollMenu *list, int32_t vk, long pixels)
{
    if (!list) return;
    list->ScrollBy(pixels);
    CTimer::DelayMilliSeconds(kRepeatDelayMs);
    while (CPlatform::IsKeyDown(vk)) {
        list->ScrollBy(pixels);
        CTimer::DelayMilliSeconds(kScrollPassMs);
    }
    CPlatform::FlushQueue();
}
