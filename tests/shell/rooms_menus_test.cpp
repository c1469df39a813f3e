// The menus over the real rooms: a right press opens the main menu over the room, which stays shown and
// is never left; Open from the in room's menu lands in the seq room; sub-menus leave their parents up.
#include "rooms_fixture.h"

#include "../engine/cd_disc_image.h"
#include "collect/CNanoFilmstrip.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/gfx/CPngFile.h"
#include "os/CFileDialog.h"
#include "pixwell/CImLink.h"
#include "collect/CCDMenu.h"
#include "collect/CEditMenu.h"
#include "collect/CMainMenu.h"
#include "shell/CRoomData.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/CUndoData.h"
#include "shell/DocumentCommands.h"
#include "shell/kit/MenuServices.h"
#include "shell/kit/ResourceHelpers.h"

#include <vector>

namespace {

constexpr int32_t kRightButton = 3;
int g_performed = 0;
void Performed(CUndoData *) { ++g_performed; }

class RoomMenus : public RoomsFixture {
protected:
    void TearDown() override
    {
        CFileDialog::SetResponder({});
        ::unsetenv("VORN_CD_DEVICE");
        RoomsFixture::TearDown();
    }
    void Button(int32_t x, int32_t y, int32_t button)
    {
        Off().InjectButton(x, y, button, true);
        Beat();
        Off().InjectButton(x, y, button, false);
        Beat();
    }
    // Hovers over the item until the menu has reacted (sub-menus open after a delay).
    void Hover(CElement *item, int beats = 12)
    {
        CiRect r = item->LocalToKelvoDesktop(item->LocalLocation());
        for (int i = 0; i < beats; ++i) {
            Off().InjectMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            Beat(50);
        }
    }
    static bool Up(CPopUpMenu *menu) { return menu && menu->MenuElement() && menu->MenuElement()->Visible(); }
    // The presented screen's colour at a desktop point.
    uint32_t Screen(int32_t x, int32_t y)
    {
        return Off().LastFrame()[size_t(y) * size_t(Off().FrameWidth()) + size_t(x)] & 0xFFFFFF;
    }
};

TEST_F(RoomMenus, ARightPressInEachRoomOpensTheMainMenuOverTheRoomAndTheRoomStays)
{
    ASSERT_NE(TheMainMenu, nullptr);
    // An empty spot of every room, and one well away from where the menu opens.
    const C2iVector away{60, 560};
    for (long room : {kInRoom, kSeqRoom, kAnimateRoom, kOutRoom}) {
        // The animate room's left page panel lies under (200, 300).
        const C2iVector press = room == kAnimateRoom ? C2iVector{400, 460} : C2iVector{200, 300};
        GoTo(room);
        Beat(100);
        ASSERT_EQ(CurrentRoom(), room);
        const uint32_t before = Screen(away.x, away.y);
        Button(press.x, press.y, kRightButton);
        EXPECT_TRUE(Up(TheMainMenu)) << room;
        EXPECT_EQ(CurrentRoom(), room) << "the menu is no room";
        EXPECT_TRUE(RoomElement(room)->Visible()) << room;
        EXPECT_EQ(Screen(away.x, away.y), before) << "the room is drawn under the menu, room " << room;
        if (room == kInRoom) {
            EXPECT_NE(PebbleSurface()->Parent(), PebbleHome()) << "the in room was not left";
        }
        Button(press.x, press.y, kRightButton);
        Beat(600);
        EXPECT_FALSE(Up(TheMainMenu)) << room;
        EXPECT_EQ(CurrentRoom(), room) << "a room is shown after the menu closed";
        EXPECT_TRUE(RoomElement(room)->Visible());
        EXPECT_EQ(Screen(away.x, away.y), before) << room;
    }
}

TEST_F(RoomMenus, OpenFromTheInRoomsMenuLandsInTheSeqRoomWithTheShowsSlides)
{
    // A show of three slides written by the program's own Save As, then a new empty show.
    const std::filesystem::path show = state_ / "Three.shw";
    const std::string picture = (state_ / "green.png").string();
    std::vector<uint32_t> px(64, 0xFF00C000u);
    ASSERT_EQ(SavePng(picture, px.data(), 8, 8, 32), 0);
    CImLink *link = nullptr;
    ASSERT_EQ(GetImLinkMgr()->AcquireOne(link, CFileSp(picture)), 0);
    CNanoFilmstrip *strip = NanoFilmstrip();
    for (long i = 0; i < 3; ++i) strip->SlideAt(i)->SetImageLink(link);
    strip->changed = 1;
    std::vector<CFileDialogRequest> asked;
    CFileDialog::SetResponder([&](const CFileDialogRequest &request) {
        asked.push_back(request);
        return CFileDialogResult{0, show.string(), state_.string()};
    });
    ASSERT_EQ(SaveShow(1), 0);
    ASSERT_EQ(NewShow(1), 0);
    ASSERT_EQ(strip->CountUsedSlides(), 0);
    ASSERT_EQ(CurrentRoom(), kInRoom);

    Button(200, 300, kRightButton);
    ASSERT_TRUE(Up(TheMainMenu));
    CElement *open = TheMainMenu->ItemElement(TheMainMenu->Item(CMainMenu::kOpen));
    Hover(open, 3);
    CiRect r = open->LocalToKelvoDesktop(open->LocalLocation());
    Button((r.left + r.right) / 2, (r.top + r.bottom) / 2, 1);
    Beat(100);
    Beat(100);
    EXPECT_EQ(asked.size(), 2u) << "the save and the open dialog";
    EXPECT_EQ(CurrentRoom(), kSeqRoom);
    EXPECT_EQ(strip->CountUsedSlides(), 3);
    EXPECT_EQ(strip->rootElement->Parent(), RoomElement(kSeqRoom));
    EXPECT_TRUE(strip->rootElement->Visible());
    EXPECT_STREQ(ShowFileName(), "Three.shw");
}

TEST_F(RoomMenus, TheCdAndEditSubMenusLeaveTheirParentUp)
{
    const auto a = cdtest::Kind::Audio;
    ::setenv("VORN_CD_DEVICE", cdtest::WriteDisc(state_ / "disc", {a, a, a}, 4).c_str(), 1);
    GoTo(kSeqRoom);
    Button(200, 300, kRightButton);
    ASSERT_TRUE(Up(TheMainMenu));
    Hover(TheMainMenu->ItemElement(TheMainMenu->Item(CMainMenu::kCD)));
    EXPECT_TRUE(Up(TheMainMenu->cdMenu)) << "the CD sub-menu opened";
    EXPECT_TRUE(Up(TheMainMenu)) << "and its parent stays up";
    EXPECT_EQ(CurrentRoom(), kSeqRoom);
    Button(200, 300, kRightButton);
    Beat(600);

    CEditMenu *edit = TheEditMenu;
    ASSERT_NE(edit, nullptr);
    edit->ShowAt(150, 150, 1, 1);
    edit->SetOpen(1, 0);
    ASSERT_TRUE(Up(edit));
    CElement *settings = edit->ItemElement(CEditMenu::kSettingsItem);
    CMenuItemData *data = CPopUpMenu::GetItemData(settings);
    ASSERT_TRUE(data && data->subMenu);
    Hover(settings);
    EXPECT_TRUE(Up(data->subMenu)) << "the settings sub-menu opened";
    EXPECT_TRUE(Up(edit)) << "and the edit menu stays up";
    EXPECT_TRUE(RoomElement(kSeqRoom)->Visible());
}

// Every label of the hot-key column is drawn whole, clear of its item's text, and every key it shows
// works: Ctrl+Q asks the quit question, Ctrl+Z and Ctrl+Y undo and redo.
TEST_F(RoomMenus, TheHotKeyColumnFitsItsTextsAndEveryKeyShownWorks)
{
    Button(200, 300, kRightButton);
    ASSERT_TRUE(Up(TheMainMenu));
    std::unique_ptr<CTxElement> hot(NewTextElementFromRes("menuMiddleHotKey", PopUpMenuResources()));
    ASSERT_TRUE(hot && hot->TxStyle());
    CIxText keys(PopUpMenuResources(), "Main Win Hot Keys", -1);
    ASSERT_TRUE(keys.IsValid());
    int labels = 0;
    for (int32_t entry = 0; entry < keys.Count(); ++entry) {
        if (!*keys.Text(entry)) continue;
        SCOPED_TRACE(keys.Text(entry));
        CMenuItemData *data = CPopUpMenu::GetItemData(TheMainMenu->ItemElement(TheMainMenu->Item(entry)));
        ASSERT_TRUE(data && data->textElement && data->hotKeyElement);
        const CiRect b = hot->TxStyle()->Bounds(keys.Text(entry));
        EXPECT_GE(data->hotKeyElement->Location().Width(), b.right - b.left + int32_t(hot->TxOrigin().x));
        EXPECT_LT(data->textElement->Location().right, data->hotKeyElement->Location().left);
        ++labels;
    }
    EXPECT_EQ(labels, 9);
    Button(200, 300, kRightButton);
    Beat(600);

    // Ctrl+Z and Ctrl+Y run the undo record's step when it offers one, and beep when not.
    g_performed = 0;
    UndoRecord()->perform = Performed;
    UndoRecord()->canUndo = 1;
    UndoRecord()->canRedo = 0;
    const long beeps = KelvoBeepCount_();
    Key('Z', 'z', true);
    Key('Y', 'y', true);
    EXPECT_EQ(g_performed, 1);
    EXPECT_EQ(KelvoBeepCount_(), beeps + 1);
    UndoRecord()->perform = nullptr;
    UndoRecord()->canUndo = 0;

    // Ctrl+Q asks about a changed show (Esc keeps the program), and quits an unchanged one.
    CImLink *link = nullptr;
    const std::string picture = (state_ / "q.png").string();
    std::vector<uint32_t> px(16, 0xFF0000FFu);
    ASSERT_EQ(SavePng(picture, px.data(), 4, 4, 16), 0);
    ASSERT_EQ(GetImLinkMgr()->AcquireOne(link, CFileSp(picture)), 0);
    NanoFilmstrip()->SlideAt(0)->SetImageLink(link);
    NanoFilmstrip()->changed = 1;
    CAppl::ClearSaid();
    Off().InjectKey('Q', 'q', false, true, false);
    Off().InjectKey(kVkEscape, 27, false, false, false);
    Beat();
    EXPECT_EQ(Count("ask", "Save the changes to the show \"Untitled\"?"), 1);
    EXPECT_TRUE(app->IsRunning());
    NanoFilmstrip()->changed = 0;
    Key('Q', 'q', true);
    EXPECT_FALSE(app->IsRunning());
}

} // namespace
