// A filmstrip: a view of frames over the shared slide table, with the queries and edits on that table
// that the rest of the program uses. The sequence strip and the big filmstrip derive from it.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/core/KelvoEvents.h"
#include "kelvo/gfx/CImage.h"

#include <cstdint>

class CElement;
class CImElement;
class CSeqElement;

using CSlideTable = CDynTable<CSeqElement *>;

// A slide table as the strips make them: 8 slots, step 8, growth 1.0, from the objects pool.
CSlideTable *NewSlideTable();

class CFilmstrip : public CBaseObject {
public:
    CFilmstrip(CElement *container, CSlideTable *slides, CSlideTable *undoCopy);
    ~CFilmstrip() override;
    CFilmstrip(const CFilmstrip &) = delete;
    CFilmstrip &operator=(const CFilmstrip &) = delete;

    // Slot order matters to nobody here, but it is kept as the strips declare it.
    virtual long ScrollLeftBy(long n);
    virtual long ScrollRightBy(long n);
    virtual long ScrollBackOne();
    virtual long ScrollForwardOne();
    virtual long DragFrameLoop();
    virtual long GlueHover(long &position, C2iVector desktopPoint);
    virtual long HideGlue();
    virtual long BuildElements(CElement *root);
    virtual long BuildFrames();
    virtual long BuildThumbs();
    virtual long SequenceChanged();
    virtual long HeldArrowLeft();
    virtual long HeldArrowRight();
    virtual long DropOnStrip();
    virtual long RepaintIfFlagged();
    virtual long DeselectAllOnClick();
    virtual long PressOnFrame(CElement *frame, C2iVector local, const CPlatformEvent &event);
    virtual long DrawFrameBadges(CElement *frame);
    virtual long RenderThumb(CElement *thumbContainer, int32_t skip, CImage &dest);

    // Queries on the table; they never fail.
    long CountUsedSlides() const;
    long LastUsedIndex() const;
    long FirstSelectedIndex() const;
    long SlotCount() const { return slides ? long(slides->Count()) : 0; }
    CSeqElement *SlideAt(long index) const;

    long ClearSelection(uint8_t repaint);
    // The slide at index becomes the hot slide, selected while it is hot; the hot slide before it goes back
    // to unselected unless it was selected already. A negative index only lets the old one go. Frames
    // with a highlight picture show it on the hot slide's frame.
    long SetHotSlide(long index);
    long RedrawNow();
    long RedrawSlide(const CSeqElement *slide);
    long RedrawIndex(long index);
    // Index -1, or at or past the count, appends. 9 when no record or no room; refresh is flagged anyway.
    long InsertSlide(CImage *image, long index);
    // A new show: exactly 32 empty slots, changed flag set, no hot slide. The undo copy is left alone.
    long ResetSlots();
    long ScrollTo(long index);
    long MaxFirstVisible() const;
    long UpdateCounters();
    long BlitThumb(C2iVector desktopPoint, CImage &image);

    // Undo of whole-table edits.
    long SaveUndoSnapshot();
    // False when the copy could not be made; the pending sequence step is then cleared.
    bool SnapshotToUndoCopy();
    void DropUndoCopy();

    long FrameCount() const { return frames ? long(frames->Count()) : 0; }
    CSlideTable *Slides() const { return slides; }
    CSlideTable *UndoCopy() const { return undoCopy; }
    void SetTables(CSlideTable *table, CSlideTable *copy) { slides = table; undoCopy = copy; }

    CElement *rootElement = nullptr;
    CElement *container = nullptr;
    CElement *leftArrow = nullptr;
    CElement *fastLeft = nullptr;
    CElement *leftFrame = nullptr;
    CElement *leftThumbContainer = nullptr;
    CElement *rightFrame = nullptr;
    CElement *rightThumbContainer = nullptr;
    CElement *fastRight = nullptr;
    CElement *rightArrow = nullptr;
    CElement *resetButton = nullptr;
    CElement *projector = nullptr;
    CElement *dragElement = nullptr;
    uint8_t refreshPending = 0;
    uint8_t changed = 0;
    int32_t highlightedFrame = -1;

protected:
    CSlideTable *slides = nullptr;

public:
    int32_t firstVisible = 0;
    int32_t selectionAnchor = -1;
    CDynTable<CElement *> *frames = nullptr;
    CDynTable<CImage *> *thumbs = nullptr;

protected:
    CSlideTable *undoCopy = nullptr;
    void InvalidateFrames();
};

// The hot slide, one for the program: the slide and whether it was selected before it became hot.
struct CHotSlide {
    CSeqElement *slide = nullptr;
    uint8_t wasSelected = 0;
};
CHotSlide &HotSlide();
void ClearHotSlide();

// The big filmstrip, null until the seq room or the animate room is first entered.
CFilmstrip *GetFilmstrip();
void SetFilmstrip(CFilmstrip *strip);

// Deletes every record of the table that carries the unshared mark; the table keeps its pointers.
void DeleteUnsharedSlides(CSlideTable *table);
// Deletes every record of the table and empties it.
void DeleteAllSlides(CSlideTable *table);
