// Writes stand-alone shows with the authoring program's own save: slides on picture links, the show file
// opened as stand-alone, the show stream pushed with the stand-alone flag (which fills the media folder)
// and written behind its checksum, as the Save command does. Needs vorn_engine.
#pragma once

#include "engine/common/CAnimString.h"
#include "engine/common/CFontScanner.h"
#include "engine/common/CImArchive.h"
#include "engine/common/CSavedFile.h"
#include "engine/common/CStack.h"
#include "engine/common/CTextInfo.h"
#include "engine/common/CTxElem.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CLayoutPage.h"
#include "engine/studio/CSeqElement.h"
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

// Saves the slides as a stand-alone show at path, its media folder beside it (or, with storeCopies
// false, as a show sequence that keeps no copies of its pictures). The image layer is started (and
// stopped again) when the caller has not; the show file is closed afterwards. 0 or the first code.
inline long SaveStandAlone(const std::string &path, const std::vector<Slide> &slides, CShowSettings settings,
                           bool storeCopies = true)
{
    const bool ownLinks = GetImLinkMgr() == nullptr;
    if (ownLinks && InitImageLinks() != kNoErr) return kErrMemory;
    settings.standAlone = storeCopies ? 1 : 0;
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

// The installed fonts, scanned once for the whole test program.
inline CFontScanner &Fonts()
{
    static CFontScanner *scanner = [] {
        auto *s = new CFontScanner();
        s->ScanFonts();
        return s;
    }();
    return *scanner;
}

struct TextElement {
    std::string text;
    CiRect rect;
    int32_t size = 40;
    uint32_t colour = 0xFFFFFFFFu;
    const char *in = "No Animation";
    const char *out = "No Animation";
};

// A show page of text elements over a colour (and a 640 x 480 picture when given), written by the
// authoring engine's own page code. 0 or the first code.
inline long SaveTextPage(const std::string &path, uint32_t background, const std::vector<TextElement> &texts,
                         const CImage *picture = nullptr)
{
    CFontScanner *before = GetFontScanner();
    SetFontScanner(&Fonts());
    long rc = kNoErr;
    {
        CLayoutPage page(background, 640, 480);
        if (picture) rc = page.SetBackgroundImage(picture);
        for (const TextElement &t : texts) {
            CMemBlock bytes(CMemPool::Data(), t.text.size() + 1);
            std::memcpy(bytes.Data(), t.text.c_str(), t.text.size() + 1);
            CTextInfo style;
            style.SetFaceName("DejaVu Sans");
            style.fontIndex = int32_t(Fonts().FindFace("DejaVu Sans"));
            style.size = t.size;
            style.colour = t.colour;
            auto *string = new CAnimString(style, bytes);
            if (rc == kNoErr) rc = string->Build(C2Vector{1, 1}, 1);
            auto *element = new CTxElem(t.in, t.rect, string);
            element->outSettings.SetSettings([&] {
                SAnimSettings o;
                o.SetName(t.out);
                return o;
            }());
            if (page.AppendElement(element) != kNoErr) delete element;
        }
        CFileSp spec(path);
        { CImArchive create(spec, 1, "VORN", "Oshp"); }
        page.pageFile = spec;
        page.hasFile = 1;
        if (rc == kNoErr) rc = page.Save();
    }
    SetFontScanner(before);
    return rc;
}

} // namespace engineshow
