// Element trees on canvases: the priority rule for drawing and hits, presses, showing, maps, positioners.
#include "UiFixtures.h"

#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CElHider.h"
#include "kelvo/ui/CMapElement.h"
#include "kelvo/ui/CScreen.h"
#include "kelvo/ui/CUiRouter.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Puts small trees of filled boxes on one canvas and checks which box is drawn, which one gets a
// press and what reaches the screen. The fixture's canvas sits at left 200, top 100, so screen
// point (210, 110) is canvas point (10, 10); rectangles are written top, left, bottom, right, but
// points x, y. Presses go through the shared router to handlers that log names in gHits. Pixels
// are read from the back buffer or from the screen picture, and the two can differ while an update
// is pending or held.
std::vector<std::string> gHits;

// Writing the element to taken is what claims the press, since Decline returns 0 as well. The
// ":up" suffix lets a test tell releases from presses in one log.
long Claim(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &ev)
{
    gHits.push_back(e->Name() + (ev.message == kMsgLButtonUp ? ":up" : ""));
    *taken = e;
    return 0;
}

// Leaves taken as it came, so the router goes on looking for another element after this one is
// logged.
long Decline(CElement *e, CElement **, C2iVector, const CPlatformEvent &)
{
    gHits.push_back(e->Name() + ":declined");
    return 0;
}

// The position is in screen coordinates, so a test adds the canvas's left 200 and top 100 to the
// point it means.
BackendEvent Press(int32_t x, int32_t y, bool down = true)
{
    BackendEvent ev;
    ev.kind = down ? BackendEvent::Kind::ButtonDown : BackendEvent::Kind::ButtonUp;
    ev.button = 1;
    ev.x = x;
    ev.y = y;
    return ev;
}

// The new element is handed to the parent and not deleted by the tests. The fill is opaque, so
// 0x110000 reads back from the buffer as exactly 0x110000 when nothing covers it.
CCoElement *Box(CElement *parent, const std::string &name, long priority, uint32_t rgb, CiRect r = CiRect(0, 0, 50, 50))
{
    auto *e = new CCoElement(name, r);
    e->SetFillColor(CImVector(255, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)));
    e->SetButtonHandler(Claim);
    parent->AddDescendent(e, priority);
    return e;
}

class ElementTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is global and outlives a test, so entries of an earlier test would break the
        // exact comparisons below.
        gHits.clear();
        canvas = std::make_unique<CCanvas>(CiRect(100, 200, 300, 400));
        ASSERT_TRUE(canvas->IsValid());
        canvas->Show(1);
    }
    uint32_t Back(int32_t x, int32_t y) { return uitest::Rgb(canvas->BackBuffer().At(x, y)); }
    uint32_t OnScreen(int32_t x, int32_t y) { return uitest::Rgb(CScreen::Get().Picture().At(x, y)); }
    std::unique_ptr<CCanvas> canvas;
};

TEST_F(ElementTreeTest, PriorityDecidesDrawingAndHitsEqualPrioritiesKeepInsertionOrder)
{
    struct Case {
        const char *what;
        long first, second;   // priorities of two overlapping boxes, added in this order
        const char *top;      // the one drawn above and hit
    } cases[] = {
        {"higher added last", 0x2000, 0x5000, "second"},
        {"higher added first", 0x5000, 0x2000, "first"},
        {"equal: later added on top", 0x2000, 0x2000, "second"},
        {"negative and zero", -1, 0, "second"},
        {"large balloon priority", 0x50000000, 4100, "first"},
    };
    for (const Case &c : cases) {
        CElement *root = canvas->RootElement();
        // All cases share one root, so the previous pair has to go before the next is added.
        root->DestroyDescendents();
        Box(root, "first", c.first, 0x110000);
        Box(root, "second", c.second, 0x220000);
        // Children stay in the order of adding whatever their priorities.
        EXPECT_EQ(root->Descendency()->Element(0)->Name(), "first") << c.what;
        EXPECT_EQ(root->Descendency()->Element(1)->Name(), "second") << c.what;
        canvas->Repaint(nullptr);
        // With 0x5000 added before 0x2000 the first box is on top and the pixel is 0x110000; with
        // equal priorities the second is, giving 0x220000.
        EXPECT_EQ(Back(10, 10), std::string(c.top) == "first" ? 0x110000u : 0x220000u) << c.what;
        EXPECT_EQ(OnScreen(210, 110), Back(10, 10)) << c.what;
        gHits.clear();
        EXPECT_TRUE(CUiRouter::Get().DeliverPointer(Press(210, 110))) << c.what;
        // A claimed press holds the pointer, so it is released before the next case destroys the
        // holder.
        CUiRouter::Get().DeliverPointer(Press(210, 110, false));
        ASSERT_FALSE(gHits.empty()) << c.what;
        // The first entry is the box that was asked first, so a logged release after it makes no
        // difference.
        EXPECT_EQ(gHits[0], c.top) << c.what;
    }
}

// Unlike adding, SetPriority moves the element within the child list: a goes from 10 to 20 and
// lands behind b, its equal, but before c at 30.
TEST_F(ElementTreeTest, SetPriorityRestacksAfterLowerOrEqualSiblings)
{
    CElement *root = canvas->RootElement();
    CElement *a = Box(root, "a", 10, 0x010000);
    CElement *b = Box(root, "b", 20, 0x020000);
    CElement *c = Box(root, "c", 30, 0x030000);
    a->SetPriority(20, 1);
    EXPECT_EQ(root->Descendency()->Element(0), b);
    EXPECT_EQ(root->Descendency()->Element(1), a);
    EXPECT_EQ(root->Descendency()->Element(2), c);
    EXPECT_EQ(Back(5, 5), 0x030000u);
    // Ends strictly above c's 30, not level with it, and so moves a to the end of the list and to
    // the top of the picture.
    a->SetHighestPriority(1);
    EXPECT_GT(a->Priority(), c->Priority());
    EXPECT_EQ(root->Descendency()->Element(2), a);
    EXPECT_EQ(Back(5, 5), 0x010000u);
}

TEST_F(ElementTreeTest, HitsSkipHiddenAndFallThroughToElementsBelow)
{
    CElement *root = canvas->RootElement();
    CElement *under = Box(root, "under", 1, 0x0000AA);
    CElement *over = Box(root, "over", 2, 0x00AA00);
    CElement *child = Box(over, "child", 0, 0xAA0000, CiRect(0, 0, 10, 10));
    child->SetButtonHandler(Decline);
    // Only the parent is hidden, yet its child at the same point must vanish from the picture and
    // from the hits with it.
    over->Hide(1);
    EXPECT_EQ(Back(5, 5), 0x0000AAu);
    CUiRouter::Get().DeliverPointer(Press(205, 105));
    EXPECT_EQ(gHits, std::vector<std::string>{"under"});

    over->Show(1);
    gHits.clear();
    // The child declines; the press goes on to its parent.
    CUiRouter::Get().DeliverPointer(Press(205, 105));
    EXPECT_EQ(gHits, (std::vector<std::string>{"child:declined", "over"}));
    // Outside every element: nobody claims it.
    gHits.clear();
    // (390, 290) is canvas point (190, 190), inside the canvas but past the 50 x 50 boxes; (10,
    // 10) misses the canvas itself.
    EXPECT_FALSE(CUiRouter::Get().DeliverPointer(Press(390, 290)));
    EXPECT_FALSE(CUiRouter::Get().DeliverPointer(Press(10, 10)));
    (void)under;
}

TEST_F(ElementTreeTest, ClaimedPressHoldsThePointerUntilRelease)
{
    CElement *root = canvas->RootElement();
    CElement *a = Box(root, "a", 1, 0x111111);
    // Left 100 on the canvas is 300 on the screen, so the release at (310, 105) below falls inside
    // b.
    Box(root, "b", 1, 0x222222, CiRect(0, 100, 50, 150));
    // Asks for the release too, which the "a:up" entry below depends on.
    a->WantMessages(kWantRelease, 1);
    EXPECT_TRUE(CUiRouter::Get().DeliverPointer(Press(205, 105)));
    EXPECT_EQ(CUiRouter::Get().PointerHolder(), a);
    // Released over b: the release still goes to a, and b sees nothing.
    EXPECT_TRUE(CUiRouter::Get().DeliverPointer(Press(310, 105, false)));
    EXPECT_EQ(gHits, (std::vector<std::string>{"a", "a:up"}));
    EXPECT_EQ(CUiRouter::Get().PointerHolder(), nullptr);
    // A holder destroyed before the release is not called.
    gHits.clear();
    CUiRouter::Get().DeliverPointer(Press(205, 105));
    // Destroys the element that holds the pointer; a must not be used after this. The release that
    // follows has to return false and log nothing.
    root->DestroyDescendent(a, 1);
    EXPECT_FALSE(CUiRouter::Get().DeliverPointer(Press(205, 105, false)));
    EXPECT_EQ(gHits, std::vector<std::string>{"a"});
}

TEST_F(ElementTreeTest, ShowAndHideWithAndWithoutUpdate)
{
    CElement *e = Box(canvas->RootElement(), "e", 1, 0x00FF00);
    canvas->Repaint(nullptr);
    ASSERT_EQ(OnScreen(205, 105), 0x00FF00u);

    uint64_t before = CScreen::Get().PresentCount();
    // With 0 the element is hidden and its area marked invalid, but nothing is painted or
    // presented, so the screen keeps the old green until the router repaints.
    e->Hide(0);
    EXPECT_EQ(CScreen::Get().PresentCount(), before);
    EXPECT_EQ(OnScreen(205, 105), 0x00FF00u);
    EXPECT_TRUE(canvas->HasInvalid());
    CUiRouter::Get().RepaintAndPresent();
    EXPECT_FALSE(canvas->HasInvalid());
    EXPECT_EQ(OnScreen(205, 105), 0x000000u);

    e->Show(1);
    EXPECT_GT(CScreen::Get().PresentCount(), before);
    EXPECT_EQ(OnScreen(205, 105), 0x00FF00u);
    {
        // Hides the element for the length of this block and shows it again when the block ends.
        CElHider hide(e);
        EXPECT_FALSE(e->Visible());
        EXPECT_EQ(OnScreen(205, 105), 0x000000u);
    }
    EXPECT_TRUE(e->Visible());

    // Under the screen hold only the back buffer changes.
    canvas->RootElement()->SetScreenHold(1);
    // The count is taken afresh, because the calls above have presented since it was last read.
    before = CScreen::Get().PresentCount();
    // Even with an update at once, the hold lets only the back buffer turn black; the screen stays
    // green.
    e->Hide(1);
    EXPECT_EQ(Back(5, 5), 0x000000u);
    EXPECT_EQ(OnScreen(205, 105), 0x00FF00u);
    EXPECT_EQ(CScreen::Get().PresentCount(), before);
    CImage *back = nullptr;
    e->BlitImage(back);
    EXPECT_EQ(back, &canvas->BackBuffer());
    canvas->RootElement()->SetScreenHold(0);
    CUiRouter::Get().RepaintAndPresent();
    EXPECT_EQ(OnScreen(205, 105), 0x000000u);
}

TEST_F(ElementTreeTest, RedrawsGatheredInNestedBatchesArePaintedOnceWhenTheOuterEnds)
{
    CElement *a = Box(canvas->RootElement(), "a", 1, 0xFF0000);
    CElement *b = Box(canvas->RootElement(), "b", 2, 0x0000FF, CiRect(0, 100, 50, 150));
    canvas->Repaint(nullptr);
    // Taken after a full repaint, so that no earlier invalid area adds to the count.
    const uint64_t before = CScreen::Get().PresentCount();
    {
        CRedrawBatch outer(a);
        {
            // Made for another element than the outer batch but on the same canvas, so the two
            // must nest by canvas and not by element.
            CRedrawBatch inner(b);
            a->SetLocation(CiRect(100, 100, 150, 150), 1);
            // Priority 0 puts b under a, which has 1; this decides the overlap checked at the end.
            b->SetPriority(0, 1);
        }
        // The inner batch ending paints nothing: the moves wait for the outer one.
        EXPECT_EQ(CScreen::Get().PresentCount(), before);
        EXPECT_EQ(OnScreen(205, 105), 0xFF0000u);
        b->SetLocation(CiRect(120, 120, 170, 170), 1);
        EXPECT_EQ(CScreen::Get().PresentCount(), before);
    }
    // Three moves and restackings at once-update level still cost exactly one present.
    EXPECT_EQ(CScreen::Get().PresentCount(), before + 1);
    EXPECT_FALSE(canvas->HasInvalid());
    // The old places are cleared, and b (now below a) shows only where a does not cover it.
    EXPECT_EQ(OnScreen(205, 105), 0x000000u);
    EXPECT_EQ(OnScreen(310, 105), 0x000000u);
    // On the screen a now covers x 300 to 350, y 200 to 250 and b covers x 320 to 370, y 220 to
    // 270. (325, 225) lies in both and shows a; (365, 265) lies in b alone.
    EXPECT_EQ(OnScreen(325, 225), 0xFF0000u);
    EXPECT_EQ(OnScreen(365, 265), 0x0000FFu);

    // A batch whose canvas goes while it runs ends quietly.
    auto other = std::make_unique<CCanvas>(CiRect(0, 0, 50, 50));
    other->Show(1);
    CElement *c = Box(other->RootElement(), "c", 1, 0x00FF00);
    {
        CRedrawBatch batch(c);
        c->SetLocation(CiRect(10, 10, 20, 20), 1);
        // The canvas goes before the batch's destructor runs at the closing brace, so that
        // destructor must not reach for it.
        other.reset();
    }
}

std::vector<std::string> gEntries;
// Logs word 3 of the parameters, so the entry "enter a 7" proves that ShowChild passed the
// caller's block on.
long EnterA(CCFEntryParms *p) { gEntries.push_back("enter a " + std::to_string(p->Word(3))); return 0; }
long LeaveA(CCFEntryParms *) { gEntries.push_back("leave a"); return 0; }
long EnterB(CCFEntryParms *) { gEntries.push_back("enter b"); return 0; }

TEST_F(ElementTreeTest, MapElementShowsOneChildAndRunsEnterAndLeave)
{
    auto *map = new CMapElement("map room", CiRect(0, 0, 100, 100));
    canvas->RootElement()->AddDescendent(map, 0);
    auto *a = new CCoElement("in room", CiRect(0, 0, 100, 100));
    auto *b = new CCoElement("seq room", CiRect(0, 0, 100, 100));
    // Both rooms are hidden before they are added, so the map starts with no shown child.
    a->Hide(0);
    b->Hide(0);
    map->AddDescendent(a, 0);
    map->AddDescendent(b, 0);
    map->SetEnterCallback(a, EnterA);
    map->SetLeaveCallback(a, LeaveA);
    map->SetEnterCallback(b, EnterB);
    EXPECT_EQ(map->ShownChild(), nullptr);

    CCFEntryParms parms;
    parms.Word(3) = 7;
    EXPECT_EQ(map->ShowChild("in room", &parms, nullptr), 0);
    EXPECT_EQ(map->ShownChild(), a);
    // Showing a page directly, without ShowChild, must switch the map as well: a is left and
    // hidden before b is entered.
    b->Show(1);
    EXPECT_EQ(map->ShownChild(), b);
    EXPECT_FALSE(a->Visible());
    EXPECT_EQ(gEntries, (std::vector<std::string>{"enter a 7", "leave a", "enter b"}));
    // No child has this name, so the call returns 14.
    EXPECT_EQ(map->ShowChild("out room"), 14);
}

// A pop-up over a room is a child of the map but not one of its pages: the room stays up and is not left.
TEST_F(ElementTreeTest, MapElementKeepsItsPageUnderChildrenThatAreNotPages)
{
    auto *map = new CMapElement("map room", CiRect(0, 0, 100, 100));
    canvas->RootElement()->AddDescendent(map, 0);
    auto *room = new CCoElement("in room", CiRect(0, 0, 100, 100));
    auto *menu = new CCoElement("menu", CiRect(10, 10, 40, 40));
    auto *sub = new CCoElement("sub menu", CiRect(10, 40, 40, 70));
    room->Hide(0);
    menu->Hide(0);
    sub->Hide(0);
    map->AddDescendent(room, 0);
    map->AddDescendent(menu, 0);
    map->AddDescendent(sub, 0);
    // The log is global and may hold entries from another map test.
    gEntries.clear();
    map->SetLeaveCallback(room, LeaveA);
    // Makes room the shown page; menu and sub get neither a callback nor a ShowChild call, so they
    // do not count as pages.
    ASSERT_EQ(map->ShowChild(room), 0);
    menu->Show(1);
    sub->Show(1);
    EXPECT_TRUE(room->Visible());
    EXPECT_TRUE(menu->Visible()) << "a sub-menu leaves its parent up";
    EXPECT_EQ(map->ShownChild(), room);
    menu->Hide(1);
    sub->Hide(1);
    EXPECT_EQ(map->ShownChild(), room);
    EXPECT_TRUE(gEntries.empty()) << "the room was never left";
    // Moved to another parent it is no page there, and back in the map it is none until told.
    canvas->RootElement()->AddDescendent(room, 0);
    map->AddDescendent(room, 0);
    // Nothing here hides room during the two moves, yet the map no longer reports it as shown.
    EXPECT_EQ(map->ShownChild(), nullptr);
}

TEST_F(ElementTreeTest, PositionerPlacesChildAndFollowsParent)
{
    auto *parent = new CCoElement("p", CiRect(0, 0, 100, 200));
    canvas->RootElement()->AddDescendent(parent, 0);
    auto *child = new CCoElement("c", CiRect(0, 0, 10, 10));
    CPositioner pos;
    pos.relPos = {0.5f, 0.25f};
    pos.C2Vector_({-3.0f, 4.0f});
    pos.relSize = {0.1f, 0.2f};
    // Set before the child is added, so that adding it works out the place and replaces the 10 x
    // 10 rectangle it was made with.
    child->SetPositioner(pos);
    parent->AddDescendent(child, 0);
    // x = 0.5 * 200 - 3, y = 0.25 * 100 + 4; size 20 x 20.
    EXPECT_EQ(child->Location(), CiRect(29, 97, 49, 117));

    parent->SetLocation(CiRect(0, 0, 200, 400), 1);
    // The parent is now 400 wide and 200 high: left 0.5 * 400 - 3 = 197, top 0.25 * 200 + 4 = 54,
    // size 40 x 40.
    EXPECT_EQ(child->Location(), CiRect(54, 197, 94, 237));

    // An anchor of 1.0 keeps the right edge at the parent's, less the offset.
    CPositioner right;
    right.anchor = {1.0f, 0.0f};
    right.C2Vector_({-18.0f, 0.0f});
    auto *hotKey = new CCoElement("hot key", CiRect(0, 0, 10, 30));
    hotKey->SetPositioner(right);
    parent->AddDescendent(hotKey, 0x6000);
    // The positioner wins over the asked place: the right edge is 400 - 18 = 382 and, at width 30,
    // the left edge is 352.
    hotKey->SetLocation(C2iVector{0, 0}, 1);
    EXPECT_EQ(hotKey->Location(), CiRect(0, 352, 10, 382));

    C2iVector d = child->LocalToKelvoDesktop(C2iVector{1, 2});
    EXPECT_EQ(d, (C2iVector{200 + 197 + 1, 100 + 54 + 2}));
    EXPECT_EQ(child->KelvoDesktopToLocal(d), (C2iVector{1, 2}));
}

}  // namespace
