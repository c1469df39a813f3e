// A transition's output picture: a view over the screen picture where the page is shown, so that a frame
// is drawn there once and only presented, or, where it cannot be, a view over the page picture itself,
// which the host then blits as before.
#pragma once

#include "kelvo/core/Geometry.h"
#include "kelvo/gfx/CImage.h"

#include <cstdint>

class CScreenOutput {
public:
    // Over the screen when allowed and the page, its (0, 0) at topLeft on the canvas dest, lies whole on
    // the canvas and on the screen picture, the canvas is shown, its screen not held and no shown canvas
    // above it covers any of the page; over the page otherwise. The page outlives the transition.
    void Aim(CImage &page, void *dest, C2iVector topLeft, bool allowed);
    // Between two steps: over the page for the rest of the transition once drawing on the screen is no
    // longer allowed or the page's place there is not the one Aim found.
    void Recheck(bool allowed);

    CImage &Picture() { return view_; }
    bool OnScreen() const { return onScreen_; }

private:
    // The page's place on the screen picture, or null where it may not be drawn there.
    uint32_t *Place(int32_t &stride) const;
    void AimAtPage();

    CImage view_;
    CImage *page_ = nullptr;
    void *dest_ = nullptr;
    C2iVector topLeft_;
    uint32_t *first_ = nullptr;
    int32_t stride_ = 0;
    bool onScreen_ = false;
};
