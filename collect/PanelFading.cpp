/*
 * Decides when a panel or button counts as hovered and works out and applies its opacity while it
 * fades. PointerInside and PanelCoveredBySelection answer the hover questions, CFade::Next gives
 * the next opacity, and SetOpacity or SetButtonOpacity puts it on the element. The only state kept
 * here is the start time in each CFade.
 */
#include "collect/PanelFading.h"

#include "collect/CMainMenu.h"
#include "collect/PebbleGlobals.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CTxElement.h"

#include <algorithm>

bool MainMenuOpen()
{
    return TheMainMenu && TheMainMenu->MenuElement() && TheMainMenu->MenuElement()->Visible();
}

bool MainMenuOpenFromButton() { return MainMenuOpen() && MainMenuOpenedFromName != 0; }

bool PointerInside(const CElement *element, C2iVector local)
{
    if (!element) return false;
    const CiRect r = element->LocalLocation();
    const bool in = r.Contains(local.x, local.y);
    return in && CAppl::CanActivate(0) && !MainMenuOpen();
}

bool PanelCoveredBySelection(CElement *pavement)
{
    CElement *surface = PebbleSurfaceElement();
    if (!pavement || !surface) return false;
    const CiRect p = pavement->LocalToKelvoDesktop(pavement->LocalLocation());
    // Strict on all four sides, so a pebble that merely touches the pavement's edge does not cover
    // it.
    auto strictlyInside = [&](int32_t x, int32_t y) { return p.left < x && x < p.right && p.top < y && y < p.bottom; };
    for (CElement *e : surface->Children()) {
        if (!CElement::IsLive(e) || e->State0() == 0) continue;
        const CiRect r = e->LocalToKelvoDesktop(e->LocalLocation());
        if (strictlyInside(r.left, r.top) || strictlyInside(r.right, r.top) || strictlyInside(r.left, r.bottom) ||
            strictlyInside(r.right, r.bottom))
            return true;
    }
    return false;
}

float CFade::Next(float o, float rate)
{
    const uint64_t now = CTimer::NowMicros();
    // The result never exceeds 0.999, so feeding it back as o does not restart the clock; only an
    // opacity set to exactly 1.0 does.
    if (o == 1.0f) startMicros = now;
    // The min keeps the unsigned difference from wrapping if the start lies after now. At rate 4,
    // 0.1 seconds give 0.999 - 0.4 = 0.599.
    const double seconds = double(now - std::min(now, startMicros)) / 1e6;
    return std::max(0.0f, float(0.999 - double(rate) * seconds));
}

float OpacityOf(const CElement *element)
{
    if (auto *image = dynamic_cast<const CImElement *>(element)) return image->ImOpacity();
    if (auto *text = dynamic_cast<const CTxElement *>(element)) return text->TxOpacity();
    return 1.0f;
}

void SetOpacity(CElement *element, float opacity, int redraw)
{
    if (auto *image = dynamic_cast<CImElement *>(element)) image->SetImOpacity(opacity, redraw);
    else if (auto *text = dynamic_cast<CTxElement *>(element)) text->SetTxOpacity(opacity, redraw);
}

CTxElement *TextOf(CElement *element)
{
    if (!element) return nullptr;
    if (auto *text = dynamic_cast<CTxElement *>(element)) return text;
    for (CElement *child : element->Children())
        if (auto *text = dynamic_cast<CTxElement *>(child)) return text;
    return nullptr;
}

void SetButtonOpacity(CElement *button, float opacity, int redraw)
{
    if (!button) return;
    CTxElement *text = TextOf(button);
    // A button that is itself the text element is set once, below. A text child is set first with
    // redraw 0, and the button's own call carries the caller's redraw.
    if (text && text != button) SetOpacity(text, opacity, 0);
    SetOpacity(button, opacity, redraw);
}
