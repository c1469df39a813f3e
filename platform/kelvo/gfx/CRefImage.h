// A picture shared between several users: refCount counts the users beyond the first (0 = one user).
#pragma once

#include "kelvo/gfx/CImage.h"

#include <cstdint>

class CRefImage : public CImage {
public:
    CRefImage() = default;
    CRefImage(int32_t width, int32_t height) : CImage(width, height) {}
    CRefImage(int32_t width, int32_t height, CSpoolSys *spool) : CImage(width, height, spool) {}
    explicit CRefImage(const CImCreation &creation) : CImage(creation) {}

    int32_t refCount = 0;
};
