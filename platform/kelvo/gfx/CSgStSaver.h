// Keeps a picture's origin and active area and puts them back at the end of the scope.
#pragma once

#include "kelvo/gfx/CImage.h"

class CSgStSaver {
public:
    explicit CSgStSaver(CImage *picture) : picture_(picture)
    {
        if (picture_) {
            origin_ = picture_->origin;
            active_ = picture_->ActiveArea();
        }
    }
    explicit CSgStSaver(CImage &picture) : CSgStSaver(&picture) {}
    ~CSgStSaver()
    {
        if (picture_) {
            picture_->origin = origin_;
            picture_->SetActiveArea(active_);
        }
    }
    CSgStSaver(const CSgStSaver &) = delete;
    CSgStSaver &operator=(const CSgStSaver &) = delete;

private:
    CImage *picture_;
    C2iVector origin_;
    CiRect active_;
};

// The picture-level name of the same guard.
using CImStSaver = CSgStSaver;
