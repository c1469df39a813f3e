// Scrolling lists inside menus: arrow rows, held-arrow repeats on the driven clock, snapping, hidden rows.
#include "popupmenu_fixture.h"

#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/CPopUpMenu.h"
#include "shell/kit/CPopUpScrollMenu.h"
#include "shell/kit/ResourceHelpers.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Commands of the rows chosen so far, in order. SetUp empties it, so a test sees just its own
// choices.
std::vector<intptr_t> gChosen;

// Records the row's command instead of its index. Make gives row i the command i + 1, so choosing
// row 2 adds 3.
long Chosen(CElement *row)
{
    gChosen.push_back(CPopUpMenu::GetItemData(row)->command);
    return 0;
}

class ScrollListTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        Off().SetPollStep(0);
        gChosen.clear();
        env = std::make_unique<CResourceEnv>(std::string(VORN_SOURCE_DIR) + "/resources/ornaos/data/popupmenu.dat");
        ASSERT_TRUE(env->IsValid()) << env->Problem();
        tpl.reset(NewTextElementFromRes("menuMiddleText", env.get()));
        ASSERT_NE(tpl, nullptr);
    }
    // The list was built from raw pointers to tpl and env, so it goes first. env goes last, after
    // the base fixture has torn down.
    void TearDown() override
    {
        list.reset();
        tpl.reset();
        KitFixture::TearDown();
        env.reset();
    }
    // Builds and opens a list of 18-pixel rows behind a 90-pixel area, which is five rows at a
    // time. A test that calls it twice resets list first; otherwise the new menu would be
    // constructed while the old one still exists.
    void Make(int rows, bool scrolling = true)
    {
        list = std::make_unique<CPopUpScrollMenu>(room, 100, env.get(), 90, "Clear Menu Middle Container Sm",
                                                  "Clear Menu Middle Container Sm", "Clear Menu Top Container",
                                                  "Clear Menu Middle Container", "Clear Menu Bottom Container",
                                                  "up arrow white", "down arrow white");
        ASSERT_TRUE(list->IsValid());
        list->scrolling = scrolling ? 1 : 0;
        for (int i = 0; i < rows; ++i) {
            ASSERT_EQ(list->AddItem(tpl.get(), tpl.get(), ("Track " + std::to_string(i + 1)).c_str(), 18), 0);
            list->ListMenu()->SetItemCommand(i, i + 1);
        }
        // Set through row 0, yet it serves later rows too: a press on row 2 also ends up in
        // Chosen.
        list->ListMenu()->SetItemChooseCallback(0, Chosen, 1);
        ASSERT_EQ(list->Layout(1), 0);
        list->SetKeepVisible(1);
        list->OuterMenu()->MenuElement()->SetLocation(C2iVector{100, 60}, 0);
        Move(300, 300);
        list->SetOpen(1, 0);
        Beat();
    }
    // Scroll position: 0 with the first row at the top, negative once scrolled down. With 30 rows
    // the lowest value is 90 - 540 = -450.
    int32_t Top() { return list->ListMenu()->MenuElement()->Location().top; }
    C2iVector At(CElement *e, int32_t y) { return e->LocalToKelvoDesktop(C2iVector{40, y}); }
    // Leaves the button down, so the caller decides how long the arrow is held and must call
    // Release.
    void PressOn(CElement *e)
    {
        C2iVector p = At(e, e->Location().Height() / 2);
        Move(p.x, p.y);
        Press(p.x, p.y, true);
    }
    void Release()
    {
        C2iVector p = CPlatform::PointerLoc();
        Press(p.x, p.y, false);
    }

    std::unique_ptr<CResourceEnv> env;
    std::unique_ptr<CTxElement> tpl;
    std::unique_ptr<CPopUpScrollMenu> list;
};

// Arrow rows depend on the scrolling flag, not on the row count: five rows fit exactly and still
// get them, though ScrollBy has nowhere to go and returns 0.
TEST_F(ScrollListTest, ShortAndUnscrolledListsKeepTheirRows)
{
    Make(5);
    CPopUpMenu *outer = list->OuterMenu();
    ASSERT_EQ(outer->ItemCount(), 4);
    EXPECT_EQ(outer->ItemElement(0), list->upRow);
    EXPECT_EQ(outer->ItemElement(1), list->VisibleArea());
    EXPECT_EQ(outer->ItemElement(2), list->downRow);
    EXPECT_EQ(outer->ItemElement(3), list->bottomRow);
    EXPECT_EQ(list->VisibleArea()->Location().Height(), 90) << "five rows of 18 all show";
    EXPECT_EQ(list->ScrollBy(-18), 0);

    list.reset();
    Make(3, false);
    ASSERT_EQ(list->OuterMenu()->ItemCount(), 2);
    EXPECT_EQ(list->OuterMenu()->ItemElement(0), list->VisibleArea());
    EXPECT_EQ(list->ListMenu()->ItemElement(0)->Location().Height(), 24) << "the first row's own container";
    // Without scrolling the area is as tall as its rows, 60 here.
    EXPECT_EQ(list->VisibleArea()->Location().Height(), 24 + 18 + 18);

    // Rebuilding: cleared, refilled, laid out again.
    list->Clear();
    EXPECT_EQ(list->ListMenu()->ItemCount(), 0);
    EXPECT_EQ(list->OuterMenu()->ItemCount(), 0);
    list->scrolling = 1;
    for (int i = 0; i < 12; ++i) list->AddItem(tpl.get(), tpl.get(), "Row", 18);
    EXPECT_EQ(list->Layout(1), 0);
    EXPECT_EQ(list->OuterMenu()->ItemCount(), 4);
    // Twelve rows of 18 would need 216, so the area is held at 90 again.
    EXPECT_EQ(list->VisibleArea()->Location().Height(), 90);
}

TEST_F(ScrollListTest, ArrowClicksMoveOneRowAndStopAtTheEnds)
{
    Make(30);
    PressOn(list->downRow);
    EXPECT_EQ(Top(), -18);
    Release();
    PressOn(list->downRow);
    Release();
    EXPECT_EQ(Top(), -36);
    PressOn(list->upRow);
    Release();
    EXPECT_EQ(Top(), -18);
    // ScrollBy returns 0 once nothing moves, which ends the loop: 24 steps from -18 to -450.
    while (list->ScrollBy(-18)) {}
    EXPECT_EQ(Top(), 90 - 30 * 18) << "the last row's bottom at the area's bottom";
    PressOn(list->downRow);
    Release();
    EXPECT_EQ(Top(), 90 - 30 * 18);
    while (list->ScrollBy(18)) {}
    EXPECT_EQ(Top(), 0);
    EXPECT_EQ(list->ScrollBy(18), 0);
}

TEST_F(ScrollListTest, HeldArrowRepeatsFasterAndReleaseResets)
{
    Make(30);
    PressOn(list->downRow);
    ASSERT_EQ(Top(), -18);
    // Step times after the press, in ms: the first repeat after 250, then shrinking intervals.
    std::vector<int> steps;
    int32_t last = Top();
    // One millisecond per beat, so t is the exact time of a step. The loop also ends at the last
    // row, where no further step would come.
    for (int t = 1; t <= 1200 && Top() > 90 - 30 * 18; ++t) {
        Beat(1);
        if (Top() != last) {
            EXPECT_EQ(last - Top(), 18) << t;
            steps.push_back(t);
            last = Top();
        }
    }
    std::vector<int> intervals;
    for (size_t i = 0; i < steps.size(); ++i) intervals.push_back(steps[i] - (i ? steps[i - 1] : 0));
    // Each wait is three quarters of the one before, rounded down, and never under 10: 250 gives
    // 187, 187 gives 140, and 13 would give 9 but stays at 10.
    const std::vector<int> want = {250, 187, 140, 105, 78, 58, 43, 32, 24, 18, 13, 10, 10, 10};
    ASSERT_GE(intervals.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(intervals[i], want[i]) << i;
    EXPECT_EQ(Top(), 90 - 30 * 18) << "held to the end";
    Release();
    EXPECT_EQ(list->currentInterval, 250);
    EXPECT_EQ(list->scrollingDown, 0);
}

TEST_F(ScrollListTest, ReleaseSnapsToWholeRows)
{
    Make(30);
    struct Case { int32_t from; uint8_t wasScrollingUp; int32_t to; };
    // An offset between rows goes on in the direction of travel: -25 lies between -18 and -36, so
    // it goes back to -18 when scrolling up and on to -36 otherwise. A whole multiple of 18 stays.
    const Case cases[] = {{-25, 1, -18}, {-25, 0, -36}, {-36, 0, -36}, {-5, 0, -18}};
    for (const Case &c : cases) {
        while (list->ScrollBy(18)) {}
        list->ScrollBy(c.from);
        list->scrollingUp = c.wasScrollingUp;
        list->SnapScroll();
        EXPECT_EQ(Top(), c.to) << c.from;
        list->scrollingUp = 0;
    }
    // The arrow rows' heartbeat snaps once nothing is held.
    list->ScrollBy(-7);
    Beat(10);
    EXPECT_EQ(Top(), -36);
}

TEST_F(ScrollListTest, PartlyHiddenRowsNeitherHighlightNorChoose)
{
    Make(30);
    list->rowStep = 9;   // snapping then keeps half rows
    // With the usual step of 18, the heartbeat would pull this offset on to -18 and no row would
    // stay cut in half.
    list->ScrollBy(-9);
    Beat(10);
    ASSERT_EQ(Top(), -9);
    CPopUpMenu *rows = list->ListMenu();
    CElement *area = list->VisibleArea();
    // y 85 is inside the 90-pixel area, but the row under it runs 9 pixels past the bottom edge.
    C2iVector halfBottom = area->LocalToKelvoDesktop(C2iVector{40, 85});   // row 5, 81 .. 99
    Move(halfBottom.x, halfBottom.y);
    Beat(10);
    EXPECT_EQ(rows->highlightedItem, nullptr);
    Press(halfBottom.x, halfBottom.y, true);
    Press(halfBottom.x, halfBottom.y, false);
    Beat(10);
    EXPECT_TRUE(gChosen.empty());
    C2iVector whole = area->LocalToKelvoDesktop(C2iVector{40, 9 + 2 * 18 - 9 + 4});   // row 2, 27 .. 45
    Move(whole.x, whole.y);
    Beat(10);
    EXPECT_EQ(rows->highlightedItem, rows->ItemElement(2));
    Press(whole.x, whole.y, true);
    Press(whole.x, whole.y, false);
    // A single entry also proves that the earlier press on the cut row added nothing.
    EXPECT_EQ(gChosen, std::vector<intptr_t>{3});
}

} // namespace
