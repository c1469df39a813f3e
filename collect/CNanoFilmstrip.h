// The sequence strip: owner of the show being edited (slide table, undo copy, file identity, settings),
// drawn as a row of small cells with a current-slide indicator, at the foot of the seq and animate rooms.
#pragma once

#include "collect/CFilmstrip.h"
#include "kelvo/io/CFileSp.h"
#include "kelvo/ui/CElement.h"

#include <cstdint>

class CImLink;
class CPebbleInfo;

class CNanoFilmstrip : public CFilmstrip {
public:
    static constexpr int32_t kMinCellWidth = 8;
    static constexpr long kCreatedSlots = 60;
    static constexpr long kResetSlots = 32;

    CNanoFilmstrip(CElement *container, CSlideTable *slides, CSlideTable *undoCopy);
    ~CNanoFilmstrip() override;

    long ScrollBackOne() override;
    long ScrollForwardOne() override;
    long GlueHover(long &position, C2iVector desktopPoint) override;
    long HideGlue() override;
    long BuildElements(CElement *root) override;
    long BuildFrames() override;
    long BuildThumbs() override;
    long HeldArrowLeft() override;
    long HeldArrowRight() override;
    long PressOnFrame(CElement *frame, C2iVector local, const CPlatformEvent &event) override;

    // The current slide follows the indicator's position; with an empty table it is 0 and the slide
    // queries give null.
    long CurrentIndex() const;
    CSeqElement *CurrentSlide() const;
    CSeqElement *PreviousSlide() const;
    CSeqElement *NextSlide() const;
    long CountUsedBeforeCurrent() const;
    // Point in the container's co-ordinates. 0, or 6 when no cell showing a slot holds it.
    long SlideAtPoint(CSeqElement *&slide, long &index, int32_t x, int32_t y) const;

    void SetCurrentIndex(long index);
    void MoveCurrentToward(long index);
    long StepCurrent(uint8_t forward, uint8_t allowOnePast);
    void GoToFirst();
    void GoToLast();
    void SyncBigFilmstrip();

    long InsertEmptySlides(long n);
    static long NewSlideRecord(CSeqElement *&slide, CImage *cachedImage);
    long DropPebble(long &added, long index, const CPebbleInfo *info, CImage *image, uint8_t refresh);
    long DropPebble(long &added, long index, int32_t kind, CImLink *link, CImage *image, uint8_t refresh);
    long InsertNewPage(uint32_t colour, long index);
    long DuplicateSlide(CSeqElement *slide);
    long DeleteSelectedSlides();
    // Empties the sequence for a new show: discards the pending undo step first.
    void ClearSequence();

    long Show(int redraw, uint8_t animated);
    long Hide(int redraw, uint8_t animated);
    long MoveNanoFilmstrip(CElement *newParent);

    void SetShowFile(const CFileSp &spec);
    void ResetShowFile();

    // The cells' press handler, kept for the cells built later too; null puts the strip's own back. A room
    // that must not let frames be selected or dragged puts its own here while it is shown.
    CElButtonProc FramePressHandler() const;
    void SetFramePressHandler(CElButtonProc handler);

    // Indicator drag: the indicator's button handler.
    long DragIndicator(CElement *indicator, C2iVector local, const CPlatformEvent &event);
    // The container's Delete and Backspace keys.
    long DeleteKey(int32_t virtualKey);

    // Where the indicator sits over the first cell.
    int32_t BaseX() const;
    int32_t CellCount() const { return int32_t(FrameCount()); }

    CElement *leftBase = nullptr;
    CElement *rightBase = nullptr;
    CElement *nanoLeftArrow = nullptr;
    CElement *nanoRightArrow = nullptr;
    CElement *glue = nullptr;
    CElement *indicator = nullptr;
    CElement *centerBase = nullptr;
    CFileSp showFile;
    uint8_t untitled = 1;
    uint8_t standAlone = 0;
    // Copied from the stand-alone flag by each save.
    uint8_t standAloneSaved = 0;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    int32_t maxCellWidth = 0;
    int32_t templateFrameHeight = 0;
    int32_t minCellWidth = kMinCellWidth;
    int32_t pageCounter = 0;
    float delay = 2.0f;
    uint8_t clickToAdvance = 1;
    uint8_t loop = 0;
    uint8_t settingsKnown = 0;
    CDynTable<CFileSp> *rememberedFolders = nullptr;

private:
    CElButtonProc framePress_ = nullptr;
    long MakeCell(int32_t i, int32_t x);
    long HeldArrow(bool right);
    void ScrollRepaint(long cell);
    void AfterDelete();
};

// The sequence strip, or null before CreateNanoFilmstrip and after DestroyNanoFilmstrip.
CNanoFilmstrip *NanoFilmstrip();
// Below "filmstrips|nano filmstrip container" of root, hidden, with 60 empty slots. 14 missing elements,
// 9 no memory, or the failing step's code; a failed strip is deleted and the global stays null.
long CreateNanoFilmstrip(CElement *root);
long DestroyNanoFilmstrip();

// What the shell asks of the sequence: used slides, the changed flag.
long SequenceUsedSlides();
bool SequenceChangedFlag();
void SetSequenceChangedFlag();
