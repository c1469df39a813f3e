/*
 * Draws the text into a cleared picture of the rectangle's size and hands that to a new image
 * element, which the caller receives.
 */
#include "shell/kit/NewTextImageElement.h"

#include "kelvo/gfx/CImage.h"
#include "kelvo/ui/CFoStyle.h"
#include "kelvo/ui/CImElement.h"

#include <algorithm>
#include <memory>

CImElement *NewTextImageElement(const char *text, const CiRect &rect, float originX, float originY,
                                CFoStyle *style, const uint32_t *rgb, float opacity)
{
    auto picture = std::make_unique<CImage>(std::max(0, rect.Width()), std::max(0, rect.Height()));
    if (!picture->IsValid()) return nullptr;
    picture->SetIVs(0);
    picture->usesAlpha = true;
    if (style && text && *text) {
        uint8_t keep = style->colour.a;
        // Opacity is clamped first, so 0.5 gives 127 and 2 gives 255; the caller's style gets its
        // own alpha back after drawing.
        style->colour.a = uint8_t(std::clamp(opacity, 0.0f, 1.0f) * 255.0f);
        style->Draw(*picture, text, C2iVector{int32_t(originX), int32_t(originY)});
        style->colour.a = keep;
    }
    if (rgb) picture->SetIVsRGB(*rgb);
    auto *element = new CImElement(std::string(), rect);
    // Released, or the unique_ptr would delete the picture on return.
    element->SetImage(picture.release(), 0, 1, 1, 1, 0);
    element->SetUserData(3, 1);
    return element;
}
