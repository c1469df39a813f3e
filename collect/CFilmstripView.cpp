// What both filmstrips share on screen: scrolling with reused thumbnails, the counters and frame numbers,
// clicks and selections, the press that becomes a drag with auto-scroll and insertion marks, the held
// arrows, the badges, the hot slide and the arrows' hover.
#include "collect/CFilmstrip.h"

#include "collect/CEditMenu.h"
#include "collect/CMainMenu.h"
#include "collect/CNanoFilmstrip.h"
#include "collect/CPebbleSizer.h"
#include "collect/CPebbleSysOps.h"
#include "collect/CollectSeams.h"
#include "collect/PebbleGlobals.h"
#include "collect/FileKinds.h"
#include "collect/SequenceUndo.h"
#include "engine/common/CImFlip.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/core/CMath.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CDragRecord.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/DialogPanel.h"
#include "shell/kit/MenuServices.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

// One flag serves both strips. While it is set, UpdateFrameNumber writes nothing in either of
// them, although HideFrameNumbers hides or shows just the numbers of the strip it is called on.
uint8_t g_numbersHidden = 0;
long g_rendered = 0;

bool Live(const CElement *e) { return e && CElement::IsLive(e) && e->IsValid(); }

bool InsideLocal(const CElement *e, C2iVector p)
{
    CiRect r = e->LocalLocation();
    return r.Contains(p.x, p.y);
}

bool InsideDesktop(const CElement *e, C2iVector desktop)
{
    CiRect r = e->LocalToKelvoDesktop(e->LocalLocation());
    return r.Contains(desktop.x, desktop.y);
}

// Both strips show the same slides: a change of one slot repaints its frame in each.
void RedrawInBoth(long index)
{
    if (CFilmstrip *big = GetFilmstrip()) big->RedrawIndex(index);
    if (CNanoFilmstrip *nano = NanoFilmstrip()) nano->RedrawIndex(index);
}

// Prefers the element kept in user data slot 3 and searches by name when that one is empty or
// gone. The result can be null, so callers have to test it.
CElement *FrameNumberOf(CElement *frame)
{
    if (!Live(frame)) return nullptr;
    if (auto *number = reinterpret_cast<CElement *>(frame->UserData(3)); Live(number)) return number;
    return frame->FindByPathName("frame number");
}

// One pass of a hold loop: the framework runs, and the clock moves on when nothing else would.
void HoldPass()
{
    CAppl::Heartbeat(1, 1, 0);
    CTimer::SleepMicros(1000);
}

// A wait of a hold loop: at least one pass of the framework, then passes until the time is up or keep
// says no; never sleeping past the time, so short waits stay short.
template <typename Keep> void PassFor(int64_t micros, Keep keep)
{
    CTimer waited;
    do {
        CAppl::Heartbeat(1, 1, 0);
        // With 2500 microseconds asked for and 2200 gone, the sleep is 300, not 1000. A heartbeat
        // that overran makes the rest negative, and the test below keeps it from turning into a
        // huge unsigned sleep.
        const int64_t left = micros - waited.DeltaMicroSeconds();
        if (left > 0) CTimer::SleepMicros(uint64_t(std::min<int64_t>(left, 1000)));
    } while (waited.DeltaMicroSeconds() < micros && keep());
}

} // namespace

uint8_t CFilmstrip::FrameNumbersHidden() { return g_numbersHidden; }
long CFilmstrip::ThumbnailsRendered() { return g_rendered; }

CElement *CFilmstrip::Frame(long position) const
{
    if (!frames || position < 0 || position >= long(frames->Count())) return nullptr;
    return (*frames)[size_t(position)];
}

// User data slot 0 of a frame holds its position on screen. With firstVisible 12, the frame at
// position 3 stands for slot 15; a null element counts as position 0.
long CFilmstrip::SlotIndexOf(const CElement *element) const
{
    return firstVisible + (element ? long(element->UserData(0)) : 0);
}

// ---- scrolling

void CFilmstrip::AfterScroll()
{
    UpdateCounters();
    RewriteFrameNumbers(1);
    SequenceChanged();
    InvalidateFrames();
}

long CFilmstrip::ScrollLeftBy(long n)
{
    firstVisible = int32_t(std::max<long>(0, firstVisible - n));
    AfterScroll();
    return 0;
}

long CFilmstrip::ScrollRightBy(long n)
{
    long top = MaxFirstVisible();
    if (firstVisible >= top) return 0;
    firstVisible = int32_t(std::min<long>(top, firstVisible + n));
    AfterScroll();
    return 0;
}

long CFilmstrip::ScrollTo(long index)
{
    if (index == firstVisible) return 0;
    firstVisible = int32_t(std::clamp<long>(index, 0, MaxFirstVisible()));
    AfterScroll();
    return 0;
}

// Moves one slot back without rendering the whole strip: every position but the first takes over
// its left neighbour's finished thumbnail, which goes straight to the screen, and position 0 is
// left to be drawn anew.
long CFilmstrip::ScrollBackOne()
{
    if (firstVisible - 1 < 0) {
        firstVisible = 0;
        return 0;
    }
    --firstVisible;
    const long n = std::min<long>(FrameCount(), long(thumbs->Count()));
    // Runs from the right end so that a picture is read before it is overwritten. With four
    // frames, 3 takes from 2, then 2 from 1, then 1 from 0; the other direction would spread
    // picture 0 over the whole strip.
    for (long p = n - 1; p >= 1; --p) {
        CImage *to = (*thumbs)[size_t(p)];
        to->CopyIVs(*(*thumbs)[size_t(p - 1)]);
        auto *thumb = reinterpret_cast<CElement *>(Frame(p)->UserData(2));
        if (!Live(thumb) || !thumb->Shown()) continue;
        CiRect at = thumb->LocalToKelvoDesktop(thumb->LocalLocation());
        BlitThumb(C2iVector{at.left, at.top}, *to);
    }
    if (CElement *first = Frame(0)) {
        auto *thumb = reinterpret_cast<CElement *>(first->UserData(2));
        (Live(thumb) ? thumb : first)->Invalidated(1);
    }
    UpdateCounters();
    RewriteFrameNumbers(1);
    return 0;
}

// The mirror of ScrollBackOne: pictures move one position left, copied in rising order, and the
// last frame is drawn anew.
long CFilmstrip::ScrollForwardOne()
{
    if (firstVisible >= MaxFirstVisible()) return 0;
    ++firstVisible;
    const long n = std::min<long>(FrameCount(), long(thumbs->Count()));
    for (long p = 1; p < n; ++p) {
        CImage *to = (*thumbs)[size_t(p - 1)];
        to->CopyIVs(*(*thumbs)[size_t(p)]);
        auto *thumb = reinterpret_cast<CElement *>(Frame(p - 1)->UserData(2));
        if (!Live(thumb) || !thumb->Shown()) continue;
        CiRect at = thumb->LocalToKelvoDesktop(thumb->LocalLocation());
        BlitThumb(C2iVector{at.left, at.top}, *to);
    }
    if (CElement *last = Frame(n - 1)) {
        auto *thumb = reinterpret_cast<CElement *>(last->UserData(2));
        (Live(thumb) ? thumb : last)->Invalidated(1);
    }
    UpdateCounters();
    RewriteFrameNumbers(1);
    return 0;
}

// Copies a picture past the normal redraw, straight into the canvas's drawing target. The desktop
// point is made relative to the canvas: with the canvas's left edge at 100, a desktop x of 340
// becomes 240.
long CFilmstrip::BlitThumb(C2iVector desktopPoint, CImage &image)
{
    CCanvas *canvas = container ? container->Canvas() : nullptr;
    if (!canvas) return 0;
    CiRect src = image.ActiveArea();
    C2iVector at{desktopPoint.x - canvas->Destination().left, desktopPoint.y - canvas->Destination().top};
    CiRect dst(at.y, at.x, at.y + src.Height(), at.x + src.Width());
    BlitToScreen(canvas->DrawingDest(), image, src, dst);
    return 0;
}

// ---- counters and frame numbers

long CFilmstrip::UpdateCounters()
{
    auto write = [](CElement *e, long value) {
        auto *text = dynamic_cast<CTxElement *>(e);
        if (!Live(text)) return;
        char digits[32];
        std::snprintf(digits, sizeof digits, "%ld", value);
        if (text->TxText() == digits) return;
        text->SetText(digits, 0);
        text->Invalidated(1);
    };
    write(leftArrow, firstVisible);
    // Counts the slides beyond the right edge. With last used slot 20, firstVisible 5 and 8
    // frames, slots 5 to 12 show and 20 - 5 - 8 + 1 = 8 remain. A show shorter than the strip
    // gives a negative number, written as 0.
    long right = LastUsedIndex() - firstVisible - FrameCount() + 1;
    write(rightArrow, std::max(0L, right));
    return 0;
}

long CFilmstrip::UpdateFrameNumber(long frame, uint8_t redraw)
{
    // Scrolling with the numbers hidden leaves their texts stale; HideFrameNumbers brings them up
    // to date before it shows them again.
    if (g_numbersHidden) return 0;
    auto *number = dynamic_cast<CTxElement *>(FrameNumberOf(Frame(frame)));
    if (!number) return 0;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%ld", firstVisible + frame + 1);
    if (number->TxText() == digits) return 0;
    number->SetText(digits, 0);
    if (redraw) number->Invalidated(1);
    return 0;
}

long CFilmstrip::RewriteFrameNumbers(uint8_t redraw)
{
    for (long p = 0; p < FrameCount(); ++p) UpdateFrameNumber(p, redraw);
    return 0;
}

long CFilmstrip::HideFrameNumbers(uint8_t hide, uint8_t redraw)
{
    // Compares truth values, not the raw bytes. The drag loop asks for the same state on pass
    // after pass, and this return makes those calls cheap.
    if ((g_numbersHidden != 0) == (hide != 0)) return 0;
    g_numbersHidden = hide ? 1 : 0;
    // Needs the flag cleared just above, since UpdateFrameNumber refuses to write while it is set.
    // No redraw is asked for because the numbers are still hidden and get shown below.
    if (!hide) RewriteFrameNumbers(0);
    for (long p = 0; p < FrameCount(); ++p) {
        CElement *number = FrameNumberOf(Frame(p));
        if (!number) continue;
        if (hide) number->Hide(redraw);
        else number->Show(redraw);
    }
    return 0;
}

// ---- selection

long CFilmstrip::DeselectAllOnClick()
{
    if (CPlatform::ShiftDown()) return 0;
    return ClearSelection(1);
}

// Selects from the nano strip's current slide to the clicked one, in either direction, and
// deselects the rest. With the current slide at 7 and a click on 3, slots 3 to 7 end up in state
// 2. Without a nano strip the range is the clicked slot alone.
long CFilmstrip::SelectRange(long index)
{
    CNanoFilmstrip *nano = NanoFilmstrip();
    const long c = nano ? nano->CurrentIndex() : index;
    selectionAnchor = int32_t(c);
    const long lo = std::min(index, c), hi = std::max(index, c);
    CHotSlide &hot = HotSlide();
    for (long i = 0; i < SlotCount(); ++i) {
        CSeqElement *slide = SlideAt(i);
        const bool inside = i >= lo && i <= hi;
        // The hot slide's own state stays as it is. wasSelected records whether it belongs to the
        // range, and ClickOnFrame and HeldArrowLoop leave a hot slide selected when that is set.
        if (slide == hot.slide) {
            hot.wasSelected = inside ? 1 : 0;
            continue;
        }
        if (inside) {
            slide->selectionState = 2;
            RedrawInBoth(i);
        } else if (slide->selectionState == 2) {
            slide->selectionState = 0;
            RedrawInBoth(i);
        }
    }
    return 0;
}

// State 2 means selected here. A selected slide that is also hot is not switched off: setting
// wasSelected keeps ClickOnFrame and HeldArrowLoop from dropping its mark as a mere hover. An
// index without a slide answers 6.
long CFilmstrip::ToggleSelected(long index)
{
    CSeqElement *slide = SlideAt(index);
    if (!slide) return 6;
    selectionAnchor = int32_t(index);
    CHotSlide &hot = HotSlide();
    if (slide->selectionState != 2)
        slide->selectionState = 2;
    else if (slide == hot.slide)
        hot.wasSelected = 1;
    else
        slide->selectionState = 0;
    RedrawInBoth(index);
    return 0;
}

long CFilmstrip::ClickOnFrame(CElement *frame)
{
    if (DialogMode() != 0) return 0;
    const long i = SlotIndexOf(frame);
    // The slot right after the last used one can still be clicked. With last used slot 9, a click
    // on 10 passes and one on 11 answers 6.
    if (i >= SlotCount() || i > LastUsedIndex() + 1) return 6;
    if (CPlatform::ShiftDown()) return SelectRange(i);
    if (CPlatform::ControlDown()) return ToggleSelected(i);
    CHotSlide &hot = HotSlide();
    // A click on a selected slide keeps the selection, so that several slides stay marked, and
    // drops just a hot slide whose wasSelected is unset. A click on an unselected slide clears the
    // selection first.
    if (SlideAt(i)->selectionState == 2) {
        if (hot.slide && !hot.wasSelected) {
            hot.slide->selectionState = 0;
            for (long k = 0; k < SlotCount(); ++k)
                if (SlideAt(k) == hot.slide) RedrawInBoth(k);
            ClearHotSlide();
        }
    } else {
        ClearSelection(1);
    }
    const long room = MenuCalls::CurrentRoom();
    if (room == 1 || (room == 2 && DialogMode() == 0)) {
        if (CNanoFilmstrip *nano = NanoFilmstrip()) nano->MoveCurrentToward(i);
        CollectSeams::PostPanelRefresh();
    }
    return 0;
}

// ---- press and drag

long CFilmstrip::PressOnFrame(CElement *thumbContainer, C2iVector local, const CPlatformEvent &)
{
    // Decides between click and drag, and runs a drag to its end before returning. If the button
    // is up after kHoldMs, the press goes to ClickOnFrame; otherwise DragFrameLoop follows the
    // pointer, and MoveSlide reorders the show if a gap was hit.
    if (!valid || !Live(thumbContainer)) return 0;
    if (DialogMode() != 0) {
        KelvoBeep_();
        return 0;
    }
    CloseRoomPopups();
    MenuCalls::SelectAllPebbles(0);
    if (CPebbleSizer *sizer = GetPebbleSizer(); sizer && Live(sizer->Root()) && sizer->Root()->Visible())
        sizer->Root()->Hide(1);

    CElement *frame = thumbContainer->Parent();
    if (!Live(frame)) return 0;
    const C2iVector press = thumbContainer->LocalToKelvoDesktop(local);
    CTimer::DelayMilliSeconds(kHoldMs);
    if (!CPlatform::ButtonDown()) return ClickOnFrame(frame);

    const long i = SlotIndexOf(frame);
    CSeqElement *slide = SlideAt(i);
    auto *drag = dynamic_cast<CImElement *>(dragElement);
    // Checked before the undo step is recorded, so a press that cannot become a drag leaves no
    // step behind.
    if (i >= SlotCount() || !slide || !slide->ImageLink() || !slide->CachedImage() || !Live(drag)) return 0;
    CNanoFilmstrip *nano = NanoFilmstrip();

    drag->Hide(1);
    RecordSequenceStep(nano, kUndoReorder);
    if (nano) nano->SnapshotToUndoCopy();
    slide->greyed = 1;
    RedrawInBoth(i);

    CElement *sizeOf = Live(leftThumbContainer) ? leftThumbContainer : thumbContainer;
    auto *picture = new (std::nothrow) CImage(sizeOf->Location().Width(), sizeOf->Location().Height());
    if (picture && picture->IsValid()) {
        CImFlip flip;
        flip.Render(picture, slide->CachedImage(), CImVector(0, 0, 0, 0), slide->matrix, nullptr);
        drag->SetImage(picture, 0, 1, 1, 1, 0);
    } else {
        delete picture;
    }
    drag->ResizeAroundIm();
    CiRect r = drag->Location();
    const int32_t x = frame->Location().left + thumbContainer->Location().left;
    drag->SetLocation(CiRect(r.top, x, r.bottom, x + r.Width()), 0);
    drag->SetPriority(kDragPriority, 1);

    long p = -1;
    DragFrameLoop(p, drag, press);
    long t = -1;
    if (p >= 0) {
        // p counts from the first visible frame, and firstVisible is read now because auto-scroll
        // may have changed it. With firstVisible 6 and p 2 the target is slot 8.
        t = firstVisible + p;
        if (t != i) MoveSlide(t, i);
    }

    slide->greyed = 0;
    drag->Hide(1);
    drag->SetImage(static_cast<CImage *>(nullptr), 0, 1, 1, 1, 0);
    RedrawNow();
    if (nano && nano != this) nano->RedrawNow();
    if (CFilmstrip *big = GetFilmstrip(); big && big != this) big->RedrawNow();
    if (this != nano) refreshPending = 1;
    if (nano && p >= 0 && t != nano->CurrentIndex()) nano->SetCurrentIndex(t);
    CollectSeams::PostPanelRefresh();
    if (nano && LastUsedIndex() > 0) nano->changed = 1;
    return 0;
}

// The pause between two auto-scroll steps, during which the picture goes on following the pointer.
// It ends early when the button comes up or the picture leaves the edge zone that started the
// scroll.
void CFilmstrip::AutoScrollWait(int64_t ms, CElement *drag, int32_t startX, C2iVector press, bool right)
{
    const int32_t width = container->Location().Width();
    PassFor(ms * 1000, [&] {
        if (!CPlatform::ButtonDown()) return false;
        C2iVector now = CPlatform::PointerLoc();
        CiRect r = drag->Location();
        const int32_t left = startX + (now.x - press.x);
        if (left != r.left) drag->SetLocation(CiRect(r.top, left, r.bottom, left + r.Width()), 1);
        r = drag->Location();
        return right ? (r.left >= kScrollZone && r.right > width - kScrollZone) : r.left < kScrollZone;
    });
}

// Follows the pointer until the button is released and leaves in position the gap found on the
// last pass, or -1. The order of slides does not change in here, so LastUsedIndex is read once.
long CFilmstrip::DragFrameLoop(long &position, CElement *drag, C2iVector press)
{
    position = -1;
    if (!Live(drag) || !Live(container)) return 0;
    const bool big = this == GetFilmstrip();
    const long last = LastUsedIndex();
    const int32_t startX = drag->Location().left;
    double interval = double(kFirstIntervalMs);
    bool started = false;
    C2iVector seen{-100000, -100000};
    CAppl::HidePointer();
    while (CPlatform::ButtonDown()) {
        const C2iVector now = CPlatform::PointerLoc();
        const int32_t dx = now.x - press.x, dy = now.y - press.y;
        if (!started) {
            // Straight-line distance in whole pixels: 3 across and 4 down make 5. Until kDragStart
            // is reached the picture stays hidden, and a release leaves position at -1, hence the
            // order untouched.
            if (int32_t(CMath::isqrt_(uint32_t(dx * dx + dy * dy))) < kDragStart) {
                HoldPass();
                continue;
            }
            started = true;
            drag->Show(1);
            changed = 1;
            ClearSelection(1);
        }
        CiRect r = drag->Location();
        if (startX + dx != r.left) drag->SetLocation(CiRect(r.top, startX + dx, r.bottom, startX + dx + r.Width()), 1);
        r = drag->Location();
        const int32_t width = container->Location().Width();
        if (r.left >= kScrollZone) {
            if (r.right > width - kScrollZone) {
                if (big) HideFrameNumbers(1, 1);
                // Lets one empty frame in behind the last slide. With 8 frames and last used slot
                // 20 it scrolls while firstVisible is 13 or less, ending at 14 with slot 20 in the
                // seventh frame, unless MaxFirstVisible stops it earlier.
                if (FrameCount() - 2 < last - firstVisible) {
                    ScrollForwardOne();
                    AutoScrollWait(int64_t(interval), drag, startX, press, true);
                    interval *= kIntervalFactor;
                }
            } else {
                interval = double(kFirstIntervalMs);
                if (big) HideFrameNumbers(0, 1);
            }
        } else {
            if (big) HideFrameNumbers(1, 1);
            ScrollBackOne();
            AutoScrollWait(int64_t(interval), drag, startX, press, false);
            interval *= kIntervalFactor;
        }
        GlueHover(position, CPlatform::PointerLoc());
        if (now == seen) HoldPass();
        else CAppl::Heartbeat(1, 1, 0);
        seen = now;
    }
    CAppl::ShowPointer();
    UpdateCounters();
    // The one-step scrolls leave SequenceChanged out, unlike AfterScroll, so it is made up for
    // once here.
    SequenceChanged();
    if (big) {
        HideFrameNumbers(0, 1);
        RewriteFrameNumbers(1);
    }
    HideGlue();
    return 0;
}

// On entry t is a gap counted with the dragged slide still in place; on return it is the slot
// after the removal. Dragging slot 2 to gap 5 makes t 4 and puts the slide ahead of what was slot
// 5; dragging slot 5 to gap 2 leaves t at 2.
long CFilmstrip::MoveSlide(long &t, long i)
{
    if (!slides || i < 0 || i >= SlotCount()) return 0;
    CSeqElement *T = SlideAt(t);
    CSeqElement *D = SlideAt(i);
    slides->Remove(size_t(i));
    if (t > i) --t;

    // The gap: a moment of an empty place where the slide will land; the record never stays.
    CSeqElement *gap = nullptr;
    if (CNanoFilmstrip::NewSlideRecord(gap, nullptr) == 0) {
        long at = std::clamp<long>(t, 0, SlotCount());
        if (slides->Insert(size_t(at), gap)) {
            RedrawNow();
            CTimer::DelayTicks(5);
            // Taken out of the list before it is deleted below, so the list never holds a dead
            // pointer.
            slides->Remove(size_t(at));
        }
        delete gap;
    }

    auto insert = [&](long at, CSeqElement *s) {
        at = at < 0 || at >= SlotCount() ? SlotCount() : at;
        return slides->Insert(size_t(at), s);
    };
    bool ok = true;
    if (!T || T->ImageLink()) {
        // Past the end there is no slide to take the place of: the slide goes last.
        ok = insert(t, D);
    } else {
        // The target is a slot without a picture: the slide takes its place, and the empty record
        // goes near the end, ahead of the last one. With ten slots, the two removals leave 8, the
        // slide makes 9, and T goes in at 8.
        slides->Remove(size_t(t));
        ok = insert(t, D);
        if (ok) ok = insert(std::max(0L, SlotCount() - 1), T);
    }
    refreshPending = 1;
    return ok ? 0 : 9;
}

// ---- insertion marks of the big filmstrip

long CFilmstrip::GlueHover(long &position, C2iVector point)
{
    // Position 0 is the gap ahead of the first visible frame, and k + 1 the gap behind frame k; -1
    // means that no mark is under the point. A mark is redrawn just when its visibility changes.
    position = -1;
    CElement *leftGlue = Live(fastLeft) ? fastLeft->FindByPathName("huge left glue") : nullptr;
    if (!leftGlue) return 14;
    if (InsideDesktop(leftGlue, point)) {
        if (!leftGlue->Visible()) leftGlue->Show(1);
        position = 0;
    } else if (leftGlue->Visible()) {
        leftGlue->Hide(1);
    }
    long n = std::min<long>(LastUsedIndex() - firstVisible + 1, FrameCount());
    if (firstVisible == MaxFirstVisible()) --n;
    for (long k = 0; k < n && firstVisible + k < SlotCount(); ++k) {
        CElement *glue = Frame(k) ? Frame(k)->FindByPathName("huge glue") : nullptr;
        if (!glue) return 14;
        if (InsideDesktop(glue, point)) {
            position = k + 1;
            if (!glue->Visible()) glue->Show(1);
        } else if (glue->Visible()) {
            glue->Hide(1);
        }
    }
    return 0;
}

long CFilmstrip::HideGlue()
{
    CElement *leftGlue = Live(fastLeft) ? fastLeft->FindByPathName("huge left glue") : nullptr;
    if (!leftGlue) return 14;
    leftGlue->Hide(0);
    for (long p = 0; p < FrameCount(); ++p)
        if (CElement *glue = Frame(p)->FindByPathName("huge glue")) glue->Hide(0);
    // Hidden without redraw: the caller repaints the strip.
    if (Live(container)) container->Invalidated(0);
    return 0;
}

// ---- held arrows of the big filmstrip

long CFilmstrip::HeldArrowLeft() { return HeldArrowLoop(false); }
long CFilmstrip::HeldArrowRight() { return HeldArrowLoop(true); }

long CFilmstrip::HeldArrowLoop(bool right)
{
    CHotSlide &hot = HotSlide();
    if (hot.slide && !hot.wasSelected) {
        hot.slide->selectionState = 0;
        for (long i = 0; i < SlotCount(); ++i)
            if (SlideAt(i) == hot.slide) RedrawInBoth(i);
        ClearHotSlide();
    }
    HideFrameNumbers(1, 1);
    double interval = double(kFirstIntervalMs);
    auto wait = [&]() {
        PassFor(int64_t(interval * 1000.0), [] { return CPlatform::ButtonDown(); });
        interval *= kIntervalFactor;
    };
    while (CPlatform::ButtonDown()) {
        if (!right) {
            if (firstVisible > 0) {
                ScrollBackOne();
                wait();
            } else {
                HoldPass();
            }
        } else {
            if (FrameCount() - 2 < LastUsedIndex() - firstVisible) ScrollForwardOne();
            wait();
        }
    }
    HideFrameNumbers(0, 1);
    RewriteFrameNumbers(1);
    UpdateCounters();
    // The current slide follows the scroll while the highlight keeps its position on screen:
    // firstVisible 12 and highlighted frame 3 give slot 15. A negative highlight counts as 0.
    if (CNanoFilmstrip *nano = NanoFilmstrip())
        nano->SetCurrentIndex(firstVisible + std::max<int32_t>(0, highlightedFrame));
    RedrawNow();
    if (this == GetFilmstrip()) CollectSeams::PostPanelRefresh();
    return 0;
}

// ---- pebbles dropped on a strip

long CFilmstrip::DropOnStrip(CElement *, CElement **dropElement, C2iVector point, CDragRecord &record)
{
    if (!valid || !Live(container) || !container->Shown()) return 0;
    // Only the drop that ends a pebble drag; the drag's start tells the handlers under the press too.
    if (record.kind != CDragRecord::kPebbleKind || record.subtype != 2 || record.phase != CDragRecord::kPhaseDrop)
        return 0;
    if (!Live(record.source) || record.items.empty() || !InsideLocal(container, point)) return 0;
    CPebbleSysOps *ops = PebbleOps();
    if (!ops) return 0;
    for (CDragItem &item : record.items)
        if (Live(item.element) && item.element->Parent() == item.startParent) item.taken = 1;

    {
        CPointerBusy busy;
        CAppl::PointerHeart(0);
        changed = 1;
        ops->AddAllToSequence();
        for (CDragItem &item : record.items) item.taken = 1;
        container->Invalidated(1);
        CNanoFilmstrip *nano = NanoFilmstrip();
        if (this != nano) refreshPending = 1;
        if (nano) nano->SyncBigFilmstrip();
    }
    if (dropElement) *dropElement = container;
    return 0;
}

// ---- badges and thumbnails

long CFilmstrip::DrawFrameBadges(CElement *frame)
{
    if (!Live(frame)) return 0;
    // The badges form a chain: slot 1 of the frame's user data leads to the movie badge, and slot
    // 1 of that to the sound badge. Without a live movie badge the sound badge is not touched.
    auto *movie = reinterpret_cast<CElement *>(frame->UserData(1));
    auto *sound = Live(movie) ? reinterpret_cast<CElement *>(movie->UserData(1)) : nullptr;
    auto set = [](CElement *badge, bool shown) {
        if (!Live(badge) || badge->Visible() == shown) return;
        if (shown) badge->Show(1);
        else badge->Hide(1);
    };
    const long i = SlotIndexOf(frame);
    CSeqElement *slide = i < SlotCount() ? SlideAt(i) : nullptr;
    if (!slide || !slide->ImageLink()) {
        set(movie, false);
        set(sound, false);
        return 0;
    }
    set(sound, (slide->sound.flags & CSoundFxData::kSoundSet) != 0);
    set(movie, IsMovieLink(slide->ImageLink()) != 0);
    return 0;
}

long CFilmstrip::RenderThumb(CElement *thumbContainer, int32_t, CImage &dest)
{
    // Renders the slide of one screen position into the reused thumbnail of that position, then
    // copies the part that dest's active area asks for.
    if (!valid || !thumbContainer || !thumbs) return 0;
    CiRect whole = thumbContainer->PhLocation();
    CiRect area = dest.ActiveArea().Intersect(whole);
    if (area.IsEmpty()) return 0;
    CElement *frame = thumbContainer->Parent();
    const long p = long((frame ? frame : thumbContainer)->UserData(0));
    const long i = firstVisible + p;
    if (p < 0 || p >= long(thumbs->Count()) || i >= SlotCount()) return 0;
    CImage *thumb = (*thumbs)[size_t(p)];
    CSeqElement *slide = SlideAt(i);
    if (!thumb || !slide) return 0;
    ++g_rendered;
    slide->RenderThumbnail(1, thumb, this == NanoFilmstrip() ? 1 : 0);
    thumb->ResetActiveArea();
    // The thumbnail's origin moves to its place on the canvas so that the copy lines up. It goes
    // back to zero afterwards, because the one-step scrolls copy thumbnails onto each other.
    thumb->SetOrigin(whole.left, whole.top);
    CiRect keep = dest.ActiveArea();
    dest.SetActiveArea(area);
    dest.CopyIVs(*thumb);
    dest.SetActiveArea(keep);
    thumb->SetOrigin(0, 0);
    return 0;
}

// ---- the reset button's menu

long CFilmstrip::OpenEditMenu(CElement *button)
{
    // A menu is open while its element is up.
    auto up = [](CPopUpMenu *m) { return m && m->MenuElement() && m->MenuElement()->Visible(); };
    if (up(TheMainMenu)) TheMainMenu->SetOpen(0, 1);
    CEditMenu *menu = TheEditMenu;
    if (!menu || !Live(button) || !menu->MenuElement() || up(menu)) return 0;
    CElement *parent = button->Parent();
    // The menu's bottom edge lands 35 pixels below the button's top: a top of 500 and a menu
    // height of 200 give y 335, reaching down to 535.
    C2iVector at{button->Location().left - 17, button->Location().top - menu->MenuElement()->Location().Height() + 35};
    if (parent) at = parent->LocalToKelvoDesktop(at);
    if (CElement *menuParent = menu->MenuElement()->Parent()) at = menuParent->KelvoDesktopToLocal(at);
    menu->ShowAt(at.x, at.y, 1, 1);
    menu->SetOpen(1, 0);
    return 0;
}

// ---- the arrows' hover

long ArrowHover(CElement *arrow, C2iVector local, bool active)
{
    if (!Live(arrow)) return 0;
    // The stronger opacity needs all three: the pointer inside, the application able to activate,
    // and active set.
    const float want = InsideLocal(arrow, local) && CAppl::CanActivate(0) && active ? 0.6f : 0.3f;
    if (auto *image = dynamic_cast<CImElement *>(arrow)) {
        if (image->ImOpacity() != want) image->SetImOpacity(want, 1);
    } else if (auto *text = dynamic_cast<CTxElement *>(arrow)) {
        if (text->TxOpacity() != want) text->SetTxOpacity(want, 1);
    }
    return 0;
}
