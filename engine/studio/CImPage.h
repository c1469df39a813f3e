// A picture page: the picture of an image link, turned by the slide's orientation and fitted to the page.
#pragma once

#include "engine/studio/CPage.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/io/CFileSp.h"

class CImLink;

class CImPage : public CPage {
public:
    // The application string for a picture that cannot be read; its file's name follows.
    static constexpr long kStrPageNotRead = 118;

    // Valid only with a valid link; only a valid page takes the transition.
    CImPage(CImLink *link, const char *transitionName, float speed);

    bool IsAnimated() override { return false; }
    long Animate(CImage *, void *, C2iVector *, bool) override { return 0; }
    // Loads the picture for every call and deletes it before returning. Pictures below 640 x 480 on both
    // sides are centred unscaled; others are fitted with black strips. The link loader's code, or 9.
    long Render(CImage *target, float progress, bool in) override;

    CFileSp fileSpec;
    CImLink *link = nullptr;   // the global link table owns it
    C22Matrix matrix;
};
