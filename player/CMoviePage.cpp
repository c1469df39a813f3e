/*
 * Shows a movie in two ways: Render draws one still frame centred on black, and Animate plays the
 * movie centred on the canvas until it ends, overruns its time or the user breaks in. Both look
 * the file up afresh through MovieFile, and both report a movie that does not open through
 * TellNotOpened, which speaks once for each page. Animate leaves the point it reached in
 * progress_.
 */
#include "player/CMoviePage.h"

#include "engine/common/CSavedFile.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "kelvo/ui/CCanvas.h"
#include "os/CMovieGrabber.h"
#include "os/CMoviePlayer.h"
#include "player/CImLink.h"
#include "player/PlayerStrings.h"

#include <cmath>

namespace player {
namespace {

float Clamped(float p)
{
    // The negated test also catches NaN, which fails every comparison, and turns it into 0.
    if (!(p > 0.0f)) return 0.0f;
    return p < 1.0f ? p : 1.0f;
}

// A movie whose clock stops moving still ends: its length and this much more.
constexpr int64_t kMarginMicros = 2000000;

}  // namespace

CMoviePage::CMoviePage(const CImLink *link, const CFilePath &show, const char *transitionName_, float speed)
    : showSpec(show)
{
    valid = link && link->IsValid();
    if (!valid) return;
    fileSpec = link->Path();
    TakeTransition(transitionName_, speed);
}

CFileSp CMoviePage::MovieFile() const
{
    // An empty result stands for "not found"; Render and Animate test for it before they open
    // anything.
    if (showSpec.IsEmpty()) return CFile::Exists(fileSpec) == kNoErr ? fileSpec.Spec() : CFileSp();
    CSavedFile show(showSpec, CFile::kRead);
    CFileSp found;
    if (show.ResolveReference(found, fileSpec) != kNoErr) return CFileSp();
    return found;
}

void CMoviePage::TellNotOpened()
{
    if (told_) return;
    told_ = true;
    // Off the main thread the text is queued for the next loop pass.
    CPlatform::Notify(PlayerString(kStrNoMovie).c_str());
}

long CMoviePage::Render(CImage *target, float progress, bool in)
{
    (void)in;
    if (!target || !target->IsValid()) return kErrMemory;
    target->ResetActiveArea();
    CFileSp spec = MovieFile();
    vornos::CMovieGrabber grabber;
    if (spec.IsEmpty() || grabber.Open(spec.PosixPath()) != kNoErr) {
        TellNotOpened();
        return kErrBadData;
    }
    const vornos::CMovieInfo &info = grabber.Info();
    CImage frame;
    // Frames count from 0: with 101 frames last is 100, so progress 0.25 asks for frame 25 and
    // progress 1 for frame 100. A count of 0 or less asks for frame 0.
    int64_t last = info.frameCount > 0 ? info.frameCount - 1 : 0;
    if (long err = grabber.GetFrame(int64_t(double(last) * Clamped(progress)), frame)) return err;
    frame.ResetActiveArea();
    frame.SetIVsA(255);
    CiRect r = frame.TotalArea();
    r.CenterV(target->TotalArea());
    r.CenterH(target->TotalArea());
    frame.SetOrigin(r.left, r.top);
    target->SetIVs(CImVector(255, 0, 0, 0));
    target->CopyIVs(frame);
    return kNoErr;
}

long CMoviePage::Animate(CImage *target, void *destination, C2iVector *offset, bool in)
{
    (void)target;
    if (!in) return kNoErr;
    CFileSp spec = MovieFile();
    vornos::CMoviePlayer movie;
    if (spec.IsEmpty() || movie.Open(spec.PosixPath()) != kNoErr) {
        TellNotOpened();
        return kErrBadData;
    }
    auto *canvas = static_cast<CCanvas *>(destination);
    const int32_t dx = offset ? offset->x : 0, dy = offset ? offset->y : 0;
    // A canvas 1920 wide and a movie 1280 wide give 960 - 640 = 320, plus the offset. Without a
    // canvas the halves cancel and only the offset is left.
    const int32_t left = (canvas ? canvas->Width() : movie.Width()) / 2 - movie.Width() / 2 + dx;
    const int32_t top = (canvas ? canvas->Height() : movie.Height()) / 2 - movie.Height() / 2 + dy;
    movie.SetRect(CiRect(top, left, top + movie.Height(), left + movie.Width()));
    movie.SetFrameCallback([canvas](const CImage &frame, const CiRect &rect) {
        // While the application's modality is not 0, frames are dropped rather than drawn; this
        // does not pause the movie.
        if (canvas && CAppl::Modality() == 0) BlitToScreen(canvas, frame, frame.TotalArea(), rect);
    });
    if (movie.Start() != kNoErr) {
        TellNotOpened();
        return kErrBadData;
    }
    // A movie of 10 seconds gives a limit of 12,000,000 microseconds.
    const int64_t limit = movie.Info().lengthMicros + kMarginMicros;
    CTimer playing;
    float last = 0.0f;
    for (;;) {
        CAppl *appl = CAppl::Appl();
        if ((appl ? appl->UserCancelDown() : CPlatform::IsKeyDown(27)) || CPlatform::ButtonDown()) break;
        last = movie.Progress();
        // Progress from 0.999 up counts as the end, so the loop does not depend on seeing exactly
        // 1. NaN ends it too.
        if (std::isnan(last) || !(last < 0.999f) || movie.Done()) break;
        if (playing.DeltaMicroSeconds() > limit) break;
        // A short sleep keeps the polling loop from using a whole processor core.
        CTimer::SleepMicros(1000);
    }
    // Becomes 1 only when the player is done and the last reading was not below 0.999. A break at
    // 0.4 leaves 0.4, and NaN from a player that is not done leaves 0.
    progress_ = movie.Done() && !(last < 0.999f) ? 1.0f : Clamped(last);
    movie.Stop();
    return kNoErr;
}

}  // namespace player
