// The sequence strip: creation and destruction, queries, edits, undo, layout and scrolling.
#include "strip_fixture.h"
#include "collect/CPebbleInfo.h"

#include "kelvo/app/CAppl.h"

#include <map>

using striptest::StripTest;

namespace {

// Counts thumbnail paints per cell position by wrapping each thumb container's paint handler.
std::map<long, int> g_paints;
// One pointer serves all cells: WrapPaints keeps the handler of the last container it visits, and
// CountingPaint calls that one for each of them.
CElPaintProc g_realPaint = nullptr;

// Counts the paint under the container's user data 0, its cell position, then paints as before and
// passes the result on.
long CountingPaint(CElement *e, int32_t skip, CImage &dest)
{
    ++g_paints[long(e->UserData(0))];
    return g_realPaint(e, skip, dest);
}

// Call it once for a set of frames, after BuildThumbs. A second call on the same containers would
// store CountingPaint in g_realPaint, and the handler would then call itself without end.
void WrapPaints(CNanoFilmstrip *s)
{
    g_paints.clear();
    for (long p = 0; p < s->FrameCount(); ++p) {
        // A frame keeps the pointer to its thumb container in user data 2.
        auto *thumb = reinterpret_cast<CElement *>((*s->frames)[size_t(p)]->UserData(2));
        g_realPaint = thumb->PaintHandler();
        thumb->SetPaintHandler(CountingPaint);
    }
}

// Any state other than 0 counts as selected; the tests use both 1 and 2.
long SelectedCount(CNanoFilmstrip *s)
{
    long n = 0;
    for (long i = 0; i < s->SlotCount(); ++i) n += s->SlideAt(i)->selectionState != 0;
    return n;
}

} // namespace

TEST_F(StripTest, CreatedHiddenWithSixtyEmptySlotsAndDefaults)
{
    CNanoFilmstrip *s = Create();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->SlotCount(), 60);
    EXPECT_EQ(s->UndoCopy()->Count(), 0u);
    EXPECT_FALSE(s->rootElement->Visible());
    EXPECT_EQ(s->rootElement->Name(), "filmstrips");
    EXPECT_EQ(s->CountUsedSlides(), 0);
    EXPECT_EQ(s->LastUsedIndex(), -1);
    EXPECT_EQ(s->FirstSelectedIndex(), -1);
    EXPECT_EQ(s->CurrentIndex(), 0);
    EXPECT_EQ(s->PreviousSlide(), nullptr);
    EXPECT_EQ(s->CountUsedBeforeCurrent(), 0);
    EXPECT_FLOAT_EQ(s->delay, 2.0f);
    EXPECT_EQ(s->clickToAdvance, 1);
    EXPECT_EQ(s->loop, 0);
    EXPECT_EQ(s->untitled, 1);
    EXPECT_EQ(s->settingsKnown, 0);
    EXPECT_EQ(s->pageCounter, 0);
    EXPECT_EQ(s->standAloneSaved, 0);
    EXPECT_EQ(s->BaseX(), striptest::kBaseX);
}

TEST_F(StripTest, MissingElementsFailWithoutLeavingAHalfBuiltStrip)
{
    for (const char *name : {"nano filmstrip container", "nano center base", "indicator container",
                             "nano thumb container", "nano right arrow"}) {
        SCOPED_TRACE(name);
        // A second room is used because the one from SetUp has a complete tree, in which nothing
        // would be missing.
        CElement *other = striptest::Add(canvas->RootElement(), new CCoElement("other room"), CiRect(0, 0, 768, 1024));
        BuildTree(other, name);
        EXPECT_EQ(CreateNanoFilmstrip(other), 14);
        EXPECT_EQ(NanoFilmstrip(), nullptr);
        // Takes the incomplete tree away, so the next name starts with a single other room.
        canvas->RootElement()->DestroyDescendent(other, 1, 0);
    }
}

TEST_F(StripTest, DestroyRemovesTheStripElementsAndClearsTheGlobal)
{
    CNanoFilmstrip *s = Create();
    ASSERT_NE(s, nullptr);
    Use(s, {0, 1});
    s->SlideAt(1)->selectionState = 2;
    s->DeleteSelectedSlides();   // one record now lives only in the undo copy
    EXPECT_EQ(DestroyNanoFilmstrip(), 0);
    EXPECT_EQ(NanoFilmstrip(), nullptr);
    EXPECT_EQ(room->FindByPathName("filmstrips"), nullptr);
    // With its discard gone the undo step can't come back later to a strip that no longer exists.
    EXPECT_EQ(UndoRecord()->discard, nullptr);
    // Destroying with no strip there is a success too; TearDown relies on it after this test.
    EXPECT_EQ(DestroyNanoFilmstrip(), 0);
}

TEST_F(StripTest, MovesBetweenRoomsKeepingVisibility)
{
    CNanoFilmstrip *s = Create();
    ASSERT_NE(s, nullptr);
    CElement *seq = striptest::Add(canvas->RootElement(), new CCoElement("seq room"), CiRect(0, 0, 768, 1024));
    CElement *animate = striptest::Add(canvas->RootElement(), new CCoElement("animate room"), CiRect(0, 0, 768, 1024));
    s->MoveNanoFilmstrip(seq);
    EXPECT_EQ(s->rootElement->Parent(), seq);
    EXPECT_FALSE(s->rootElement->Visible());
    s->Show(1, 0);
    s->MoveNanoFilmstrip(animate);
    EXPECT_EQ(s->rootElement->Parent(), animate);
    EXPECT_TRUE(s->rootElement->Visible());
    EXPECT_EQ(s->rootElement->Priority(), 0x2000);
    // Moving to the room it is already in must not hang it there twice, which the child count
    // below would show.
    s->MoveNanoFilmstrip(animate);
    EXPECT_EQ(animate->Children().size(), 1u);
    s->Hide(1, 0);
    EXPECT_FALSE(s->rootElement->Visible());
}

TEST_F(StripTest, QueriesOverUsedAndSelectedSlots)
{
    CNanoFilmstrip *s = Create();
    ASSERT_NE(s, nullptr);
    struct Case {
        // Used and selected are independent: the third row selects slot 7 while only slot 59 is
        // used. In the last row slot 9 is named first, yet the answer is 4, the lowest selected
        // slot.
        std::initializer_list<long> used;
        std::initializer_list<std::pair<long, uint8_t>> selected;
        long count, last, firstSelected;
    } cases[] = {
        {{}, {}, 0, -1, -1},
        {{0, 1, 5}, {}, 3, 5, -1},
        {{59}, {{7, 1}}, 1, 59, 7},
        {{3}, {{9, 2}, {4, 1}}, 1, 3, 4},
    };
    for (const Case &c : cases) {
        for (long i = 0; i < s->SlotCount(); ++i) {
            // The rows share one strip, so links and selection from the row before are cleared
            // first.
            s->SlideAt(i)->link = nullptr;
            s->SlideAt(i)->selectionState = 0;
        }
        Use(s, c.used);
        for (auto [i, state] : c.selected) s->SlideAt(i)->selectionState = state;
        EXPECT_EQ(s->CountUsedSlides(), c.count);
        EXPECT_EQ(s->LastUsedIndex(), c.last);
        EXPECT_EQ(s->FirstSelectedIndex(), c.firstSelected);
    }
    s->ClearSelection(0);
    EXPECT_EQ(SelectedCount(s), 0);
}

TEST_F(StripTest, CurrentIndexFollowsTheIndicator)
{
    CNanoFilmstrip *s = Create();
    ASSERT_NE(s, nullptr);
    UseFirst(s, 4);
    s->BuildThumbs();
    s->SetCurrentIndex(2);
    EXPECT_EQ(s->CurrentIndex(), 2);
    // With four slides the cells are 60 wide, so slot 2 puts the indicator at 20 + 2 x 60 + 2 =
    // 142.
    EXPECT_EQ(s->indicator->Location().left, s->BaseX() + 2 * s->cellWidth + 2);
    EXPECT_EQ(s->CountUsedBeforeCurrent(), 2);
    EXPECT_EQ(s->PreviousSlide(), s->SlideAt(1));
    EXPECT_EQ(s->NextSlide(), s->SlideAt(3));
    // A negative index is ignored and the indicator stays where it was.
    s->SetCurrentIndex(-1);
    EXPECT_EQ(s->CurrentIndex(), 2);

    // Past the last cell: the strip scrolls so the slot is in the last cell.
    long last = s->CellCount() + 5;
    s->SetCurrentIndex(last);
    // With 10 cells last is 15, so the first visible slot becomes 6 and slots 6 to 15 fill the
    // cells.
    EXPECT_EQ(s->firstVisible, last - s->CellCount() + 1);
    EXPECT_EQ(s->CurrentIndex(), last);

    // A relayout keeps the current slide although the cells change width.
    s->SetCurrentIndex(1);
    // The strip is still scrolled from the step above; back at 0, slot 1 lies in cell 1 before the
    // relayout.
    s->firstVisible = 0;
    s->SetCurrentIndex(1);
    int32_t before = s->cellWidth;
    // 40 slides give (600 - 60) / 41, about 13 pixels a cell in place of 60, so an indicator left
    // at its old pixel would point to another slot.
    UseFirst(s, 40);
    s->BuildThumbs();
    EXPECT_NE(s->cellWidth, before);
    EXPECT_EQ(s->CurrentIndex(), 1);
}

TEST_F(StripTest, EmptyTableHasIndexZeroAndNoSlides)
{
    CNanoFilmstrip *s = Create();
    ASSERT_NE(s, nullptr);
    DeleteAllSlides(s->Slides());
    EXPECT_EQ(s->CurrentIndex(), 0);
    EXPECT_EQ(s->CurrentSlide(), nullptr);
    EXPECT_EQ(s->NextSlide(), nullptr);
    EXPECT_EQ(s->PreviousSlide(), nullptr);
    EXPECT_EQ(s->CountUsedBeforeCurrent(), 0);
    s->ResetSlots();
}

TEST_F(StripTest, StepCurrentAndGoToLast)
{
    CNanoFilmstrip *s = Create();
    ASSERT_NE(s, nullptr);
    struct Case {
        long used;           // slots 0 .. used - 1
        long from;
        // With 3 slides used, a step from slot 2 stays there for 0 and goes on to the empty slot 3
        // for 1. With none used the results are 1 and 0 in turn.
        uint8_t allowOnePast;
        long to;
    } cases[] = {
        {3, 2, 0, 2},
        {3, 2, 1, 3},
        {0, 0, 0, 1},
        {0, 0, 1, 0},
        {3, 0, 0, 1},
    };
    for (const Case &c : cases) {
        for (long i = 0; i < s->SlotCount(); ++i) s->SlideAt(i)->link = nullptr;
        UseFirst(s, c.used);
        s->BuildThumbs();
        s->SetCurrentIndex(c.from);
        s->StepCurrent(1, c.allowOnePast);
        EXPECT_EQ(s->CurrentIndex(), c.to) << c.used << " " << c.from << " " << int(c.allowOnePast);
    }
    for (long i = 0; i < s->SlotCount(); ++i) s->SlideAt(i)->link = nullptr;
    UseFirst(s, 1);
    s->SetCurrentIndex(0);
    // Counted around the call because the counter isn't reset per test; GoToLast refreshes the
    // panel once even though the current slot stays 0.
    long refreshes = CollectSeams::PanelRefreshCount();
    s->GoToLast();
    EXPECT_EQ(s->CurrentIndex(), 0);
    EXPECT_EQ(CollectSeams::PanelRefreshCount(), refreshes + 1);
    UseFirst(s, 5);
    s->GoToLast();
    EXPECT_EQ(s->CurrentIndex(), 4);
}

TEST_F(StripTest, InsertAppendsAtOrPastTheEndAndResetGivesThirtyTwo)
{
    CNanoFilmstrip *s = Create();
    ASSERT_NE(s, nullptr);
    // A negative index, the slot count itself and one far beyond it all append.
    for (long index : {-1L, 60L, 1000L}) {
        CSeqElement *before = s->SlideAt(59);
        ASSERT_EQ(s->InsertSlide(nullptr, index), 0);
        EXPECT_EQ(s->SlotCount(), 61);
        // The old last record is still in slot 59, so the new one went in behind it.
        EXPECT_EQ(s->SlideAt(59), before);
        // The record is deleted before its table entry is removed, and the table is back at 60
        // slots for the next index.
        delete s->SlideAt(60);
        s->Slides()->Remove(60);
    }
    EXPECT_EQ(s->InsertSlide(nullptr, 0), 0);
    EXPECT_EQ(s->SlotCount(), 61);
    EXPECT_EQ(s->refreshPending, 1);

    Use(s, {3});
    // The hot slide points to a record that ResetSlots throws away, so the reset has to clear this
    // pointer as well.
    HotSlide().slide = s->SlideAt(3);
    s->changed = 0;
    s->ResetSlots();
    // A reset leaves 32 slots, not the 60 a strip is created with.
    EXPECT_EQ(s->SlotCount(), 32);
    EXPECT_EQ(s->CountUsedSlides(), 0);
    EXPECT_EQ(s->changed, 1);
    EXPECT_EQ(HotSlide().slide, nullptr);
}

TEST_F(StripTest, DropPebbleInsertsMarkedSlidesByKind)
{
    CNanoFilmstrip *s = Create();
    ASSERT_NE(s, nullptr);
    struct Case {
        int32_t kind;
        long index;
        // -2 stands for the end of the table, whose index is known only when the row runs.
        long slot;       // where the new slide lands, -1 none
    } cases[] = {
        {kPebblePicture, 0, 0}, {kPebbleMovie, -1, -2}, {kPebblePage, 5, 5}, {3, 2, -1},
    };
    for (const Case &c : cases) {
        // 99 is a value DropPebble wouldn't give here, so finding it again shows that a kind which
        // adds no slide leaves the output alone.
        long count = s->SlotCount(), added = 99;
        ASSERT_EQ(s->DropPebble(added, c.index, c.kind, Link(), nullptr, 1), 0);
        if (c.slot == -1) {
            EXPECT_EQ(s->SlotCount(), count);
            EXPECT_EQ(added, 99);
            continue;
        }
        // Slots count from 0, so a slide appended to a table of 60 lands in slot 60.
        long slot = c.slot == -2 ? count : c.slot;
        EXPECT_EQ(s->SlotCount(), count + 1);
        EXPECT_EQ(added, 1);
        EXPECT_EQ(s->SlideAt(slot)->ImageLink(), Link());
        EXPECT_EQ(s->SlideAt(slot)->unsharedMark, 1);
    }
    EXPECT_EQ(s->changed, 1);
    long added = -1;
    // Unlike kind 3 above, this kind does write the output: -1 becomes 0.
    EXPECT_EQ(s->DropPebble(added, 0, kPebbleShow, Link(), nullptr, 0), 0);
    EXPECT_EQ(added, 0);
}

TEST_F(StripTest, DeleteSelectedWithUndoAndRedo)
{
    CNanoFilmstrip *s = Create();
    ASSERT_NE(s, nullptr);
    UseFirst(s, 6);
    s->BuildThumbs();
    // Keeps the record pointers themselves: undo has to bring back the same records in the same
    // order, not equal copies.
    std::vector<CSeqElement *> original(s->Slides()->Elements(), s->Slides()->Elements() + s->SlotCount());
    s->SlideAt(1)->selectionState = 2;
    s->SlideAt(4)->selectionState = 1;
    s->SetCurrentIndex(5);
    ASSERT_EQ(s->DeleteSelectedSlides(), 0);
    CUndoData *record = UndoRecord();
    EXPECT_EQ(record->kind, kUndoDelete);
    EXPECT_EQ(record->data[0], reinterpret_cast<intptr_t>(s));
    EXPECT_EQ(record->canUndo, 1);
    EXPECT_EQ(s->SlotCount(), 58);
    EXPECT_EQ(s->LastUsedIndex(), 3);
    // Six used slides less two leave slots 0 to 3, so current slot 5 is pulled back to 3.
    EXPECT_EQ(s->CurrentIndex(), 3);
    // The deleted record lives on for undo, marked and with its selection cleared, so undo doesn't
    // bring the selection back.
    EXPECT_EQ(original[1]->unsharedMark, 1);
    EXPECT_EQ(original[1]->selectionState, 0);

    // The same function serves both ways: each call swaps the table with the snapshot and turns
    // canUndo and canRedo round.
    record->perform(record);   // undo
    EXPECT_EQ(record->canUndo, 0);
    EXPECT_EQ(record->canRedo, 1);
    ASSERT_EQ(s->SlotCount(), 60);
    for (long i = 0; i < 60; ++i) EXPECT_EQ(s->SlideAt(i), original[size_t(i)]);
    record->perform(record);   // redo
    EXPECT_EQ(record->canUndo, 1);
    EXPECT_EQ(s->SlotCount(), 58);
    // Slot 1 was deleted, so the record from slot 2 has moved down into it.
    EXPECT_EQ(s->SlideAt(1), original[2]);

    // A new step frees the two records only the undo copy holds (AddressSanitizer sees the rest).
    ClearUndoStep(*record);
    EXPECT_EQ(s->UndoCopy()->Count(), 0u);
    EXPECT_EQ(s->SlotCount(), 58);
}

TEST_F(StripTest, DeletingEveryUsedSlideLeavesIndexZeroAndASpare)
{
    CNanoFilmstrip *s = Create();
    ASSERT_NE(s, nullptr);
    // Only used slots, all selected: nothing would be left to add slides into.
    while (s->SlotCount() > 3) {
        // The entry is taken out right after its record is deleted, so the table never keeps a
        // dangling pointer into the next pass.
        delete s->SlideAt(s->SlotCount() - 1);
        s->Slides()->Remove(size_t(s->SlotCount() - 1));
    }
    UseFirst(s, 3);
    s->BuildThumbs();
    for (long i = 0; i < 3; ++i) s->SlideAt(i)->selectionState = 2;
    s->SetCurrentIndex(2);
    s->DeleteSelectedSlides();
    EXPECT_EQ(s->firstVisible, 0);
    EXPECT_EQ(s->CurrentIndex(), 0);
    // An empty slot must be there after the deletion, though all three records left the table.
    EXPECT_GE(s->SlotCount(), 1);
    EXPECT_EQ(s->LastUsedIndex(), -1);
    // Undo then a new step: the spare made after the snapshot is freed with the step.
    CUndoData *record = UndoRecord();
    record->perform(record);
    // The three old slides are back and the spare is out of the table, so the undo step is what
    // still holds it.
    EXPECT_EQ(s->SlotCount(), 3);
    ClearUndoStep(*record);
}

TEST_F(StripTest, UndoOfBulkInsertAndTheChangedFlag)
{
    CNanoFilmstrip *s = Create();
    ASSERT_NE(s, nullptr);
    struct Case {
        // With one slide left after the undo the changed flag stays 0, with two it is set.
        long usedBefore;
        uint8_t changedAfterUndo;
    } cases[] = {{1, 0}, {2, 1}};
    for (const Case &c : cases) {
        s->ResetSlots();
        UseFirst(s, c.usedBefore);
        s->BuildThumbs();
        // Taken before the loop, so one undo step covers all five drops.
        s->SaveUndoSnapshot();
        EXPECT_EQ(UndoRecord()->kind, kUndoBulkInsert);
        long added = 0;
        // Index -1 appends behind the 32 slots of a reset table, so the slides land in slots 32 to
        // 36 with a stretch of empty slots before them.
        for (int k = 0; k < 5; ++k) s->DropPebble(added, -1, kPebblePicture, Link(), nullptr, 0);
        s->BuildThumbs();
        s->SetCurrentIndex(s->LastUsedIndex());
        // Cleared after the inserts, so the value checked below comes from the undo alone.
        s->changed = 0;
        CUndoData *record = UndoRecord();
        record->perform(record);
        EXPECT_EQ(s->CountUsedSlides(), c.usedBefore);
        EXPECT_EQ(s->CurrentIndex(), 0);   // was beyond the last used slide
        EXPECT_EQ(s->changed, c.changedAfterUndo);
        ClearUndoStep(*record);   // frees the five inserted records
    }
}

namespace {

int g_discards = 0;
intptr_t g_ownerAtDiscard = 0;
// Notes data[0] at the moment of the call, which shows whether the old owner was still in the
// record.
void CountingDiscard(CUndoData *r)
{
    ++g_discards;
    g_ownerAtDiscard = r->data[0];
}
// Gives perform a non-null value, so the check after ClearUndoStep means something.
void NoUndo(CUndoData *) {}

} // namespace

TEST_F(StripTest, UndoRecordRunsThePreviousDiscardOnceWithThePreviousOwner)
{
    // A record of its own, so the strip's discard plays no part in the counts.
    CUndoData record;
    g_discards = 0;
    SetUndoStep(record, 21, NoUndo, CountingDiscard);
    // SetUndoStep leaves the owner and the flags alone, so the caller fills them in after it.
    record.data[0] = 111;
    record.canUndo = 1;
    SetUndoStep(record, 2, NoUndo, nullptr);
    // Setting step 2 ran the discard of step 21 while data[0] was still 111.
    EXPECT_EQ(g_discards, 1);
    EXPECT_EQ(g_ownerAtDiscard, 111);
    EXPECT_EQ(record.kind, 2);
    EXPECT_EQ(record.discard, nullptr);
    EXPECT_EQ(record.canUndo, 1);   // flags and owner are the caller's
    SetUndoStep(record, 3, NoUndo, CountingDiscard);
    ClearUndoStep(record);
    ClearUndoStep(record);
    // One call for step 21 and one for step 3: the second clear finds no discard left to run.
    EXPECT_EQ(g_discards, 2);
    EXPECT_EQ(record.kind, kUndoNone);
    EXPECT_EQ(record.perform, nullptr);
    EXPECT_EQ(record.canUndo | record.canRedo, 0);
}

TEST_F(StripTest, RoomSwitchDialogSwitchAndQuitDiscardTheSequenceStep)
{
    CNanoFilmstrip *s = Create();
    ASSERT_NE(s, nullptr);
    // The first two rounds pass the same kind, as a room switch and a dialog switch do; quitting
    // leaves a kind of its own in the record.
    for (int32_t kind : {int32_t(kUndoNone), int32_t(kUndoNone), int32_t(CUndoData::kClearedByQuit)}) {
        UseFirst(s, 2);
        s->SlideAt(0)->selectionState = 2;
        s->DeleteSelectedSlides();
        // The copy is the table from before the deletion, one entry longer: 60 against 59 in the
        // first round, 59 against 58 in the next.
        ASSERT_EQ(s->UndoCopy()->Count(), s->SlotCount() + 1u);
        DiscardPendingUndo(kind);
        EXPECT_EQ(s->UndoCopy()->Count(), 0u);
        EXPECT_EQ(UndoRecord()->kind, kind);
        EXPECT_EQ(UndoRecord()->perform, nullptr);
    }
}

TEST_F(StripTest, LayoutFitsCellsToTheSequence)
{
    CNanoFilmstrip *s = Create();
    ASSERT_NE(s, nullptr);
    // Empty: w = (a - width) / 1, capped at the template width.
    EXPECT_EQ(s->cellWidth, striptest::kFrameWidth);
    EXPECT_EQ(s->CellCount(), striptest::kBaseGap / striptest::kFrameWidth);
    EXPECT_EQ(s->cellHeight, 48);
    EXPECT_FALSE(s->nanoLeftArrow->Visible());
    EXPECT_FALSE(s->nanoRightArrow->Visible());
    EXPECT_EQ(s->thumbs->Count(), size_t(s->CellCount()));
    // A thumbnail is one pixel narrower than its cell: 59 for a cell of 60.
    EXPECT_EQ((*s->thumbs)[0]->Width(), s->cellWidth - 1);

    // The rows must stay in this order: a layout starts from the width the one before left, which
    // is why 59 slides come out first at 9 and then at 10.
    struct Case {
        long used;
        int32_t width;
    } cases[] = {
        {8, 60},     // (600 - 60) / 9, capped at 60
        {59, 9},     // (600 - 60) / 60 = 9: 66 cells
        {59, 10},    // from the new width: (600 - 9) / 60 rounds to 10
    };
    for (const Case &c : cases) {
        UseFirst(s, c.used);
        s->BuildThumbs();
        EXPECT_EQ(s->cellWidth, c.width) << c.used;
        // Whole cells only: 600 / 9 gives 66, with 6 pixels left over.
        EXPECT_EQ(s->CellCount(), striptest::kBaseGap / c.width);
        EXPECT_EQ(s->FrameCount(), s->CellCount());
    }
    // At 10 pixels there are 60 cells, enough for 59 slides, so there is nothing to scroll to.
    EXPECT_FALSE(s->nanoRightArrow->Visible());
    long added = 0;
    for (int k = 0; k < 20; ++k) s->DropPebble(added, -1, kPebblePicture, Link(), nullptr, 0);
    s->BuildThumbs();
    EXPECT_EQ(s->cellWidth, CNanoFilmstrip::kMinCellWidth);
    EXPECT_TRUE(s->nanoRightArrow->Visible());
    // Cells sit one cell width apart under the indicator.
    CElement *c1 = (*s->frames)[1];
    CElement *c2 = (*s->frames)[2];
    EXPECT_EQ(c2->Location().left - c1->Location().left, s->cellWidth);
    // A frame's user data 0 is its cell position, the key the paint counts use as well.
    EXPECT_EQ(c1->UserData(0), 1);
}

TEST_F(StripTest, ScrollingByOneReusesThumbnails)
{
    CNanoFilmstrip *s = Create();
    ASSERT_NE(s, nullptr);
    long added = 0;
    for (int k = 0; k < 100; ++k) s->DropPebble(added, 0, kPebblePicture, Link(), nullptr, 0);
    s->BuildThumbs();
    s->Show(1, 0);
    // Cells can't get narrower than this, so a hundred slides don't fit and the strip has to
    // scroll.
    ASSERT_EQ(s->cellWidth, CNanoFilmstrip::kMinCellWidth);
    // Gets the pending paints out of the way, so that only those caused by scrolling are counted.
    canvas->RepaintInvalid();
    WrapPaints(s);

    EXPECT_EQ(s->ScrollBackOne(), 0);   // at 0: nothing
    EXPECT_TRUE(g_paints.empty());
    s->ScrollForwardOne();
    EXPECT_EQ(s->firstVisible, 1);
    canvas->RepaintInvalid();
    // Only the last cell (a new slide) and the cells under the indicator are drawn again.
    long drawn = 0;
    // Counts cells, not paints: a cell painted twice adds one.
    for (auto [cell, n] : g_paints) drawn += n > 0;
    EXPECT_GE(g_paints[s->CellCount() - 1], 1);
    EXPECT_LE(drawn, 4);

    g_paints.clear();
    s->ScrollBackOne();
    canvas->RepaintInvalid();
    EXPECT_EQ(s->firstVisible, 0);
    EXPECT_GE(g_paints[0], 1);
    // Asked with count(), since [] would add the entry. A middle cell that isn't painted shows
    // that its thumbnail was moved, not drawn again.
    EXPECT_EQ(g_paints.count(s->CellCount() / 2), 0u);

    // Jumps to the far end, where one more step forward must change nothing and paint nothing.
    s->firstVisible = int32_t(s->MaxFirstVisible());
    g_paints.clear();
    s->ScrollForwardOne();
    EXPECT_EQ(s->firstVisible, s->MaxFirstVisible());
    canvas->RepaintInvalid();
    EXPECT_TRUE(g_paints.empty());
}

TEST_F(StripTest, HeldRightArrowNeverScrollsASequenceThatFits)
{
    CNanoFilmstrip *s = Create();
    ASSERT_NE(s, nullptr);
    UseFirst(s, 3);
    s->BuildThumbs();
    s->HeldArrowRight();   // no button held: one step
    // Three slides fit in the cells, so the first visible slot has nowhere to go.
    EXPECT_EQ(s->firstVisible, 0);
    long added = 0;
    for (int k = 0; k < 100; ++k) s->DropPebble(added, 0, kPebblePicture, Link(), nullptr, 0);
    s->BuildThumbs();
    s->HeldArrowRight();
    EXPECT_EQ(s->firstVisible, 1);
    s->HeldArrowLeft();
    EXPECT_EQ(s->firstVisible, 0);
}

TEST_F(StripTest, GlueMarksTheInsertionPlace)
{
    CNanoFilmstrip *s = Create();
    ASSERT_NE(s, nullptr);
    UseFirst(s, 4);
    s->BuildThumbs();
    s->Show(1, 0);
    CElement *cell = (*s->frames)[2];
    // GlueHover takes desktop coordinates, so the cell's own rectangle is converted first.
    CiRect r = cell->LocalToKelvoDesktop(cell->LocalLocation());
    struct Case {
        int32_t x;
        // At the cell's left edge and 10 pixels in, the place is before slide 2; 2 pixels short of
        // the right edge it is after it, position 3.
        long want;
    } cases[] = {{r.left, 2}, {r.left + 10, 2}, {r.right - 2, 3}};
    for (const Case &c : cases) {
        // -7 is no possible position, so an output left unwritten would fail the check.
        long pos = -7;
        EXPECT_EQ(s->GlueHover(pos, C2iVector{c.x, r.top + 3}), 0);
        EXPECT_EQ(pos, c.want) << c.x;
    }
    // The last row answered 3, so the glue stands 3 pixels left of cell 3, across the border
    // between the two cells.
    EXPECT_EQ(s->glue->Location().left, (*s->frames)[3]->Location().left - 3);
    EXPECT_EQ(s->HideGlue(), 0);
    EXPECT_FALSE(s->glue->Visible());
}

TEST_F(StripTest, ShellQueriesAnswerFromTheStrip)
{
    // Asked before a strip exists: the queries answer 0 and false and need no strip.
    EXPECT_EQ(SequenceUsedSlides(), 0);
    EXPECT_FALSE(SequenceChangedFlag());
    CNanoFilmstrip *s = Create();
    ASSERT_NE(s, nullptr);
    Use(s, {2, 7});
    EXPECT_EQ(SequenceUsedSlides(), 2);
    SetSequenceChangedFlag();
    EXPECT_TRUE(SequenceChangedFlag());
}
