/*
 * Shows a window of frames over a table of slides, where frame p stands for slot firstVisible + p.
 * Selection and hot slide changes are written into the slide records and then redrawn on both the
 * big and the nano strip, since either may show the slot. InsertSlide and ResetSlots only raise
 * refreshPending, which RepaintIfFlagged later turns into a repaint. Undo keeps a second table of
 * pointers to the same records, and unsharedMark on a record decides whether dropping that table
 * deletes it.
 */
#include "collect/CFilmstrip.h"

#include "collect/CNanoFilmstrip.h"
#include "collect/CollectSeams.h"
#include "collect/SequenceUndo.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CElement.h"
#include "kelvo/ui/CImElement.h"

#include <algorithm>

namespace {

CHotSlide g_hot;
CFilmstrip *g_bigFilmstrip = nullptr;

// IsLive gets the bare pointer first, so no method is called on an element that is no longer live.
bool Live(CElement *e) { return e && CElement::IsLive(e) && e->IsValid(); }

} // namespace

CSlideTable *NewSlideTable()
{
    auto *table = new (std::nothrow) CSlideTable(CMemPool::Objects(), 8, 8, 1.0f);
    if (table && !table->IsValid()) {
        delete table;
        return nullptr;
    }
    return table;
}

CHotSlide &HotSlide() { return g_hot; }
void ClearHotSlide() { g_hot = CHotSlide(); }

CFilmstrip *GetFilmstrip() { return g_bigFilmstrip; }
void SetFilmstrip(CFilmstrip *strip) { g_bigFilmstrip = strip; }

// Deleted entries become null and the table keeps its length, so callers clear it or skip nulls
// afterwards.
void DeleteUnsharedSlides(CSlideTable *table)
{
    if (!table) return;
    for (size_t i = 0; i < table->Count(); ++i) {
        CSeqElement *&slide = (*table)[i];
        if (slide && slide->unsharedMark) {
            delete slide;
            slide = nullptr;
        }
    }
}

void DeleteAllSlides(CSlideTable *table)
{
    if (!table) return;
    for (size_t i = 0; i < table->Count(); ++i) delete (*table)[i];
    table->Clear();
}

CFilmstrip::CFilmstrip(CElement *container_, CSlideTable *slides_, CSlideTable *undoCopy_)
    : container(container_), slides(slides_)
{
    frames = new (std::nothrow) CDynTable<CElement *>(CMemPool::Objects(), 8, 8, 1.0f);
    thumbs = new (std::nothrow) CDynTable<CImage *>(CMemPool::Objects(), 8, 8, 1.0f);
    // valid is set only when both tables are usable, so callers check IsValid after construction;
    // otherwise undoCopy stays null.
    if (frames && frames->IsValid() && thumbs && thumbs->IsValid()) {
        undoCopy = undoCopy_;
        valid = 1;
    }
}

// The strip owns the two tables and the thumbnail images. The frame elements and both slide tables
// are left untouched.
CFilmstrip::~CFilmstrip()
{
    delete frames;
    frames = nullptr;
    if (thumbs) {
        for (size_t i = 0; i < thumbs->Count(); ++i) delete (*thumbs)[i];
        delete thumbs;
        thumbs = nullptr;
    }
    valid = 0;
}

long CFilmstrip::BuildThumbs() { return 0; }
long CFilmstrip::SequenceChanged() { return 0; }


long CFilmstrip::RepaintIfFlagged()
{
    if (!refreshPending) return 0;
    CNanoFilmstrip *nano = NanoFilmstrip();
    if (nano && nano->IsValid()) {
        if (Live(nano->container)) nano->container->Invalidated(1);
        // Until a valid nano strip exists the flag stays raised, so the repaint is postponed, not
        // lost.
        refreshPending = 0;
    }
    return 0;
}





// ---- queries

CSeqElement *CFilmstrip::SlideAt(long index) const
{
    if (!slides || index < 0 || index >= long(slides->Count())) return nullptr;
    return (*slides)[size_t(index)];
}

long CFilmstrip::CountUsedSlides() const
{
    long n = 0;
    for (long i = 0; i < SlotCount(); ++i)
        if (CSeqElement *s = SlideAt(i); s && s->ImageLink()) ++n;
    return n;
}

// Empty slots may lie between used ones: with pictures in slots 0 and 3 this gives 3, while
// CountUsedSlides gives 2.
long CFilmstrip::LastUsedIndex() const
{
    long last = -1;
    for (long i = 0; i < SlotCount(); ++i)
        if (CSeqElement *s = SlideAt(i); s && s->ImageLink()) last = i;
    return last;
}

long CFilmstrip::FirstSelectedIndex() const
{
    for (long i = 0; i < SlotCount(); ++i) {
        CSeqElement *s = SlideAt(i);
        if (s && (s->selectionState == 1 || s->selectionState == 2)) return i;
    }
    return -1;
}

long CFilmstrip::ClearSelection(uint8_t repaint)
{
    CFilmstrip *big = GetFilmstrip();
    CNanoFilmstrip *nano = NanoFilmstrip();
    for (long i = 0; i < SlotCount(); ++i) {
        CSeqElement *s = SlideAt(i);
        if (!s || s->selectionState == 0) continue;
        s->selectionState = 0;
        if (!repaint) continue;
        if (big) big->RedrawIndex(i);
        if (nano) nano->RedrawIndex(i);
    }
    // Range anchor and hot slide go too, as both describe a selection that no longer exists.
    selectionAnchor = -1;
    ClearHotSlide();
    return 0;
}

long CFilmstrip::SetHotSlide(long index)
{
    CFilmstrip *big = GetFilmstrip();
    CNanoFilmstrip *nano = NanoFilmstrip();
    auto redraw = [&](long i) {
        if (big) big->RedrawIndex(i);
        if (nano) nano->RedrawIndex(i);
    };
    CHotSlide &hot = HotSlide();
    // The old hot slide is released before the new one is read. If index names the same slide
    // again, wasSelected would otherwise take its temporary selection for a real one. The record
    // is written to only after its pointer is found in the table.
    if (hot.slide && !hot.wasSelected) {
        for (long i = 0; i < SlotCount(); ++i)
            if (SlideAt(i) == hot.slide) {
                hot.slide->selectionState = CSeqElement::kNotSelected;
                redraw(i);
            }
        ClearHotSlide();
    }
    if (index >= 0) {
        if (CSeqElement *slide = SlideAt(index)) {
            hot.slide = slide;
            hot.wasSelected = slide->selectionState == CSeqElement::kSelected ? 1 : 0;
            slide->selectionState = CSeqElement::kSelected;
            redraw(index);
        }
    }
    // Slot to frame position: with firstVisible 4 and 5 frames, index 6 gives frame 2, while index
    // 9 gives 5, which is out of view and becomes -1.
    long f = index - firstVisible;
    if (f < 0 || f >= FrameCount()) f = -1;
    if (f != highlightedFrame) {
        auto show = [&](long p, int32_t picture) {
            // Only frames with more than one picture can show the highlight: picture 1 is on,
            // picture 0 off. Position -1 yields no frame and is skipped.
            auto *frame = p >= 0 && p < FrameCount() ? dynamic_cast<CImElement *>((*frames)[size_t(p)]) : nullptr;
            if (Live(frame) && frame->ImageCount() > 1) frame->SetImage(picture, 0, 1, 1, 1);
        };
        show(highlightedFrame, 0);
        show(f, 1);
        highlightedFrame = int32_t(f);
    }
    return 0;
}

long CFilmstrip::RedrawNow()
{
    if (!Live(container)) return 6;
    container->Invalidated(1);
    return 0;
}

long CFilmstrip::RedrawSlide(const CSeqElement *slide)
{
    for (long p = 0; p < FrameCount(); ++p) {
        // Frames past the end of the table have no slot; without this stop, SlideAt's null would
        // match a null slide.
        if (firstVisible + p >= SlotCount()) break;
        if (SlideAt(firstVisible + p) == slide) {
            CElement *frame = (*frames)[size_t(p)];
            if (Live(frame)) frame->Invalidated(1);
        }
    }
    return 0;
}

long CFilmstrip::RedrawIndex(long index)
{
    long p = index - firstVisible;
    if (p >= 0 && p < FrameCount()) {
        CElement *frame = (*frames)[size_t(p)];
        if (Live(frame)) frame->Invalidated(1);
    }
    return 0;
}

// ---- edits

long CFilmstrip::InsertSlide(CImage *image, long index)
{
    refreshPending = 1;
    CSeqElement *slide = nullptr;
    if (CNanoFilmstrip::NewSlideRecord(slide, image) != 0) return 9;
    if (!slides) {
        delete slide;
        return 9;
    }
    // With 32 slots, both -1 and 40 become 32, which appends.
    if (index < 0 || index >= long(slides->Count())) index = long(slides->Count());
    if (!slides->Insert(size_t(index), slide)) {
        // The table did not take the record, so it still belongs to this method.
        delete slide;
        return 9;
    }
    return 0;
}

long CFilmstrip::ResetSlots()
{
    changed = 1;
    // The hot slide points at a record that is about to be deleted.
    ClearHotSlide();
    // The undo copy shares these records: its step must go before they are deleted.
    CUndoData *record = UndoRecord();
    if (record && record->perform == UndoSequenceEdit) ClearUndoStep(*record, kUndoNone);
    // Must come before DeleteAllSlides, because dropping the copy reads unsharedMark from records
    // both tables may hold.
    DropUndoCopy();
    DeleteAllSlides(slides);
    for (long i = 0; i < CNanoFilmstrip::kResetSlots; ++i)
        if (InsertSlide(nullptr, -1) != 0) break;
    refreshPending = 1;
    return 0;
}

// 32 slots and 9 frames give 23; with fewer slots than frames it is 0.
long CFilmstrip::MaxFirstVisible() const { return std::max<long>(0, SlotCount() - FrameCount()); }




void CFilmstrip::InvalidateFrames()
{
    for (long p = 0; p < FrameCount(); ++p) {
        CElement *frame = (*frames)[size_t(p)];
        if (!Live(frame)) continue;
        // User data slot 2 holds the frame's thumbnail element; the whole frame is repainted only
        // when that element is not live.
        auto *thumb = reinterpret_cast<CElement *>(frame->UserData(2));
        (Live(thumb) ? thumb : frame)->Invalidated(1);
    }
}

// ---- undo

long CFilmstrip::SaveUndoSnapshot()
{
    // The step is recorded first, so that SnapshotToUndoCopy can clear it if room for the copy
    // cannot be reserved.
    RecordSequenceStep(this, kUndoBulkInsert);
    SnapshotToUndoCopy();
    return 0;
}

bool CFilmstrip::SnapshotToUndoCopy()
{
    DropUndoCopy();
    if (!undoCopy || !slides) return false;
    // All or nothing: a partial copy would leave records that no table owns after a swap.
    if (!undoCopy->Reserve(slides->Count())) {
        if (CUndoData *record = UndoRecord(); record && record->perform == UndoSequenceEdit)
            ClearUndoStep(*record, kUndoNone);
        return false;
    }
    for (size_t i = 0; i < slides->Count(); ++i) {
        CSeqElement *slide = (*slides)[i];
        // From here both tables point at this record, so a cleared mark keeps DropUndoCopy from
        // deleting a slide still in the show.
        slide->unsharedMark = 0;
        undoCopy->Append(slide);
    }
    return true;
}

void CFilmstrip::DropUndoCopy()
{
    if (!undoCopy) return;
    // Marked records are deleted while their pointers are still in the table; Clear then only
    // forgets the rest.
    DeleteUnsharedSlides(undoCopy);
    undoCopy->Clear();
}
