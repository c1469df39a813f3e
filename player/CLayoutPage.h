// A layout page: a show page file with its background colour and picture and its text elements.
//
// The page file is found beside the show or in its media folder and read as a page archive. Only the
// background is drawn so far: text elements and their animations come with the player's layout elements.
#pragma once

#include "kelvo/io/CFileSp.h"
#include "player/CPage.h"

#include <cstdint>

namespace player {

class CImLink;

class CLayoutPage : public CPage {
public:
    static constexpr int32_t kReferenceWidth = 640;
    static constexpr int32_t kReferenceHeight = 480;
    static constexpr unsigned long kHeaderSlot = 0;
    static constexpr size_t kHeaderBytes = 80;

    CLayoutPage(const CImLink *link, const CFileSp &show, int32_t width, int32_t height, uint32_t background);

    // Background colour, then the background picture fitted into the page. The file's code when it
    // cannot be found or opened; 2 for a damaged header.
    long Render(CImage *target, float progress, bool in) override;

    CFileSp fileSpec;
    CFileSp showSpec;
    int32_t width = kReferenceWidth, height = kReferenceHeight;
    uint32_t backgroundColour = 0;
};

}  // namespace player
