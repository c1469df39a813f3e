// The out room in the running rooms: its six buttons without slides, the saves and the settings dialog
// before them, the player copies beside a stand-alone show, the page and picture export, the room's keys,
// the "out room" block, and the playback shortcuts panel from the menus and from playback.
#include "../pixwell/PrintFixture.h"
#include "outroom_fixture.h"

#include "collect/PlayFromSequence.h"
#include "effects/CPlaybackShortcuts.h"
#include "effects/CPrintPreview.h"
#include "effects/CSettingsDialog2.h"
#include "effects/PlayerCopies.h"
#include "engine/common/CStack.h"
#include "kelvo/core/CMemBlock.h"
#include "shell/CRoomData.h"
#include "shell/RoomSeams.h"
#include "shell/kit/MenuServices.h"
#include "tools/showwriter/EngineShowSave.h"

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so comparing two missing files would pass;
// tests that compare copies need a source with something in it.
std::string Bytes(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The fixture shares its name with the program's own OutRoom, so the tests reach that one through
// a leading "::".
class OutRoom : public OutRoomFixture {
protected:
    void SetUp() override
    {
        OutRoomFixture::SetUp();
        dialog = ::SettingsDialog();
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        // The held key and the application folder outlast a single test. They are put back here,
        // not at the end of the tests that change them, because a failed ASSERT leaves a test
        // early.
        Off().SetKeyHeld(kVkMenu, false);
        CFileSp::SetApplicationFolder(VORN_BUILD_DIR);
        OutRoomFixture::TearDown();
    }
    // A show page of one colour on the slot.
    std::string PutPage(long slot, uint32_t argb)
    {
        const std::string page = Path("page" + std::to_string(slot) + ".shp");
        // EXPECT rather than ASSERT, since ASSERT returns without a value and can't be used in a
        // function that returns one.
        EXPECT_EQ(engineshow::SaveTextPage(page, argb, {}), 0);
        PutFile(slot, page);
        return page;
    }
    // The settings dialog's player toggles as OK leaves them for the next opening.
    void IncludePlayers(bool win, bool mac)
    {
        // A click flips a toggle, so each is clicked only when its state after loading differs
        // from the one wanted. OK then has to be pressed for the choice to last until the save
        // opens the dialog again.
        dialog->LoadFromShow(strip);
        dialog->Open();
        if (bool(dialog->ToggleState(CSettingsDialog2::kIncludeWin)) != win)
            Click(dialog->toggles[CSettingsDialog2::kIncludeWin]);
        if (bool(dialog->ToggleState(CSettingsDialog2::kIncludeMac)) != mac)
            Click(dialog->toggles[CSettingsDialog2::kIncludeMac]);
        Click(dialog->okButton);
    }
    // A program folder of its own: a player, its list and what it names, and a Mac player.
    fs::path FakeProgramFolder()
    {
        const fs::path home = scratch / "program";
        fs::create_directories(home / "ornaos" / "data");
        fs::create_directories(home / "ornaos" / "lite" / "deep");
        fs::create_directories(home / "lib");
        std::ofstream(home / "vornplayer") << "the player";
        // The execute bits are set so that the test can check that they reach the copy.
        fs::permissions(home / "vornplayer", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        std::ofstream(home / "vornplayer-mac") << "the mac player";
        std::ofstream(home / "lib" / "libplay.so") << "a library";
        std::ofstream(home / "ornaos" / "lite" / "a.so") << "a plug-in";
        std::ofstream(home / "ornaos" / "lite" / "deep" / "b.so") << "another";
        // This lies one level above the program folder, just where "../outside.txt" in the list
        // leads. The file exists, so its absence beside the show can't be put down to a missing
        // source.
        std::ofstream(scratch / "outside.txt") << "not the player's";
        // The list holds plain files, a folder with a trailing slash that is copied with its
        // subfolders, and two entries that lead outside the program folder, one relative and one
        // absolute.
        std::ofstream(home / PlayerCopies::kListPath) << "vornplayer\nlib/libplay.so\nornaos/lite/\n../outside.txt\n"
                                                         "/etc/hostname\n";
        CFileSp::SetApplicationFolder(home.string());
        return home;
    }
    // The stand-alone save into the folder, OK pressed in the settings dialog.
    long SaveStandAloneInto(const fs::path &folder)
    {
        fs::create_directories(folder);
        // The path and the Enter are queued before the call because SaveStandAlone runs both
        // dialogs itself and returns when the save is over. Queued afterwards, they would come too
        // late.
        Answer((folder / "Show.sas").string());
        Off().InjectKey(kVkReturn, 13);
        return ::OutRoom::SaveStandAlone();
    }

    CSettingsDialog2 *dialog = nullptr;
};

TEST_F(OutRoom, EveryButtonBeepsWithoutAUsedSlideAndOpensNothing)
{
    // The beep count is compared with its value at the start, and must grow by exactly one per
    // button: after button 3 it is before + 3.
    const int before = KelvoBeepCount_();
    for (long n = 1; n <= 6; ++n) {
        CImElement *button = RoomSeams::OutButton(n);
        ASSERT_NE(button, nullptr) << n;
        button->SetImOpacity(1.0f, 0);
        CElement *taken = nullptr;
        const C2iVector local{button->Location().Width() / 2, button->Location().Height() / 2};
        button->ButtonHandler()(button, &taken, local, {});
        EXPECT_EQ(taken, button) << n;
        EXPECT_EQ(KelvoBeepCount_(), before + int(n)) << n;
    }
    // The responder records each file dialog request, so an empty list shows that none of the six
    // handlers got as far as asking for a file.
    EXPECT_TRUE(requests.empty());
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_FALSE(IsPrintPreviewShown());
}

TEST_F(OutRoom, TheSaveShowsTheSettingsFirstOnlyOnceTheyAreKnown)
{
    PutPicture(0, 0x3060A0);
    // Esc waits in the queue: a dialog would take it as Cancel; without one the save goes on.
    strip->settingsKnown = 0;
    // Set to 1 beforehand so that the plain save can be seen to clear it.
    strip->standAlone = 1;
    Answer(Path("plain.shw"));
    Off().InjectKey(kVkEscape, 27);
    EXPECT_EQ(::OutRoom::SaveShowAsSequence(), 0);
    EXPECT_EQ(requests.size(), 1u) << "straight to the save dialog";
    EXPECT_TRUE(fs::is_regular_file(Path("plain.shw")));
    EXPECT_EQ(strip->standAlone, 0);
    // Lets the rooms take the Esc that no dialog used. Left in the queue, it would cancel the
    // settings in the next step, and the Esc meant for that step would then cancel the third save.
    Beat();

    strip->settingsKnown = 1;
    Off().InjectKey(kVkEscape, 27);
    // Cancelling the settings returns 0, while cancelling the file dialog returns 24, so a 0 from
    // this call doesn't prove that a file was written.
    EXPECT_EQ(::OutRoom::SaveShowAsSequence(), 0);
    EXPECT_EQ(requests.size(), 1u) << "the settings were cancelled: no save";
    EXPECT_EQ(dialog->cancelled, 1);

    Answer(Path("known.shw"));
    // 1 is a room key and comes before the Enter, while the settings dialog is up. Were the dialog
    // to let it through, the room would have changed by the check after Beat.
    Off().InjectKey('1', '1');
    Off().InjectKey(kVkReturn, 13);
    EXPECT_EQ(::OutRoom::SaveShowAsSequence(), 0);
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_TRUE(fs::is_regular_file(Path("known.shw")));
    Beat();
    EXPECT_EQ(CurrentRoom(), kOutRoom) << "the dialog took the room key while it showed";
}

TEST_F(OutRoom, ACancelledSaveLeavesTheStandAloneFlagAsItWas)
{
    PutPicture(0, 0x3060A0);
    // Both values are tried, because a save that wrongly left the flag at one fixed value would
    // pass with the other one untested.
    for (uint8_t flag : {0, 1}) {
        strip->standAlone = flag;
        Answer("");
        Off().InjectKey(kVkReturn, 13);
        EXPECT_EQ(::OutRoom::SaveStandAlone(), 24);
        EXPECT_EQ(strip->standAlone, flag);
        // With settingsKnown at 0 the plain save goes straight to the file dialog, so no key is
        // queued for the settings here.
        strip->settingsKnown = 0;
        Answer("");
        EXPECT_EQ(::OutRoom::SaveShowAsSequence(), 24);
        EXPECT_EQ(strip->standAlone, flag);
    }
}

TEST_F(OutRoom, ThePlayerGoesBesideTheShowWithWhatItNeedsAndNothingThereIsReplaced)
{
    PutPicture(0, 0x3060A0);
    const fs::path home = FakeProgramFolder();
    IncludePlayers(true, true);
    // Two levels deep on purpose: from here "../outside.txt" would land in "shows", where nothing
    // has that name. One level deep it would land on the source file itself, and the check below
    // could not tell a copy from the original.
    const fs::path beside = scratch / "shows" / "first";
    ASSERT_EQ(SaveStandAloneInto(beside), 0);
    EXPECT_TRUE(fs::is_regular_file(beside / "Show.sas"));
    for (const char *f : {"vornplayer", "vornplayer-mac", "lib/libplay.so", "ornaos/lite/a.so", "ornaos/lite/deep/b.so"})
        EXPECT_EQ(Bytes(beside / f), Bytes(home / f)) << f;
    EXPECT_FALSE(fs::exists(scratch / "shows" / "outside.txt")) << "no entry leaves the show's folder";
    // Looks for the absolute entry joined onto the show's folder, as it would appear if its
    // leading slash were dropped.
    EXPECT_FALSE(fs::exists(beside / "etc"));
    EXPECT_EQ(fs::status(beside / "vornplayer").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);

    // Saved again beside players already there: nothing is copied over them.
    std::ofstream(beside / "vornplayer") << "kept";
    // The text differs from the program folder's players, so copying over either file would show.
    std::ofstream(beside / "vornplayer-mac") << "kept too";
    ASSERT_EQ(SaveStandAloneInto(beside), 0);
    EXPECT_EQ(Bytes(beside / "vornplayer"), "kept");
    EXPECT_EQ(Bytes(beside / "vornplayer-mac"), "kept too");
}

TEST_F(OutRoom, AMissingPlayerIsToldWithItsCodeTheShowIsSavedAndTheMacCopyNotTried)
{
    PutPicture(0, 0x3060A0);
    const fs::path home = FakeProgramFolder();
    // The list still names the player, so the copy finds an entry without its file.
    fs::remove(home / "vornplayer");
    IncludePlayers(true, true);
    // Said() keeps the messages of earlier steps too, so the test remembers its length and looks
    // at what this save adds.
    const int told = int(CAppl::Said().size());
    // The code is that of the player copy. Show.sas is written all the same, so a caller must not
    // read a nonzero result as "no show saved".
    EXPECT_EQ(SaveStandAloneInto(scratch / "second"), -43);
    EXPECT_TRUE(fs::is_regular_file(scratch / "second" / "Show.sas"));
    EXPECT_FALSE(fs::exists(scratch / "second" / "vornplayer-mac")) << "the Mac copy is not tried";
    std::vector<std::string> notes;
    // Entries of other kinds are passed over; exactly one notify may come from the save, though
    // two players were asked for.
    for (size_t i = size_t(told); i < CAppl::Said().size(); ++i)
        if (CAppl::Said()[i].first == "notify") notes.push_back(CAppl::Said()[i].second);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], AppStringCopy(132) + " " + (home / "vornplayer").string() + " " + AppStringCopy(133));

    // Only the Mac player asked for, and none shipped: the same message and code.
    IncludePlayers(false, true);
    // The ordinary player is still missing, but with its toggle off it no longer stops the save
    // before the Mac copy, which now reports its own path.
    fs::remove(home / "vornplayer-mac");
    EXPECT_EQ(SaveStandAloneInto(scratch / "third"), -43);
    EXPECT_TRUE(fs::is_regular_file(scratch / "third" / "Show.sas"));
    // The path makes this text differ from the first message, so a count over the whole run must
    // still be 1.
    EXPECT_EQ(Count("notify", AppStringCopy(132) + " " + (home / "vornplayer-mac").string() + " " + AppStringCopy(133)), 1);
}

TEST_F(OutRoom, APageSlideIsExportedAsItsFileAndWithOptionAsAPicture)
{
    PutPicture(0, 0xC04020);
    const std::string page = PutPage(2, 0xFF2060A0);
    // The out room was entered before the slides existed; going out and in again makes the mini TV
    // take slot 2 from the strip, which is what the export and the print then use.
    strip->SetCurrentIndex(2);
    GoTo(kInRoom);
    GoTo(kOutRoom);
    ASSERT_EQ(tv->CurrentSlot(), 2) << "the slide shown, past the empty slot before it";

    const fs::path copy = scratch / "exported.shp";
    // The chosen file already exists with other contents, so equal bytes afterwards prove that it
    // was replaced.
    std::ofstream(copy) << "an old page";
    Answer(copy.string());
    EXPECT_EQ(::OutRoom::ExportPage(), 0);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.back().defaultExtension, "shp");
    EXPECT_EQ(Bytes(copy), Bytes(page)) << "the old file replaced by the page";

    Off().SetKeyHeld(kVkMenu, true);
    // The path has no ending and filter index 1 is chosen, so ".png" has to come from the filter.
    // The held Alt key is what turns the page export into a picture export.
    Answer(Path("page picture"), 1);
    EXPECT_EQ(::OutRoom::ExportPage(), 0);
    Off().SetKeyHeld(kVkMenu, false);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests.back().filters.size(), 2u) << "JPEG or PNG";
    CImage written;
    ASSERT_EQ(LoadPng(Path("page picture.png"), written), 0) << "the PNG filter's ending is added";
    EXPECT_EQ(written.Width(), 640);
    // The page was made with an alpha byte of FF; the mask drops it, so just the colour is
    // compared at the centre of the picture.
    EXPECT_EQ(written.At(320, 240) & 0xFFFFFF, 0x2060A0u);

    // The print of the slide shown is the page, not the picture in slot 0.
    ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    const std::string pdf = Path("slide.pdf");
    Answer(pdf);
    // The PDF is read as soon as the button's handler returns, with no Beat between, so both the
    // file answer and the Enter must be waiting before the handler is called.
    Off().InjectKey(kVkReturn, 13);
    CImElement *print = RoomSeams::OutButton(4);
    print->SetImOpacity(1.0f, 0);
    CElement *taken = nullptr;
    print->ButtonHandler()(print, &taken, C2iVector{print->Location().Width() / 2, print->Location().Height() / 2}, {});
    ASSERT_EQ(printfx::PdfPages(pdf), 1);
    CImage sheet = printfx::PdfPage(pdf, 1, scratch.string());
    const int32_t cx = sheet.Width() / 2, cy = sheet.Height() / 2 - 30;
    // CiRect takes top before left, hence cy first. The tolerance of 24 can't confuse the two
    // slides: the red of the page is 0x20 and that of slot 0's picture 0xC0, 160 apart.
    EXPECT_TRUE(printfx::Near(printfx::Mean(sheet, CiRect(cy - 5, cx - 5, cy + 5, cx + 5)), 0x2060A0, 24));
}

TEST_F(OutRoom, AnExportThatCannotBeWrittenOrIsThePageItselfIsRefusedAndTouchesNothing)
{
    const std::string page = PutPage(0, 0xFF2060A0);
    const std::string original = Bytes(page);
    ASSERT_EQ(tv->ShowSlide(0), 0);
    // The link has another path but leads to the page's own file, so comparing the paths as text
    // would miss it and the export would write over its source.
    fs::create_symlink(page, Path("link.shp"));
    struct Case { std::string chosen; } cases[] = {{page}, {Path("link.shp")}, {Path("missing folder/x.shp")}};
    int refusals = 0;
    for (const Case &c : cases) {
        Answer(c.chosen);
        // A refusal also returns 0; the notify with string 17 is what tells it from a successful
        // export. The count covers the whole run, so it must rise by one with each case.
        EXPECT_EQ(::OutRoom::ExportPage(), 0) << c.chosen;
        EXPECT_EQ(Notified(17), ++refusals) << c.chosen;
        EXPECT_EQ(Bytes(page), original) << c.chosen;
    }
    EXPECT_FALSE(fs::exists(Path("missing folder")));

    // A cancelled picture save writes nothing and says nothing.
    Off().SetKeyHeld(kVkMenu, true);
    // Counting the entries of the scratch folder before and after catches a leftover file of any
    // name, not just the chosen one.
    const size_t files = std::distance(fs::directory_iterator(scratch), fs::directory_iterator());
    Answer("");
    EXPECT_EQ(::OutRoom::ExportPage(), 24);
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(scratch), fs::directory_iterator())), files);
    EXPECT_EQ(Notified(17), refusals);
}

TEST_F(OutRoom, KeysOneToThreeSwitchRoomsAndFourIsLeftAlone)
{
    for (long room : {0L, 1L, 2L}) {
        GoTo(kOutRoom);
        // The key is one more than the room number: "3" asks for room 2. The out room is entered
        // again at the start of each turn, so that it is the room whose keys are tested.
        Off().InjectKey('1' + int32_t(room), uint8_t('1' + room));
        Beat();
        Beat();
        EXPECT_EQ(CurrentRoom(), room);
    }
    GoTo(kOutRoom);
    CKeyEvent four;
    four.ch = '4';
    CElement *taken = nullptr;
    // The handler is called directly so that "taken" can be looked at: it stays null when the key
    // is left for others, which an unchanged room alone would not prove.
    OnOutRoomKey(RoomElement(kOutRoom), &taken, four, {});
    EXPECT_EQ(taken, nullptr);
    Beat();
    EXPECT_EQ(CurrentRoom(), kOutRoom);
}

TEST_F(OutRoom, TheOutRoomBlockIsReadAndComparedButNeverWrittenOrTaken)
{
    auto store = [](const std::string &bytes) {
        CStack stack;
        ASSERT_EQ(stack.Push(bytes.data(), bytes.size()), 0);
        ASSERT_EQ(stack.SaveAtom(nullptr, "out room", "CStack"), 0);
    };
    auto stored = [] {
        CMemBlock *block = nullptr;
        // "none" stands for a missing block, so it can't be mistaken for an empty one. The block
        // found belongs to the caller, which copies its bytes and deletes it.
        if (CAppl::PersAtom("out room", "CStack", block) != 0 || !block) return std::string("none");
        std::string bytes(reinterpret_cast<const char *>(block->Data()), block->Size());
        delete block;
        return bytes;
    };
    EXPECT_EQ(LoadOutRoomState(), 0) << "no block";
    EXPECT_EQ(SaveOutRoomState(), 0);
    EXPECT_EQ(stored(), "none");
    // Three blocks to refuse: one of 5 bytes, one of 64 bytes that starts with "version 0.07", and
    // one of 70 bytes without any version text.
    std::string other(64, '\0');
    other.replace(0, 12, "version 0.07");
    for (const std::string &bytes : {std::string("short"), other, std::string(70, 'x')}) {
        store(bytes);
        // The result of loading is not checked for these blocks; what is pinned is that the save
        // afterwards returns 0 and leaves the stored bytes alone.
        LoadOutRoomState();
        EXPECT_EQ(SaveOutRoomState(), 0);
        EXPECT_EQ(stored(), bytes) << "left as it was";
    }
    // A run that finds a damaged block sets the room up all the same, and leaves the block at its end.
    store("short");
    Finish();
    Start();
    GoTo(kOutRoom);
    EXPECT_TRUE(OutRoomIsSetUp());
    // The mini TV is asked for again because tv was fetched in SetUp, before Finish ended that
    // run. The same goes for strip and dialog, so nothing after this point may use them.
    EXPECT_NE(GetOutRoomMiniTv(), nullptr);
    Finish();
    // Read after Finish, so that anything written as the run ends would show.
    EXPECT_EQ(stored(), "short");
    // Starts the program again, so that TearDown finds it running as after any other test.
    Start();
}

TEST_F(OutRoom, TheShortcutsPanelTakesEveryKeyAndClosesOnEnterEscAndBack)
{
    CPlaybackShortcuts *panel = ::PlaybackShortcuts();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->back, nullptr);
    // Two slides, with the first one shown, give Right somewhere to go. With a single slide the
    // mini TV would stay at rank 0 even if the key reached it.
    for (long slot : {0, 1}) PutPicture(slot, 0x305070);
    ASSERT_EQ(tv->ShowRank(0), 0);
    MenuCalls::ShowPlaybackShortcuts();
    ASSERT_TRUE(panel->IsShown());
    // Right would step the mini TV and 2 would switch the room; the panel has to swallow both, and
    // Space as well, without closing.
    for (int32_t vk : {int32_t(kVkRight), int32_t('2'), int32_t(kVkSpace)}) {
        Off().InjectKey(vk, vk == '2' ? '2' : 0);
        Beat();
        Beat();
        EXPECT_TRUE(panel->IsShown()) << vk;
    }
    EXPECT_EQ(tv->CurrentIndex(), 0) << "the mini TV did not get Right";
    EXPECT_EQ(CurrentRoom(), kOutRoom) << "the room did not get 2";
    for (int32_t vk : {int32_t(kVkReturn), int32_t(kVkEscape)}) {
        // Shown again for each key, since the key before has closed it.
        panel->Show();
        Off().InjectKey(vk, uint8_t(vk));
        Beat();
        EXPECT_FALSE(panel->IsShown()) << vk;
    }
    panel->Show();
    Click(panel->back);
    EXPECT_FALSE(panel->IsShown());
    // The button must be back at its first image after the click, or the panel would next open
    // with it still drawn as pressed.
    EXPECT_EQ(panel->back->ImageIndex(), 0);
    panel->Show();
    RoomSeams::ClosePlaybackShortcuts();
    EXPECT_FALSE(panel->IsShown());
}

TEST_F(OutRoom, PlaybackShowsTheShortcutsOnControlHAndStillStopsOnEsc)
{
    PutPicture(0, 0x305070, 640, 480);
    PutPicture(1, 0x703050, 640, 480);
    // Keeps the first slide up until a click, so its colour is still the one to expect when the
    // shots are taken.
    strip->clickToAdvance = 1;
    CPlaybackShortcuts *panel = ::PlaybackShortcuts();
    const std::string before = Path("before.png"), shot = Path("shortcuts.png");
    // The two shots are taken before and after Ctrl+H. The script never ends by itself, so
    // PlayShow returns because of the second Esc; if the first one also reached the show, the
    // panel would not have had it to itself.
    Script("wait 1500\nshot " + before + "\nkey h control\nwait 300\nshot " + shot + "\nkey Esc\nwait 200\nkey Esc");
    EXPECT_EQ(PlayShow(0, 0), 24);
    EXPECT_FALSE(panel->IsShown()) << "the first Esc closed the panel, the second stopped the show";
    CImage playing, helped;
    ASSERT_EQ(LoadPng(before, playing), 0);
    ASSERT_EQ(LoadPng(shot, helped), 0);
    // Both shots are measured at the same place, the middle of the panel, so a change in colour
    // there comes from the panel and not from another part of the picture.
    const C2iVector c = Centre(panel->root);
    const CiRect middle(c.y - 4, c.x - 4, c.y + 4, c.x + 4);
    EXPECT_TRUE(printfx::Near(printfx::Mean(playing, middle), 0x305070, 8)) << "the first slide plays";
    EXPECT_FALSE(printfx::Near(printfx::Mean(helped, middle), 0x305070, 30)) << "the panel shows over it";
    // Copies the shot out of the scratch folder before TearDown deletes it, and only when the
    // variable names a folder; an ordinary run leaves nothing behind.
    if (const char *docs = std::getenv("VORN_PICTURE_DIR"))
        fs::copy_file(shot, fs::path(docs) / "playback-shortcuts.png", fs::copy_options::overwrite_existing);
}

} // namespace
