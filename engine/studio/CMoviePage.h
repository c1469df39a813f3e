// A movie page: drawn as one frame of an AVI movie, and played over the screen as its in-animation.
#pragma once

#include "engine/studio/CPage.h"
#include "kelvo/io/CFileSp.h"

#include <cstdint>
#include <functional>

class CImLink;
class CMoviePlayer;

class CMoviePage : public CPage {
public:
    // The application string for a movie that cannot be opened.
    static constexpr long kStrMovieNotOpened = 18;

    // Valid only with a valid link; only a valid page takes the transition.
    CMoviePage(CImLink *link, const char *transitionName, float speed);
    ~CMoviePage() override;

    bool IsAnimated() override { return true; }
    // In: plays the movie over the screen until it ends, fails, Esc is held or a button pressed. Out:
    // nothing. The opening's code, else 0.
    long Animate(CImage *screen, void *destination, C2iVector *position, bool in) override;
    float Progress() override { return progress_; }
    bool IsMovie() override { return true; }
    long Render(CImage *target, float progress, bool in) override { (void)in; return RenderFrame(target, progress); }

    // The frame at the fraction of the movie, alpha 255; the caller owns it. 2 when the movie cannot be
    // opened, 9 for a frame that is not a valid picture, else the grabber's code.
    long GrabFrame(CImage **out, float fraction);
    // The frame centred on black.
    long RenderFrame(CImage *target, float fraction);
    // Starts the movie of the link (or the own spec) found through the open show file.
    long OpenMovie(void *parentWindow);
    // Plays the file spec centred on the cover's rectangle. 9 when no player can be made.
    long StartPlayer(const CFileSp &spec, void *parentWindow);
    CMoviePlayer *Player() const { return player_; }

    // How the in-animation waits: until cancel() or the end (progress at 0.999 or done()); also when the
    // progress has not moved for stallMicros, so a stalled or broken movie cannot hang the show. Input is
    // pumped by the queries. The last progress read, kept within 0 .. 1.
    struct Wait {
        std::function<float()> progress;
        std::function<bool()> done;
        std::function<bool()> cancel;
        int64_t stallMicros = 5000000;
    };
    static float WaitForMovie(const Wait &wait);
    // Esc held or a pointer button down.
    static bool UserStopsMovie();

    CFileSp fileSpec;
    CImLink *link = nullptr;   // the global link table owns it

private:
    const CFileSp &MovieSpec() const;

    CMoviePlayer *player_ = nullptr;
    float progress_ = 0.0f;
};
