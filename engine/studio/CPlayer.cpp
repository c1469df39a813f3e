/*
 * Plays a show: puts the start page on the screen, then repeats the wait, the out animation, the
 * transition and the next page's sound and in animation, while a worker thread draws coming pages
 * into two slots. The two threads share one record under a baton and give each other turns by
 * yielding, so a wait on the main thread has to yield as it polls. Buffer A holds the outgoing
 * picture and buffer B the incoming one. Keys mostly set flags that the loop acts on at its next
 * wait or page change. An error on either thread sets the shared stop flag, which ends the waits
 * and the loop.
 */
#include "engine/studio/CPlayer.h"

#include "engine/common/CCDController.h"
#include "engine/studio/CImTransMgr.h"
#include "engine/studio/CPage.h"
#include "engine/studio/CShow.h"
#include "engine/studio/TransitionClip.h"
#include "engine/studio/CSoundMgr.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CElement.h"
#include "kelvo/ui/CScreenOutput.h"
#include "vorn/plugin/CBaseTransition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kPlaybackReserve = 4194304;
constexpr float kSoundFadeSeconds = 1.0f;

CPlayerServices g_services;
// The running playback's baton; main thread only.
CPlaybackBaton *g_running = nullptr;

// The program installs the panel's hooks; without them there is no panel.
bool ShortcutsPanelExists() { return g_services.shortcutsPanelExists && g_services.shortcutsPanelExists(); }

void FadeOutAllSounds()
{
    if (CSoundMgr *mgr = GetSoundMgr()) mgr->FadeOutAll(kSoundFadeSeconds);
}

void StartPageSound(CPage *page)
{
    if (page->IsMovie())
        page->StartMovieSound(nullptr);
    else
        page->StartSound();
}

// The cast is unchecked: user data 0 of an element using these handlers must be a CPlayer or null.
CPlayer *PlayerOf(CElement *element) { return element ? reinterpret_cast<CPlayer *>(element->UserData(0)) : nullptr; }

} // namespace

void SetPlayerServices(const CPlayerServices &services) { g_services = services; }

// Lets code that knows nothing of the player give the worker a turn. Off the main thread it does
// nothing, so a page drawn by the worker cannot hand over the baton from here.
void YieldPlaybackMutex()
{
    if (g_running && CAppl::IsMainThread()) g_running->Yield();
}

CPlayer::CPlayer(CShow *show, void *drawingDest, int32_t x, int32_t y, uint8_t loop, uint8_t clickToAdvance)
    : drawingDest_(drawingDest), position_{x, y}, show_(show), loop_(loop), clickToAdvance_(clickToAdvance)
{
    valid = 1;
}

CPlayer::~CPlayer() = default;

void CPlayer::Yield()
{
    if (baton_) baton_->Yield();
}

// The baton exists only while Play runs; before and after it this reads false.
bool CPlayer::Stopped() { return baton_ && baton_->Held().stop != 0; }

// The last call decides: a later cancel replaces the code and page of an earlier failure.
void CPlayer::SetStopped(long code, long page)
{
    if (!baton_) return;
    SPlaybackShared &shared = baton_->Held();
    shared.stop = 1;
    shared.errorCode = code;
    shared.errorPage = page;
}

long CPlayer::IndexOf(const CPage *page) const
{
    for (long i = 0; show_ && i < show_->PageCount(); ++i)
        if (show_->PageAt(i) == page) return i;
    return -1;
}

long CPlayer::Play(CImTransMgr *mgr, CImage *screen, CElement *output, long startPage)
{
    if (!screen || !screen->IsValid()) return kErrMemory;
    baton_ = std::make_unique<CPlaybackBaton>();
    g_running = baton_.get();
    back_ = pause_ = first_ = last_ = 0;
    atEnd_ = 0;
    advance_ = 0;
    output_ = output;
    errorCode_ = 0;
    errorPage_ = -1;
    framesOnScreen_ = framesDrawn_ = 0;

    bool running = false;
    const long result = Start(mgr, screen, startPage, running);
    // When running is false, no worker is left: Start never made one, or has already ended it, so
    // there is nothing to loop over or join.
    if (running) {
        MainLoop(mgr, screen);
        EndPlayback();
    }
    errorCode_ = baton_->Held().errorCode;
    // Start sets errorPage_ itself when the start page fails; otherwise the page comes from the
    // shared record.
    if (errorCode_ != kNoErr && errorPage_ < 0) errorPage_ = baton_->Held().errorPage;
    // Cleared before the baton goes, so YieldPlaybackMutex never sees a dangling pointer.
    g_running = nullptr;
    baton_.reset();
    bufferA_.reset();
    bufferB_.reset();
    transitionOutput_.reset();
    return result;
}

// Shows the start page and, unless it is the whole show, starts the render thread. running is set when
// the main loop must follow.
long CPlayer::Start(CImTransMgr *mgr, CImage *screen, long startPage, bool &running)
{
    (void)mgr;
    running = false;
    {
        CPointerBusy busy;
        CAppl::PointerHeart(0);
        CMemPool::Data()->MakeMinimumFreeContiguous(kPlaybackReserve);
    }
    pageIndex_ = startPage;
    CPage *page = show_ ? show_->PageAt(pageIndex_) : nullptr;
    // A missing or invalid start page ends the playback quietly, with result 0.
    if (!page || !page->IsValid()) return kNoErr;
    current_ = page;

    screen->ResetActiveArea();
    screen->SetIVs(0);
    // A start page that cannot be shown ends the start; its page says why.
    if (page->IsAnimated()) {
        if (long err = page->Prepare()) {
            errorPage_ = pageIndex_;
            return err;
        }
    }
    if (long err = page->Render(screen, 0.0f, true)) {
        errorPage_ = pageIndex_;
        return err;
    }
    screen->ResetActiveArea();
    // The start page appears without a transition; its in animation then runs over the picture
    // already on the screen.
    BlitScreen(screen);
    FadeOutAllSounds();
    BeginPage(page, screen);

    // Finds the page to follow. With five pages and a start at index 4, the index becomes 5, past
    // last = 4: a looping show wraps to 0, any other has no page left and is finished in this
    // branch.
    const long last = show_->PageCount() - 1;
    ++pageIndex_;
    if (pageIndex_ > last && loop_) pageIndex_ = 0;
    if (pageIndex_ > last) {
        // The whole show is one page: nothing to render ahead.
        WaitForPage(page->displayTime);
        WaitButtonUp();
        if (!Stopped() && page->IsAnimated()) AnimatePageText(screen, page, false);
        return kNoErr;
    }

    if (CPage *next = show_->PageAt(pageIndex_)) next->Prepare();
    SPlaybackShared &shared = baton_->Held();
    // The record must be complete before the worker starts, since it reads these fields on its
    // first turn. A slotPage of -1 marks a free slot.
    shared.nextToRender = pageIndex_;
    shared.slotPage[0] = shared.slotPage[1] = -1;
    for (CImage *&slot : shared.slotPicture) {
        slot = new CImage(screen->Width(), screen->Height(), CAppl::SpoolEnv());
        if (!slot->IsValid()) {
            for (CImage *&made : shared.slotPicture) {
                delete made;
                made = nullptr;
            }
            return kErrMemory;
        }
    }
    if (!baton_->StartWorker([this] { RenderAheadThread(); })) {
        for (CImage *&made : shared.slotPicture) {
            delete made;
            made = nullptr;
        }
        return kErrMemory;
    }
    bufferA_ = std::make_unique<CImage>(screen->Width(), screen->Height(), CAppl::SpoolEnv());
    bufferB_ = std::make_unique<CImage>(screen->Width(), screen->Height(), CAppl::SpoolEnv());
    // The worker is already running here, so deleting the slots directly would pull them from
    // under it; EndPlayback stops and joins it first.
    if (!bufferA_->IsValid() || !bufferB_->IsValid()) {
        EndPlayback();
        return kErrMemory;
    }
    running = true;
    return kNoErr;
}

// Sound, in animation and the transition that will leave the page.
void CPlayer::BeginPage(CPage *page, CImage *screen)
{
    StartPageSound(page);
    if (page->IsAnimated()) AnimatePageText(screen, page, true);
    // Name and speed are copied from the page now on the screen, so the way out of a page is its
    // own choice, also when a key then jumps elsewhere. An empty name becomes "Dissolve".
    std::snprintf(transitionName_, sizeof transitionName_, "%s",
                  page->transitionName[0] ? page->transitionName : "Dissolve");
    transitionSpeed_ = page->transitionSpeed;
}

// At the top of the inner loop current_ is the page on the screen and pageIndex_ the one to come.
// Starting at page 0 these are 0 and 1; AdvancePage brings page 1 to the screen, current_ becomes
// page 1 and pageIndex_ 2. A jump changes pageIndex_ inside AdvancePage, which is why current_ is
// looked up again afterwards.
void CPlayer::MainLoop(CImTransMgr *mgr, CImage *screen)
{
    bool wait = true;
    restart_ = 1;
    while (restart_) {
        restart_ = 0;
        for (;;) {
            if (pageIndex_ > show_->PageCount() - 1) {
                if (loop_) {
                    pageIndex_ = 0;
                } else {
                    bool leave = false;
                    AtEndOfShow(mgr, screen, leave);
                    if (leave) break;
                }
            }
            // When AtEndOfShow has gone back or to the first page, it has run the transition
            // itself and left back_ set, so a further advance would skip a page.
            if (!back_ && AdvancePage(mgr, screen, current_->displayTime, current_, wait) != kNoErr) break;
            back_ = 0;
            wait = true;
            // Only now is the old page finished with: its out animation and the transition away
            // from it ran inside AdvancePage or AtEndOfShow.
            current_->Release();
            if (Stopped()) return;

            current_ = show_->PageAt(pageIndex_);
            current_->Prepare();
            screen->ResetActiveArea();
            BeginPage(current_, screen);
            ++pageIndex_;
            if (Stopped()) return;
        }
        if (Stopped()) return;

        // The end-of-show hold: the last picture stays until a key ends the pause, and at least its
        // display time counted from here.
        pause_ = 1;
        // In click mode this returns at once, so the hold exists only for a timed show.
        WaitPageDelay(current_->displayTime);
        if (first_) {
            // Home during the hold restarts the show. The last page has had its wait, so wait is
            // false and AdvancePage goes straight to page 0, which the worker draws after the last
            // page because its index wraps.
            pageIndex_ = 0;
            first_ = 0;
            restart_ = 1;
            wait = false;
            atEnd_ = 0;
        }
    }
}

// The last page of a show that does not loop: wait for it, then go back or to the first page when asked.
// leave is set when the playback has reached its end.
long CPlayer::AtEndOfShow(CImTransMgr *mgr, CImage *screen, bool &leave)
{
    leave = false;
    // The index stood one past the end; in a five page show it goes from 5 back to 4, the page on
    // the screen.
    pageIndex_ = show_->PageCount() - 1;
    WaitForPage(current_->displayTime);
    atEnd_ = 1;
    WaitButtonUp();
    if (!Stopped() && current_->IsAnimated()) AnimatePageText(screen, current_, false);
    if (back_) {
        atEnd_ = 0;
        // From page 4 this gives 3. JumpTo draws that page into B, and back_ stays set to tell
        // MainLoop that the change is done.
        pageIndex_ = std::max(pageIndex_ - 1, 0L);
        JumpTo(pageIndex_);
        return RunTransition(mgr, screen);
    }
    if (first_) {
        atEnd_ = 0;
        back_ = 1;   // the page is already in B: no further advance
        FadeOutAllSounds();
        pageIndex_ = 0;
        JumpTo(0);
        first_ = 0;
        return RunTransition(mgr, screen);
    }
    leave = true;
    return kNoErr;
}

// Brings the page at pageIndex_ to the screen, or another one if a key asked for it during the
// wait. An error return makes MainLoop leave its inner loop; a stop seen after the wait returns 0,
// as MainLoop checks for it itself.
long CPlayer::AdvancePage(CImTransMgr *mgr, CImage *screen, float displayTime, CPage *current, bool wait)
{
    bufferA_->ResetActiveArea();
    screen->ResetActiveArea();
    bufferB_->ResetActiveArea();
    bufferB_->SetOrigin(0, 0);
    bufferB_->SetIVs(0);

    // Taken before the wait, so the incoming picture is ready in B when the time is up, and the
    // freed slot can be filled while the page is showing.
    if (TakeRenderedPage() != kNoErr) return kErrCancelled;
    if (wait) {
        WaitForPage(displayTime);
        WaitButtonUp();
    }
    if (Stopped()) {
        FadeOutAllSounds();
        return kNoErr;
    }
    if (current->IsAnimated()) AnimatePageText(screen, current, false);

    if (back_) {
        // pageIndex_ is one past the page on the screen, so the previous page is two back: on page
        // 3 it is 4 and becomes 2. On page 0 the result of -1 is raised to 0 and the first page is
        // shown again.
        pageIndex_ = std::max(pageIndex_ - 2, 0L);
        JumpTo(pageIndex_);
    }
    if (first_) {
        FadeOutAllSounds();
        pageIndex_ = 0;
        JumpTo(0);
        first_ = 0;
    }
    // Checked last, so End wins when Home was pressed during the same wait: each jump draws over B
    // and replaces the index.
    if (last_) {
        pageIndex_ = std::max(show_->PageCount() - 1, 0L);
        JumpTo(pageIndex_);
        last_ = 0;
    }
    // The incoming page decides whether earlier sounds fade. This comes before BeginPage starts
    // its own sound, which would otherwise be faded too.
    if (CPage *incoming = show_->PageAt(pageIndex_)) incoming->StopSound();
    return RunTransition(mgr, screen);
}

// Waits for the slot holding the page at the page index and copies it into B. 24 when stopped.
long CPlayer::TakeRenderedPage()
{
    for (;;) {
        Yield();
        SPlaybackShared &shared = baton_->Held();
        if (shared.stop) return kErrCancelled;
        for (int i = 0; i < 2; ++i) {
            // Matched by page index, not by slot order, since either slot may hold the page
            // wanted.
            if (shared.slotPage[i] != pageIndex_) continue;
            // Marked free before the copy, which works because the worker gets its turn only when
            // this thread yields. No Yield may come between this line and the end of the copy.
            shared.slotPage[i] = -1;
            CImage *picture = shared.slotPicture[i];
            picture->ResetActiveArea();
            picture->SetOrigin(0, 0);
            bufferB_->CopyIVs(*picture);
            return kNoErr;
        }
        // A render thread that is gone would never bring the page.
        if (!baton_->WorkerRunning()) return kErrCancelled;
    }
}

// Both slots are dropped because they hold pages for the old position. The target is drawn here,
// on the main thread, so the transition need not wait for the worker, which continues from the
// same index.
void CPlayer::JumpTo(long index)
{
    SPlaybackShared &shared = baton_->Held();
    shared.slotPage[0] = shared.slotPage[1] = -1;
    shared.nextToRender = index;
    bufferB_->ResetActiveArea();
    bufferB_->SetIVs(0);
    CPage *page = show_->PageAt(index);
    if (page && page->IsValid()) {
        page->Render(bufferB_.get(), 0.0f, true);
        bufferB_->ResetActiveArea();
    }
}

void CPlayer::WaitForPage(float displayTime)
{
    if (clickToAdvance_)
        ClickWait();
    else
        WaitPageDelay(displayTime);
}

void CPlayer::WaitPageDelay(float displayTime)
{
    if (clickToAdvance_) return;
    CTimer timer;
    // However a page was made, a time that is not a number or below 0 waits nothing.
    if (!std::isfinite(displayTime) || displayTime < 0.0f) displayTime = 0.0f;
    waitingFor_ = displayTime;
    // The adjustment from the Up and Down keys lasts from page to page but may not take a wait
    // below 0. At -5 on a 2 s page it is raised to -2, the wait is 0, and -2 is what later pages
    // get.
    delayAdjustment_ = std::max(delayAdjustment_, -displayTime);
    // Fixed for this wait: pressing Up or Down now changes the waits that follow. A 5 s page with
    // an adjustment of -2 waits 3 s.
    const double wait = std::max(double(displayTime) + double(delayAdjustment_), 0.0);
    // Measured from the start of the wait, pauses included: a 5 s page paused at 2 s and resumed
    // at 9 s is due at once.
    auto due = [&] { return double(timer.DeltaMicroSeconds()) * 1e-6 >= wait; };
    // The time does not run out while paused; a wait that is not a number of seconds never ends.
    const double micros = wait * 1e6;
    // A wait of 3 s gives the start time plus 3000000. The upper bound keeps the conversion to an
    // integer within range, and rounding up keeps the deadline from falling before due() is true.
    const uint64_t until = micros >= 0.0 && micros < 1e15 ? timer.StartMicros() + uint64_t(std::ceil(micros))
                                                          : CAppl::kNoDeadline;
    for (;;) {
        // The deadline depends on the pause, so a change of pause_ ends PassUntil and the next
        // round picks the other deadline.
        const uint8_t paused = pause_;
        PassUntil([&] { return Stopped() || clickToAdvance_ || pause_ != paused || (!pause_ && due()); },
                  paused ? CAppl::kNoDeadline : until);
        if (Stopped() || clickToAdvance_) return;
        if (!pause_ && due()) return;
    }
}

void CPlayer::ClickWait()
{
    // Requests made before this wait, such as a click during the transition, are dropped so they
    // cannot skip the page unseen. The wait ends on an advance, a step back, a stop, or when click
    // mode is switched off.
    advance_ = back_ = 0;
    auto waiting = [this] { return clickToAdvance_ && !Stopped() && !advance_ && !back_; };
    if (waiting()) PassUntil([&] { return !waiting(); }, CAppl::kNoDeadline);
}

// The press that ended a page must be over before the next step, since a movie's in animation
// stops on a pressed button.
void CPlayer::WaitButtonUp()
{
    if (CPlatform::ButtonDown()) PassUntil([] { return !CPlatform::ButtonDown(); }, CAppl::kNoDeadline);
}

// Yields before the first test and after each failed one, so the worker gets a turn even when the
// condition already holds.
void CPlayer::PassUntil(const std::function<bool()> &done, uint64_t untilMicros)
{
    Yield();
    CAppl::PassUntil(
        [&] {
            if (done()) return true;
            Yield();
            return false;
        },
        untilMicros);
}

void CPlayer::AnimatePageText(CImage *screen, CPage *page, bool in)
{
    // A movie counts as an in animation although it reports none; it has no out animation unless
    // CountOutAnimations says so.
    if (in ? !(page->CountInAnimations() > 0 || page->IsMovie()) : !(page->CountOutAnimations() > 0)) return;
    // A movie that cannot be played, or an animation that fails, ends the show with its page's code.
    if (long err = page->Animate(screen, drawingDest_, &position_, in)) {
        SetStopped(err, IndexOf(page));
        return;
    }
    float p = page->Progress();
    // Written as a negated test so that a progress that is not a number also becomes 0.
    if (!(p >= 0.0f)) p = 0.0f;
    if (p > 1.0f) p = 1.0f;
    screen->ResetActiveArea();
    // Draws the page as far as its animation got, so a movie stopped at 0.4 leaves its frame at
    // 0.4 in the screen picture, from which the next transition starts.
    page->Render(screen, p, in);
    screen->ResetActiveArea();
    BlitScreen(screen);
    if (output_ && CElement::IsLive(output_)) output_->Invalidated(1);
}

void CPlayer::PlainChange(CImage *screen)
{
    screen->ResetActiveArea();
    bufferB_->ResetActiveArea();
    bufferB_->SetOrigin(0, 0);
    screen->CopyIVs(*bufferB_);
    BlitScreen(screen);
}

// Expects the incoming page in B, put there by TakeRenderedPage or JumpTo, and keeps the outgoing
// one by copying the screen picture into A. Whichever way it goes, the screen picture ends up
// equal to B.
long CPlayer::RunTransition(CImTransMgr *mgr, CImage *screen)
{
    screen->ResetActiveArea();
    bufferA_->ResetActiveArea();
    bufferA_->CopyIVs(*screen);
    if (std::strcmp(transitionName_, "Cut") == 0) {
        PlainChange(screen);
        return kNoErr;
    }

    CBaseTransition *transition = nullptr;
    long err = kErrNothing;
    // A transition that may not draw on the screen gets the screen picture itself, as it always has.
    const bool inPlace = mgr && mgr->DrawsInPlace(transitionName_);
    if (!transitionOutput_) transitionOutput_ = std::make_unique<CScreenOutput>();
    CScreenOutput &output = *transitionOutput_;
    AimOutput(output, *screen, *bufferA_, *bufferB_, drawingDest_, position_, inPlace);
    if (mgr) {
        CMemPool::Data()->Select();
        err = mgr->CreateTransition(&transition, inPlace ? &output.Picture() : screen, output.From(), output.To(),
                                    transitionName_);
        CMemPool::Deselect();
    }
    if (err != kNoErr || !transition) {
        // No transition to be had: the page still changes, as "Cut" changes it.
        PlainChange(screen);
        return kNoErr;
    }

    const float duration = CImTransMgr::ScaledDuration(transition->baseDuration, transitionSpeed_);
    // Each step draws into the output picture; the callback then sends only the rectangles in the
    // update table to the window. Without a table the step sends nothing.
    StepTransition(*transition, duration, [&] {
        ++framesDrawn_;
        if (output.OnScreen()) ++framesOnScreen_;
        if (transition->updates) ShowStep(output, drawingDest_, position_, *transition->updates);
        screen->ResetActiveArea();
    });
    // Makes the last picture exactly B whatever the transition left behind; the next RunTransition
    // copies it into A.
    PlainChange(screen);
    DeleteAndClear(&transition);
    return kNoErr;
}

void CPlayer::AimOutput(CScreenOutput &output, CImage &screen, CImage &from, CImage &to, void *dest, C2iVector position,
                        bool drawsInPlace)
{
    output.Aim(screen, from, to, dest, position, drawsInPlace && CAppl::Modality() == 0);
}

void CPlayer::ShowStep(CScreenOutput &output, void *dest, C2iVector position, const CTransUpdateTable &updates)
{
    BlitTransitionUpdates(dest, position, output.Picture(), *output.From(), *output.To(), updates);
    output.Picture().ResetActiveArea();
    // The modal state can change between steps, so drawing straight on the screen is decided anew
    // after each one.
    output.Recheck(CAppl::Modality() == 0);
}

void CPlayer::BlitScreen(CImage *screen)
{
    // While modal, the window is left alone, but the screen picture has still been updated.
    if (CAppl::Modality() != 0 || !drawingDest_) return;
    CiRect to = screen->TotalArea();
    to.Offset(position_.x, position_.y);
    BlitToScreen(drawingDest_, *screen, screen->TotalArea(), to);
}

// Steps follow the clock, not a frame count: 0.5 s into a 2 s transition t is 0.25, and a slow
// machine draws fewer steps. Times 0 and 1 are shown in any case, so a duration of 0, or one that
// is not finite, gives just those two.
void CPlayer::StepTransition(CBaseTransition &transition, float duration, const std::function<void()> &show)
{
    CTimer timer;
    transition.SetTime(0.0f);
    show();
    if (std::isfinite(duration) && duration > 0.0f) {
        const double seconds = duration;
        do {
            const float t = float(double(timer.DeltaMicroSeconds()) * 1e-6 / seconds);
            CMemPool::Data()->Select();
            transition.SetTime(t);
            CMemPool::Deselect();
            show();
        } while (double(timer.DeltaMicroSeconds()) * 1e-6 < seconds);
    }
    transition.SetTime(1.0f);
    show();
}

// Sends the table's entries to the window in order, each clipped to its source picture and to the
// show's area on the screen. An entry clipped away is skipped.
void CPlayer::BlitTransitionUpdates(void *dest, C2iVector position, const CImage &screen, const CImage &from,
                                    const CImage &to, const CTransUpdateTable &updates)
{
    if (!dest) return;
    CiRect onScreen = screen.TotalArea();
    onScreen.Offset(position.x, position.y);
    for (size_t i = 0; i < updates.Count(); ++i) {
        const STransUpdate &entry = updates[i];
        if (entry.kind == STransUpdate::kSolid) {
            CiRect src, dst;
            // A solid entry has no picture to copy from, so its source rectangle also serves as
            // the destination. The mask keeps the low 24 bits: 0xFF102030 fills with 0x102030.
            if (ClipUpdate(entry.source, entry.source, position, screen.TotalArea(), onScreen, src, dst))
                FillToScreen(dest, dst, uint32_t(entry.colour) & 0x00FFFFFFu);
            continue;
        }
        const CImage *source = entry.kind == STransUpdate::kOutput ? &screen
                             : entry.kind == STransUpdate::kFrom   ? &from
                             : entry.kind == STransUpdate::kTo     ? &to
                                                                   : nullptr;
        // An unknown kind ends the whole table, not just this entry.
        if (!source) return;
        CiRect src, dst;
        if (!ClipUpdate(entry.source, entry.destination, position, source->TotalArea(), onScreen, src, dst)) continue;
        if (CAppl::Modality() == 0) BlitToScreen(dest, *source, src, dst);
    }
}

// The end of playback: the render thread is told to stop, gets turns until it has ended, and is joined.
void CPlayer::EndPlayback()
{
    WaitButtonUp();
    // The worker reads this at its next turn, so the loop below must keep yielding. The slot
    // pictures are deleted only after the join because the worker draws into them.
    baton_->Held().threadStop = 1;
    while (baton_->WorkerRunning()) Yield();
    baton_->JoinWorker();
    SPlaybackShared &shared = baton_->Held();
    for (CImage *&picture : shared.slotPicture) {
        delete picture;
        picture = nullptr;
    }
    FadeOutAllSounds();
    bufferA_.reset();
    bufferB_.reset();
}

// Keeps both slots filled ahead of the main thread. Starting with page 1 next, it draws page 1
// into slot 0 and page 2 into slot 1, then only yields until a slot is taken, which is then
// refilled with page 3.
void CPlayer::RenderAheadThread()
{
    for (;;) {
        SPlaybackShared &shared = baton_->Held();
        if (shared.threadStop) break;
        int slot = shared.slotPage[0] == -1 ? 0 : shared.slotPage[1] == -1 ? 1 : -1;
        if (slot >= 0) {
            // Wraps also in a show that does not loop, which has page 0 drawn for a restart from
            // the end.
            if (shared.nextToRender >= show_->PageCount()) shared.nextToRender = 0;
            const long index = shared.nextToRender;
            CImage *picture = shared.slotPicture[slot];
            picture->ResetActiveArea();
            CPage *page = show_->PageAt(index);
            const long err = page ? page->Render(picture, 0.0f, true) : kErrNothing;
            if (err != kNoErr) {
                // The failure stops the playback even if the page would not have been due yet; the
                // main thread sees the flag when it next looks.
                shared.stop = 1;
                shared.errorCode = err;
                shared.errorPage = index;
            }
            if (shared.threadStop) break;
            // The index is written after drawing, so a slot carrying a page number holds a
            // finished picture.
            shared.slotPage[slot] = index;
            shared.nextToRender = index + 1;
        }
        baton_->Yield();
    }
    baton_->Held().threadStop = 0;
}

// Returns true when the key was used. Movement, pause and stop keys arrive as key down messages;
// the CD, panel and Q keys as characters.
bool CPlayer::HandleKey(const CKeyEvent &key)
{
    const bool command = key.command || CPlatform::CommandDown();
    if (key.message == kMsgKeyDown) {
        switch (key.vk) {
        case kVkUp:
            delayAdjustment_ -= 1.0f;
            // Keeps the adjustment from going below the page last waited for: with a 3 s page,
            // further presses of Up stop at -3.
            if (waitingFor_ > 0.0f) delayAdjustment_ = std::max(delayAdjustment_, -waitingFor_);
            return true;
        case kVkDown:
            delayAdjustment_ += 1.0f;
            return true;
        case kVkRight:
            pause_ = 0;
            advance_ = 1;
            return true;
        case kVkLeft:
            pause_ = 0;
            back_ = 1;
            return true;
        case kVkHome:
        case kVkEnd:
            (key.vk == kVkHome ? first_ : last_) = 1;
            if (clickToAdvance_) {
                advance_ = 1;
                pause_ = 0;
            }
            return true;
        case kVkSpace:
            if (command) {
                if (clickToAdvance_) advance_ = 1;
                // Switching ends the wait in progress either way: ClickWait stops when the mode
                // goes off and WaitPageDelay when it comes on, so the show moves on.
                clickToAdvance_ = !clickToAdvance_;
                pause_ = 0;
                return true;
            }
            if (!clickToAdvance_) {
                pause_ = !pause_;
                return true;
            }
            // In click mode a plain space is left unused for other handlers.
            return false;
        case kVkEscape:
            pause_ = 0;
            advance_ = 1;
            // Together with the cleared pause, the stop flag ends whichever wait is running, and
            // Play reports kErrCancelled as its error code.
            SetStopped(kErrCancelled);
            if (ShortcutsPanelExists() && g_services.hideShortcutsPanel) g_services.hideShortcutsPanel();
            return true;
        default:
            return false;
        }
    }
    if (key.message != kMsgChar && key.message != kMsgSysChar) return false;
    const char c = char(key.ch);
    CSoundMgr *sound = GetSoundMgr();
    CCDController *cd = sound ? sound->CD() : nullptr;
    if (c >= '1' && c <= '9') {
        // The digit is the track number: '7' - '0' is 7. The key counts as used even without a CD
        // controller.
        if (cd) cd->PlayFrom(c - '0');
        return true;
    }
    switch (c) {
    case '0':
        if (sound) sound->FadeOutCD(2.0f);
        return true;
    case '+':
    case '=':
        if (cd) cd->NextTrack();
        return true;
    case '-':
    case '_':
        if (cd) cd->PreviousTrack();
        return true;
    case 'h':
    case 'H':
        if (!command) return false;
        if (ShortcutsPanelExists()) {
            // Holds a timed show while the panel is up; a click show waits anyway. Nothing here
            // resumes it: a later key has to clear the pause.
            if (!clickToAdvance_) pause_ = 1;
            if (g_services.showShortcutsPanel) g_services.showShortcutsPanel();
        }
        return true;
    case 'q':
    case 'Q':
        pause_ = 0;
        advance_ = 1;
        SetStopped(kErrCancelled);
        if (ShortcutsPanelExists() && g_services.hideShortcutsPanel) g_services.hideShortcutsPanel();
        return true;
    default:
        return false;
    }
}

long PlayerButtonHandler(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event)
{
    (void)taken;
    (void)local;
    (void)event;
    // The event is not examined, so each call counts as one request to advance.
    if (CPlayer *player = PlayerOf(element)) player->AdvanceRequest();
    return 0;
}

long PlayerKeyHandler(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &event)
{
    (void)event;
    CPlayer *player = PlayerOf(element);
    // taken is set only for keys the player used; for others it stays as the caller left it.
    if (player && player->HandleKey(key) && taken) *taken = element;
    return 0;
}
