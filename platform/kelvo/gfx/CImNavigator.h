// Direct access to a picture's pixel rows, holding the picture's memory while it exists.
#pragma once

#include "kelvo/gfx/CImage.h"

#include <cstdint>

class CImNavigator {
public:
    using ErrorProc = void (*)(long code, void *data);

    // area: the part to walk, clipped to the picture; none means the whole picture. The flags (1, 0) ask for
    // write access, which every navigator has here. Error() is 9 when the memory cannot be reached.
    CImNavigator(CImage *picture, const CiRect *area = nullptr, int access = 1, int flags = 0,
                 ErrorProc onError = nullptr);
    ~CImNavigator();
    CImNavigator(const CImNavigator &) = delete;
    CImNavigator &operator=(const CImNavigator &) = delete;

    long Error() const { return error_; }
    bool IsValid() const { return error_ == 0; }
    uint32_t *FirstPixel() const { return first_; }
    int32_t RowBytes() const { return rowBytes_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    uint32_t *Row(int32_t y) const
    {
        return reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(first_) + intptr_t(y) * rowBytes_);
    }

private:
    CImage *picture_ = nullptr;
    bool held_ = false;
    long error_ = 0;
    uint32_t *first_ = nullptr;
    int32_t rowBytes_ = 0, width_ = 0, height_ = 0;
};
