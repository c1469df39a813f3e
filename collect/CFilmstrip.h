// A filmstrip: a view of frames over the shared slide table, with the queries and edits on that table
// that the rest of the program uses. The sequence strip and the big filmstrip derive from it.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/core/KelvoEvents.h"
#include "kelvo/gfx/CImage.h"

#include <cstdint>
#include <string>

class CElement;
class CImElement;
class CResourceEnv;
struct CDragRecord;
class CSeqElement;

using CSlideTable = CDynTable<CSeqElement *>;

// A slide table as the strips make them: 8 slots, step 8, growth 1.0, from the objects pool.
CSlideTable *NewSlideTable();

class CFilmstrip : public CBaseObject {
public:
    // Press and hold, drag start, auto-scroll zone, and the big filmstrip's frame pitch.
    static constexpr int64_t kHoldMs = 300;
    static constexpr int32_t kDragStart = 6;
    static constexpr int32_t kScrollZone = 10;
    static constexpr int64_t kFirstIntervalMs = 500;
    static constexpr double kIntervalFactor = 0.75;
    static constexpr int32_t kFramePitch = 96;
    static constexpr long kDragPriority = 5243024;

    CFilmstrip(CElement *container, CSlideTable *slides, CSlideTable *undoCopy);
    ~CFilmstrip() override;
    CFilmstrip(const CFilmstrip &) = delete;
    CFilmstrip &operator=(const CFilmstrip &) = delete;

    // Slot order matters to nobody here, but it is kept as the strips declare it.
    virtual long ScrollLeftBy(long n);
    virtual long ScrollRightBy(long n);
    virtual long ScrollBackOne();
    virtual long ScrollForwardOne();
    // Follows the pointer from the press point (desktop) until the release; position is the insertion
    // place under the pointer at the end, -1 for none.
    virtual long DragFrameLoop(long &position, CElement *dragElement, C2iVector pressPoint);
    virtual long GlueHover(long &position, C2iVector desktopPoint);
    virtual long HideGlue();
    // The big filmstrip's elements under root's "filmstrips", its callbacks hooked; 14 for a missing one.
    virtual long BuildElements(CElement *root);
    // The big filmstrip's frames for the canvas width, with their thumbnails. 0, 9 or 14.
    virtual long BuildFrames();
    virtual long BuildThumbs();
    virtual long SequenceChanged();
    virtual long HeldArrowLeft();
    virtual long HeldArrowRight();
    // The drop handler of both containers: pebbles dropped on the strip join the sequence. Anything else,
    // or a drop outside the container, changes nothing.
    virtual long DropOnStrip(CElement *element, CElement **dropElement, C2iVector point, CDragRecord &record);
    virtual long RepaintIfFlagged();
    virtual long DeselectAllOnClick();
    // A press on a frame's thumb container: a click when released within the hold time, else a drag.
    virtual long PressOnFrame(CElement *thumbContainer, C2iVector local, const CPlatformEvent &event);
    virtual long DrawFrameBadges(CElement *frame);
    virtual long RenderThumb(CElement *thumbContainer, int32_t skip, CImage &dest);

    // Queries on the table; they never fail.
    long CountUsedSlides() const;
    long LastUsedIndex() const;
    long FirstSelectedIndex() const;
    long SlotCount() const { return slides ? long(slides->Count()) : 0; }
    CSeqElement *SlideAt(long index) const;
    // First visible index + the element's position (user data slot 0).
    long SlotIndexOf(const CElement *element) const;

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

    // Clicks on a frame (shift: range, control: toggle). 6 for a slot beyond the last used one + 1.
    long ClickOnFrame(CElement *frame);
    long SelectRange(long index);
    long ToggleSelected(long index);
    // Moves the slide at source to target (lowered by one when it lay after the source); a target at or
    // past the count appends. 0 or 9.
    long MoveSlide(long &target, long source);
    // Frame numbers of the big filmstrip; nothing while they are hidden.
    long UpdateFrameNumber(long frame, uint8_t redraw);
    long RewriteFrameNumbers(uint8_t redraw);
    long HideFrameNumbers(uint8_t hide, uint8_t redraw);
    // The filmstrip edit menu over the reset button.
    long OpenEditMenu(CElement *resetButton);

    // Undo of whole-table edits.
    long SaveUndoSnapshot();
    // False when the copy could not be made; the pending sequence step is then cleared.
    bool SnapshotToUndoCopy();
    void DropUndoCopy();

    long FrameCount() const { return frames ? long(frames->Count()) : 0; }
    CElement *Frame(long position) const;
    CSlideTable *Slides() const { return slides; }
    CSlideTable *UndoCopy() const { return undoCopy; }
    void SetTables(CSlideTable *table, CSlideTable *copy) { slides = table; undoCopy = copy; }

    // One for the program: set while a held arrow or a drag's auto-scroll runs on the big filmstrip.
    static uint8_t FrameNumbersHidden();
    // Slides drawn into thumbnails so far (the benchmark and the tests count them).
    static long ThumbnailsRendered();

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
    // The refresh after the first visible index changed: counters, frame numbers, the hook, the frames.
    void AfterScroll();
    // Waits up to ms while the button is down and the drag element, following the pointer, stays in its
    // auto-scroll zone (the right one or the left one).
    void AutoScrollWait(int64_t ms, CElement *dragElement, int32_t startX, C2iVector pressPoint, bool right);
    long HeldArrowLoop(bool right);
    long MakeFrame(int32_t k, CResourceEnv *env);
    long HookFrame(CElement *frame, long position);
};

// Middle frames of the big filmstrip for a canvas width: (width - 340) / 96, made odd, at least 1.
int32_t BigFilmstripFrames(int32_t canvasWidth);
// The width of the canvas the container is on (the desktop's without one).
int32_t StripCanvasWidth(CElement *container);
// A strip container's new width through its positioner; it keeps its top-left corner.
void SetStripContainerWidth(CElement *container, int32_t width);

// The arrows' hover rule: opacity 0.6 while the point is inside the element, the application can be
// activated and active holds, else 0.3; set only when it differs. Works on image and text elements.
long ArrowHover(CElement *arrow, C2iVector localPoint, bool active);

// The big filmstrip over the two tables, on "filmstrip container" under the sequence strip's root; the
// room element is not used. 14 for a missing element, 9 without memory, else the failing step's code; a
// failed strip is deleted and the global stays null.
long CreateBigFilmstrip(CElement *room, CSlideTable *slides, CSlideTable *undoCopy);
long DestroyBigFilmstrip();

// The projector's play: the sequence through play (the show player) with the menu bar off meanwhile; a
// play out of memory (9) tells application string 148, another failure the problem the play names. The
// play's result.
long PlayFromProjector(long (*play)(uint8_t loop, uint8_t waitForKey, std::string *problem));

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
