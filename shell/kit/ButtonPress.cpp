/*
 * Gives a button its press feedback by switching an image element between picture 0 and picture 1.
 * Tracking compares the pointer with the button's local rectangle on each pass of a wait loop, and
 * changes the picture only when the pointer crosses the edge. Flashing instead sleeps between the
 * two pictures.
 */
#include "shell/kit/ButtonPress.h"

#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/ui/CImElement.h"

namespace {

constexpr int64_t kFlashMicros = 50000;

void ShowPicture(CElement *button, int32_t index)
{
    auto *image = dynamic_cast<CImElement *>(button);
    if (image && index < image->ImageCount() && image->ImageIndex() != index) image->SetImage(index, 0, 1, 1, 1);
}

bool PointerInside(CElement *button)
{
    C2iVector p = button->KelvoDesktopToLocal(CPlatform::PointerLoc());
    CiRect r = button->LocalLocation();
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

void FlashButton(CElement *button)
{
    if (!button) return;
    ShowPicture(button, 1);
    // Nothing else may run while the flash shows: a sleep, not a loop pass.
    CTimer::SleepMicros(kFlashMicros);
    ShowPicture(button, 0);
}

uint8_t TrackButtonPress(CElement *button)
{
    if (!button) return 0;
    ShowPicture(button, 1);
    // With no button held there is no release to wait for, so the press counts as done.
    if (!CPlatform::ButtonDown()) {
        FlashButton(button);
        return 1;
    }
    bool pressed = true;
    while (CPlatform::ButtonDown()) {
        // Checked on each pass, because the button may be gone after a wait; that counts as not
        // pressed.
        if (!CElement::IsLive(button)) return 0;
        bool inside = PointerInside(button);
        if (inside != pressed) {
            pressed = inside;
            ShowPicture(button, pressed ? 1 : 0);
        }
        CAppl::WaitForInput(CAppl::kIdleMicros);
    }
    pressed = PointerInside(button);
    ShowPicture(button, pressed ? 1 : 0);
    return pressed ? 1 : 0;
}
