/*
 * Waits for the pointer to rest, shows a text balloon beside it and fades that balloon once the
 * pointer moves. Attach must succeed first, since it makes the balloon and hands it to the host
 * element. From then on repeated Idle calls do the work: a rest longer than the delay calls
 * ShowFor once, and a move starts a fade that later calls carry down to zero. ShowFor finds the
 * picture under the pointer, asks the installed link finder for its name, and fits and places the
 * text.
 */
#include "shell/kit/CPopUpHelp.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CTxElement.h"
#include "pixwell/CImLink.h"

#include <algorithm>
#include <string>

namespace {

constexpr size_t kMaxName = 128;
constexpr long kBalloonPriority = 0x50000000;

// Right and bottom are exclusive, so two rectangles that share an edge never both claim a point:
// left 0 and right 20 hold x from 0 to 19.
bool Contains(const CiRect &r, C2iVector p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Pebble records belong to the pebble surface, which is still to come.
CImLink *NoPebbleInfo(CElement *)
{
    CAppl::SaySeamOnce("GetPebbleInfo");
    return nullptr;
}

// One finder serves every CPopUpName. It is never null, because SetLinkFinder puts this default
// back for a null argument, so LinkOf calls it unchecked.
CPopUpName::LinkFinder gFinder = NoPebbleInfo;

}  // namespace

CPopUpHelp::CPopUpHelp(CElement *watched, CElement *host, CResourceEnv *env)
{
    if (!watched || !host) return;
    watchedElement = watched;
    hostElement = host;
    resEnv = env;
    currentPointer = CPlatform::PointerLoc();
}

CPopUpHelp::~CPopUpHelp()
{
    // The host may have destroyed the balloon with its other descendants, so the pointer is tested
    // before it is used.
    if (balloonElement && CElement::IsLive(balloonElement)) {
        if (CElement *parent = balloonElement->Parent()) parent->DestroyDescendent(balloonElement, 1);
        else delete balloonElement;
    }
    balloonElement = nullptr;
}

long CPopUpHelp::SetDelay(float seconds)
{
    delay = seconds * 1000.0f;
    return kNoErr;
}

long CPopUpHelp::SetFadeTime(float seconds)
{
    fadeTime = seconds * 1000.0f;
    return kNoErr;
}

// A running fade goes first: while it lasts, a resting pointer cannot bring up a new balloon.
// delayFired limits ShowFor to one call per rest, even if nothing was found. Further moves restart
// stillTimer but not fadeTimer, so constant movement cannot hold up the fade.
long CPopUpHelp::Idle()
{
    if (!watchedElement) return kNoErr;
    currentPointer = CPlatform::PointerLoc();
    if (currentPointer.x == lastPointer.x && currentPointer.y == lastPointer.y) {
        if (fading) return Fade();
        if (float(stillTimer.DeltaMilliSeconds()) > delay && !delayFired) {
            delayFired = 1;
            ShowFor();
        }
        return kNoErr;
    }
    lastPointer = currentPointer;
    delayFired = 0;
    stillTimer.Restart();
    if (displayed) {
        if (!fading) {
            fading = 1;
            fadeTimer.Restart();
        }
        Fade();
    }
    return kNoErr;
}

long CPopUpHelp::Fade()
{
    // A fade time of 0 or less ends at once rather than dividing by it.
    float opacity = 0.0f;
    if (fadeTime > 0.0f) {
        // With a fade time of 1000 and 250 ms gone, 750 remain and the opacity is 0.75; the clamp
        // holds late ticks at 0.
        float remaining = std::clamp(fadeTime - float(fadeTimer.DeltaMilliSeconds()), 0.0f, fadeTime);
        opacity = remaining / fadeTime;
    }
    if (balloonElement && CElement::IsLive(balloonElement)) {
        CElement *e = balloonElement;
        if (e->Identity() == CImElement::kIdentity) static_cast<CImElement *>(e)->SetImOpacity(opacity, 1);
        else if (e->Identity() == CTxElement::kIdentity) static_cast<CTxElement *>(e)->SetTxOpacity(opacity, 1);
    }
    if (opacity <= 0.0f) {
        displayed = 0;
        fading = 0;
    }
    return kNoErr;
}

bool CPopUpHelp::IsShown() const { return balloonElement && balloonElement->Visible(); }

void CPopUpHelp::SetShown(uint8_t on)
{
    if (!balloonElement) return;
    if (on) balloonElement->Show(1);
    else balloonElement->Hide(1);
}

void CPopUpHelp::Restart()
{
    if (displayed) {
        fading = 1;
        fadeTimer.Restart();
    }
    lastTarget = nullptr;
}

// Each level converts currentPointer to its own co-ordinates. A picture that is transparent at
// that point is skipped together with its children; an element whose children all miss is itself
// the hit.
CElement *CPopUpHelp::HitElement(CElement *element)
{
    if (!element || !element->Visible()) return nullptr;
    C2iVector local = element->KelvoDesktopToLocal(currentPointer);
    if (!Contains(element->LocalLocation(), local)) return nullptr;
    if (element->Identity() == CImElement::kIdentity && !static_cast<CImElement *>(element)->TestOpacity(local))
        return nullptr;
    if (element->Children().empty()) return element;
    // Topmost first: the reverse of drawing order.
    std::vector<CElement *> order = element->DrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (CElement *hit = HitElement(*it)) return hit;
    return element;
}

void CPopUpName::SetLinkFinder(LinkFinder finder) { gFinder = finder ? finder : NoPebbleInfo; }

CImLink *CPopUpName::LinkOf(CElement *element) { return element ? gFinder(element) : nullptr; }

long CPopUpName::Attach(uint8_t)
{
    if (!watchedElement || !hostElement) return kErrMemory;
    auto *balloon = new CTxElement(std::string(), CiRect(0, 0, 20, 100));
    if (balloon->SetupFromRes("pebble name", resEnv) != kNoErr) {
        delete balloon;
        return kErrMemory;
    }
    balloon->SetTxOpacity(0.0f, 0);
    if (hostElement->AddDescendent(balloon, kBalloonPriority) != kNoErr) {
        delete balloon;
        return kErrMemory;
    }
    balloonElement = balloon;
    fittedWidth = balloon->Location().Width();
    // Taking the present position as the last one keeps the first Idle from seeing a move, so the
    // delay counts from here.
    lastPointer = CPlatform::PointerLoc();
    stillTimer.Restart();
    valid = 1;
    return kNoErr;
}

long CPopUpName::ShowFor()
{
    if (!balloonElement) return kNoErr;
    CElement *target = HitElement(watchedElement);
    if (!target || target->Identity() != CImElement::kIdentity) return kNoErr;
    CImLink *link = LinkOf(target);
    if (!link) return kNoErr;
    displayed = 1;
    if (target != lastTarget) {
        balloonElement->SetTxOpacity(0.0f, 0);
        std::string name = link->ImageName();
        if (!name.empty()) {
            if (name.size() > kMaxName) name.resize(kMaxName);
            balloonElement->SetText(name, 0);
            balloonElement->TxChanged(1, 1, 1);
            balloonElement->ResizeAroundTx(1, 0, 1, C2iVector{0, 0}, C2iVector{0, 0});
            fittedWidth = balloonElement->Location().Width();
        }
    }
    // Pointer and watched element both in the host's co-ordinates, whatever lies between them.
    C2iVector p = hostElement->KelvoDesktopToLocal(CPlatform::PointerLoc());
    CiRect watched = hostElement->KelvoDesktopToLocal(watchedElement->LocalToKelvoDesktop(watchedElement->LocalLocation()));
    // The stored text width is used because the element's own width already includes the margin
    // after one showing, and would grow with each further one.
    int32_t w = fittedWidth, h = balloonElement->Location().Height(), m = int32_t(margin);
    // With the pointer at x 300, a width of 80, a margin of 10 and a watched right edge of 350,
    // left becomes 260. The balloon's bottom sits at the pointer's y, but no higher than its own
    // height, which keeps its top from going negative.
    int32_t left = std::max(0, std::min(p.x, watched.right - w - m));
    int32_t bottom = std::min(std::max(p.y, h), watched.bottom);
    balloonElement->SetLocation(CiRect(bottom - h, left, bottom, left + w + m), 1);
    balloonElement->SetTxOpacity(1.0f, 1);
    lastTarget = target;
    return kNoErr;
}
