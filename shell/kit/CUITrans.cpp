/*
 * Animates the showing or hiding of an element by blending between two pictures of the same screen
 * area. The steps depend on each other: the constructor gets the screen image and may take the
 * screen hold, Capture makes the pictures, CopyFromScreen fills one before the change and one
 * after it, and Run plays the transition and ends on the new state. The captured rectangle is kept
 * in desktop co-ordinates and converted to canvas co-ordinates for each copy or blit. Benchmark
 * uses the same parts to measure drawing speed.
 */
#include "shell/kit/CUITrans.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CElement.h"
#include "engine/studio/CImTransMgr.h"
#include "engine/common/GlobalObjects.h"
#include "shell/kit/CAskTablet.h"
#include "shell/kit/MainCanvasAccess.h"

#include <algorithm>
#include <cstdio>
#include <memory>

// Zero makes ShowWithTransition and HideWithTransition change the element at once, without taking
// pictures.
uint8_t UITransitionsOn = 1;
float UITransShowSeconds = 0.2f;
float UITransHideSeconds = 0.4f;

namespace {

const char *const kDefaultTransition = "Dissolve";

CUITrans::Factory &TheFactory()
{
    static CUITrans::Factory factory;
    return factory;
}

// The program's transition manager, made at room set-up; without it nothing can be made (6).
long FromTransitionManager(CBaseTransition **out, CImage *output, CImage *from, CImage *to, const char *name)
{
    // Cleared first, so the caller finds null and not an old pointer when no manager exists.
    if (out) *out = nullptr;
    CImTransMgr *manager = GetImTransMgr();
    if (!manager) return kErrNothing;
    return manager->CreateTransition(out, output, from, to, name);
}


bool TransitionsOn()
{
    return UITransitionsOn != 0;
}

// Returns the result of Show or Hide when nothing is animated, otherwise the code from Run.
// Without a screen image, Capture and Run both report success and do nothing, so just the plain
// change remains.
long ChangeWithTransition(CElement *element, const char *name, float seconds, bool show)
{
    if (!element) return kErrNothing;
    auto change = [&]() { return show ? element->Show(1) : element->Hide(1); };
    if (!TransitionsOn()) return change();
    // Built before the change so that the screen hold is already in place when the element is
    // shown or hidden.
    auto trans = std::make_unique<CUITrans>(1);
    trans->SetTransitionName(name);
    // An element without a parent is taken over its own location as desktop co-ordinates.
    CiRect r = element->Parent() ? element->Parent()->LocalToKelvoDesktop(element->Location()) : element->PhLocation();
    if (trans->Capture(r.top, r.left, r.bottom, r.right) != kNoErr) {
        // Without pictures the change still happens, only without animation.
        trans.reset();
        return change();
    }
    trans->CopyFromScreen(trans->before);
    change();
    trans->CopyFromScreen(trans->after);
    long code = trans->Run(seconds);
    if (code != kNoErr) {
        // The window may still show the old state: bring the captured area up to date.
        trans->RedrawCaptured();
    }
    return code;
}

}  // namespace

long ShowWithTransition(CElement *element, const char *transitionName, float seconds)
{
    return ChangeWithTransition(element, transitionName, seconds, true);
}

long HideWithTransition(CElement *element, const char *transitionName, float seconds)
{
    return ChangeWithTransition(element, transitionName, seconds, false);
}

void InitUpdateEntry(STransUpdate &entry, long kind, const CiRect &rect, unsigned long colour)
{
    entry.kind = int32_t(kind);
    entry.source = rect;
    entry.destination = rect;
    // Keeps the low 24 bits: 0xFF112233 becomes 0x112233.
    entry.colour = int32_t(colour & 0xFFFFFF);
}

void CUITrans::SetFactory(Factory factory) { TheFactory() = std::move(factory); }

long CUITrans::CreateTransition(CBaseTransition **out, CImage *output, CImage *from, CImage *to, const char *name)
{
    // A factory that has been set takes precedence over the transition manager; setting an empty
    // one brings the manager back.
    if (TheFactory()) return TheFactory()(out, output, from, to, name);
    return FromTransitionManager(out, output, from, to, name);
}

CUITrans::CUITrans(uint8_t holdScreen)
{
    canvas_ = KitMainCanvas();
    rootElement = KitMainRoot();
    if (rootElement) {
        rootElement->BlitImage(screenImage);
        if (holdScreen) {
            rootElement->SetScreenHold(1);
            holding_ = 1;
        }
    }
    valid = 1;
}

CUITrans::~CUITrans()
{
    // The hold is released only if this object took it and the root element still exists.
    if (holding_ && rootElement && CElement::IsLive(rootElement)) rootElement->SetScreenHold(0);
    DeleteImages();
}

void CUITrans::DeleteImages()
{
    delete before;
    delete after;
    delete work;
    before = after = work = nullptr;
}

// Subtracts the canvas position: with the canvas at left 100, desktop 150 becomes 50. Without a
// canvas the rectangle is returned unchanged.
CiRect CUITrans::ToCanvas(CiRect r) const
{
    if (canvas_) r.Offset(-canvas_->Destination().left, -canvas_->Destination().top);
    return r;
}

// Makes three pictures of the area's size, dropping those of an earlier capture. An empty or
// reversed rectangle is reported as kErrMemory, just like a picture that could not be made, and no
// pictures are left behind.
long CUITrans::Capture(long top, long left, long bottom, long right)
{
    if (!screenImage) return kNoErr;
    captureRect = CiRect(int32_t(top), int32_t(left), int32_t(bottom), int32_t(right));
    DeleteImages();
    int32_t w = std::max(0, captureRect.Width()), h = std::max(0, captureRect.Height());
    CImCreation creation(CAppl::SpoolEnv(), w, h, CImParms());
    before = new CImage(creation);
    after = new CImage(creation);
    work = new CImage(creation);
    if (w == 0 || h == 0 || !before->IsValid() || !after->IsValid() || !work->IsValid()) {
        DeleteImages();
        return kErrMemory;
    }
    captured = 1;
    return kNoErr;
}

void CUITrans::CopyFromScreen(CImage *into)
{
    if (!into || !screenImage) return;
    CiRect c = ToCanvas(captureRect);
    // Filled first, so that parts of the area outside the canvas do not keep undefined pixels.
    into->SetIVs(CImVector(255, 0, 0, 0));
    // CopyIVs clips to both pictures, so an element partly off the canvas is safe.
    screenImage->ResetActiveArea();
    // Shifts the screen image so that the corner of the captured area falls on the picture's
    // origin. The shift is undone after the copy because the screen image is not ours alone.
    screenImage->SetOrigin(-c.left, -c.top);
    into->CopyIVs(*screenImage);
    screenImage->SetOrigin(0, 0);
}

void CUITrans::RedrawCaptured()
{
    if (!canvas_ || !screenImage) return;
    // The hold is lifted for the repaint and taken again only if this object has one, so that the
    // destructor's release still matches.
    if (rootElement && CElement::IsLive(rootElement)) rootElement->SetScreenHold(0);
    CiRect c = ToCanvas(captureRect);
    canvas_->Repaint(&c);
    if (holding_ && rootElement && CElement::IsLive(rootElement)) rootElement->SetScreenHold(1);
}

// The rectangle is relative to left and top, which are given in desktop co-ordinates. Empty
// rectangles draw nothing.
void CUITrans::FillSolid(const STransUpdate &entry, long left, long top)
{
    CiRect r = entry.source;
    r.Offset(int32_t(left), int32_t(top));
    if (r.top >= r.bottom || r.left >= r.right || !canvas_) return;
    FillToScreen(canvas_->DrawingDest(), ToCanvas(r), uint32_t(entry.colour) & 0xFFFFFF);
}

// Draws the rectangles listed by the transition's last step, each from the picture its kind names.
// Rectangles are relative to the captured area. An entry of unknown kind ends the whole list,
// while a missing picture skips one entry.
void CUITrans::BlitUpdates(CImage *workImage, CBaseTransition *transition)
{
    if (!transition || !transition->updates || !canvas_) return;
    CTransUpdateTable &list = *transition->updates;
    for (size_t i = 0; i < list.Count(); ++i) {
        const STransUpdate &e = list[i];
        CImage *source = nullptr;
        switch (e.kind) {
        case STransUpdate::kOutput: source = workImage; break;
        case STransUpdate::kFrom: source = before; break;
        case STransUpdate::kTo: source = after; break;
        case STransUpdate::kSolid: FillSolid(e, captureRect.left, captureRect.top); continue;
        default: return;
        }
        if (!source) continue;
        // This limit stays on the picture afterwards, which is why the callers reset the work
        // picture before the next SetTime.
        source->SetActiveArea(e.source);
        if (CAppl::Modality() == 0) {
            CiRect dest = e.destination;
            dest.Offset(captureRect.left, captureRect.top);
            BlitToScreen(canvas_->DrawingDest(), *source, e.source, ToCanvas(dest));
        }
    }
}

// Plays the transition for the given time; zero or less skips the loop and draws just the first
// and last steps. A missing name falls back to kDefaultTransition.
long CUITrans::Run(float seconds)
{
    if (!screenImage) return kNoErr;
    if (!before || !after || !work) return kErrMemory;
    work->ResetActiveArea();
    work->CopyIVs(*before);
    if (!transitionName) transitionName = kDefaultTransition;
    CBaseTransition *transition = nullptr;
    long code = CreateTransition(&transition, work, before, after, transitionName);
    if (code != kNoErr || !transition) return code != kNoErr ? code : kErrGeneric;

    CTimer timer;
    transition->SetTime(0.0f);
    BlitUpdates(work, transition);
    if (seconds > 0.0f) {
        int64_t elapsed;
        do {
            work->ResetActiveArea();
            // Progress follows the clock, not a frame count, so a slow machine draws fewer steps
            // in the same time. With 0.2 seconds, 50000 microseconds give 0.25. The limit of 1
            // covers a step that starts late.
            float t = std::min(1.0f, float(double(timer.DeltaMicroSeconds()) * 0.000001 / double(seconds)));
            transition->SetTime(t);
            BlitUpdates(work, transition);
            elapsed = timer.DeltaMicroSeconds();
        } while (double(elapsed) * 0.000001 < double(seconds));
    }
    work->ResetActiveArea();
    // The last pass of the loop may have stopped short of 1, so the end state is drawn explicitly.
    transition->SetTime(1.0f);
    BlitUpdates(work, transition);
    work->ResetActiveArea();

    // The after picture is copied whole, so the window ends on the new state whatever the
    // transition drew last.
    work->CopyIVs(*after);
    if (CAppl::Modality() == 0 && canvas_) {
        CiRect all = work->TotalArea();
        CiRect dest = all;
        dest.Offset(captureRect.left, captureRect.top);
        BlitToScreen(canvas_->DrawingDest(), *work, all, ToCanvas(dest));
    }
    DeleteAndClear(&transition);
    return kNoErr;
}

long CUITrans::Benchmark()
{
    if (!screenImage) return kNoErr;
    CiRect desk = CPlatform::KelvoDesktop();
    // Centres a 640 by 480 area: on a 1920 by 1080 desktop, top is 300 and left is 640.
    int32_t top = (desk.top + desk.bottom) / 2 - 240, left = (desk.left + desk.right) / 2 - 320;
    if (long code = Capture(top, left, top + 480, left + 640)) return code;
    CopyFromScreen(before);
    before->ResetActiveArea();
    before->BlurIVsRGB(12, 12, 0);
    CopyFromScreen(after);

    STransUpdate black;
    InitUpdateEntry(black, STransUpdate::kSolid, desk, 0);
    FillSolid(black, 0, 0);

    // Frames per second of one transition stepped as fast as it goes for a second.
    auto rate = [&](const char *name, CBaseTransition **keep, double &fps) -> long {
        CBaseTransition *t = nullptr;
        work->ResetActiveArea();
        work->CopyIVs(*before);
        if (long code = CreateTransition(&t, work, before, after, name)) return code;
        if (!t) return kErrGeneric;
        CTimer timer;
        t->SetTime(0.0f);
        long frames = 0;
        while (timer.DeltaMicroSeconds() < 1000000) {
            work->ResetActiveArea();
            t->SetTime(float(double(timer.DeltaMicroSeconds()) * 0.000001));
            BlitUpdates(work, t);
            ++frames;
        }
        double secs = double(timer.DeltaMicroSeconds()) * 0.000001;
        // Divides by the time really used, since the last frame can run past the one second limit.
        fps = secs > 0 ? double(frames) / secs : 0.0;
        if (keep) *keep = t;
        else DeleteAndClear(&t);
        return kNoErr;
    };
    double d = 0, r = 0, v = 0;
    if (long code = rate("Dissolve", nullptr, d)) return code;
    CBaseTransition *ripple = nullptr;
    if (long code = rate("Ripple", &ripple, r)) return code;

    work->ResetActiveArea();
    work->CopyIVs(*before);
    CTimer timer;
    long frames = 0;
    // Repeats the ripple's last update list without calling SetTime, so this loop measures
    // blitting alone.
    while (timer.DeltaMicroSeconds() < 1000000) {
        BlitUpdates(work, ripple);
        ++frames;
    }
    double secs = double(timer.DeltaMicroSeconds()) * 0.000001;
    v = secs > 0 ? double(frames) / secs : 0.0;
    DeleteAndClear(&ripple);

    work->ResetActiveArea();
    work->CopyIVs(*after);
    if (CAppl::Modality() == 0 && canvas_) {
        CiRect all = work->TotalArea(), dest = captureRect;
        BlitToScreen(canvas_->DrawingDest(), *work, all, ToCanvas(dest));
    }
    if (holding_ && rootElement) rootElement->SetScreenHold(0);
    // Cleared so that the destructor does not release the hold a second time.
    holding_ = 0;

    // Rates of zero, and a mix faster than pure blits, would divide by zero or go negative.
    double e = (r > 0 ? 1.0 / r : 0.0) + (d > 0 ? 2.0 / d : 0.0);
    double cpuMix = e - (v > 0 ? 3.0 / v : 0.0);
    double cpu = cpuMix > 0 ? 3.0 / cpuMix : 0.0;
    double mark = e > 0 ? 3.0 / e : 0.0;
    char text[256];
    std::snprintf(text, sizeof text, "Video: %4.1f fps.\rCPU/mem: %4.1f fps.\r----------\rVORNmark: %4.1f.", v, cpu,
                  mark);
    if (rootElement) rootElement->Invalidated(1);
    TellOnAskTablet(text);
    return kNoErr;
}
