// A movie page: drawn as one frame of its movie, and played over the picture canvas on the way in.
#pragma once

#include "kelvo/io/CFilePath.h"
#include "player/CPage.h"

namespace player {

class CImLink;

class CMoviePage : public CPage {
public:
    // Valid with a valid link. The movie is looked for beside the show and in its media folder.
    CMoviePage(const CImLink *link, const CFilePath &show, const char *transitionName, float speed);

    bool IsAnimated() override { return true; }
    bool IsMovie() override { return true; }
    // In: plays the movie centred on the destination canvas until it ends, fails, Esc is held or a
    // button is pressed; the progress reached is kept for the last frame. Out: nothing. 2 when the movie
    // cannot be opened.
    long Animate(CImage *target, void *destination, C2iVector *offset, bool in) override;
    float Progress() override { return progress_; }
    // The frame at the fraction of the movie, centred on black. 2 when the movie cannot be opened.
    long Render(CImage *target, float progress, bool in) override;

    // Where the movie is; empty when neither beside the show nor in its media folder.
    CFileSp MovieFile() const;

    CFilePath fileSpec;
    CFilePath showSpec;

private:
    // The user hears of a movie that cannot be opened once, whichever thread found it.
    void TellNotOpened();

    float progress_ = 0.0f;
    bool told_ = false;
};

}  // namespace player
