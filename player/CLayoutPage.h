// The player's layout page: the engine's layout page body (elements, background, drawing and text
// animation, the same code as the authoring program's) bound to a show page file of a stand-alone show.
//
// The page file is found beside the show or in its media folder, opened quietly: a page that cannot be
// read gives its code and is passed over, whichever thread renders it.
#pragma once

#include "engine/common/CLayoutPageBody.h"
#include "kelvo/io/CFilePath.h"
#include "player/CPage.h"

#include <cstdint>

namespace player {

class CImLink;

class CLayoutPage : public CPage, public CLayoutPageBody {
public:
    // Bound to the link's page file for reading, fonts as stored, glyphs read.
    CLayoutPage(const CImLink *link, const CFilePath &show, int32_t width, int32_t height, uint32_t background);

    // The file itself, else its leaf in the show's media folder; -43 when neither exists, 1 when it
    // is not a page archive.
    long OpenArchive(CImArchive *&archive, const CFileSp &spec, long permission) override;

    bool IsAnimated() override { return true; }
    long Animate(CImage *target, void *destination, C2iVector *offset, bool in) override
    {
        return CLayoutPageBody::Animate(target, destination, offset, in);
    }
    long Prepare() override { return CLayoutPageBody::Prepare(); }
    long Release() override { return CLayoutPageBody::Release(); }
    float Progress() override { return progress; }
    bool IsMovie() override { return false; }
    int CountInAnimations() override { return CLayoutPageBody::CountInAnimations(); }
    int CountOutAnimations() override { return CLayoutPageBody::CountOutAnimations(); }
    long Render(CImage *target, float t, bool in) override;

    CFilePath showSpec;

protected:
    void BlitToDestination(void *destination, const CImage &picture, const CiRect &from, const CiRect &to) override;
};

}  // namespace player
