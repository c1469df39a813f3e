/*
 * Opens a movie file through the platform's player, draws each frame it delivers into the parent
 * window, and forwards rectangle, play, pause and progress calls to it. The window object owns the
 * raw player and counts as open only once the file has opened; the page's handle owns the window
 * object and stands in for a movie that never opened. A caller constructs the handle, sets its
 * rectangle, plays it, then polls the progress until it reads 1 or more.
 */
#include "engine/studio/CMoviePlayer.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCanvas.h"

#include <new>

CMovieWindow::CMovieWindow(void *parent, void *, const char *path, vornos::CMoviePlayer::Clock clock) : parent_(parent)
{
    CFileSp spec;
    if (!path || spec.Set(path) != kNoErr) return;
    auto *player = new (std::nothrow) vornos::CMoviePlayer(std::move(clock));
    if (!player) return;
    // A failed open leaves window null and open 0, so later calls return kErrState and Progress
    // reads 15.
    if (player->Open(spec.PosixPath()) != kNoErr) {
        delete player;
        return;
    }
    window = player;
    width = player->Width();
    height = player->Height();
    // CiRect takes top, left, bottom, right: a 640 x 480 movie gives (0, 0, 480, 640).
    window->SetRect(CiRect(0, 0, int32_t(height), int32_t(width)));
    window->SetFrameCallback([this](const CImage &frame, const CiRect &screenRect) {
        if (parent_) BlitToScreen(parent_, frame, frame.TotalArea(), screenRect);
    });
    // Idle at the first frame until played: that is the seek to the start.
    open = 1;
}

CMovieWindow::~CMovieWindow() { Close(); }

// May run twice: the handle's destructor calls it, then the window's own destructor does and finds
// null.
void CMovieWindow::Close()
{
    if (!window) return;
    window->Stop();
    delete window;
    window = nullptr;
    open = 0;
}

long CMovieWindow::SetRect(long left, long top, long right, long bottom)
{
    if (!open || !window) return kErrState;
    window->SetRect(CiRect(int32_t(top), int32_t(left), int32_t(bottom), int32_t(right)));
    return kNoErr;
}

long CMovieWindow::Play()
{
    if (!open || !window) return kErrState;
    return window->Start();
}

long CMovieWindow::Pause()
{
    if (!open || !window) return kErrState;
    window->Pause();
    return kNoErr;
}

long CMovieWindow::Resume()
{
    if (!open || !window) return kErrState;
    window->Resume();
    return kNoErr;
}

float CMovieWindow::Progress()
{
    // A movie of no length would otherwise divide by zero and never end.
    if (!open || !window || window->Info().lengthMicros <= 0) return kMovieNotOpenProgress;
    return window->Progress();
}

CMoviePlayer::CMoviePlayer(const CFileSp &spec, void *parentWindow, vornos::CMoviePlayer::Clock clock)
    : window_(new (std::nothrow) CMovieWindow(parentWindow, nullptr, spec.Text(), std::move(clock)))
{
    if (window_ && window_->open) {
        width_ = int32_t(window_->width);
        height_ = int32_t(window_->height);
    }
    valid = 1;
}

CMoviePlayer::~CMoviePlayer()
{
    if (window_) window_->Close();
}

long CMoviePlayer::SetRect(const CiRect &r)
{
    if (window_) window_->SetRect(r.left, r.top, r.right, r.bottom);
    return kNoErr;
}

long CMoviePlayer::Play()
{
    if (window_) window_->Play();
    return kNoErr;
}

long CMoviePlayer::Pause() { return window_ ? window_->Pause() : kErrState; }
long CMoviePlayer::Resume() { return window_ ? window_->Resume() : kErrState; }

float CMoviePlayer::Progress() { return window_ ? window_->Progress() : kMovieNotOpenProgress; }

// A movie that never opened reads 15 and so is done at the first query.
bool CMoviePlayer::IsDone() { return Progress() >= 1.0f; }
