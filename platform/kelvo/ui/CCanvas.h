// A window on the desktop: a rectangle in desktop co-ordinates, a back buffer and the root of an element tree.
//
// Elements paint into the back buffer; the screen compositor (CScreen) puts every shown canvas into one
// screen picture in z-order and presents it. Blits through DrawingDest() bypass the back buffer and are
// presented at once. Canvas co-ordinates have (0, 0) at the canvas's top-left corner.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/core/KelvoEvents.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/ui/CElement.h"

#include <cstdint>
#include <memory>

class CCanvas : public CBaseObject {
public:
    // a, b and c are the framework's creation values, kept for nobody; no colour means opaque black.
    explicit CCanvas(const CiRect &desktopRect, int32_t a = 1, uint32_t b = 0x80000000, uint32_t c = 0x3fffffff,
                     const CImVector *colour = nullptr);
    ~CCanvas() override;
    CCanvas(const CCanvas &) = delete;
    CCanvas &operator=(const CCanvas &) = delete;

    long Show(int update = 1);
    long Hide(int update = 1);
    bool Visible() const { return shown_ != 0; }
    void ToFront();
    void MoveTo(C2iVector desktopTopLeft);
    // The canvas's rectangle on the desktop.
    const CiRect &Destination() const { return rect_; }
    int32_t Width() const { return rect_.Width(); }
    int32_t Height() const { return rect_.Height(); }

    // A press on the canvas that no element claimed; non-zero when handled.
    virtual long HandleButtonDown(const CPlatformEvent &event);
    // Paints the area (canvas co-ordinates; null is the whole canvas) into the back buffer and presents it.
    // Returns 26 when painted. The framework calls it for every area it wants repainted.
    virtual long Repaint(const CiRect *area);
    // Paints the background over the area (null: whole) and presents it.
    virtual void Erase(const CiRect *area);
    // Marks the area (null: whole) for the next repaint pass.
    virtual void Invalidate(const CiRect *area);
    // An element's redraw of an area: repainted at once when asked (or while the screen is held), else
    // marked for the next pass. While redraws are gathered every redraw is marked, and the last batch to
    // end repaints the marked area once.
    void Redraw(const CiRect &area, int now);
    void BeginGathering() { ++gathering_; }
    void EndGathering();

    // Where BlitToScreen and FillToScreen draw: the window itself. Valid while the canvas lives.
    void *DrawingDest() { return this; }
    void *DestWindow() { return this; }

    CElement *RootElement() { return root_.get(); }
    CImage &BackBuffer() { return back_; }
    const CImVector &Colour() const { return colour_; }
    void SetColour(const CImVector &c) { colour_ = c; }

    // Background, then the element tree, into the back buffer.
    void PaintArea(const CiRect &area);
    // The area composed into the screen and presented, unless the root's screen hold is raised.
    void PresentArea(const CiRect &area);
    // Repaints (and presents) what was invalidated.
    void RepaintInvalid();
    bool HasInvalid() const { return !invalid_.IsEmpty(); }
    bool ScreenHeld() const { return root_ && root_->ScreenHold() != 0; }

protected:
    // The background under the elements; the canvas's colour unless a subclass shows something else.
    virtual void PaintBackground(const CiRect &area);

private:
    CiRect rect_;
    CImVector colour_{255, 0, 0, 0};
    CImage back_;
    std::unique_ptr<CElement> root_;
    CiRect invalid_;
    CiRect unpresented_;
    uint32_t gathering_ = 0;
    uint8_t shown_ = 0;
};

// Gathers the redraws made on an element's canvas while it lives, so a loop that moves or restacks many
// elements paints their area once instead of once an element. The picture at the end is the same.
class CRedrawBatch {
public:
    explicit CRedrawBatch(CElement *within);
    ~CRedrawBatch();
    CRedrawBatch(const CRedrawBatch &) = delete;
    CRedrawBatch &operator=(const CRedrawBatch &) = delete;

private:
    CCanvas *canvas_ = nullptr;
};

// Copies the source rectangle of the picture straight onto the canvas's window at dstRect (canvas
// co-ordinates, same size; the smaller extent wins), past the back buffer, and presents it at once. A
// picture that is a view over that very place of the screen picture is only presented.
void BlitToScreen(void *dest, const CImage &image, const CiRect &srcRect, const CiRect &dstRect);
// Fills a rectangle (canvas co-ordinates) of the window with an opaque colour (0x00RRGGBB) at once.
void FillToScreen(void *dest, const CiRect &rect, uint32_t rgb);
