// The screen compositor: every shown canvas, back to front, composed into one picture of the desktop's size.
//
// With a back end running the picture is presented through CBackend::Present; without one it is still
// composed, at the fallback desktop size, so tests can read it.
#pragma once

#include "kelvo/core/Geometry.h"
#include "kelvo/gfx/CImage.h"

#include <cstdint>
#include <vector>

class CCanvas;

class CScreen {
public:
    static CScreen &Get();

    // The back end's desktop, or the fallback (0, 0)-(768, 1024) when none runs.
    CiRect Desktop() const;
    static void SetFallbackDesktop(const CiRect &rect);

    void Add(CCanvas *canvas);
    void Remove(CCanvas *canvas);
    void ToFront(CCanvas *canvas);
    // Back to front.
    const std::vector<CCanvas *> &Canvases() const { return canvases_; }
    bool Contains(const CCanvas *canvas) const;

    // Composes the area (desktop co-ordinates) from the canvases' back buffers and presents it.
    void ComposeAndPresent(const CiRect &desktopArea);
    // Presents the area of the screen picture as it stands (after a blit into it).
    void PresentOnly(const CiRect &desktopArea);
    // The composed screen; pixel (0, 0) is the desktop's top-left corner. With a back end running it is
    // the back end's kept frame, so what is composed there is presented without a further copy.
    CImage &Picture();
    uint64_t PresentCount() const { return presents_; }

private:
    void Fit();
    CImage &Target();

    std::vector<CCanvas *> canvases_;
    CImage picture_;
    CiRect pictureDesk_;
    uint64_t presents_ = 0;
};
