// A container element: holds children and may fill its rectangle with a colour.
#pragma once

#include "kelvo/ui/CElement.h"

class CCoElement : public CElement {
public:
    enum : uint32_t { kIdentity = 0x636f656c };  // 'coel'

    explicit CCoElement(const std::string &name = std::string(), const CiRect &rect = CiRect()) : CElement(name, rect) {}
    uint32_t Identity() const override { return kIdentity; }

    // A fill with alpha 0 (the default) draws nothing; other fills are drawn opaque.
    void SetFillColor(const CImVector &colour);
    const CImVector &FillColor() const { return fill_; }

    bool OpaqueArea(CiRect &local) const override;

    // A container made from the named resource of env, with its children; null with err_ 13 or 14.
    static CCoElement *CreateFromRes(const std::string &name, CResourceEnv *env);

protected:
    void DrawContent(CImage &dest, const CiRect &clip, C2iVector origin) override;

private:
    CImVector fill_;
};
