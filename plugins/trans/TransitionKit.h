// What the shipped transitions share: the update table, the common picture area and whole-frame copies.
#pragma once

#include "kelvo/gfx/CImage.h"
#include "vorn/plugin/PlugInExport.h"

#include <algorithm>
#include <cstring>
#include <new>

class CKitTransition : public CBaseTransition {
public:
    CKitTransition(CImage *output_, CImage *from_, CImage *to_, float seconds)
        : CBaseTransition(output_, from_, to_, seconds) {
        if (!output || !from || !to) return;
        width_ = std::min({output->Width(), from->Width(), to->Width()});
        height_ = std::min({output->Height(), from->Height(), to->Height()});
        updates = new (std::nothrow) CTransUpdateTable(CMemPool::Data(), 4, 4, 1.0f);
        if (updates && updates->IsValid()) valid = 1;
    }
    ~CKitTransition() override { delete updates; }

protected:
    // The area all three pictures share; the frame is drawn there only.
    CiRect Area() const { return CiRect(0, 0, height_, width_); }

    void ListArea(const CiRect &r) {
        updates->Clear();
        if (r.IsEmpty()) return;
        updates->Append(STransUpdate{STransUpdate::kOutput, r, r, 0});
    }

    void CopyRows(const CImage &source, int32_t top, int32_t bottom, int32_t left, int32_t right) {
        if (&source == output || right <= left) return;
        for (int32_t y = top; y < bottom; ++y)
            std::memcpy(&output->At(left, y), source.Row(y) + left, size_t(right - left) * 4);
    }
    void CopyWhole(const CImage &source) { CopyRows(source, 0, height_, 0, width_); }

    int32_t width_ = 0, height_ = 0;
};

// t outside 0 .. 1 (the host may pass a little over 1) or not a number reads as its nearest end.
inline float ClampTime(float t) {
    if (!(t > 0.0f)) return 0.0f;
    return t < 1.0f ? t : 1.0f;
}
