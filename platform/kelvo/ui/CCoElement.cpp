/*
 * Fills a container's rectangle with one colour, leaving out pixels the current draw mask hides,
 * and reports that rectangle as opaque so that siblings beneath can be skipped.
 */
#include "kelvo/ui/CCoElement.h"

#include "kelvo/ui/CChildIndex.h"

#include "kelvo/ui/UiError.h"
#include "kelvo/ui/CResBuilder.h"

void CCoElement::SetFillColor(const CImVector &colour)
{
    fill_ = colour;
    if (Shown()) Invalidated(0);
}

void CCoElement::DrawContent(CImage &dest, const CiRect &clip, C2iVector)
{
    if (fill_.a == 0) return;
    uint32_t word = 0xFF000000u | (fill_.Word() & 0xFFFFFF);
    const CDrawMask *mask = CDrawMask::Current();
    for (int32_t y = clip.top; y < clip.bottom; ++y)
        for (int32_t x = clip.left; x < clip.right; ++x)
            if (!mask || !mask->Hidden(x, y)) dest.At(x, y) = word;
}

bool CCoElement::OpaqueArea(CiRect &local) const
{
    // A paint handler runs instead of DrawContent, so the fill cannot be promised then.
    if (fill_.a == 0 || PaintHandler()) return false;
    local = LocalLocation();
    return true;
}

CCoElement *CCoElement::CreateFromRes(const std::string &name, CResourceEnv *env)
{
    CElement *made = nullptr;
    if (CResBuilder::CreateNamed(env, name, made) != kNoErr) return nullptr;
    if (auto *co = dynamic_cast<CCoElement *>(made)) return co;
    // The resource built some other kind of element, which nobody else owns yet.
    delete made;
    UiFail(kErrNotFound);
    return nullptr;
}
