// Shows for the web export's program runs, written with the engine's own save as the Save command
// writes them: slides on picture links (empty slots where a slot names no file), the show stream behind
// its checksum, and pictures worth looking at in the exported pages.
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
#include "pixwell/CPixwell_SaveImage.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace webshow {

// A landscape: a sky in the colour's tint, a sun, rolling hills and a lake, different for each seed.
inline CImage Scene(int32_t w, int32_t h, uint32_t tint, int seed)
{
    CImage picture(w, h);
    const double tr = ((tint >> 16) & 0xFF) / 255.0, tg = ((tint >> 8) & 0xFF) / 255.0, tb = (tint & 0xFF) / 255.0;
    const double sunX = w * (0.25 + 0.2 * seed), sunY = h * 0.28, sunR = h * 0.09;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            double r = 0.35 + 0.5 * tr * (1 - v), g = 0.45 + 0.4 * tg * (1 - v), b = 0.6 + 0.4 * tb * (1 - v);
            if (std::hypot(x - sunX, y - sunY) < sunR) r = 1.0, g = 0.86, b = 0.45;
            const double hill = 0.62 + 0.06 * std::sin(u * 7 + seed) + 0.04 * std::sin(u * 17 + 2 * seed);
            if (v > hill) r = 0.18 + 0.2 * tr, g = 0.42 + 0.25 * (1 - v), b = 0.2;
            if (v > 0.85) {
                const double ripple = 0.05 * std::sin(x * 0.2 + y * 0.9);
                r = 0.2 + ripple, g = 0.35 + 0.3 * tg + ripple, b = 0.55 + 0.3 * tb + ripple;
            }
            auto c = [](double k) { return uint32_t(std::lround(std::fmin(1.0, std::fmax(0.0, k)) * 255)); };
            picture.At(x, y) = 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
        }
    return picture;
}

inline long SaveJpeg(const CImage &picture, const std::string &path)
{
    return CPixwell_SaveImage::Save_CImageOrCMrImage_NoDialog(&picture, CFileSp(path));
}

// Saves a show sequence at path: one slot per entry, "" an empty slot. The image layer is started (and
// stopped again) when the caller has not; the show file is closed afterwards. 0 or the first code.
inline long WriteShow(const std::string &path, const std::vector<std::string> &slots)
{
    const bool ownLinks = GetImLinkMgr() == nullptr;
    if (ownLinks && InitImageLinks() != kNoErr) return kErrMemory;
    std::vector<std::unique_ptr<CSeqElement>> made;
    CShowSlides table(CMemPool::Objects(), 0, 8, 1.0f);
    long rc = OpenSavedFile(CFileSp(path), "QELT", "Oshw");
    if (rc == kNoErr && !(GetSavedFile() && GetSavedFile()->IsOpen())) rc = kErrAccess;
    for (size_t i = 0; rc == kNoErr && i < slots.size(); ++i) {
        made.push_back(std::make_unique<CSeqElement>());
        if (!slots[i].empty()) rc = GetImLinkMgr()->AcquireOne(made.back()->link, CFileSp(slots[i]));
        if (rc == kNoErr && !table.Append(made.back().get())) rc = kErrMemory;
    }
    CShowSettings settings;
    CStack stack;
    CMemBlock image(CMemPool::Data());
    if (rc == kNoErr) rc = PushShowStream(stack, table, settings, 0, nullptr);
    if (rc == kNoErr) rc = MakeShowFileImage(stack, image);
    if (rc == kNoErr) rc = RewriteFile(*GetSavedFile(), image, "QELT", "Oshw");
    made.clear();
    CloseSavedFile();
    if (ownLinks) TermImageLinks();
    return rc;
}

} // namespace webshow
