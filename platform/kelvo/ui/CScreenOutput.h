// A transition's output picture: a view over the screen picture where the page is shown, so that a frame
// is drawn there once and only presented, or, where it cannot be, a view over the page picture itself,
// which the host then blits as before. With the output on the screen the transition reads its two
// pictures with every alpha byte 255, as the screen has them, so a frame there is the same bytes a blit
// of it would give.
#pragma once

#include "kelvo/core/Geometry.h"
#include "kelvo/gfx/CImage.h"

#include <cstdint>

class CScreenOutput {
public:
    // Over the screen when allowed and the page, its (0, 0) at topLeft on the canvas dest, lies whole on
    // the canvas and on the screen picture, the canvas is shown, its screen not held and no shown canvas
    // above it covers any of the page; over the page otherwise. The page, from and to outlive the
    // transition, and so does this object: it may hold the opaque copies the transition reads.
    void Aim(CImage &page, CImage &from, CImage &to, void *dest, C2iVector topLeft, bool allowed);
    // After each step: counts it when it was drawn on the screen, then goes over the page for the rest of
    // the transition once drawing on the screen is no longer allowed or the page's place there is not the
    // one Aim found.
    void Recheck(bool allowed);
    // Steps drawn on the screen in this process, for traces and tests.
    static uint64_t StepsOnScreen();

    CImage &Picture() { return view_; }
    bool OnScreen() const { return onScreen_; }
    // The pictures the transition is made with and its updates are drawn from: Aim's own, or their
    // opaque copies while the output is on the screen.
    CImage *From() { return from_; }
    CImage *To() { return to_; }

private:
    // The page's place on the screen picture, or null where it may not be drawn there.
    uint32_t *Place(int32_t &stride) const;
    void AimAtPage();
    // The picture itself when opaque, otherwise the copy with alpha 255.
    static CImage *Opaque(CImage &picture, CImage &copy);

    CImage view_;
    CImage *page_ = nullptr;
    CImage *from_ = nullptr, *to_ = nullptr;
    CImage opaqueFrom_, opaqueTo_;
    void *dest_ = nullptr;
    C2iVector topLeft_;
    uint32_t *first_ = nullptr;
    int32_t stride_ = 0;
    bool onScreen_ = false;
};
