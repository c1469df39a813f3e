// A movie playing over the show: CMovieWindow puts its frames into a rectangle of a canvas's window at the
// movie's own rate, and CMoviePlayer is the movie page's handle on it.
//
// Frames advance whenever the window is asked anything, so a page polling Progress sees the movie move.
// A movie that never opened, or whose length is 0 or less, counts as finished.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/io/CFileSp.h"
#include "os/CMoviePlayer.h"

#include <cstdint>
#include <memory>

// What Progress reads for a window that is not open: far past the end.
inline constexpr float kMovieNotOpenProgress = 15.0f;

struct CMovieWindow {
    long open = 0;
    vornos::CMoviePlayer *window = nullptr;
    long width = 0;
    long height = 0;

    // parent: where the frames are drawn (a canvas's DestWindow); null draws nothing. instance is unused.
    CMovieWindow(void *parent, void *instance, const char *path, vornos::CMoviePlayer::Clock clock = {});
    ~CMovieWindow();
    CMovieWindow(const CMovieWindow &) = delete;
    CMovieWindow &operator=(const CMovieWindow &) = delete;

    void Close();
    // 0, or 15 when not open.
    long SetRect(long left, long top, long right, long bottom);
    long Play();
    long Pause();
    long Resume();
    // Position over length; kMovieNotOpenProgress when not open or of no length.
    float Progress();

private:
    void *parent_ = nullptr;
};

class CMoviePlayer : public CBaseObject {
public:
    // Valid also when no window could be made: it then has size 0 x 0 and counts as finished.
    explicit CMoviePlayer(const CFileSp &spec, void *parentWindow = nullptr, vornos::CMoviePlayer::Clock clock = {});
    ~CMoviePlayer() override;

    long SetRect(const CiRect &rect);
    long Play();
    long Pause();
    long Resume();
    float Progress();
    bool IsDone();

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    CMovieWindow *Window() { return window_.get(); }

private:
    std::unique_ptr<CMovieWindow> window_;
    int32_t width_ = 0, height_ = 0;
};
