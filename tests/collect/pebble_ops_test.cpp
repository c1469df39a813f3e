// The pebble operations: scaling within its limits, piling with the anchor on top, deleting with undo and
// redo, sorting with undo and redo, and where pebbles join the sequence.
#include "pebble_fixture.h"
#include "strip_fixture.h"

#include "collect/CSorting.h"
#include "engine/studio/CSeqElement.h"

#include <cmath>

using namespace pebbletest;

namespace {

class PebbleOps : public PebbleTest {
protected:
    CUndoData &Record() { return *UndoRecord(); }
    void Undo() { Record().perform(&Record()); }
};

TEST_F(PebbleOps, ScalingKeepsPebblesBetween8By6And320By240Pixels)
{
    struct { int32_t w, h; float f; bool scaled; } cases[] = {
        {256, 100, 1.25f, true}, {257, 100, 1.25f, false}, {100, 192, 1.25f, true}, {100, 193, 1.25f, false},
        {16, 40, 0.5f, true},    {14, 40, 0.5f, false},    {40, 12, 0.5f, true},    {40, 10, 0.5f, false}};
    for (const auto &c : cases) {
        CImElement *p = Pebble(100, 100);
        Place(p, 100, 100, c.w, c.h);
        ops->SelectAll(0);
        ops->SetPebbleSelected(p, 1);
        ASSERT_EQ(ScalePebbles(surface, c.f, 1), 0);
        EXPECT_EQ(GetPebbleInfo(p)->scale, c.scaled ? c.f : 1.0f) << c.w << "x" << c.h << " by " << c.f;
        EXPECT_EQ(p->Location().Width(), c.scaled ? int32_t(std::lround(c.w * c.f)) : c.w) << c.w << "x" << c.h;
        // A lone pebble is its own centre: its corner moves by the factor from it.
        desktop->DeleteAll();
    }
    // Absolute scaling sets the scale from the base size, with no limits.
    CImElement *p = Pebble(100, 100);
    Place(p, 100, 100, 20, 20);
    GetPebbleInfo(p)->scale = 2.0f;
    ops->SetPebbleSelected(p, 1);
    ASSERT_EQ(ScalePebbles(surface, 30.0f, 0), 0);
    EXPECT_EQ(GetPebbleInfo(p)->scale, 30.0f);
    EXPECT_EQ(p->Location().Width(), 300);
}

TEST_F(PebbleOps, APileWindsOutFromTheCentreWithTheAnchorOnTop)
{
    std::vector<CImElement *> three = {Pebble(100, 100), Pebble(100, 100), Pebble(100, 100)};
    CImElement *other = Pebble(100, 100);
    for (int i = 0; i < 3; ++i) {
        Place(three[size_t(i)], 100 + 150 * i, 100 + 50 * i, 32, 32);
        ops->SetPebbleSelected(three[size_t(i)], 1);
    }
    Place(other, 500, 400, 32, 32);
    C2iVector c;
    CiRect average;
    ops->SelectionCentre(c, average, 1);
    EXPECT_EQ(c, (C2iVector{266, 166}));
    ASSERT_EQ(ops->PileUpPebbles(1, 0), 0);
    // The first pebble lies one step out: theta = 1.1 m / b^2 with b = 0.85 m / 6.28.
    const double m = 32, b = m * 0.85 * 0.15923566878980891, theta = m * 1.1 / (b * b);
    EXPECT_EQ(three[0]->Location().left, c.x + int32_t(std::trunc(b * theta * std::cos(theta))) - 16);
    EXPECT_EQ(three[0]->Location().top, c.y + int32_t(std::trunc(b * theta * std::sin(theta))) - 16);
    EXPECT_EQ(other->Location().left, 500);
    // The anchor on top, the other selected pebbles under it in reverse order.
    EXPECT_GT(three[0]->Priority(), three[1]->Priority());
    EXPECT_GT(three[1]->Priority(), three[2]->Priority());
    EXPECT_EQ(three[2]->Priority(), 8193);   // from the anchor's own priority up
    EXPECT_EQ(surface->Children().back(), three[0]);

    // Nothing selected, with the tell flag: string 45, and nothing moves.
    ops->SelectAll(0);
    CiRect before = three[1]->Location();
    CAppl::ClearSaid();
    ASSERT_EQ(ops->PileUpPebbles(1, 1), 0);
    EXPECT_EQ(Said("notify"), 1);
    EXPECT_EQ(Told("notify"), AppStringCopy(45));
    EXPECT_EQ(three[1]->Location(), before);
}

TEST_F(PebbleOps, DeleteUndoRedoUndoThenDiscardFreesNothingThatIsBack)
{
    std::vector<CImElement *> pebbles = {Pebble(100, 100), Pebble(100, 100), Pebble(100, 100)};
    // With nothing selected no step is set.
    ASSERT_EQ(ops->DeleteSelectedPebbles(), 0);
    EXPECT_EQ(Record().perform, nullptr);
    ops->SetPebbleSelected(pebbles[0], 1);
    ops->SetPebbleSelected(pebbles[2], 1);
    const long records = CPebbleInfo::LiveCount();
    struct { const char *step; size_t onSurface; intptr_t selected; } steps[] = {
        {"delete", 1, 0}, {"undo", 3, 2}, {"redo", 1, 0}, {"undo", 3, 2}};
    for (const auto &s : steps) {
        if (std::string(s.step) == "delete") ASSERT_EQ(ops->DeleteSelectedPebbles(), 0);
        else Undo();
        EXPECT_EQ(Pebbles().size(), s.onSurface) << s.step;
        EXPECT_EQ(Selected(), s.selected) << s.step;
        EXPECT_EQ(CPebbleInfo::LiveCount(), records) << s.step;
    }
    EXPECT_EQ(Record().canRedo, 1);
    ClearUndoStep(Record());
    EXPECT_EQ(CPebbleInfo::LiveCount(), records);
    EXPECT_EQ(Pebbles().size(), 3u);

    // Discarding a delete that stands frees the removed pebbles and their records, once.
    ops->DeleteSelectedPebbles();
    ClearUndoStep(Record());
    EXPECT_EQ(CPebbleInfo::LiveCount(), records - 2);
    EXPECT_EQ(Pebbles().size(), 1u);
    ClearUndoStep(Record());
    EXPECT_EQ(CPebbleInfo::LiveCount(), records - 2);
}

TEST_F(PebbleOps, UndoingASortPutsThePebblesBackAndRedoSortsThemAgain)
{
    std::vector<CImElement *> pebbles = {Pebble(100, 100), Pebble(100, 100), Pebble(100, 100)};
    const int32_t widths[3] = {40, 20, 30};
    std::vector<CiRect> start;
    for (int i = 0; i < 3; ++i) {
        Place(pebbles[size_t(i)], 50 + 120 * i, 300 - 90 * i, widths[i], 20);
        ops->SetPebbleSelected(pebbles[size_t(i)], 1);
        start.push_back(pebbles[size_t(i)]->Location());
    }
    // The three files are alike, so any order will do; the layout puts them in one row.
    ASSERT_EQ(ops->SortPebbles(kSortSize, 0), 0);
    EXPECT_EQ(ops->sortedFlag, 1);
    EXPECT_EQ(Record().kind, 21);
    EXPECT_EQ(Record().canUndo, 1);
    std::vector<CiRect> sorted;
    for (CImElement *p : pebbles) sorted.push_back(p->Location());
    // Laid out in one row, so all on one top edge.
    EXPECT_EQ(sorted[0].top, sorted[1].top);
    EXPECT_NE(sorted[0], start[0]);

    ops->SelectAll(0);
    Undo();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pebbles[size_t(i)]->Location(), start[size_t(i)]) << i;
        EXPECT_EQ(pebbles[size_t(i)]->State0(), 1) << i;
    }
    EXPECT_EQ(ops->lastSortKind, 0);
    EXPECT_EQ(Record().canRedo, 1);
    Undo();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pebbles[size_t(i)]->Location(), sorted[size_t(i)]) << i;
    EXPECT_EQ(ops->lastSortKind, kSortSize);
    // Discarding the step forgets the sort.
    ClearUndoStep(Record());
    EXPECT_EQ(ops->lastSortKind, 0);
    EXPECT_EQ(ops->Removed()->Count(), 0u);
}

TEST_F(PebbleOps, PrioritiesOfNoPebblesAreZero)
{
    EXPECT_EQ(ops->MinPriority(1), 0);
    EXPECT_EQ(ops->MaxPriority(0), 0);
    CImElement *p = Pebble(100, 100);
    EXPECT_EQ(ops->MinPriority(0), p->Priority());
    EXPECT_EQ(ops->MaxPriority(1), 0);
}

class PebbleSequence : public PebbleOps {
protected:
    void SetUp() override
    {
        PebbleOps::SetUp();
        CFileSp::SetApplicationFolder(std::string(VORN_SOURCE_DIR) + "/resources");
        room = new CCoElement("room", CiRect(0, 0, 768, 1024));
        canvas->RootElement()->AddDescendent(room, 0);
        striptest::BuildStripTree(room, "");
        ASSERT_EQ(CreateNanoFilmstrip(room), 0);
        strip = NanoFilmstrip();
    }
    void TearDown() override
    {
        ClearUndoStep(Record());
        DestroyNanoFilmstrip();
        SetCollectServices(CCollectServices());
        CFileSp::SetApplicationFolder("");
        PebbleOps::TearDown();
    }
    void UseSlots(long n)
    {
        for (long i = 0; i < n; ++i) strip->SlideAt(i)->link = GetPebbleInfo(Pebble(50, 50))->link;
    }
    CElement *room = nullptr;
    CNanoFilmstrip *strip = nullptr;
};

// Shows made of two slides, or of none.
long g_showSlides = 0;
long InsertShow(CNanoFilmstrip &s, const CFileSp &, long index)
{
    for (long i = 0; i < g_showSlides; ++i) {
        s.InsertSlide(nullptr, index + i);
        s.SlideAt(index + i)->link = GetImLinkTable()->Entry(0);
    }
    return 0;
}

TEST_F(PebbleSequence, APebbleTakesAnEmptyCurrentSlotOrGoesAfterAUsedOne)
{
    CCollectServices services;
    services.insertShowFile = InsertShow;
    SetCollectServices(services);
    struct { long used; long current; int32_t kind; long shows; long slide; long nowCurrent; long added; } cases[] = {
        {0, 0, kPebblePicture, 0, 0, 0, 1},     // empty current slot: taken, current stays on the new slide
        {2, 1, kPebblePicture, 0, 2, 2, 1},     // used current slot: after it, and it becomes current
        {3, 3, kPebbleOther, 0, -1, 3, 0},      // kind 6 makes no slide, and the current slot stays
        {3, 3, kPebbleShow, 0, -1, 3, 0},       // a show without slides likewise
        {3, 3, kPebbleShow, 2, 3, 4, 2},        // a show of two takes the empty slot and the one after
        {2, 1, kPebbleMovie, 0, 2, 2, 1},
    };
    for (const auto &c : cases) {
        ClearUndoStep(Record());
        strip->ResetSlots();
        UseSlots(c.used);
        strip->SetCurrentIndex(c.current);
        ASSERT_EQ(strip->CurrentIndex(), c.current);
        g_showSlides = c.shows;
        CImElement *p = Pebble(80, 60, c.kind == kPebbleMovie ? kPebblePicture : c.kind);
        GetPebbleInfo(p)->kind = c.kind;
        long before = strip->CountUsedSlides();
        // A pending sequence step must not be able to take the new slide away.
        RecordSequenceStep(strip, kUndoReorder);
        ASSERT_EQ(ops->AddPebbleToSequence(p, 1, 0), 0);
        EXPECT_EQ(strip->CountUsedSlides() - before, c.added) << c.kind;
        EXPECT_EQ(strip->CurrentIndex(), c.nowCurrent) << c.kind;
        if (c.slide >= 0) {
            CImLink *want = c.kind == kPebbleShow ? GetImLinkTable()->Entry(0) : GetPebbleInfo(p)->link;
            EXPECT_EQ(strip->SlideAt(c.slide)->ImageLink(), want) << c.kind;
        }
        EXPECT_NE(Record().perform, UndoSequenceEdit) << c.kind;
        EXPECT_EQ(p->inShowMark, 1);
    }
}

TEST_F(PebbleSequence, DuplicatingASlideOrAddingAPageEndsAPendingSequenceStep)
{
    UseSlots(2);
    strip->SetCurrentIndex(1);
    RecordSequenceStep(strip, kUndoReorder);
    ASSERT_EQ(strip->DuplicateSlide(strip->SlideAt(0)), 0);
    EXPECT_NE(Record().perform, UndoSequenceEdit);
    EXPECT_EQ(strip->SlideAt(1)->unsharedMark, 1);

    RecordSequenceStep(strip, kUndoBulkInsert);
    ASSERT_EQ(strip->InsertNewPage(0xFF000000u, 1), 0);
    EXPECT_NE(Record().perform, UndoSequenceEdit);
}

TEST_F(PebbleSequence, AllMarkedPebblesJoinRowByRowFromTheTop)
{
    std::vector<CImElement *> pebbles = {Pebble(50, 50), Pebble(50, 50), Pebble(50, 50), Pebble(50, 50)};
    // Two rows: (2, 0) on top from the left, then (3, 1).
    Place(pebbles[0], 300, 40, 30, 30);
    Place(pebbles[1], 320, 200, 30, 30);
    Place(pebbles[2], 100, 50, 30, 30);
    Place(pebbles[3], 80, 210, 30, 30);
    ops->SelectAll(1);
    ASSERT_EQ(ops->AddAllToSequence(), 0);
    std::vector<CImLink *> order;
    for (long i = 0; i < 4; ++i) order.push_back(strip->SlideAt(i)->ImageLink());
    EXPECT_EQ(order, (std::vector<CImLink *>{GetPebbleInfo(pebbles[2])->link, GetPebbleInfo(pebbles[0])->link,
                                              GetPebbleInfo(pebbles[3])->link, GetPebbleInfo(pebbles[1])->link}));
    EXPECT_EQ(Record().kind, kUndoBulkInsert);
}

} // namespace
