// A picture page: a slide's JPEG picture, turned by the slide's orientation and fitted into the page.
#pragma once

#include "kelvo/core/Geometry.h"
#include "kelvo/io/CFilePath.h"
#include "player/CPage.h"

namespace player {

class CImLink;

class CImPage : public CPage {
public:
    // Valid with a valid link; the file is looked for in the show's media folder when it moved.
    CImPage(const CImLink *link, const CFilePath &show, const C22Matrix &matrix, const char *transitionName,
            float speed);

    // A new picture of the link's file (LoadJpegImage's result, decoded no larger than a fit inside the box
    // needs; 0 x 0 for the whole picture); the caller owns it.
    long LoadImage(CImage *&picture, int32_t boxW = 0, int32_t boxH = 0);
    // Loads the picture for every call; 0, the reader's code, or 9.
    long Render(CImage *target, float progress, bool in) override;

    // By their size: a show has a page for every slide.
    CFilePath fileSpec;
    CFilePath showSpec;
    C22Matrix matrix;
};

}  // namespace player
