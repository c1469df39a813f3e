// A canvas that shows its own picture under its elements.
#pragma once

#include "kelvo/ui/CCanvas.h"

class CImCanvas : public CCanvas {
public:
    using CCanvas::CCanvas;

    // The picture is shown from the canvas's top-left corner; the caller keeps and deletes it.
    long SetImage(CImage *image, int a = 0, int b = 1, int c = 1);
    CImage *Image() { return image_; }

protected:
    void PaintBackground(const CiRect &area) override;

private:
    CImage *image_ = nullptr;
};
