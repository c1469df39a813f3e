/*
 * Shows a movie as a page, either as a still frame or playing in a window. Stills come from a
 * CMovieGrabber made for each call: RenderFrame centres what GrabFrame returns. For playback,
 * Animate runs OpenMovie, StartPlayer and WaitForMovie in turn and blocks until the movie ends,
 * stalls or is stopped. The player exists only while it is needed, and progress_ keeps how far it
 * got.
 */
#include "engine/studio/CMoviePage.h"

#include "engine/studio/CImLinkMgr.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CMovieGrabber.h"
#include "engine/studio/CMoviePlayer.h"
#include "engine/common/CSavedFile.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/ResultCodes.h"

#include <cmath>
#include <memory>
#include <new>

namespace {

float Clamped(float p)
{
    // Written as a negated test so that NaN also gives 0.
    if (!(p > 0.0f)) return 0.0f;
    return p < 1.0f ? p : 1.0f;
}

} // namespace

CMoviePage::CMoviePage(CImLink *link_, const char *transitionName_, float speed) : link(link_)
{
    valid = link && link->IsValid();
    if (valid) TakeTransition(transitionName_, speed);
}

CMoviePage::~CMoviePage() { delete player_; }

const CFileSp &CMoviePage::MovieSpec() const
{
    return link && link->IsValid() ? link->FileSpec() : fileSpec;
}

long CMoviePage::GrabFrame(CImage **out, float fraction)
{
    if (!out) return kErrMemory;
    *out = nullptr;
    CMovieGrabber grabber(MovieSpec());
    if (!grabber.IsValid()) {
        // The grabber's own message is preferred; kStrMovieNotOpened stands in when it has none.
        NoteProblem(grabber.MessageNumber() ? grabber.MessageNumber() : kStrMovieNotOpened, grabber.MessageDetail());
        return kErrBadData;
    }
    CImage *frame = nullptr;
    long err = grabber.GrabFrame(&frame, fraction);
    if (err != kNoErr) {
        delete frame;
        return err;
    }
    if (!frame || !frame->IsValid()) {
        delete frame;
        return kErrMemory;
    }
    // The active area is reset first so that the next call reaches the whole frame.
    frame->ResetActiveArea();
    frame->SetIVsA(255);
    *out = frame;
    return kNoErr;
}

long CMoviePage::RenderFrame(CImage *target, float fraction)
{
    if (!target || !target->IsValid()) return kErrMemory;
    CImage *grabbed = nullptr;
    long err = GrabFrame(&grabbed, fraction);
    std::unique_ptr<CImage> frame(grabbed);
    if (err != kNoErr) return err;
    target->ResetActiveArea();
    CiRect r = frame->TotalArea();
    r.CenterV(target->TotalArea());
    r.CenterH(target->TotalArea());
    frame->SetOrigin(r.left, r.top);
    // Clears the target before the copy, so a frame smaller than the target gets a border of 0
    // instead of old pixels.
    target->SetIVs(0);
    target->CopyIVs(*frame);
    return kNoErr;
}

long CMoviePage::OpenMovie(void *parentWindow)
{
    CFileSp spec = MovieSpec();
    if (CSavedFile *show = GetSavedFile()) {
        CFileSp resolved;
        if (show->ResolveReference(resolved, spec) == kNoErr) spec = resolved;
    }
    return StartPlayer(spec, parentWindow);
}

long CMoviePage::StartPlayer(const CFileSp &spec, void *parentWindow)
{
    // The previous player goes before a new one is made, and a failed start leaves player_ null,
    // which Animate tests for.
    delete player_;
    player_ = new (std::nothrow) CMoviePlayer(spec, parentWindow);
    if (!player_ || !player_->IsValid()) {
        delete player_;
        player_ = nullptr;
        NoteProblem(kStrMovieNotOpened);
        return kErrMemory;
    }
    // The cover canvas covers the desktop.
    const CiRect cover = CPlatform::KelvoDesktop();
    // Centres the movie: 640 by 480 on a 1920 by 1080 desktop at the origin gives left 640, top
    // 300. A movie larger than the desktop gets a negative offset and overhangs evenly.
    const int32_t left = cover.left + (cover.Width() - player_->Width()) / 2;
    const int32_t top = cover.top + (cover.Height() - player_->Height()) / 2;
    player_->SetRect(CiRect(top, left, top + player_->Height(), left + player_->Width()));
    player_->Play();
    return kNoErr;
}

bool CMoviePage::UserStopsMovie()
{
    CAppl *appl = CAppl::Appl();
    const bool esc = appl ? appl->UserCancelDown() : CPlatform::IsKeyDown(27);
    return esc || CPlatform::ButtonDown();
}

float CMoviePage::WaitForMovie(const Wait &wait)
{
    // Without a progress function the movie counts as finished, so the loop ends before the
    // unguarded call further down.
    float last = wait.progress ? wait.progress() : 1.0f;
    uint64_t movedAt = CTimer::NowMicros();
    while (true) {
        if (wait.cancel && wait.cancel()) break;
        // Progress from 0.999 up counts as the end, so a player that stops just short of 1 does
        // not have to run into the stall limit.
        if (!(last < 0.999f) || std::isnan(last)) break;
        if (wait.done && wait.done()) break;
        const uint64_t now = CTimer::NowMicros();
        if (int64_t(now - movedAt) >= wait.stallMicros) break;
        // A short sleep keeps a real run from spinning; the movie advances on each query.
        CTimer::SleepMicros(1000);
        const float p = wait.progress();
        // Any change, even backwards, restarts the stall clock. With stallMicros at 2000000,
        // progress that stays the same for two seconds ends the wait.
        if (p != last) movedAt = CTimer::NowMicros();
        last = p;
    }
    return Clamped(last);
}

long CMoviePage::Animate(CImage *screen, void *destination, C2iVector *position, bool in)
{
    (void)screen;
    (void)position;
    // The movie plays on the way in only; the way out succeeds without opening anything.
    if (!in) return kNoErr;
    long err = OpenMovie(destination);
    if (err != kNoErr) return err;
    if (player_ && !player_->IsDone()) {
        Wait wait;
        wait.progress = [this] { return player_->Progress(); };
        wait.done = [this] { return player_->IsDone(); };
        wait.cancel = &CMoviePage::UserStopsMovie;
        progress_ = WaitForMovie(wait);
    } else if (player_) {
        // A player that is already done skips the wait, but its progress is still recorded before
        // it is deleted.
        progress_ = Clamped(player_->Progress());
    }
    delete player_;
    player_ = nullptr;
    return kNoErr;
}
