// What a layout page is made of in both programs: its text elements, the background made from its page
// file, drawing it still or at an animation time, and running its text animations full screen.
//
// Each program's layout page derives from its own page base and from this one, and says how its page
// file is found and opened (OpenArchive), where a background the file does not hold comes from
// (MakeUnstoredBackground) and how a frame reaches the screen (BlitToDestination). Everything else is
// this code, in both programs.
#pragma once

#include "engine/common/ShowPageFile.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/io/CFileSp.h"

#include <cstdint>

class CElem;
class CImArchive;

// A page's stored background colour word as the pixel value it is.
CImVector ShowPageColour(uint32_t word);

class CLayoutPageBody {
public:
    // The text animation's length: elapsed microseconds times this (5 s).
    static constexpr float kAnimationRate = 2.0000000233721948e-07f;

    CLayoutPageBody(const CImVector &colour, int32_t width, int32_t height);
    // Deletes the elements and the made background.
    virtual ~CLayoutPageBody();
    CLayoutPageBody(const CLayoutPageBody &) = delete;
    CLayoutPageBody &operator=(const CLayoutPageBody &) = delete;

    // The page file as this program finds it, opened as an archive that the caller deletes. On success
    // the file found becomes the page file (pageFile, hasFile). The program's code otherwise.
    virtual long OpenArchive(CImArchive *&archive, const CFileSp &spec, long permission) = 0;

    // The element table could be made.
    bool TableMade() const { return elements_.IsValid(); }

    // Reads the header and the elements once (nothing while the elements are loaded), scaled by (sx, sy).
    long ReadArchive(CImArchive &archive, uint8_t resolveFonts, uint8_t readGlyphs, float sx, float sy);

    // Elements; the table owns them.
    CElem *GetElement(long index) const;
    long ElementCount() const { return long(elements_.Count()); }
    long AppendElement(CElem *element);
    long DeleteElement(CElem *element);
    // Takes the element out of the table without deleting it: it is the caller's now.
    void RemoveElement(CElem *element);
    long DeleteAllElements();
    void ReleaseElements();
    long SetElementMarks();
    long ToggleElementMarks();

    // The page-sized background from the file's picture item (resampled when it is not page-sized).
    long LoadBackgroundItem();
    // The made background: from the file's item, else what the program makes; none leaves the colour.
    long EnsureBackground();

    // Drawing and playback: the page base's operations of both programs come here.
    // Reads the bound file with the read permission at the page's scale.
    long Prepare();
    long Release();
    int CountInAnimations() const;
    int CountOutAnimations() const;
    // The page at animation time t, every element through its animator; prepares the page itself.
    long Render(CImage *output, float t, bool in);
    // The page without animation, every element drawing itself.
    long DrawStatic(CImage *output);
    // Runs the text animations to their end (or a mouse press), blitting to the destination at position.
    long Animate(CImage *output, void *destination, C2iVector *position, bool in);

    CImVector backgroundColour;
    int32_t width, height;
    float progress = 0.0f;
    CFileSp pageFile;
    uint8_t hasFile = 0;
    int32_t backgroundId = 0;
    CImage *madeBackground = nullptr;
    uint8_t madeByPage = 0;
    C22Matrix matrix;
    CFileSp boundFile;
    long readPermission = 1;
    uint8_t resolveFonts = 0;
    uint8_t readGlyphs = 1;
    uint8_t elementsLoaded = 0;

protected:
    // Puts the source rectangle of the picture on the screen's drawing destination at the destination
    // rectangle (the program's interface layer does it; this library has none).
    virtual void BlitToDestination(void *destination, const CImage &picture, const CiRect &from,
                                   const CiRect &to) = 0;
    // A background when the file holds none (the authoring program's linked picture). 0 leaves the
    // page on its colour.
    virtual long MakeUnstoredBackground() { return 0; }

    // The area of the output filled from the made background, or with the colour where there is none.
    void FillFromBackground(CImage &output, const CiRect &area);
    void DeleteMadeBackground();

    CElemTable elements_;

private:
    long AnimationFrames(CImage *output, void *destination, const C2iVector &position, bool in,
                         CDynTable<CiRect> &dirty);
};
