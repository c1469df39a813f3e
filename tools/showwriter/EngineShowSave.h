// Writes stand-alone shows with the authoring program's own save: slides on picture links, the show file
// opened as stand-alone, the show stream pushed with the stand-alone flag (which fills the media folder)
// and written behind its checksum, as the Save command does. Needs vorn_engine.
#pragma once

#include "engine/studio/CImLinkMgr.h"
#include "engine/common/CSavedFile.h"
#include "engine/studio/CSeqElement.h"
#include "engine/common/CStack.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/ShowStream.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "pixwell/CImLink.h"
#include "pixwell/CPixwell_SaveImage.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace engineshow {

constexpr const char *kCreator = "QELT";
constexpr const char *kType = "Osas";

// A picture of colour bands, different for each seed.
inline std::unique_ptr<CImage> Bands(int32_t w, int32_t h, int seed)
{
    auto picture = std::make_unique<CImage>(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            picture->At(x, y) = 0xFF000000u | uint32_t((x * 4 + seed * 60) & 0xFF) << 16 |
                                uint32_t((y * 4) & 0xFF) << 8 | uint32_t((seed * 90) & 0xFF);
    return picture;
}

// The picture as a JPEG file, through the picture library's saver. 0 or its code.
inline long SaveJpeg(const CImage &picture, const std::string &path)
{
    return CPixwell_SaveImage::Save_CImageOrCMrImage_NoDialog(&picture, CFileSp(path));
}

struct Slide {
    std::string picture;   // a picture, movie or page file
    float delay = 5.0f;
    std::string transition;
};

// Saves the slides as a stand-alone show at path, its media folder beside it. The image layer is started
// (and stopped again) when the caller has not; the show file is closed afterwards. 0 or the first code.
inline long SaveStandAlone(const std::string &path, const std::vector<Slide> &slides, CShowSettings settings)
{
    const bool ownLinks = GetImLinkMgr() == nullptr;
    if (ownLinks && InitImageLinks() != kNoErr) return kErrMemory;
    settings.standAlone = 1;
    std::vector<std::unique_ptr<CSeqElement>> made;
    CShowSlides table(CMemPool::Objects(), 0, 8, 1.0f);
    long rc = OpenSavedFile(CFileSp(path), kCreator, kType);
    if (rc == kNoErr && !(GetSavedFile() && GetSavedFile()->IsOpen())) rc = kErrAccess;
    for (size_t i = 0; rc == kNoErr && i < slides.size(); ++i) {
        made.push_back(std::make_unique<CSeqElement>());
        CSeqElement &slide = *made.back();
        if ((rc = GetImLinkMgr()->AcquireOne(slide.link, CFileSp(slides[i].picture))) != kNoErr) break;
        slide.displayDelay = slides[i].delay;
        std::strncpy(slide.transitionName, slides[i].transition.c_str(), CSeqElement::kNameRead - 1);
        if (!table.Append(&slide)) rc = kErrMemory;
    }
    CStack stack;
    CMemBlock image(CMemPool::Data());
    if (rc == kNoErr) rc = PushShowStream(stack, table, settings, 0, nullptr);
    if (rc == kNoErr) rc = MakeShowFileImage(stack, image);
    if (rc == kNoErr) rc = RewriteFile(*GetSavedFile(), image, kCreator, kType);
    made.clear();
    CloseSavedFile();
    if (ownLinks) TermImageLinks();
    return rc;
}

} // namespace engineshow
