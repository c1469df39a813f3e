// Pop-up menus built from the shipped menu resources, driven by injected pointer moves on the driven clock.
#include "popupmenu_fixture.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/CPopUpMenu.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Menu callbacks are plain functions that receive only the item, so what they record, and the menu
// that DeleteMenu destroys, must be reachable at file scope.
std::vector<intptr_t> gChosen;
std::vector<CElement *> gLeft;
std::unique_ptr<CPopUpMenu> *gDoomed = nullptr;

long Chosen(CElement *item)
{
    gChosen.push_back(CPopUpMenu::GetItemData(item)->command);
    return 0;
}

long Leave(CElement *item)
{
    gLeft.push_back(item);
    return 0;
}

// A command that deletes its own menu.
long DeleteMenu(CElement *item)
{
    // Recorded first, because item belongs to the menu that the next line destroys.
    Chosen(item);
    gDoomed->reset();
    return 0;
}

// Builds one twelve-row menu for each test from the shipped resources. Make wires up a menu, Open
// shows it at a point, and Wait drives its timers.
class MenuTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        gChosen.clear();
        gLeft.clear();
        env = std::make_unique<CResourceEnv>(std::string(VORN_SOURCE_DIR) + "/resources/ornaos/data/popupmenu.dat");
        ASSERT_TRUE(env->IsValid()) << env->Problem();
        menu = Make("Filmstrip Strings", "Filmstrip Win Hot Keys", 100);
        ASSERT_TRUE(menu->IsValid());
        ASSERT_EQ(menu->ItemCount(), 12);
    }
    // Menus go first, while room and the canvas still exist; the resource environment they point
    // to goes last.
    void TearDown() override
    {
        sub.reset();
        menu.reset();
        KitFixture::TearDown();
        env.reset();
    }
    std::unique_ptr<CPopUpMenu> Make(const char *set, const char *hotKeys, long priority)
    {
        auto m = std::make_unique<CPopUpMenu>(room, priority);
        // Set before BuildFromStringSet, which finds its strings and containers by name in this
        // environment.
        m->resEnv = env.get();
        m->extraWidth = 18;
        EXPECT_EQ(m->BuildFromStringSet(set, hotKeys, "Solid Menu", 1), kNoErr);
        // The last argument 1 spreads the callback from item 0 to the others: choosing item 2 or 3
        // reaches Chosen too. With 0 it is set on the one item alone.
        m->SetItemChooseCallback(0, Chosen, 1);
        return m;
    }
    void Open(int32_t x = 200, int32_t y = 100)
    {
        // The pointer moves before the menu opens. ShowAt puts the corner one pixel right of and
        // below the point, so the pointer starts just outside the menu and no row is hovered.
        Move(x, y);
        menu->ShowAt(x, y, 1, 1);
        menu->SetOpen(1, 0);
        Beat();
    }
    C2iVector Centre(CPopUpMenu &m, long n)
    {
        CElement *item = m.ItemElement(n);
        CiRect r = item->LocalLocation();
        // 40 pixels from the row's left edge rather than its true middle; only the height is
        // halved.
        return item->LocalToKelvoDesktop(C2iVector{40, r.Height() / 2});
    }
    void Wait(int64_t ms)
    {
        // Time passes in steps of 50 ms with a heartbeat after each, so timers fire in order as
        // they would in a running loop. A wait that is no multiple of 50 is rounded up: 120 gives
        // three beats, 150 ms.
        for (int64_t t = 0; t < ms; t += 50) Beat(50);
    }
    CiRect Desk(CPopUpMenu &m) { return m.MenuElement()->LocalToKelvoDesktop(m.MenuElement()->LocalLocation()); }

    std::unique_ptr<CResourceEnv> env;
    std::unique_ptr<CPopUpMenu> menu, sub;
};

}  // namespace

TEST_F(MenuTest, BuiltFromAStringSetOneRowPerEntry)
{
    // Title row, separators for the empty entries, the bottom row; commands are entry numbers.
    const int32_t heights[] = {24, 7, 20, 20, 7, 20, 20, 7, 20, 7, 20, 8};
    int32_t y = 0;
    for (long n = 0; n < 12; ++n) {
        CElement *item = menu->ItemElement(n);
        EXPECT_EQ(item->Location().top, y) << n;
        EXPECT_EQ(item->Location().Height(), heights[n]) << n;
        EXPECT_EQ(item->Location().Width(), menu->MenuElement()->Location().Width());
        y += heights[n];
        // The bottom row is not an entry of the string set, so its command is not checked.
        if (n < 11) {
            EXPECT_EQ(CPopUpMenu::GetItemData(item)->command, n);
        }
    }
    EXPECT_EQ(menu->MenuElement()->Location().Height(), y);
    EXPECT_NE(CPopUpMenu::GetItemData(menu->ItemElement(3))->hotKeyElement, nullptr) << "Paste has its key";
    EXPECT_EQ(CPopUpMenu::GetItemData(menu->ItemElement(1))->textElement, nullptr) << "a separator has no text";
    EXPECT_FALSE(menu->MenuElement()->Visible());
}

TEST_F(MenuTest, PointerScripts)
{
    // m: move onto item n; o: move to (n, y); p / r: press / release where the pointer is; w: wait n ms with
    // heartbeats; d: disable item n.
    struct Step { char op; int32_t n; int32_t y; };
    // Each case lists its steps and then what must hold after the last one: the commands chosen,
    // the number of beeps, and whether the menu is still open. The pairs just below and above 500
    // ms and 1.5 s pin down the two time limits.
    struct Case {
        const char *name;
        std::vector<Step> steps;
        std::vector<intptr_t> chosen;
        int beeps;
        uint8_t open;
    } cases[] = {
        {"a click chooses", {{'m', 2, 0}, {'p', 0, 0}, {'r', 0, 0}}, {2}, 0, 0},
        {"press, drag and release after 500 ms chooses",
         {{'p', 0, 0}, {'w', 600, 0}, {'m', 3, 0}, {'w', 50, 0}, {'r', 0, 0}}, {3}, 0, 0},
        {"a release within 500 ms chooses nothing",
         {{'p', 0, 0}, {'w', 100, 0}, {'m', 3, 0}, {'r', 0, 0}, {'w', 50, 0}}, {}, 0, 1},
        {"a click on a disabled item beeps and closes", {{'d', 2, 0}, {'m', 2, 0}, {'p', 0, 0}, {'r', 0, 0}}, {}, 1, 0},
        {"a held release over a disabled item beeps and closes",
         {{'d', 3, 0}, {'p', 0, 0}, {'w', 600, 0}, {'m', 3, 0}, {'w', 50, 0}, {'r', 0, 0}}, {}, 1, 0},
        {"never entered, still open at 1.4 s", {{'w', 1400, 0}}, {}, 0, 1},
        {"never entered, closed after 1.5 s", {{'w', 1600, 0}}, {}, 0, 0},
        {"open over 1.5 s, closes once the pointer leaves", {{'m', 2, 0}, {'w', 1600, 0}, {'o', 600, 500}}, {}, 0, 0},
        {"left early, stays for 1.5 s", {{'m', 2, 0}, {'w', 300, 0}, {'o', 600, 500}, {'w', 300, 0}}, {}, 0, 1},
        {"a held button keeps a top-level menu open", {{'p', 0, 0}, {'o', 600, 500}, {'w', 3000, 0}}, {}, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh menu for each case, so disabled items and timers do not carry over. The old one
        // is destroyed before its successor is built.
        menu.reset();
        gChosen.clear();
        menu = Make("Filmstrip Strings", "Filmstrip Win Hot Keys", 100);
        // The back end's beep count keeps growing through the loop, so only the difference belongs
        // to this case.
        int beeps = Off().BeepCount();
        Open();
        // Starts at the opening point, just outside the menu. A script that begins with 'p'
        // therefore presses beside the menu rather than on a row.
        C2iVector at{200, 100};
        for (const Step &s : c.steps) {
            switch (s.op) {
            case 'm': at = Centre(*menu, s.n); Move(at.x, at.y); break;
            // Here n holds the x coordinate, not an item number.
            case 'o': at = {s.n, s.y}; Move(at.x, at.y); break;
            case 'p': Press(at.x, at.y, true); break;
            case 'r': Press(at.x, at.y, false); break;
            case 'w': Wait(s.n); break;
            case 'd': menu->EnableItem(s.n, 0); break;
            }
        }
        EXPECT_EQ(gChosen, c.chosen);
        EXPECT_EQ(Off().BeepCount() - beeps, c.beeps);
        EXPECT_EQ(menu->IsOpen() ? 1 : 0, c.open);
        EXPECT_EQ(menu->MenuElement()->Visible() ? 1 : 0, c.open);
        // The last case ends with the button held; releasing it restores the pointer state for
        // whatever follows.
        if (Off().ButtonDown(1)) Press(at.x, at.y, false);
    }
}

TEST_F(MenuTest, OpensAtAPointAndFlipsLeftAtTheEdge)
{
    CiRect canvasRect = canvas->Destination();
    int32_t w = menu->MenuElement()->Location().Width(), h = menu->MenuElement()->Location().Height();
    menu->ShowAt(200, 100, 1, 1);
    EXPECT_EQ(Desk(*menu).left, 201);
    EXPECT_EQ(Desk(*menu).top, 101);
    // Ten pixels from the right edge the menu does not fit, so it flips and its right side lands
    // one pixel left of the point: right - 10 - 1 = right - 11. Vertically it is only pushed up to
    // the canvas bottom.
    menu->ShowAt(canvasRect.right - 10, canvasRect.bottom - 20, 1, 1);
    EXPECT_EQ(Desk(*menu).right, canvasRect.right - 11) << "left of the point";
    EXPECT_EQ(Desk(*menu).bottom, canvasRect.bottom);
    menu->ShowAt(canvasRect.right - 10, 100, 1, 0);
    EXPECT_EQ(Desk(*menu).right, canvasRect.right) << "without flip left it stops at the edge";
    // Depends on the call before it: that one left the menu's left side at right - w, and this one
    // adds 5 to it.
    menu->ShowAt(5, 7, 0, 0);
    EXPECT_EQ(Desk(*menu).left, canvasRect.right - w + 5) << "without keep inside it moves by the amount";
    EXPECT_EQ(Desk(*menu).Height(), h);
}

TEST_F(MenuTest, HoverHighlightsOnScreen)
{
    Open();
    CiRect row = menu->ItemElement(3)->LocalToKelvoDesktop(menu->ItemElement(3)->LocalLocation());
    // Takes the highest green byte in the first 60 columns of the row. Glyphs cover only part of
    // the area, so a single pixel could easily miss the text.
    auto brightest = [&]() {
        uint32_t best = 0;
        for (int32_t y = row.top; y < row.bottom; ++y)
            for (int32_t x = row.left; x < row.left + 60; ++x) best = std::max(best, (Screen(x, y) >> 8) & 0xFF);
        return best;
    };
    uint32_t plain = brightest();
    C2iVector p = Centre(*menu, 3);
    Move(p.x, p.y);
    EXPECT_EQ(menu->highlightedItem, menu->ItemElement(3));
    EXPECT_GT(brightest(), plain + 60) << "the highlighted text is drawn brighter";
    // The centre of row 3 is 61 below the menu's top, and 40 more is 101, inside row 6, which
    // spans 98 to 118. The highlight therefore moves to another row.
    Move(p.x, p.y + 40);
    EXPECT_NE(menu->highlightedItem, menu->ItemElement(3));
    EXPECT_LE(brightest(), plain + 2);
}

TEST_F(MenuTest, HighlightingAnotherItemCallsTheOldItemsLeaveCallback)
{
    menu->SetItemHoverCallbacks(2, nullptr, Leave, nullptr, 0);
    // Called directly, without a pointer or an open menu. Only item 2 has the callback, and it
    // must be called once, when item 3 takes over.
    menu->HighlightItem(menu->ItemElement(2));
    menu->HighlightItem(menu->ItemElement(3));
    EXPECT_EQ(gLeft, std::vector<CElement *>{menu->ItemElement(2)});
}

TEST_F(MenuTest, SubMenuOpensAfterAHoverBesideTheItemOrToTheLeft)
{
    // Both passes share one parent menu, so the first must leave it closed, with nothing attached
    // and gChosen empty.
    for (bool nearEdge : {false, true}) {
        SCOPED_TRACE(nearEdge ? "near the right edge" : "in the open");
        sub = Make("Copy Strings", "Copy Win Hot Keys", 101);
        ASSERT_EQ(menu->AttachSubMenu(sub.get(), 2, nullptr, -5), kNoErr);
        Open(nearEdge ? canvas->Destination().right - 10 : 200, 100);
        C2iVector p = Centre(*menu, 2);
        Move(p.x, p.y);
        // 200 ms lies below the 250 ms delay, and the 100 ms that follow bring the hover to 300.
        Wait(200);
        EXPECT_FALSE(sub->MenuElement()->Visible()) << "not before 250 ms";
        Wait(100);
        ASSERT_TRUE(sub->MenuElement()->Visible());
        EXPECT_EQ(menu->openSubMenu, sub.get());
        CiRect itemDesk = menu->ItemElement(2)->LocalToKelvoDesktop(menu->ItemElement(2)->LocalLocation());
        if (nearEdge) {
            // Near the edge there is no room on the right, so the sub-menu opens on the other side
            // with the same gap of 10.
            EXPECT_EQ(Desk(*sub).right, itemDesk.left - 10);
        } else {
            EXPECT_EQ(Desk(*sub).left, itemDesk.right + 10);
        }
        EXPECT_EQ(Desk(*sub).top, itemDesk.top + 10);

        // Over the sub-menu the parent's rows ignore the pointer; its item stays lit.
        C2iVector q = Centre(*sub, 2);
        Move(q.x, q.y);
        Wait(100);
        EXPECT_EQ(menu->highlightedItem, menu->ItemElement(2));
        EXPECT_EQ(sub->highlightedItem, sub->ItemElement(2));
        // The press and release go to the sub-menu, whose own callback records its entry 2.
        Press(q.x, q.y, true);
        Press(q.x, q.y, false);
        EXPECT_EQ(gChosen, std::vector<intptr_t>{2});
        EXPECT_FALSE(sub->IsOpen());
        EXPECT_FALSE(menu->IsOpen()) << "choosing in a sub-menu closes its parent";
        gChosen.clear();
        // The parent item must drop its pointer here, since the next pass attaches a new sub-menu
        // to the same item.
        sub.reset();
        EXPECT_EQ(CPopUpMenu::GetItemData(menu->ItemElement(2))->subMenu, nullptr) << "deleting it detaches it";
    }
}

TEST_F(MenuTest, LayoutLimitsAndReTexting)
{
    CPopUpMenu m(room, 200);
    m.resEnv = env.get();
    ASSERT_EQ(m.LoadTextTemplates(nullptr, "menuMiddleText", nullptr, "menuMiddleHotKey"), kNoErr);
    // AddItem is called directly here, so the templates it needs are picked by hand from those
    // just loaded.
    m.itemTemplate = m.itemTextTemplate;
    m.hotKeyTemplate = m.itemHotKeyTemplate;
    m.maximumItemStep = 15;
    for (int i = 0; i < 3; ++i) ASSERT_NE(m.AddItem("Solid Menu Middle Container", "a", nullptr, 1), nullptr);
    // With rows 20 high and a step of 15, the tops are 0, 15 and 30. The last row keeps its full
    // height, which gives 50 in all.
    EXPECT_EQ(m.ItemElement(1)->Location().top, 15) << "a row taller than the step advances by the step";
    EXPECT_EQ(m.MenuElement()->Location().Height(), 15 + 15 + 20) << "the last row counts whole";

    CiRect r = m.MenuElement()->Location();
    // CiRect takes top, left, bottom, right, so this makes the menu 10 wide. Layout then raises it
    // to the minimum of 30, and further down cuts an overlong text back to the maximum of 480.
    m.MenuElement()->SetLocation(CiRect(r.top, r.left, r.bottom, r.left + 10), 0);
    m.Layout();
    EXPECT_EQ(m.MenuElement()->Location().Width(), 30);
    m.SetItemTexts(0, std::string(100, 'W').c_str(), "K", 1);
    EXPECT_GT(m.MenuElement()->Location().Width(), 480) << "texting widens at once";
    m.Layout();
    EXPECT_EQ(m.MenuElement()->Location().Width(), 480);

    CImElement *key = CPopUpMenu::GetItemData(m.ItemElement(0))->hotKeyElement;
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Location().right, 480 - 18) << "hot keys keep to the right edge";
    // A null hot key means "leave it as it is", not "remove it", so the element found above must
    // still be the same one.
    EXPECT_EQ(m.SetItemTexts(0, "short", nullptr, 1), kNoErr);
    EXPECT_EQ(CPopUpMenu::GetItemData(m.ItemElement(0))->hotKeyElement, key) << "the old hot key stays";
    // There are only three items, so index 7 is refused with an error code.
    EXPECT_EQ(m.SetItemTexts(7, "none", nullptr, 1), kErrMemory);

    m.CheckItem(1, 1);
    CImElement *mark = CPopUpMenu::GetItemData(m.ItemElement(1))->markElement;
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->Visible());
    m.CheckItem(1, 0);
    // Unchecking hides the mark but keeps the element, so the pointer taken above still holds.
    EXPECT_FALSE(mark->Visible());
}

TEST_F(MenuTest, RemovingItemsAndTemplatesForgetsEveryPointerToThem)
{
    sub = Make("Copy Strings", nullptr, 101);
    menu->AttachSubMenu(sub.get(), 2, nullptr, 0);
    Open();
    C2iVector p = Centre(*menu, 2);
    Move(p.x, p.y);
    // Past the 250 ms delay, so that highlightedItem, openSubMenu and the sub-menu's itemInParent
    // are all set before the items go.
    Wait(300);
    ASSERT_EQ(menu->openSubMenu, sub.get());
    menu->RemoveAllItems(1);
    EXPECT_EQ(menu->ItemCount(), 0);
    EXPECT_EQ(menu->highlightedItem, nullptr);
    EXPECT_EQ(menu->openSubMenu, nullptr);
    EXPECT_FALSE(sub->MenuElement()->Visible());
    // The sub-menu itself survives the removal, as the fixture owns it, but it must no longer
    // point to an item that is gone.
    EXPECT_EQ(sub->itemInParent, nullptr);
    menu->FreeTextTemplates();
    EXPECT_EQ(menu->itemTemplate, nullptr);
    EXPECT_EQ(menu->hotKeyTemplate, nullptr);
    Wait(100);  // heartbeats after all that touch nothing freed
}

TEST_F(MenuTest, ACommandMayDeleteItsOwnMenu)
{
    gDoomed = &menu;
    // Replaces the callback on item 2 alone. The menu is destroyed while it is still handling the
    // release, so its code must not use its own members once the callback returns.
    menu->SetItemChooseCallback(2, DeleteMenu, 0);
    Open();
    // Kept only to ask IsLive about the old address; it must not be dereferenced after the
    // release.
    const CPopUpMenu *was = menu.get();
    C2iVector p = Centre(*menu, 2);
    Move(p.x, p.y);
    Press(p.x, p.y, true);
    Press(p.x, p.y, false);
    EXPECT_EQ(gChosen, std::vector<intptr_t>{2});
    EXPECT_FALSE(CPopUpMenu::IsLive(was));
    Wait(100);
    gDoomed = nullptr;
}
