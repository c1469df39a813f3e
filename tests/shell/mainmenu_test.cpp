// The main menu: opening at the pointer from a room's right press, undo labels from the undo record,
// enabling from the program's state, its commands, the CD item, and the menu factory's dispatch.
#include "mainmenu_fixture.h"

#include "../engine/cd_disc_image.h"
#include "engine/common/CCDController.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/ui/CTxElement.h"
#include "collect/CCDMenu.h"
#include "collect/CEditMenu.h"
#include "collect/CMainMenu.h"
#include "shell/kit/CPopUpScrollMenu.h"
#include "shell/kit/CUndoData.h"
#include "shell/kit/ResourceHelpers.h"
#include "shell/kit/DialogPanel.h"

#include <map>

namespace {

struct World {
    long room = 0;
    bool settingsShown = false;
    CUndoData undo;
    CCDController *cd = nullptr;
    std::vector<std::string> calls;
    long openResult = 0;
} *gWorld = nullptr;

// Offers each press in the room to the main menu first. A nonzero answer means the menu claimed
// it, and the room then takes the event.
long RoomButton(CElement *room, CElement **taken, C2iVector local, const CPlatformEvent &event)
{
    if (HandleMainMenuClick(taken, local, event)) *taken = room;
    return 0;
}

// Serves as the perform function for undo and redo alike, so both log the same word.
void Performed(CUndoData *) { gWorld->calls.push_back("perform"); }

class MainMenuTest : public MenuStripFixture {
protected:
    void SetUp() override
    {
        MenuStripFixture::SetUp();
        // The world has to be in place before the services, which go through gWorld without
        // checking it.
        world = std::make_unique<World>();
        gWorld = world.get();
        CMenuServices s;
        s.undoRecord = [] { return &gWorld->undo; };
        s.currentRoom = [] { return gWorld->room; };
        s.requestRoom = [](long r) { gWorld->calls.push_back("room " + std::to_string(r)); return 0L; };
        s.settingsDialogShown = [] { return gWorld->settingsShown; };
        s.newShow = [](long u) { gWorld->calls.push_back("new " + std::to_string(u)); return 0L; };
        s.openShow = [] { gWorld->calls.push_back("open"); return gWorld->openResult; };
        s.saveShow = [](long a) { gWorld->calls.push_back("save " + std::to_string(a)); return 0L; };
        s.printPreviewExists = [] { return true; };
        s.pageSetup = [] { gWorld->calls.push_back("page setup"); return 0L; };
        s.printSlides = [](long i) { gWorld->calls.push_back("print " + std::to_string(i)); return 0L; };
        s.miniTvShowSlide = [](long i) { gWorld->calls.push_back("tv " + std::to_string(i)); return true; };
        s.cdController = [] { return gWorld->cd; };
        s.quit = [] { gWorld->calls.push_back("quit"); };
        SetMenuServices(s);
        room->SetButtonHandler(RoomButton);
        ASSERT_EQ(CreateMainMenus(room), 0);
        ASSERT_NE(TheMainMenu, nullptr);
        ASSERT_TRUE(TheMainMenu->IsValid());
        ASSERT_TRUE(TheEditMenu && TheEditMenu->IsValid());
        menu = TheMainMenu;
        // Made from the same text template as the menu's labels, so that Width measures as the
        // menu does.
        text.reset(NewTextElementFromRes("menuMiddleText", env.get()));
    }
    void TearDown() override
    {
        // The menus go while gWorld is still set, because the services stay installed until the
        // base's TearDown and would otherwise follow a null pointer.
        DestroyMainMenus();
        text.reset();
        gWorld = nullptr;
        MenuStripFixture::TearDown();
        // Done here rather than in the CD test, so that it also happens when that test stops early
        // on a failed ASSERT.
        unsetenv("VORN_CD_DEVICE");
    }
    bool On(long entry) { return Enabled(menu, menu->Item(entry)); }
    // The drawn width of a label, as the menu draws it.
    int32_t Width(const char *label)
    {
        CiRect b = text->TxStyle()->Bounds(label);
        // The text's left offset counts as part of the width: bounds from 3 to 43 with an offset
        // of 2 give 42.
        return b.right - b.left + int32_t(text->TxOrigin().x);
    }
    // The labels are pictures once drawn, so tests compare the width of the element with the width
    // the expected words would have.
    int32_t LabelWidth(long entry)
    {
        return CPopUpMenu::GetItemData(menu->ItemElement(menu->Item(entry)))->textElement->Location().Width();
    }
    // The pointer is moved first so that it is already at the place of the press. Press and
    // release each get a beat of their own to be handled.
    void RightPress(int32_t x, int32_t y)
    {
        Off().InjectMove(x, y);
        Off().InjectButton(x, y, 3, true);
        Beat();
        Off().InjectButton(x, y, 3, false);
        Beat();
    }
    bool Shown(CPopUpMenu *m) { return m->MenuElement()->Visible(); }

    std::unique_ptr<World> world;
    CMainMenu *menu = nullptr;
    std::unique_ptr<CTxElement> text;
};

TEST_F(MainMenuTest, RightPressOpensAtThePointerAndClosesAgain)
{
    EXPECT_EQ(menu->ItemCount(), 18);
    // Opened beforehand to show that opening one menu closes the other.
    TheEditMenu->SetOpen(1, 0);
    RightPress(300, 200);
    ASSERT_TRUE(Shown(menu));
    EXPECT_FALSE(Shown(TheEditMenu)) << "the edit menu closes";
    CiRect at = menu->MenuElement()->LocalToKelvoDesktop(menu->MenuElement()->LocalLocation());
    // The menu's corner sits one pixel right of and below the pointer, so 300, 200 becomes 301,
    // 201.
    EXPECT_EQ(at.left, 301);
    EXPECT_EQ(at.top, 201);
    EXPECT_EQ(MainMenuOpenedFromName, 0);
    // The same press on an open menu closes it.
    RightPress(300, 200);
    EXPECT_FALSE(Shown(menu));

    int32_t right = KitCanvasRect().right;
    RightPress(right - 10, 100);   // near the right edge: to the left of the pointer
    at = menu->MenuElement()->LocalToKelvoDesktop(menu->MenuElement()->LocalLocation());
    // With a canvas edge at 1024 the pointer is at 1014 and the menu's right edge at 1013, again
    // one pixel away from the pointer.
    EXPECT_EQ(at.right, right - 10 - 1);
    // A left press elsewhere in the room closes both menus.
    TheEditMenu->SetOpen(1, 0);
    Press(50, 500, true);
    Press(50, 500, false);
    EXPECT_FALSE(Shown(menu));
    EXPECT_FALSE(Shown(TheEditMenu));

    // The show settings dialog up in the out room: the user's open and close beep; forced closes pass.
    RightPress(300, 200);
    world->room = 3;
    world->settingsShown = true;
    // The counter keeps running, so the checks compare against its value here.
    long beeps = KelvoBeepCount_();
    RightPress(300, 200);
    EXPECT_TRUE(Shown(menu));
    EXPECT_EQ(KelvoBeepCount_(), beeps + 1);
    // The second argument forces the change. It adds no beep: the total after the next refused
    // press is two, one for each refused press.
    menu->SetOpen(0, 1);
    EXPECT_FALSE(Shown(menu));
    RightPress(300, 200);
    EXPECT_FALSE(Shown(menu));
    EXPECT_EQ(KelvoBeepCount_(), beeps + 2);
}

TEST_F(MainMenuTest, NoUsableMenuClaimsOnlyTheRightPress)
{
    CPlatformEvent right, left;
    right.message = kMsgRButtonDown;
    left.message = kMsgLButtonDown;
    DestroyMainMenus();
    // The null pointer for the taker shows that this path answers without writing through it. The
    // right press is claimed with 9 even though nothing can open, and the left press is left for
    // others.
    EXPECT_EQ(HandleMainMenuClick(nullptr, C2iVector{}, right), 9);
    EXPECT_EQ(HandleMainMenuClick(nullptr, C2iVector{}, left), 0);
    // An invalid menu counts as none.
    SetPopUpMenuResources(nullptr);
    // With no resources set and the application folder pointing at the empty scratch folder, the
    // menu finds nothing to build from. CreateMainMenus still answers 0 and leaves an object
    // behind, so IsValid is what tells a usable menu.
    CFileSp::SetApplicationFolder(dir.string());
    EXPECT_EQ(CreateMainMenus(room), 0);
    ASSERT_NE(TheMainMenu, nullptr);
    EXPECT_FALSE(TheMainMenu->IsValid());
    EXPECT_EQ(HandleMainMenuClick(nullptr, C2iVector{}, left), 0);
    EXPECT_EQ(HandleMainMenuClick(nullptr, C2iVector{}, right), 9);
    EXPECT_FALSE(TheMainMenu->MenuElement() && TheMainMenu->MenuElement()->Visible());
}

TEST_F(MainMenuTest, UndoLabelsFollowTheRecord)
{
    // The label and the enabled state are separate results: kind 1 with canUndo set shows plain
    // "Undo" but is enabled. A word is added just when the flag is set and the kind has one.
    struct Case { int32_t kind; uint8_t canUndo, canRedo; const char *undo, *redo; };
    const Case cases[] = {
        {0, 0, 0, "Undo", "Redo"},
        {0, 1, 0, "Undo Delete", "Redo"},
        {7, 0, 1, "Undo", "Redo Transition"},
        {1, 1, 0, "Undo", "Redo"},       // a kind without a word of its own
        {99, 1, 1, "Undo", "Redo"},
    };
    for (const Case &c : cases) {
        world->undo.kind = c.kind;
        world->undo.canUndo = c.canUndo;
        world->undo.canRedo = c.canRedo;
        world->undo.perform = Performed;
        menu->SetOpen(1, 0);
        EXPECT_EQ(LabelWidth(CMainMenu::kUndo), Width(c.undo)) << c.kind;
        EXPECT_EQ(LabelWidth(CMainMenu::kRedo), Width(c.redo)) << c.kind;
        EXPECT_EQ(On(CMainMenu::kUndo), c.canUndo != 0);
        EXPECT_EQ(On(CMainMenu::kRedo), c.canRedo != 0);
        // Closed by force so that the next case opens the menu afresh and rereads the record.
        menu->SetOpen(0, 1);
    }
    // The flag alone is not enough: without a function to call, the item stays off.
    world->undo.perform = nullptr;
    world->undo.canUndo = 1;
    menu->SetOpen(1, 0);
    EXPECT_FALSE(On(CMainMenu::kUndo)) << "no perform function";
}

TEST_F(MainMenuTest, ItemsFollowTheDialogTheSlidesAndTheRoom)
{
    menu->SetOpen(1, 0);
    EXPECT_TRUE(On(CMainMenu::kNew));
    EXPECT_FALSE(On(CMainMenu::kSave)) << "no sequence";
    EXPECT_FALSE(On(CMainMenu::kSaveAs));
    EXPECT_FALSE(On(CMainMenu::kPrint));
    EXPECT_TRUE(On(CMainMenu::kPageSetup));
    EXPECT_TRUE(On(CMainMenu::kFileNames));
    EXPECT_FALSE(On(CMainMenu::kCD)) << "no CD controller";
    menu->SetOpen(0, 1);

    // A strip without pictures counts the same as no strip for Save and Print.
    CNanoFilmstrip *s = MakeStrip(0);
    SetFilmstrip(s);
    menu->SetOpen(1, 0);
    EXPECT_FALSE(On(CMainMenu::kSave)) << "an empty sequence";
    EXPECT_FALSE(On(CMainMenu::kPrint));
    menu->SetOpen(0, 1);
    s->SlideAt(0)->link = Picture();
    // The dialog mode and the room change together, so this part checks their joint effect.
    // Saving, printing and page setup stay available, while New, Open, Quit and File names go off.
    SetDialogMode(16);
    world->room = 2;
    menu->SetOpen(1, 0);
    EXPECT_TRUE(On(CMainMenu::kSave));
    EXPECT_TRUE(On(CMainMenu::kSaveAs));
    EXPECT_TRUE(On(CMainMenu::kPrint));
    for (long e : {CMainMenu::kNew, CMainMenu::kOpen, CMainMenu::kQuit, CMainMenu::kFileNames})
        EXPECT_FALSE(On(e)) << e;
    EXPECT_TRUE(On(CMainMenu::kPageSetup));
}

TEST_F(MainMenuTest, CommandsReachTheDocumentCommandsAndRooms)
{
    CNanoFilmstrip *s = MakeStrip(2);
    SetFilmstrip(s);
    world->undo.perform = Performed;
    world->undo.canUndo = 1;
    struct Case { long entry; long room; std::vector<std::string> calls; };
    // The room decides what follows the command. New from room 3 goes on to room 0 but from room 1
    // stays put; Open from room 0 goes to room 1, and from room 3 shows slide 0 instead of
    // changing rooms.
    const std::vector<Case> cases = {
        {CMainMenu::kNew, 3, {"new 1", "room 0"}},
        {CMainMenu::kNew, 1, {"new 1"}},
        {CMainMenu::kOpen, 0, {"open", "room 1"}},
        {CMainMenu::kOpen, 3, {"open", "tv 0"}},
        {CMainMenu::kSave, 1, {"save 0"}},
        {CMainMenu::kSaveAs, 1, {"save 1"}},
        {CMainMenu::kPageSetup, 1, {"page setup"}},
        {CMainMenu::kPrint, 1, {"print -1"}},
        {CMainMenu::kUndo, 1, {"perform"}},
        {CMainMenu::kRedo, 1, {"perform"}},
        {CMainMenu::kQuit, 1, {"quit"}},
    };
    for (const Case &c : cases) {
        world->room = c.room;
        // Emptied for each case, so the comparison also catches calls that should not have been
        // made.
        world->calls.clear();
        menu->SetOpen(1, 0);
        Choose(menu, menu->Item(c.entry));
        EXPECT_EQ(world->calls, c.calls) << c.entry << " in room " << c.room;
        EXPECT_FALSE(menu->IsOpen());
    }
    // An open dialog panel: New, Open, Page setup, Print and Quit do nothing.
    SetDialogMode(1);
    world->calls.clear();
    // Choose skips the enabled flag, so the empty log shows that the commands themselves refuse
    // while a panel is open.
    for (long e : {CMainMenu::kNew, CMainMenu::kOpen, CMainMenu::kPageSetup, CMainMenu::kPrint, CMainMenu::kQuit})
        Choose(menu, menu->Item(e));
    EXPECT_TRUE(world->calls.empty());
    SetDialogMode(0);

    // Quitting right after the builder made a show marks it changed, so quitting asks.
    s->changed = 0;
    PendingServices::SetResult("TakeBuilderJustBuiltMark", 1);
    Choose(menu, menu->Item(CMainMenu::kQuit));
    EXPECT_TRUE(s->changed);

    // File names toggles, and the label changes in a deferred call.
    EXPECT_EQ(LabelWidth(CMainMenu::kFileNames), Width("Hide File Names"));
    Choose(menu, menu->Item(CMainMenu::kFileNames));
    EXPECT_EQ(menu->showFileNames, 0);
    // The setting changes at once, but the label waits for a deferred call that these beats let
    // run.
    Beat(10);
    EXPECT_EQ(LabelWidth(CMainMenu::kFileNames), Width("Show File Names"));
}

TEST_F(MainMenuTest, TheCDItemNeedsAnAudioDisc)
{
    cdtest::Kind a = cdtest::Kind::Audio;
    setenv("VORN_CD_DEVICE", "", 1);
    // Switched on before the controller is made and off again after it is gone.
    CCdAudio::SetManualOutputForTests(true);
    auto cd = std::make_unique<CCDController>();
    world->cd = cd.get();
    // Having a controller is not enough to enable the item.
    menu->SetOpen(1, 0);
    EXPECT_FALSE(On(CMainMenu::kCD));
    menu->SetOpen(0, 1);
    // Six tracks, the first of them data. The list therefore has five items, and its first carries
    // command 2, the track's number on the disc and not its place in the list.
    setenv("VORN_CD_DEVICE", cdtest::WriteDisc(dir / "disc", {cdtest::Kind::Data, a, a, a, a, a}, 4).c_str(), 1);
    menu->SetOpen(1, 0);
    EXPECT_TRUE(On(CMainMenu::kCD));
    ASSERT_NE(menu->cdMenu->trackList, nullptr);
    EXPECT_EQ(menu->cdMenu->trackList->ListMenu()->ItemCount(), 5);
    EXPECT_EQ(CPopUpMenu::GetItemData(menu->cdMenu->trackList->ListMenu()->ItemElement(0))->command, 2);
    menu->SetOpen(0, 1);
    // The world merely borrows the controller, so its pointer is cleared before the controller is
    // deleted.
    world->cd = nullptr;
    cd.reset();
    CCdAudio::SetManualOutputForTests(false);
}

} // namespace
