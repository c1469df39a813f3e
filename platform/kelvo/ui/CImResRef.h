// An image resource by number, loaded from an environment into a picture of its own.
#pragma once

#include "kelvo/gfx/CImage.h"

#include <cstdint>

class CResourceEnv;

enum : uint32_t { kCImageResType = 2 };

class CImResRef {
public:
    // Error(): 0; 13 environment not valid; 14 no such image or not kind 2; 2 a damaged file; 9 memory.
    CImResRef(CResourceEnv *env, int32_t number, uint32_t kind = kCImageResType);

    long Error() const { return err_; }
    // Null unless Error() is 0.
    CImage *Image() { return err_ ? nullptr : &image_; }
    // Resident already: a no-op.
    long MakeResident() { return err_; }

private:
    CImage image_;
    long err_ = 0;
};
