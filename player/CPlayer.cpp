/*
 * Moves a show from page to page on one picture, the target, which holds the page on screen
 * between calls. NextPage starts everything on its first call; later it plays the out-animations,
 * turns the pending request into an index in current_, waits for that page in the read-ahead
 * cache, runs the transition and plays the in-animations. The transition works from copies of both
 * pages, so the target can be drawn over meanwhile. Stop is final: it clears valid, and Start
 * refuses a player without it.
 */
#include "player/CPlayer.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/app/CStartTrace.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/CSgStSaver.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CScreenOutput.h"
#include "kelvo/ui/FillSolid.h"
#include "player/CImTransMgr.h"
#include "player/CPage.h"
#include "player/CShow.h"
#include "player/CSoundMgr.h"
#include "player/DebugTrace.h"
#include "player/Playback.h"
#include "player/PlayerGlobals.h"
#include "vorn/plugin/CBaseTransition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace player {
namespace {

// A transition steps at most this often: drawing faster than the screen shows is wasted.
constexpr int64_t kStepMicros = 16667;

bool Whole(const CiRect &r) { return !r.IsEmpty(); }

}  // namespace

CPlayer::CPlayer(CShow *show, void *destination, int32_t offsetX, int32_t offsetY, uint8_t spare, uint8_t loop,
                 uint8_t clickToAdvance)
    : destination_(destination), offsetX_(offsetX), offsetY_(offsetY), show_(show), loop_(loop), spare_(spare),
      clickToAdvance_(clickToAdvance)
{
    cache_.SetNextPageToLoad(0);
    cache_.SetLoop(loop != 0);
    valid = 1;
}

// The show is not deleted here. It must exist until Stop has joined the loader, which renders its
// pages.
CPlayer::~CPlayer()
{
    Stop();
    valid = 0;
}

CPage *CPlayer::CurrentPage() const { return show_ ? show_->Page(current_) : nullptr; }

long CPlayer::Start(CImTransMgr *transitions, CImage *target, long firstPage)
{
    (void)transitions;
    if (running_) return kNoErr;
    if (!valid || !show_ || !target || !target->IsValid()) return kErrMemory;
    width_ = target->Width();
    height_ = target->Height();
    current_ = firstPage;

    // Every picture exists before the loader starts, so a failure leaves no thread behind.
    auto fail = [&](long code) {
        delete oldPicture_;
        delete newPicture_;
        oldPicture_ = newPicture_ = nullptr;
        cache_.FreeCacheSlots();
        valid = 0;
        return code;
    };
    // The slots come first: StartReadAhead refuses to run without a picture in slot 0.
    if (long rc = cache_.InitCacheSlots(width_, height_)) return fail(rc);
    CImCreation creation(CAppl::SpoolEnv(), width_, height_);
    oldPicture_ = new (std::nothrow) CImage(creation);
    newPicture_ = new (std::nothrow) CImage(creation);
    if (!oldPicture_ || !oldPicture_->IsValid() || !newPicture_ || !newPicture_->IsValid()) return fail(kErrMemory);
    if (long rc = cache_.StartReadAhead(show_)) return fail(rc);
    running_ = 1;

    // The first page that can be drawn, from the first page on: a page whose picture is missing or
    // unreadable is passed over as a page change passes over it.
    const long count = show_->PageCount();
    // Wraps round even in a show that does not loop: with 5 pages and a first page of 3 the order
    // is 3, 4, 0, 1, 2.
    for (long tried = 0; tried < count; ++tried, current_ = (current_ + 1) % count) {
        CPage *page = CurrentPage();
        if (!page || !page->IsValid()) continue;
        target->ResetActiveArea();
        const long rendered = page->Render(target, 0.0f, true);
        // Esc stopped the decode: the program is about to end, and no other page is tried.
        if (rendered == kErrCancelled) {
            Stop();
            return kErrCancelled;
        }
        if (rendered != kNoErr) continue;
        CStartTrace::Stage("first decode");
        target->ResetActiveArea();
        // StartReadAhead has set the shown page to none, so it is named here; the loader then
        // skips this page and reads on from it.
        cache_.SetShownPage(int32_t(current_));
        cache_.SetNextPageToLoad(int32_t(current_));
        if (CSoundMgr *sound = Globals().soundMgr) sound->FadeOutAll(0.1f);
        page->StartSound();
        DebugTracef("Showing page %ld.\n", current_);
        BlitPage(target);
        CStartTrace::Stage("first page");
        AnimatePageText(target, true);
        return kNoErr;
    }
    // Not one page of the show can be drawn.
    Stop();
    return kNoPageShown;
}

long CPlayer::CurrentTransitionName(char name[kNameBytes])
{
    CPage *page = CurrentPage();
    if (!page) return kErrNothing;
    std::memcpy(name, page->transitionName, kNameBytes);
    name[kNameBytes - 1] = 0;
    return kNoErr;
}

// Brings an index into the show. With 5 pages, looping turns 5 into 0 and -1 into 4. Without
// looping, 5 becomes 4 with ended set and false returned, while -1 becomes 0 and returns true, so
// stepping back from the first page stays there. An empty show returns false with ended clear and
// the index unchanged.
bool CPlayer::Settle(long &index, bool &ended) const
{
    const long count = show_ ? show_->PageCount() : 0;
    ended = false;
    if (count <= 0) return false;
    if (index >= count) {
        if (!loop_) {
            index = count - 1;
            ended = true;
            return false;
        }
        index %= count;
    } else if (index < 0) {
        if (!loop_) {
            index = 0;
            return true;
        }
        index = (index % count + count) % count;
    }
    return true;
}

long CPlayer::NextPage(CImTransMgr *transitions, CImage *target, long firstPage)
{
    const bool wasRunning = running_ != 0;
    if (long rc = Start(transitions, target, firstPage)) return rc;
    // The transition belongs to the page being left, so its name and speed are read before
    // current_ moves.
    CPage *leaving = CurrentPage();
    if (!leaving || !leaving->IsValid()) return kNoErr;

    char name[kNameBytes] = {};
    if (CurrentTransitionName(name) != kNoErr) return kErrNothing;
    if (!name[0] && transitions) {
        const char *fallback = transitions->FindName(transitions->DefaultName()) >= 0 ? transitions->DefaultName()
                                                                                        : transitions->FallbackName();
        std::snprintf(name, kNameBytes, "%s", fallback);
    }
    const float speed = leaving->transitionSpeed;
    if (!wasRunning) return kNoErr;

    AnimatePageText(target, false);

    PlaybackControl &control = Control();
    const long from = current_;
    // A jump sets the base and the step is added to it: in a show of 10 pages a positive jump with
    // a step of -1 gives page 8. Both are cleared as they are taken, so one request moves the show
    // once.
    if (control.jump < 0) {
        control.jump = 0;
        current_ = 0;
    } else if (control.jump > 0) {
        control.jump = 0;
        current_ = show_->PageCount() - 1;
    }
    direction_ = control.pendingStep < 0 ? -1 : 1;
    current_ += control.pendingStep;
    control.pendingStep = 0;
    bool ended = false;
    Settle(current_, ended);
    if (ended) {
        Stop();
        return kNoErr;
    }
    cache_.SetDirection(direction_);
    cache_.SetNextPageToLoad(int32_t(current_));

    CPage *page = CurrentPage();
    if (!page || !page->IsValid()) return kNoErr;
    target->ResetActiveArea();
    // Asked of the arriving page, whose flags decide whether the sound still playing fades, and
    // before the transition so that the fade can run during it.
    page->StopSound();
    if (long rc = RunTransition(transitions, target, name, speed)) {
        if (rc == kErrCancelled) return kNoErr;   // the show ended while pages were passed over
        // The page on screen is still the old one, so current_ and the loader go back to it.
        // WaitForPage restores only the page it was asked for, which is not enough here.
        current_ = from;
        if (running_) cache_.SetNextPageToLoad(int32_t(current_));
        return rc;
    }
    // Fetched again, since WaitForPage may have moved current_ past pages that failed.
    page = CurrentPage();
    target->ResetActiveArea();
    if (page) page->StartSound();
    return AnimatePageText(target, true);
}

// Polls the cache, giving the loader a turn between looks. A failed page sends current_ one step
// on in direction_, and the search goes on from there. On giving up, current_ returns to leaving,
// the index it came in with. When the show ends, Stop has already freed the slots, so the caller
// must not touch them.
long CPlayer::WaitForPage(CImage *&picture, int &slot, long leaving)
{
    const long count = show_->PageCount();
    long passed = 0;
    bool waited = false;
    for (;;) {
        picture = nullptr;
        slot = -1;
        // The page on screen is its own picture: the loader never renders it.
        if (current_ == cache_.ShownPage()) return kNoErr;
        bool failed = false;
        picture = cache_.FindCachedPage(int32_t(current_), slot, &failed);
        if (picture) return kNoErr;
        if (failed) {
            cache_.ReleaseSlot(slot);
            slot = -1;
            long next = current_ + direction_;
            bool ended = false;
            bool ok = Settle(next, ended);
            if (ended) {
                Stop();
                return kErrCancelled;
            }
            // Ends the search when stepping no longer moves, as at page 0 going back in a show
            // without looping, or when as many pages have failed as the show has.
            if (!ok || next == current_ || ++passed >= count) {
                current_ = leaving;
                return kErrBadData;
            }
            current_ = next;
            cache_.SetNextPageToLoad(int32_t(current_));
            continue;
        }
        // With no loader left the page can never come: give up on it rather than wait for ever.
        if (!cache_.LoaderAlive()) {
            current_ = leaving;
            return kErrState;
        }
        if (!waited) {
            waited = true;
            ++pageWaits_;
            DebugTracef("Waiting for page %ld.\n", current_);
        }
        // The loader needs this turn to finish the page; without it the loop would look at the
        // same state for ever.
        cache_.YieldPlaybackLock();
    }
}

long CPlayer::RunTransition(CImTransMgr *transitions, CImage *target, const char *name, float speed)
{
    if (!target || !oldPicture_ || !newPicture_) return kErrMemory;
    oldPicture_->ResetActiveArea();
    target->ResetActiveArea();
    newPicture_->ResetActiveArea();
    newPicture_->SetOrigin(0, 0);
    newPicture_->SetIVs(0);

    CImage *cached = nullptr;
    int slot = -1;
    const long leaving = current_;
    if (long rc = WaitForPage(cached, slot, leaving)) return rc;
    {
        // Without a cached picture the page is the one on screen, changing to itself.
        CImage *source = cached ? cached : target;
        CSgStSaver keepSource(source), keepNew(newPicture_);
        source->ResetActiveArea();
        source->SetOrigin(0, 0);
        newPicture_->CopyIVs(*source);
    }
    {
        CSgStSaver keepTarget(target), keepOld(oldPicture_);
        target->ResetActiveArea();
        target->SetOrigin(0, 0);
        oldPicture_->CopyIVs(*target);
    }
    DebugTracef("Showing page %ld.\n", current_);

    CBaseTransition *transition = nullptr;
    // A transition that may draw on the screen gets the page's place there as its output, so that a frame
    // is written once; any other gets the target itself, as it always has. "Cut" makes none, so nothing
    // is aimed (aiming may copy both pictures).
    const bool makesTransition = name && std::strcmp(name, kCutName) != 0 && transitions;
    const bool drawsInPlace = makesTransition && transitions->DrawsInPlace(name);
    CScreenOutput &output = output_;
    CImage *drawn = drawsInPlace ? &output.Picture() : target;
    if (makesTransition) {
        output.Aim(*target, *oldPicture_, *newPicture_, destination_, C2iVector{offsetX_, offsetY_},
                   drawsInPlace && CAppl::Modality() == 0);
        transitions->CreateTransition(&transition, drawn, output.From(), output.To(), name);
    }
    if (transition && transition->valid) {
        DebugTracef("Transition %s.\n", name);
        long frames = 0, onScreen = 0;
        // Draws one moment of the transition, with t from 0 to 1. The active area is reset each
        // time because BlitTransitionUpdates leaves it on an entry's area.
        auto step = [&](float t) {
            drawn->ResetActiveArea();
            ++frames;
            if (output.OnScreen()) ++onScreen;
            transition->SetTime(t);
            BlitTransitionUpdates(drawn, output.From(), output.To(), transition);
            output.Recheck(CAppl::Modality() == 0);
        };
        CTimer timer;
        step(0.0f);
        const float duration = CImTransMgr::ScaledDuration(transition->baseDuration, speed);
        if (std::isfinite(duration) && duration > 0.0f) {
            for (;;) {
                // Time comes from the clock, so slow drawing skips moments instead of lengthening
                // the transition. With a duration of 1 s, a step that starts at 250000 µs draws t
                // = 0.25; if it takes 5000 µs, 11667 µs are slept, and if it takes longer than
                // kStepMicros, none.
                const int64_t stepStart = timer.DeltaMicroSeconds();
                if (double(stepStart) * 0.000001 >= double(duration)) break;
                step(float(double(stepStart) * 0.000001 / double(duration)));
                const int64_t left = stepStart + kStepMicros - timer.DeltaMicroSeconds();
                if (left > 0) CTimer::SleepMicros(uint64_t(left));
            }
        }
        step(1.0f);
        DebugTracef("Frames drawn on the screen: %ld of %ld.\n", onScreen, frames);
    }
    // Without a transition object the page changes as "Cut" changes it.
    DeleteAndClear(&transition);
    cache_.ReleaseSlot(slot);
    target->ResetActiveArea();
    newPicture_->ResetActiveArea();
    // Makes the target the new page whatever the transition left in it, and does the whole change
    // when there was none.
    target->CopyIVs(*newPicture_);
    // Its slot is empty now, so this mark is what keeps the loader from decoding the page again.
    cache_.SetShownPage(int32_t(current_));
    BlitPage(target);
    return kNoErr;
}

void CPlayer::BlitTransitionUpdates(CImage *target, CImage *from, CImage *to, CBaseTransition *transition)
{
    if (!transition || !transition->updates) return;
    CTransUpdateTable &list = *transition->updates;
    for (size_t i = 0; i < list.Count(); ++i) {
        const STransUpdate &e = list[i];
        CImage *source = nullptr;
        switch (e.kind) {
        case STransUpdate::kOutput: source = target; break;
        case STransUpdate::kFrom: source = from; break;
        case STransUpdate::kTo: source = to; break;
        case STransUpdate::kSolid:
            FillSolid(destination_, e.source, offsetX_, offsetY_, uint32_t(e.colour));
            continue;
        default: return;
        }
        if (!source) continue;
        source->SetActiveArea(e.source);
        BlitRect(source, e);
    }
}

void CPlayer::BlitRect(CImage *picture, const STransUpdate &entry)
{
    if (!picture || !destination_ || CAppl::Modality() != 0) return;
    // Plug-in rectangles are clipped to the picture, and the destination shrinks with them.
    CiRect src = entry.source.Intersect(picture->TotalArea());
    if (!Whole(src)) return;
    // The size comes from the clipped source, so nothing is scaled and the entry's own bottom and
    // right are replaced. A source from left -10 to right 90 on a picture 200 wide is cut to 0 to
    // 90; a destination left of 100 becomes 110 and its right 200, before the offset.
    CiRect dst = entry.destination;
    dst.top += src.top - entry.source.top;
    dst.left += src.left - entry.source.left;
    dst.bottom = dst.top + src.Height();
    dst.right = dst.left + src.Width();
    dst.Offset(offsetX_, offsetY_);
    BlitToScreen(destination_, *picture, src, dst);
}

// Copies the picture's active area, so callers reset it first to get the whole page.
void CPlayer::BlitPage(CImage *picture)
{
    if (!picture || !destination_ || CAppl::Modality() != 0) return;
    CiRect src = picture->ActiveArea();
    CiRect dst = src;
    dst.Offset(offsetX_, offsetY_);
    BlitToScreen(destination_, *picture, src, dst);
    Globals().played = true;
}

// Runs Prepare and Animate, then renders at the progress reached, so that what stays is the state
// the animation stopped in: a movie left at 0.4 keeps that frame. A failing Prepare or Animate
// returns before the target is rendered again or the page released. Movies count for the way in
// alone.
long CPlayer::AnimatePageText(CImage *target, bool in)
{
    CPage *page = CurrentPage();
    if (!page || !page->IsValid()) return kNoErr;
    const bool something = in ? (page->CountInAnimations() > 0 || page->IsMovie()) : page->CountOutAnimations() > 0;
    if (!page->IsAnimated()) return kNoErr;
    if (something) {
        if (long rc = page->Prepare()) return rc;
        C2iVector offset{offsetX_, offsetY_};
        if (long rc = page->Animate(target, destination_, &offset, in)) return rc;
        float progress = page->Progress();
        progress = progress < 0.0f || std::isnan(progress) ? 0.0f : std::min(progress, 1.0f);
        target->ResetActiveArea();
        page->Render(target, progress, in);
        target->ResetActiveArea();
    }
    if (!in) page->Release();
    BlitPage(target);
    return kNoErr;
}

// The loader is joined first, because it renders into the slots freed below. A second call finds
// running_ at 0 and frees nothing, so the end of the show and the destructor can both come here.
long CPlayer::Stop()
{
    if (running_) {
        cache_.StopReadAhead();
        delete oldPicture_;
        delete newPicture_;
        oldPicture_ = newPicture_ = nullptr;
        cache_.FreeCacheSlots();
        output_ = CScreenOutput();
        running_ = 0;
    }
    valid = 0;
    return kNoErr;
}

}  // namespace player
