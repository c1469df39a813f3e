/*
 * Runs the small sequence strip: it creates and destroys the one strip object, edits its slide
 * table, and moves the indicator that marks the current slide. Element callbacks reach the strip
 * through g_nano and do nothing to it once it is gone. The current index is not stored but worked
 * out from the indicator's position and firstVisible, so moving the indicator or scrolling changes
 * it. Edits change the table first and then refresh thumbnails, counters and the big filmstrip,
 * which follows the current slide. Creation must finish before the other methods are used, because
 * they rely on the elements and frames it sets up.
 */
#include "collect/CNanoFilmstrip.h"

#include "collect/BlankPage.h"
#include "collect/CPebbleInfo.h"
#include "collect/CollectSeams.h"
#include "collect/SequenceUndo.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/common/CSavedFile.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/core/CSpoolTable.h"
#include "kelvo/io/CFile.h"
#include "kelvo/ui/CDragRecord.h"
#include "kelvo/ui/CElement.h"
#include "pixwell/CImLink.h"
#include "shell/kit/DialogPanel.h"
#include "shell/kit/CUITrans.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

CNanoFilmstrip *g_nano = nullptr;

constexpr int32_t kKeyBack = 8;
constexpr int32_t kKeyDelete = 46;

bool Live(const CElement *e) { return e && CElement::IsLive(e) && e->IsValid(); }

// The callbacks come here instead of using g_nano directly, because an element may still send
// events when there is no valid strip.
CNanoFilmstrip *Strip() { return g_nano && g_nano->IsValid() ? g_nano : nullptr; }

// Looks below parent: the direct path first, then anywhere deeper.
CElement *Find(CElement *parent, const char *name)
{
    if (!parent) return nullptr;
    if (CElement *e = parent->FindByPathName(name)) return e;
    CElSystem *system = parent->Descendency();
    return system ? system->FindByName(name) : nullptr;
}

long Claim(CElement *element, CElement **taken)
{
    if (taken) *taken = element;
    return 0;
}

long LeftArrowButton(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (CNanoFilmstrip *s = Strip()) s->HeldArrowLeft();
    return Claim(e, taken);
}

long RightArrowButton(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (CNanoFilmstrip *s = Strip()) s->HeldArrowRight();
    return Claim(e, taken);
}

long ArrowHeartbeat(CElement *arrow, C2iVector local)
{
    if (Strip()) ArrowHover(arrow, local, true);
    return 0;
}

// Takes only Delete and Backspace, and only when a slide is selected; the slides go later, through
// the posted call in DeleteKey.
long ContainerKey(CElement *e, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    CNanoFilmstrip *s = Strip();
    if (!s || (key.vk != kKeyDelete && key.vk != kKeyBack)) return 0;
    // With no slide selected the key is left to the room, which deletes its selected pebbles.
    if (s->FirstSelectedIndex() < 0) return 0;
    s->DeleteKey(key.vk);
    return Claim(e, taken);
}

long ContainerHeartbeat(CElement *, C2iVector)
{
    if (CNanoFilmstrip *s = Strip()) s->RepaintIfFlagged();
    return 0;
}

// The press is not claimed, so deselecting the slides does not keep it from others.
long ContainerButton(CElement *, CElement **, C2iVector, const CPlatformEvent &)
{
    if (CNanoFilmstrip *s = Strip()) s->DeselectAllOnClick();
    return 0;
}

long ContainerDrop(CElement *e, CElement **dropElement, C2iVector point, CDragRecord &record)
{
    if (CNanoFilmstrip *s = Strip()) s->DropOnStrip(e, dropElement, point, record);
    return 0;
}

long IndicatorButton(CElement *e, CElement **taken, C2iVector local, const CPlatformEvent &event)
{
    if (CNanoFilmstrip *s = Strip()) s->DragIndicator(e, local, event);
    return Claim(e, taken);
}

// Runs from the queue after the key press is over, so the strip is looked up again: it may have
// been destroyed since. The current index is pulled back to the last used slide before the panel,
// counters and big filmstrip are refreshed, so they see the final position.
long DeferredDeleteSelected(CCFEntryParms *)
{
    CNanoFilmstrip *s = Strip();
    if (!s) return 0;
    s->DeleteSelectedSlides();
    long last = s->LastUsedIndex();
    if (last >= 0 && s->CurrentIndex() > last) s->SetCurrentIndex(last);
    CollectSeams::PostPanelRefresh();
    CFilmstrip *big = GetFilmstrip();
    if (big) big->UpdateCounters();
    s->SequenceChanged();
    s->changed = 1;
    s->RedrawNow();
    if (big && Live(big->container)) big->container->Invalidated(0);
    return 0;
}

} // namespace

CNanoFilmstrip *NanoFilmstrip() { return g_nano; }

long SequenceUsedSlides() { return g_nano ? g_nano->CountUsedSlides() : 0; }
bool SequenceChangedFlag() { return g_nano && g_nano->changed; }
void SetSequenceChangedFlag()
{
    if (g_nano) g_nano->changed = 1;
}

CNanoFilmstrip::CNanoFilmstrip(CElement *container_, CSlideTable *slides_, CSlideTable *undoCopy_)
    : CFilmstrip(container_, slides_, undoCopy_)
{
    rememberedFolders = new (std::nothrow) CDynTable<CFileSp>(CMemPool::Objects(), 0, 32, 1.0f);
    if (!rememberedFolders || !rememberedFolders->IsValid()) valid = 0;
}

CNanoFilmstrip::~CNanoFilmstrip()
{
    delete rememberedFolders;
    rememberedFolders = nullptr;
}

// CreateNanoFilmstrip stores the indicator's first left edge in its user data 0. Every conversion
// between index and position starts from that value, so nothing else may write to it.
int32_t CNanoFilmstrip::BaseX() const { return indicator ? int32_t(indicator->UserData(0)) : 0; }

// ---- creation and destruction

long CreateNanoFilmstrip(CElement *root)
{
    if (g_nano) return 0;
    CElement *container = root ? root->FindByPathName("filmstrips|nano filmstrip container") : nullptr;
    if (!container) return 14;
    // The tables are made here and freed by this function or DestroyNanoFilmstrip; the strip's own
    // destructor deletes only rememberedFolders.
    CSlideTable *table = NewSlideTable();
    CSlideTable *copy = NewSlideTable();
    if (!table || !copy) {
        delete table;
        delete copy;
        return 9;
    }
    auto *strip = new (std::nothrow) CNanoFilmstrip(container, table, copy);
    if (!strip || !strip->IsValid()) {
        delete strip;
        delete table;
        delete copy;
        return 9;
    }
    g_nano = strip;
    auto fail = [&](long err) {
        // A half-built strip is never left behind: its callbacks would find null elements.
        DeleteAllSlides(table);
        delete table;
        delete copy;
        delete strip;
        g_nano = nullptr;
        return err;
    };
    long err = strip->BuildElements(root);
    if (err) return fail(err);
    // The resting position must be read before anything moves the indicator, because BaseX returns
    // it from now on.
    strip->indicator->SetUserData(0, strip->indicator->Location().left);
    err = strip->BuildFrames();
    if (err) return fail(err);
    CSpoolSys *spool = CAppl::SpoolEnv() ? CAppl::SpoolEnv() : CSpoolSys::Default();
    err = LoadSlideFrameImages(spool);
    if (err) return fail(err);
    err = strip->InsertEmptySlides(CNanoFilmstrip::kCreatedSlots);
    if (err) {
        // Only this failure comes after the frame images were loaded, so only here must they be
        // freed as well.
        FreeSlideFrameImages();
        return fail(err);
    }
    strip->rootElement->Hide(0);
    return 0;
}

long DestroyNanoFilmstrip()
{
    CNanoFilmstrip *strip = g_nano;
    if (!strip) {
        FreeSlideFrameImages();
        return 0;
    }
    // The pending step must not outlive the tables it points into.
    CUndoData *record = UndoRecord();
    // Another part of the program may own the pending step. It is cleared only when its discard
    // function marks it as a sequence step and its first data word points to this strip.
    if (record && record->discard == DiscardSequenceUndo &&
        reinterpret_cast<CFilmstrip *>(record->data[0]) == strip)
        ClearUndoStep(*record, kUndoNone);
    // The undo copy may share slides with the live table, so only its unshared ones are deleted.
    // The live table then gives up all of its slides, and a shared slide is freed once.
    if (CSlideTable *copy = strip->UndoCopy()) {
        DeleteUnsharedSlides(copy);
        delete copy;
    }
    if (CSlideTable *table = strip->Slides()) {
        DeleteAllSlides(table);
        delete table;
    }
    // The tables are already deleted, so the strip must let go of them before its elements and the
    // object itself are torn down.
    strip->SetTables(nullptr, nullptr);
    CElement *root = strip->rootElement;
    if (Live(root) && root->Parent()) root->Parent()->DestroyDescendent(root, 1, 0);
    delete strip;
    g_nano = nullptr;
    FreeSlideFrameImages();
    return 0;
}

long CNanoFilmstrip::BuildElements(CElement *root)
{
    rootElement = Find(root, "filmstrips");
    if (!rootElement) return 14;
    CElement *c = Find(rootElement, "nano filmstrip container");
    if (!c) return 14;
    container = c;
    struct Want {
        CElement **field;
        CElement *parent;
        const char *name;
    };
    // In the order the strip needs them; the first missing one fails.
    const Want wants[] = {
        {&leftFrame, c, "nano left frame"},   {&rightFrame, c, "nano right frame"},
        {&leftBase, c, "nano left base"},     {&centerBase, c, "nano center base"},
        {&rightBase, c, "nano right base"},   {&glue, c, "nano glue"},
    };
    // Each result goes straight into its field. The frames and bases must be found first, because
    // the thumb container and the arrows below are searched for inside them.
    for (const Want &w : wants)
        if (!(*w.field = Find(w.parent, w.name))) return 14;
    if (!(leftThumbContainer = Find(leftFrame, "nano thumb container"))) return 14;
    if (!(dragElement = Find(c, "drag element"))) return 14;
    if (!(indicator = Find(c, "indicator container"))) return 14;
    if (!(nanoLeftArrow = Find(leftBase, "nano left arrow"))) return 14;
    if (!(nanoRightArrow = Find(rightBase, "nano right arrow"))) return 14;

    glue->Hide(0);
    for (CElement *e : {container, leftFrame, rightFrame, nanoLeftArrow, nanoRightArrow, glue})
        e->callbackOption = 1;
    nanoLeftArrow->SetButtonHandler(LeftArrowButton);
    nanoRightArrow->SetButtonHandler(RightArrowButton);
    nanoLeftArrow->SetHeartbeatHandler(ArrowHeartbeat);
    nanoRightArrow->SetHeartbeatHandler(ArrowHeartbeat);
    container->SetKeyHandler(ContainerKey);
    container->SetHeartbeatHandler(ContainerHeartbeat);
    container->SetButtonHandler(ContainerButton);
    container->SetDropHandler(ContainerDrop);
    indicator->SetButtonHandler(IndicatorButton);
    return 0;
}

// ---- the current slide

long CNanoFilmstrip::CurrentIndex() const
{
    long count = SlotCount();
    if (count <= 0 || !indicator) return 0;
    long cw = std::max(1, cellWidth);
    // Whole cells between the base and the indicator are added to the first visible slot. With a
    // base of 40, cells 50 wide, firstVisible 3 and the indicator at 142, 102 / 50 gives 2 and the
    // index is 5. The clamp keeps the result a valid slot even when the indicator stands past the
    // table's end.
    long i = firstVisible + (indicator->Location().left - BaseX()) / cw;
    return std::clamp<long>(i, 0, count - 1);
}

CSeqElement *CNanoFilmstrip::CurrentSlide() const { return SlotCount() ? SlideAt(CurrentIndex()) : nullptr; }

CSeqElement *CNanoFilmstrip::PreviousSlide() const
{
    long c = CurrentIndex();
    return SlotCount() && c > 0 ? SlideAt(c - 1) : nullptr;
}

CSeqElement *CNanoFilmstrip::NextSlide() const
{
    long c = CurrentIndex();
    return SlotCount() && c + 1 < SlotCount() ? SlideAt(c + 1) : nullptr;
}

long CNanoFilmstrip::CountUsedBeforeCurrent() const
{
    long c = CurrentIndex(), n = 0;
    for (long i = 0; i < c && i < SlotCount(); ++i)
        if (CSeqElement *s = SlideAt(i); s && s->ImageLink()) ++n;
    return n;
}

long CNanoFilmstrip::SlideAtPoint(CSeqElement *&slide, long &index, int32_t x, int32_t y) const
{
    slide = nullptr;
    index = -1;
    for (long p = 0; p < FrameCount(); ++p) {
        CElement *cell = (*frames)[size_t(p)];
        if (!Live(cell)) continue;
        const CiRect &r = cell->Location();
        if (x < r.left || x > r.right || y < r.top || y > r.bottom) continue;
        // A cell's user data 0 is its place in the visible row, so adding firstVisible gives the
        // slot. Edges count as inside, and where two cells share an edge the first wins. A cell
        // beyond the table's end gives 6, like a point outside all cells.
        long i = firstVisible + long(cell->UserData(0));
        if (i >= SlotCount()) return 6;
        slide = SlideAt(i);
        index = i;
        return 0;
    }
    return 6;
}

// Scrolls first if index is outside the visible cells: a slot to the left is asked for as the
// first cell, one to the right as the last. With 8 cells, index 10 asks for a scroll to 3. A
// negative index is ignored, but one past the table is not caught here, so callers limit it.
void CNanoFilmstrip::SetCurrentIndex(long index)
{
    if (index < 0 || !indicator) return;
    long cells = CellCount();
    if (index < firstVisible)
        ScrollTo(index);
    else if (index >= firstVisible + cells)
        ScrollTo(index - cells + 1);
    CiRect r = indicator->Location();
    int32_t w = r.Width();
    // Computed after the scroll, from the new firstVisible. The 2 pixels put the indicator just
    // inside its cell, so the division in CurrentIndex gives the same index back.
    r.left = int32_t(BaseX() + (index - firstVisible) * cellWidth + 2);
    r.right = r.left + w;
    indicator->SetLocation(r, 1);
}

// Meant for repeated calls: when the target is beyond the view it scrolls by one slot and returns,
// leaving the indicator where it is. With 8 cells and firstVisible 0, target 7 already scrolls,
// because the last cell is kept free.
void CNanoFilmstrip::MoveCurrentToward(long index)
{
    long c = CurrentIndex();
    if (index > c) {
        index = std::min(index, SlotCount() - 1);
        if (index > firstVisible + CellCount() - 2) {
            ScrollRightBy(1);
            return;
        }
    } else {
        index = std::max(index, 0L);
        if (index < firstVisible) {
            ScrollLeftBy(1);
            return;
        }
    }
    SetCurrentIndex(index);
}

long CNanoFilmstrip::StepCurrent(uint8_t forward, uint8_t allowOnePast)
{
    long c = CurrentIndex();
    long cells = CellCount();
    if (forward) {
        long target = c + 1;
        // Going forward ends at the last used slide, or at the empty slot after it when
        // allowOnePast is set. With the last used slide at 4, a step from 4 stays at 4 without the
        // flag and reaches 5 with it. The table's last slot is the limit in either case.
        long limit = LastUsedIndex() + (allowOnePast ? 1 : 0);
        limit = std::min(limit, SlotCount() - 1);
        if (limit >= 0) target = std::min(target, limit);
        // The indicator moves itself only up to the last cell but one. Beyond that the strip
        // scrolls instead, and only when the cells are already at their minimum width.
        if (target >= firstVisible && target <= firstVisible + cells - 2)
            SetCurrentIndex(target);
        else if (cellWidth <= minCellWidth)
            ScrollForwardOne();
    } else {
        long target = c - 1;
        if (target >= firstVisible && target >= 0)
            SetCurrentIndex(target);
        else if (cellWidth <= minCellWidth)
            ScrollBackOne();
    }
    return 0;
}

void CNanoFilmstrip::GoToFirst()
{
    if (!indicator || BaseX() == 0) return;
    ScrollLeftBy(CurrentIndex());
    SetCurrentIndex(0);
    if (GetFilmstrip()) SyncBigFilmstrip();
    CollectSeams::PostPanelRefresh();
}

void CNanoFilmstrip::GoToLast()
{
    long t = std::min(SlotCount() - 1, LastUsedIndex());
    if (t > 0) {
        // As in StepCurrent, the last cell but one is the furthest the indicator goes. With 8
        // cells, firstVisible 0 and t = 10, it goes to 6 and the strip scrolls by 4, which makes
        // 10 the current slide.
        long edge = firstVisible + CellCount() - 2;
        if (t <= edge) {
            SetCurrentIndex(t);
        } else {
            SetCurrentIndex(edge);
            ScrollRightBy(t - edge);
        }
        SyncBigFilmstrip();
    }
    CollectSeams::PostPanelRefresh();
}

// Scrolls the big strip only when the current slide is outside its view. A slide just past either
// edge moves the view by one; a farther one is centred: with 5 frames showing 0 to 4, slide 5
// gives a start of 1, slide 12 a start of 10.
void CNanoFilmstrip::SyncBigFilmstrip()
{
    CFilmstrip *big = GetFilmstrip();
    if (!big || !big->IsValid()) return;
    long d = CurrentIndex(), n = big->FrameCount(), f = big->firstVisible;
    long e;
    if (f == d + 1)
        e = f - 1;
    else if (d == f + n)
        e = f + 1;
    else
        e = d - n / 2;
    e = std::max(e, 0L);
    // Leaves at most one empty slot in view after the last used slide: with 5 frames and the last
    // used slide at 20, the start is at most 17, which shows 17 to 21.
    e = std::min(e, std::max(LastUsedIndex() + 2 - n, 0L));
    if (d < f || d >= f + n) big->ScrollTo(e);
}

// ---- edits

long CNanoFilmstrip::NewSlideRecord(CSeqElement *&slide, CImage *cachedImage)
{
    slide = new (std::nothrow) CSeqElement(cachedImage);
    if (slide && slide->IsValid()) return 0;
    delete slide;
    slide = nullptr;
    return 9;
}

long CNanoFilmstrip::InsertEmptySlides(long n)
{
    for (long i = 0; i < n; ++i) {
        long err = InsertSlide(nullptr, i);
        refreshPending = 1;
        if (err) return 9;
    }
    return 0;
}

long CNanoFilmstrip::DropPebble(long &added, long index, const CPebbleInfo *info, CImage *image, uint8_t refresh)
{
    if (!info) return 9;
    return DropPebble(added, index, info->kind, info->link, image, refresh);
}

// A picture, movie or page becomes one slide; a show file puts in all its slides, and added is the
// growth of the used count, 5 when it goes from 4 to 9. Other kinds insert nothing, leave added as
// the caller set it and still return 0. With refresh 0 the caller has to update the counters and
// announce the change itself.
long CNanoFilmstrip::DropPebble(long &added, long index, int32_t kind, CImLink *link, CImage *image, uint8_t refresh)
{
    changed = 1;
    switch (kind) {
    case kPebblePicture:
    case kPebbleMovie:
    case kPebblePage: {
        CSeqElement *slide = nullptr;
        if (NewSlideRecord(slide, nullptr) != 0) return 9;
        // A negative index or one past the end means append.
        long slot = index < 0 || index >= SlotCount() ? SlotCount() : index;
        if (!slides->Insert(size_t(slot), slide)) {
            delete slide;
            return 9;
        }
        if (!slide->ImageLink()) {
            slide->ResetImage();
            slide->SetImageLink(link, image);
            slide->unsharedMark = 1;
        }
        added = 1;
        break;
    }
    case kPebbleShow: {
        if (!link) return 6;
        long before = CountUsedSlides();
        added = before;
        long err = CollectSeams::InsertShowFile(*this, link->FileSpec(), index);
        if (err) return err;
        added = CountUsedSlides() - before;
        break;
    }
    default:
        break;
    }
    refreshPending = 1;
    if (refresh) {
        UpdateCounters();
        SequenceChanged();
    }
    return 0;
}

long CNanoFilmstrip::InsertNewPage(uint32_t colour, long index)
{
    CImLink *link = nullptr;
    // The page is made before anything else is touched, so a failure here leaves the sequence and
    // its undo step as they were.
    long err = MakeBlankPage(colour, link);
    if (err) return err;
    if (!link) return 9;
    ForgetSequenceStep();
    long slot = index < 0 || index >= SlotCount() ? SlotCount() : index;
    if ((err = InsertSlide(nullptr, slot)) != 0) return err;
    CSeqElement *slide = SlideAt(slot);
    if (slide && !slide->ImageLink()) {
        slide->ResetImage();
        slide->SetImageLink(link, nullptr);
        slide->unsharedMark = 1;
    }
    StepCurrent(1, 1);
    UpdateCounters();
    SequenceChanged();
    if (CFilmstrip *big = GetFilmstrip()) big->RedrawNow();
    RedrawNow();
    return 0;
}

long CNanoFilmstrip::DuplicateSlide(CSeqElement *source)
{
    if (!source || !source->ImageLink()) return 0;
    const CFileSp &from = source->ImageLink()->FileSpec();
    CFileSp copy;
    long err = CFile::MakeTemporarySpec(copy);
    if (err) return err;
    // The copy takes the original's three-letter extension: for photo.jpg, a temporary name ending
    // in .tmp ends in .jpg instead. A name without a dot in fourth place from the end, such as
    // a.jpeg, leaves the temporary name unchanged.
    std::string leaf = from.path;
    if (size_t cut = leaf.find_last_of("\\/:"); cut != std::string::npos) leaf = leaf.substr(cut + 1);
    std::string made = copy.path;
    if (leaf.size() > 3 && leaf[leaf.size() - 4] == '.' && made.size() >= 3) {
        made.replace(made.size() - 3, 3, leaf.substr(leaf.size() - 3));
        copy.Set(made, copy.volume, copy.directory);
    }
    if ((err = CopyFile(copy, from)) != 0) return err;
    // A copy nobody else knows of: it goes when the program ends.
    CollectSeams::RecordTempFile(copy);
    CImLink *link = nullptr;
    if ((err = CImLink::Acquire(link, copy)) != 0) return err;
    if (!link) return 9;
    CImLinkMgr *mgr = GetImLinkMgr();
    // Until the link manager has accepted the link it belongs to this function, which must delete
    // it on failure.
    if (!mgr || mgr->AddLink(link) != 0) {
        delete link;
        return 9;
    }
    ForgetSequenceStep();
    // The copy takes the current slot and the slide there moves up by one; StepCurrent below then
    // moves the indicator on by one as well.
    long slot = std::min(CurrentIndex(), SlotCount());
    if ((err = InsertSlide(nullptr, slot)) != 0) return err;
    CSeqElement *slide = SlideAt(slot);
    if (slide && !slide->ImageLink()) {
        slide->ResetImage();
        slide->SetImageLink(link, source->CachedImage());
        slide->SetSoundFx(source->sound);
        std::memcpy(slide->transitionName, source->transitionName, CSeqElement::kNameRead);
        slide->transitionSpeed = source->transitionSpeed;
        slide->unsharedMark = 1;
    }
    StepCurrent(1, 1);
    UpdateCounters();
    SequenceChanged();
    if (CFilmstrip *big = GetFilmstrip()) big->RedrawNow();
    RedrawNow();
    return 0;
}

long CNanoFilmstrip::DeleteSelectedSlides()
{
    ClearHotSlide();
    // The step is recorded and the undo copy taken before any slide leaves the table, so the copy
    // still lists the slides about to be removed.
    RecordSequenceStep(this, kUndoDelete);
    bool held = SnapshotToUndoCopy();
    // Goes from the end so that removing a slide does not shift the slots still to be looked at.
    for (long i = SlotCount() - 1; i >= 0; --i) {
        CSeqElement *slide = SlideAt(i);
        if (!slide || (slide->selectionState != 1 && slide->selectionState != 2)) continue;
        slides->Remove(size_t(i));
        slide->selectionState = 0;
        // From here the slide is in the undo copy only, no longer in the live table, and the mark
        // records that.
        slide->unsharedMark = 1;
        // Without an undo copy nobody would hold it.
        if (!held) delete slide;
    }
    AfterDelete();
    BuildThumbs();
    refreshPending = 1;
    long l = LastUsedIndex();
    // The view may now start past the last used slide: if that is 2 and firstVisible was 5, it
    // goes back to 2. The current index depends on firstVisible, so this must come before the test
    // below.
    if (l == -1)
        firstVisible = 0;
    else if (l < firstVisible)
        firstVisible = int32_t(l);
    if (l >= 0 && l < CurrentIndex())
        SetCurrentIndex(l);
    else if (l == -1)
        SetCurrentIndex(0);
    SyncBigFilmstrip();
    return 0;
}

void CNanoFilmstrip::AfterDelete()
{
    // At least one empty slot after the last used one, so slides can still be added at the end.
    long l = LastUsedIndex();
    // With the last used slide at 7 and 8 slots, 8 <= 8 adds a ninth. An empty sequence has -1
    // here and gets one slot. A failed insert ends the loop, which would otherwise never finish.
    while (SlotCount() <= l + 1) {
        if (InsertSlide(nullptr, -1) != 0) break;
        SlideAt(SlotCount() - 1)->unsharedMark = 1;
    }
}

void CNanoFilmstrip::ClearSequence()
{
    // The undo step refers to the slides that are about to go, so it is cleared before the slots
    // are reset.
    if (CUndoData *record = UndoRecord()) ClearUndoStep(*record, kUndoNone);
    ResetSlots();
    SetCurrentIndex(0);
    BuildThumbs();
}

long CNanoFilmstrip::DeleteKey(int32_t virtualKey)
{
    if (virtualKey != kKeyDelete && virtualKey != kKeyBack) return 0;
    if (FirstSelectedIndex() < 0) return 0;
    if (DialogMode() != 0) {
        KelvoBeep_();
        return 0;
    }
    // Static because the queue keeps its address after this function has returned.
    static CCFEntryParms parms;
    CAppl::PostToASQ(DeferredDeleteSelected, &parms);
    return 0;
}

// ---- showing and moving

long CNanoFilmstrip::Show(int redraw, uint8_t animated)
{
    if (!Live(rootElement) || rootElement->Visible()) return 0;
    if (animated)
        ShowWithTransition(rootElement, "Dissolve", 0.2f);
    else
        rootElement->Show(redraw);
    return 0;
}

long CNanoFilmstrip::Hide(int redraw, uint8_t animated)
{
    if (!Live(rootElement) || !rootElement->Visible()) return 0;
    if (animated)
        HideWithTransition(rootElement, "Dissolve", 0.4f);
    else
        rootElement->Hide(redraw);
    return 0;
}

long CNanoFilmstrip::MoveNanoFilmstrip(CElement *newParent)
{
    if (!Live(rootElement) || !newParent || rootElement->Parent() == newParent) return 0;
    bool shown = rootElement->Visible();
    if (shown) rootElement->Hide(0);
    // Here the element is detached and not freed, in contrast to DestroyNanoFilmstrip: the second
    // argument is 0, and the same element is used right after and added to the new parent.
    if (CElement *old = rootElement->Parent()) old->DestroyDescendent(rootElement, 0, 0);
    if (shown) rootElement->Show(0);
    CExSysCreation creation(nullptr, CDynParms(0, 32, 1.0f));
    newParent->AddDescendent(rootElement, 0x2000, 0, nullptr, &creation);
    return 0;
}

void CNanoFilmstrip::SetShowFile(const CFileSp &spec)
{
    showFile = spec;
    untitled = 0;
}

void CNanoFilmstrip::ResetShowFile()
{
    showFile = CFileSp();
    untitled = 1;
}

long CNanoFilmstrip::PressOnFrame(CElement *frame, C2iVector local, const CPlatformEvent &event)
{
    // The base class handles the press; the big strip follows only when that went well.
    long err = CFilmstrip::PressOnFrame(frame, local, event);
    if (err == 0) SyncBigFilmstrip();
    return err;
}

// ---- indicator drag

long CNanoFilmstrip::DragIndicator(CElement *element, C2iVector, const CPlatformEvent &)
{
    // At least one cell is needed, since the last one is used below to set the drag limit.
    if (!indicator || element != indicator || CellCount() < 1) return 0;
    const int32_t L = BaseX();
    const int32_t cw = std::max(1, cellWidth);
    // A visible right arrow is taken to mean that the strip can scroll. Without it the drag is
    // also limited to the cell after the last used slide: with slide 3 the last used one, the
    // right edge of cell 4, or of the last cell if there are fewer.
    const bool s = Live(nanoRightArrow) && nanoRightArrow->Visible();
    CElement *lastCell = (*frames)[size_t(CellCount() - 1)];
    const int32_t limitA = lastCell->Location().right;
    int32_t limitB = 100000;
    if (!s) {
        long p = std::min<long>(LastUsedIndex() + 1, CellCount() - 1);
        limitB = (*frames)[size_t(std::max(0L, p))]->Location().right;
    }
    if (CPlatform::ShiftDown()) {
        ScrollLeftBy(CurrentIndex());
        SetCurrentIndex(0);
        SyncBigFilmstrip();
        CollectSeams::PostPanelRefresh();
        return 0;
    }
    CElement *parent = indicator->Parent();
    auto pointer = [&]() { return parent ? parent->KelvoDesktopToLocal(CPlatform::PointerLoc()) : CPlatform::PointerLoc(); };
    const CiRect pressRect = indicator->Location();
    const C2iVector press = pointer();
    C2iVector lastSeen = press;
    CAppl::HidePointer();
    while (CPlatform::ButtonDown()) {
        CAppl::PassUntil([&] { return !CPlatform::ButtonDown() || pointer() != lastSeen; });
        C2iVector now = pointer();
        if (now == lastSeen) continue;
        lastSeen = now;
        // Each position is worked out from the rectangle at the press, not from the previous one,
        // so the corrections below do not add up during the drag.
        CiRect r = pressRect;
        r.Offset(now.x - press.x, 0);
        if (r.left < L) {
            // Pushing against an end scrolls by one slot for each pointer movement, while the
            // indicator is held at the edge.
            if (firstVisible > 0 && s) ScrollBackOne();
            r.Offset(L - r.left, 0);
        }
        if (r.right > limitB) r.Offset(limitB - r.right, 0);
        if (r.right > limitA) {
            if (s && LastUsedIndex() - firstVisible > CellCount() - 4) ScrollForwardOne();
            r.Offset(limitA - r.right, 0);
        }
        indicator->SetLocation(r, 1);
    }
    CAppl::ShowPointer();
    double moved = double(lastSeen.x - press.x) / cw;
    // Rounds to the nearest whole cell, with exact halves going toward zero. With cells 50 wide,
    // 80 pixels is 1.6 and moves two cells, while 75 pixels is 1.5 and moves one.
    long k = long(moved);
    if (moved - double(k) > 0.5) ++k;
    if (moved - double(k) < -0.5) --k;
    CiRect r = pressRect;
    r.Offset(int32_t(k * cw), 0);
    if (r.left < L) r.Offset(L - r.left, 0);
    int32_t far = L + (CellCount() - 1) * cw;
    if (r.left > far) r.Offset(far - r.left, 0);
    // The furthest resting place is the slot after the last used slide. With that slide at 6 and
    // firstVisible 2 it is 5 cells from the base, which CurrentIndex reads as slot 7.
    int32_t used = int32_t(L + (LastUsedIndex() - firstVisible + 1) * cw);
    if (r.left > used) r.Offset(used - r.left, 0);
    indicator->SetLocation(r, 1);
    SyncBigFilmstrip();
    CollectSeams::PostPanelRefresh();
    return 0;
}
