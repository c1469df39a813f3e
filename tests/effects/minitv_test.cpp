// The out room's mini TV in the running rooms: which slide it shows (by rank among the used slides, so
// empty slots hide nothing), fitting, scrubbing, the held arrows on the driven clock, the keys, and a
// slide whose picture has gone.
#include "outroom_fixture.h"

#include <filesystem>

namespace {

// Slides gives the k-th slot in its list the k-th colour here, so a test can tell a slide's rank
// from the colour shown, whatever slot it sits in. A list longer than these six would read past
// the end.
const uint32_t kColours[] = {0xD03020, 0x20A040, 0x2040C0, 0xE0C020, 0x802080, 0x20C0C0};

class MiniTv : public OutRoomFixture {
protected:
    // Slides of the colours in the given slots.
    void Slides(const std::vector<long> &slots)
    {
        for (size_t k = 0; k < slots.size(); ++k) PutPicture(slots[k], kColours[k]);
    }
};

TEST(MiniTvFit, AWideOrTallPictureFillsOneSideOfTheScreen)
{
    // 800 x 200 in a 160 x 120 screen fills the width, and the height follows as 200 * 160 / 800 =
    // 40. 3 x 2 in 320 x 240 gives 213.3, cut to 213. A zero side of the picture or the screen
    // makes FitSize return false.
    struct Case { int32_t W, H, w, h, outW, outH; bool fits; } cases[] = {
        {160, 120, 800, 200, 160, 40, true}, {160, 120, 200, 800, 30, 120, true},
        {160, 120, 160, 120, 160, 120, true}, {320, 240, 3, 2, 320, 213, true},
        {160, 120, 0, 50, 0, 0, false},       {160, 120, 50, 0, 0, 0, false}, {0, 120, 50, 50, 0, 0, false}};
    for (const Case &c : cases) {
        int32_t w = 0, h = 0;
        EXPECT_EQ(CMiniTv::FitSize(c.W, c.H, c.w, c.h, w, h), c.fits) << c.w << " x " << c.h;
        // The sizes are compared only on success, so what FitSize leaves in w and h when it fails
        // is not pinned.
        if (c.fits) {
            EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.outW, c.outH)) << c.w << " x " << c.h;
        }
    }
}

TEST_F(MiniTv, ASlotBeyondTheSlidesShowsTheLastWithItsNumber)
{
    EXPECT_EQ(Caption(), "No slides yet");
    Slides({0, 1, 2});
    ASSERT_EQ(tv->ShowSlide(7), 0);
    EXPECT_EQ(ShownColour(), kColours[2]);
    EXPECT_EQ(Caption(), "Slide 3");
    EXPECT_EQ(tv->CurrentSlot(), 2);
}

TEST_F(MiniTv, EmptySlotsNeverHideALaterSlide)
{
    Slides({0, 2, 4});
    // SetUp entered the out room before these pictures existed, so the room is left and entered
    // again to make the mini TV take up slot 4. The caption then counts ranks: slot 4 is rank 2,
    // "Slide 3".
    strip->SetCurrentIndex(4);
    GoTo(kInRoom);
    GoTo(kOutRoom);
    EXPECT_EQ(ShownColour(), kColours[2]) << "entering shows the current slot's slide";
    EXPECT_EQ(Caption(), "Slide 3");
    EXPECT_EQ(tv->CurrentSlot(), 4);
    // An empty slot gives the next used one: slot 1 leads to slot 2's slide, rank 1. Past the last
    // slide, as with 30, the last rank stands.
    struct Case { long slot, rank; } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {30, 2}};
    for (const Case &c : cases) {
        ASSERT_EQ(tv->ShowSlide(c.slot), 0) << c.slot;
        EXPECT_EQ(tv->CurrentIndex(), c.rank) << c.slot;
        EXPECT_EQ(ShownColour(), kColours[c.rank]) << c.slot;
        EXPECT_EQ(tv->CurrentSlot(), c.rank * 2) << c.slot;
    }
}

TEST_F(MiniTv, EveryFifteenPixelsOfDragStepOneSlideAndTheRestIsDropped)
{
    Slides({0, 1, 2, 3, 4});
    const C2iVector at = Centre(tv->background);
    // The moves are steps from the previous position. 40 pixels make two steps and drop 10; 14 and
    // 14 add up to 28, one step, so short moves gather within a drag. 200 would be 13 steps but
    // stops at rank 4.
    struct Case { std::vector<int> moves; long from, to; } cases[] = {
        {{40}, 0, 2}, {{15, 15, 10}, 0, 2}, {{}, 2, 2}, {{-16}, 2, 1}, {{7}, 1, 1}, {{14, 14}, 1, 2}, {{200}, 1, 4}};
    for (const Case &c : cases) {
        ASSERT_EQ(tv->ShowRank(c.from), 0);
        std::string input = "press " + std::to_string(at.x) + " " + std::to_string(at.y) + "\nwait 20";
        int x = at.x;
        for (int dx : c.moves) input += "\nmove " + std::to_string(x += dx) + " " + std::to_string(at.y) + "\nwait 20";
        Script(input + "\nrelease " + std::to_string(x) + " " + std::to_string(at.y));
        Beat(1);
        EXPECT_EQ(tv->CurrentIndex(), c.to) << c.moves.size() << " moves from " << c.from;
        EXPECT_EQ(ShownColour(), kColours[c.to]) << "the slide reached, in full";
        EXPECT_FALSE(tv->quickPicture->Visible());
    }
}

TEST_F(MiniTv, AHeldArrowStepsEveryHalfSecondAndStopsAtTheEnds)
{
    Slides({0, 1, 2, 3, 4});
    // Holding for 1200 ms steps at 0, 500 and 1000 ms, so rank 0 reaches 3. From rank 3, 1700 ms
    // would be four steps but ends at 4.
    struct Case { CImElement *arrow; long from; int holdMs; long to; } cases[] = {
        {tv->rightArrow, 0, 1200, 3}, {tv->rightArrow, 3, 1700, 4}, {tv->rightArrow, 4, 0, 4},
        {tv->leftArrow, 4, 700, 2}, {tv->leftArrow, 0, 1200, 0}};
    for (const Case &c : cases) {
        ASSERT_EQ(tv->ShowRank(c.from), 0);
        const C2iVector at = Centre(c.arrow);
        const std::string where = std::to_string(at.x) + " " + std::to_string(at.y);
        Script("press " + where + "\nwait " + std::to_string(c.holdMs) + "\nrelease " + where);
        const uint64_t before = Off().PeekMicros();
        Beat();
        EXPECT_EQ(tv->CurrentIndex(), c.to) << c.arrow->Name() << " from " << c.from;
        // One step at the press, then one each 500 ms the button stays down.
        const uint64_t steps = uint64_t(c.holdMs / 500 + 1), took = Off().PeekMicros() - before;
        // A 1200 ms hold makes three steps and must take from 1.5 s up to 2 s: the wait after the
        // last step runs out even though the button is already up. Steps refused at an end cost
        // the same time.
        EXPECT_GE(took, steps * 500000u) << c.holdMs;
        EXPECT_LT(took, (steps + 1) * 500000u) << c.holdMs;
        EXPECT_FLOAT_EQ(c.arrow->ImOpacity(), 1.0f);
    }
}

TEST_F(MiniTv, TheLeftAndRightKeysStepWithinTheSlides)
{
    Slides({0, 3, 5});
    // The cases run in order, each starting from the rank the one before reached; the repeated
    // last key in each direction checks the stop at that end.
    struct Case { int32_t vk; long to; } cases[] = {
        {kVkRight, 1}, {kVkRight, 2}, {kVkRight, 2}, {kVkLeft, 1}, {kVkLeft, 0}, {kVkLeft, 0}};
    ASSERT_EQ(tv->ShowRank(0), 0);
    for (const Case &c : cases) {
        Off().InjectKey(c.vk, 0);
        Beat();
        EXPECT_EQ(tv->CurrentIndex(), c.to);
        EXPECT_EQ(ShownColour(), kColours[c.to]);
    }
    CKeyEvent other;
    other.message = kMsgKeyDown;
    other.vk = kVkUp;
    CElement *taken = nullptr;
    CMiniTv::PreviewKey(tv->preview, &taken, other, {});
    EXPECT_EQ(taken, nullptr) << "other keys are left alone";
}

TEST_F(MiniTv, ASlideWhosePictureHasGoneKeepsThePictureAndCaptionShown)
{
    Slides({0, 1});
    ASSERT_EQ(tv->ShowRank(0), 0);
    // The file goes after its link is on the slide, so slot 1 still counts as used and rank 1
    // still exists; it is the showing that fails, with code 9.
    std::filesystem::remove(Path("slot1.png"));
    EXPECT_EQ(tv->ShowRank(1), 9);
    EXPECT_EQ(ShownColour(), kColours[0]);
    EXPECT_EQ(Caption(), "Slide 1");
}

} // namespace
