// Pressing the big filmstrip's frames on the driven clock: when a press is a click and when a drag, where a
// dragged slide lands, range and toggle selection, moving slides in the table, and the pace of the
// auto-scroll and the held arrows.
#include "bigstrip_fixture.h"

#include "shell/kit/MenuServices.h"

using bigstrip::BigStripTest;

namespace {

class DragTest : public BigStripTest {
protected:
    void SetUp() override
    {
        BigStripTest::SetUp();
        CMenuServices services;
        services.currentRoom = [] { return 1L; };
        SetMenuServices(services);
    }
    void TearDown() override
    {
        SetMenuServices(CMenuServices());
        BigStripTest::TearDown();
    }
    // The desktop centre of the insertion mark for position p (0: before the first frame).
    C2iVector GlueCentre(CFilmstrip *big, long p)
    {
        CElement *glue = p == 0 ? big->fastLeft->FindByPathName("huge left glue")
                                : big->Frame(p - 1)->FindByPathName("huge glue");
        return CentreOf(glue);
    }
    std::vector<long> States(long n)
    {
        std::vector<long> out;
        for (long i = 0; i < n; ++i) out.push_back(nano->SlideAt(i)->selectionState);
        return out;
    }
    static std::vector<double> Gaps(const std::vector<uint64_t> &times)
    {
        std::vector<double> out;
        for (size_t k = 1; k < times.size(); ++k) out.push_back(double(times[k] - times[k - 1]) / 1000.0);
        return out;
    }
};

} // namespace

TEST_F(DragTest, APressIsAClickUntilHeld300MsAndADragStartsAtSixPixels)
{
    UseFirst(10);
    CFilmstrip *big = MakeBig();
    CElement *thumb = Thumb(big, 1);
    const C2iVector at = CentreOf(thumb);
    struct Row {
        const char *what;
        int releaseMs, dx, dy;
        bool drag, started;
    };
    const Row rows[] = {
        {"released at 299 ms", 299, 0, 0, false, false},
        {"held 301 ms", 301, 0, 0, true, false},
        {"moved 5 pixels", 400, 3, 4, true, false},
        {"moved under 6 pixels", 400, 5, 3, true, false},
        {"moved 6 pixels", 400, 6, 0, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ClearUndoStep(*UndoRecord());
        nano->SetCurrentIndex(4);
        nano->SlideAt(5)->selectionState = 2;
        const auto order = Order(10);
        PressOn(thumb, {At("press", at), "wait 250", At("move", at, row.dx, row.dy),
                        "wait " + std::to_string(row.releaseMs - 250), At("release", at, row.dx, row.dy)});
        EXPECT_EQ(UndoRecord()->kind == kUndoReorder && UndoRecord()->canUndo, row.drag);
        if (row.drag) {
            EXPECT_EQ(nano->SlideAt(5)->selectionState, row.started ? 0 : 2) << "a started drag deselects";
            // A started drag drops the slide back at its own place, which becomes current.
            EXPECT_EQ(nano->CurrentIndex(), row.started ? 1 : 4);
        } else {
            EXPECT_EQ(nano->CurrentIndex(), 1) << "the clicked slide becomes current";
        }
        EXPECT_EQ(Order(10), order);
        EXPECT_EQ(nano->SlideAt(1)->greyed, 0);
        EXPECT_FALSE(big->dragElement->Visible());
    }
}

TEST_F(DragTest, ADraggedSlideLandsAtTheMarkUnderThePointer)
{
    UseFirst(10);
    CFilmstrip *big = MakeBig();
    const C2iVector at = CentreOf(Thumb(big, 1));
    const auto s = Order(10);
    const long slots = nano->SlotCount();
    struct Row {
        const char *what;
        long mark;   // -1: the pointer leaves the strip
        std::vector<CSeqElement *> order;
        long current;
    };
    const std::vector<Row> rows = {
        {"its own place before it", 1, s, 1},
        {"its own place after it", 2, s, 1},
        {"two places on", 3, {s[0], s[2], s[1], s[3], s[4]}, 2},
        {"before the first", 0, {s[1], s[0], s[2], s[3], s[4]}, 0},
        {"no mark", -1, s, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        for (long i = 0; i < 10; ++i) {
            long k = 0;
            while (nano->SlideAt(k) != s[size_t(i)]) ++k;
            CSeqElement *slide = nano->SlideAt(k);
            nano->Slides()->Remove(size_t(k));
            nano->Slides()->Insert(size_t(i), slide);
        }
        ClearUndoStep(*UndoRecord());
        nano->SetCurrentIndex(4);
        const C2iVector to = row.mark >= 0 ? GlueCentre(big, row.mark) : C2iVector{at.x + 40, 60};
        PressOn(Thumb(big, 1), {At("press", at), "wait 350", At("move", to), "wait 60", At("release", to)});
        const auto now = Order(10);
        EXPECT_EQ(std::vector<CSeqElement *>(now.begin(), now.begin() + long(row.order.size())), row.order);
        EXPECT_EQ(nano->SlotCount(), slots) << "no slot gained or lost";
        EXPECT_EQ(nano->CurrentIndex(), row.current);
        EXPECT_TRUE(UndoRecord()->kind == kUndoReorder && UndoRecord()->canUndo) << "a step, even for no move";
        EXPECT_FALSE(big->fastLeft->FindByPathName("huge left glue")->Visible());
        EXPECT_EQ(CFilmstrip::FrameNumbersHidden(), 0);
    }
    // The move is undone as one step.
    UndoRecord()->perform(UndoRecord());
    EXPECT_EQ(Order(10), s);
}

TEST_F(DragTest, MovingASlideInTheTable)
{
    UseFirst(4, 3);
    // Slots: A B C D, then three empty ones E F G.
    const auto s = Order(7);
    // Only these seven take part; the slots after them are freed here, as the table no longer holds them.
    std::vector<CSeqElement *> rest;
    for (long k = 7; k < nano->SlotCount(); ++k) rest.push_back(nano->SlideAt(k));
    nano->Slides()->Clear();
    for (CSeqElement *slide : rest) delete slide;
    struct Row {
        const char *what;
        long target, source;
        std::vector<int> order;   // indices into the slots as they were
        long targetAfter;
    };
    const std::vector<Row> rows = {
        {"forward onto a slide", 3, 0, {1, 2, 0, 3, 4, 5, 6}, 2},
        {"back onto a slide", 0, 2, {2, 0, 1, 3, 4, 5, 6}, 0},
        {"onto its own next place", 1, 0, {0, 1, 2, 3, 4, 5, 6}, 0},
        // The empty slot taken moves just before the last slot, so the count stays.
        {"onto an empty slot", 5, 0, {1, 2, 3, 4, 0, 5, 6}, 4},
        {"past the end", 7, 1, {0, 2, 3, 4, 5, 6, 1}, 6},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        nano->Slides()->Clear();
        for (CSeqElement *slide : s) nano->Slides()->Append(slide);
        long t = row.target;
        EXPECT_EQ(nano->MoveSlide(t, row.source), 0);
        EXPECT_EQ(t, row.targetAfter);
        std::vector<CSeqElement *> want;
        for (int k : row.order) want.push_back(s[size_t(k)]);
        EXPECT_EQ(Order(7), want);
        EXPECT_EQ(nano->SlotCount(), 7);
    }
}

TEST_F(DragTest, ShiftClickSelectsTheRangeFromTheCurrentSlideAndControlClickToggles)
{
    UseFirst(10);
    CFilmstrip *big = MakeBig();
    nano->SetCurrentIndex(3);
    nano->SlideAt(0)->selectionState = 2;
    nano->SlideAt(8)->selectionState = 2;
    // The modifier is held through the wait after the click, which then runs out.
    PressOn(Thumb(big, 6), {At("click", CentreOf(Thumb(big, 6)), 0, 0, " shift"), "wait 400"});
    CTimer::DelayMilliSeconds(200);
    EXPECT_EQ(States(10), (std::vector<long>{0, 0, 0, 2, 2, 2, 2, 0, 0, 0}));
    EXPECT_EQ(big->selectionAnchor, 3);

    for (long want : {0, 2}) {
        PressOn(Thumb(big, 4), {At("click", CentreOf(Thumb(big, 4)), 0, 0, " control"), "wait 400"});
        CTimer::DelayMilliSeconds(200);
        EXPECT_EQ(nano->SlideAt(4)->selectionState, want);
        EXPECT_EQ(big->selectionAnchor, 4);
    }
    EXPECT_EQ(States(4), (std::vector<long>{0, 0, 0, 2})) << "the others keep their state";

    // A click past the last used slide + 1 is ignored.
    for (long i = 0; i < 10; ++i) nano->SlideAt(i)->ResetImage();
    UseFirst(2);
    nano->SlideAt(0)->selectionState = 2;
    PressOn(Thumb(big, 5), {At("click", CentreOf(Thumb(big, 5))), "wait 400"});
    EXPECT_EQ(nano->SlideAt(0)->selectionState, 2);
}

TEST_F(DragTest, AutoScrollStepsEvery500MsTimesThreeQuartersAndStartsAgainAfterTheZone)
{
    UseFirst(40);
    bigstrip::TimedStrip *big = MakeTimed();
    const C2iVector at = CentreOf(Thumb(big, 1));
    const CiRect strip = big->container->LocalToKelvoDesktop(big->container->LocalLocation());
    // The drag picture's right edge beyond the container's width - 10.
    const C2iVector zone{at.x + (strip.right - 5 - (at.x + 40)), at.y};
    PressOn(Thumb(big, 1), {At("press", at), "wait 350", At("move", zone), "wait 1200", At("move", at), "wait 100",
                            At("move", zone), "wait 600", At("release", zone)});
    const auto gaps = Gaps(big->forward);
    ASSERT_GE(gaps.size(), 5u) << big->forward.size();
    EXPECT_NEAR(gaps[0], 500.0, 3.0);
    EXPECT_NEAR(gaps[1], 375.0, 3.0);
    EXPECT_NEAR(gaps[2], 281.25, 3.0);
    // Back in the zone after leaving it: 500 ms again.
    EXPECT_NEAR(gaps[4], 500.0, 3.0);
    EXPECT_EQ(CFilmstrip::FrameNumbersHidden(), 0) << "shown again after the drag";
}

TEST_F(DragTest, HeldArrowsStepAtTheSamePaceAndStopAtTheEnds)
{
    UseFirst(30);
    bigstrip::TimedStrip *big = MakeTimed();
    const C2iVector right = CentreOf(big->rightArrow);
    PressOn(big->rightArrow, {At("press", right), "wait 1200", At("release", right)});
    const auto gaps = Gaps(big->forward);
    ASSERT_EQ(gaps.size(), 3u);
    EXPECT_NEAR(gaps[0], 500.0, 3.0);
    EXPECT_NEAR(gaps[1], 375.0, 3.0);
    EXPECT_NEAR(gaps[2], 281.25, 3.0);
    EXPECT_EQ(big->firstVisible, 4);
    EXPECT_EQ(nano->CurrentIndex(), 4) << "the current slide is the first in the window";
    EXPECT_EQ(CFilmstrip::FrameNumbersHidden(), 0);

    const C2iVector left = CentreOf(big->leftArrow);
    PressOn(big->leftArrow, {At("press", left), "wait 5000", At("release", left)});
    EXPECT_EQ(big->firstVisible, 0);
    EXPECT_EQ(big->back.size(), 4u) << "no step past the start";

    // A sequence that fits never scrolls.
    for (long i = 0; i < 30; ++i) nano->SlideAt(i)->ResetImage();
    UseFirst(5);
    big->forward.clear();
    PressOn(big->rightArrow, {At("press", right), "wait 1200", At("release", right)});
    EXPECT_TRUE(big->forward.empty());
    EXPECT_EQ(big->firstVisible, 0);
}
