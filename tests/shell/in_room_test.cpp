// The in room in the running program: which presses its import buttons take, what each import makes, its
// keys, its draggable panels, scanning for real from SANE's "test" device, and its "in room" state block.
#include "../pixwell/SaneTestBackend.h"
#include "drop_files.h"
#include "rooms_fixture.h"

#include "collect/CInRoom.h"
#include "collect/CNanoFilmstrip.h"
#include "collect/CPebbleInfo.h"
#include "collect/CPebbleNet.h"
#include "collect/CPebbleSysOps.h"
#include "collect/PebbleGlobals.h"
#include "engine/common/CStack.h"
#include "engine/studio/CImLinkMgr.h"
#include "kelvo/app/CTimer.h"
#include "os/CFileDialog.h"
#include "pixwell/CImLink.h"
#include "shell/CInOutRoomButtons.h"
#include "shell/kit/AppString.h"
#include "shell/RoomSeams.h"

#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// SANE keeps the configuration folder it first saw for the life of the process: one for every test here.
fs::path SaneFolder()
{
    // Built once, on the first call, and kept until the process ends. No test removes it, because
    // SANE may still read from it.
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("vorn-inroom-sane-" + std::to_string(::getpid()));
        fs::create_directories(f);
        // Names "test" as the only backend, so a real scanner on the machine can't take part.
        std::ofstream(f / "dll.conf") << "test\n";
        std::ofstream(f / "test.conf")
            << "number_of_devices 1\nmode Gray\ndepth 8\nhand-scanner false\nthree-pass false\n"
               "three-pass-order RGB\nresolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\n"
               "resolution 50.0\ntest-picture \"Color pattern\"\ninvert-endianess false\nread-limit false\n"
               "read-limit-size 1\nread-delay false\nread-delay-duration 1000\nread-status-code \"Default\"\n"
               "fuzzy-parameters false\nppl-loss 0\nnon-blocking false\nselect-fd false\n"
               "enable-test-options false\ngeometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\n"
               "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n";
        return f;
    }();
    return folder;
}

// Runs the in room with its import buttons and calls their handlers directly. File dialogs are
// answered by a responder, and everything imported goes under the test's own state folder.
class InRoom : public RoomsFixture {
protected:
    void SetUp() override
    {
        ::setenv("SANE_CONFIG_DIR", SaneFolder().c_str(), 1);
        // SANE_CONFIG_DIR has to be set before this, since SANE keeps the first folder it sees.
        KeepSaneTestBackendLoaded();
        ::unsetenv("VORN_SANE_DEVICE");
        // state_ is used only after the base has run, so XDG_DATA_HOME is set below this call and
        // not with the variables above.
        RoomsFixture::SetUp();
        ::setenv("XDG_DATA_HOME", (state_ / "data").c_str(), 1);
        panel = RoomSeams::GetInRoomButtons();
        ASSERT_NE(panel, nullptr);
        room = InRoomElement();
        ASSERT_NE(room, nullptr);
    }
    void TearDown() override
    {
        // The responder outlives the test body, and some tests' responders refer to their local
        // variables, so it is dropped before anything else.
        CFileDialog::SetResponder({});
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("SANE_CONFIG_DIR");
        RoomsFixture::TearDown();
    }
    // The button's handler at a local point, lit to the opacity; whether it took the press.
    bool Press(long k, float opacity, C2iVector local = {46, 30})
    {
        CImElement *button = panel->bigButtons[k];
        // The opacity is set directly, so no pointer has to light the button first.
        button->SetImOpacity(opacity, 0);
        CElement *taken = nullptr;
        CPlatformEvent event;
        // The handler gets the same point twice, local and on the desktop, and the two must agree.
        event.where = button->LocalToKelvoDesktop(local);
        button->ButtonHandler()(button, &taken, local, event);
        return taken == button;
    }
    bool KeyTaken(int32_t vk, uint8_t ch, int32_t message, bool command)
    {
        CKeyEvent key;
        key.vk = vk;
        key.ch = ch;
        key.message = message;
        // One flag sets both modifiers, so a key pressed with Control also counts as a command
        // key.
        key.command = key.control = command ? 1 : 0;
        CElement *taken = nullptr;
        room->KeyHandler()(room, &taken, key, CPlatformEvent());
        // A key can be reported as taken in two ways, through the element or in the key event
        // itself, and either one counts.
        return taken == room || key.taken;
    }
    // Names of the files kept from scans and cameras, empty when the folder was never made. The
    // directory gives no fixed order, so sort before comparing more than one name.
    std::vector<std::string> Acquired() const
    {
        std::vector<std::string> out;
        const fs::path folder = state_ / "data" / "vornstudio" / "acquired";
        if (fs::exists(folder))
            for (const auto &e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        return out;
    }
    // The link table may not exist yet, which counts as no links.
    static size_t Links() { return GetImLinkTable() ? GetImLinkTable()->Count() : 0; }
    // The pebbles on the surface, in their order.
    static std::vector<CElement *> Pebbles()
    {
        std::vector<CElement *> out;
        if (CElement *surface = InRoomPebbleSurface())
            for (CElement *child : surface->Children())
                if (GetPebbleInfo(child)) out.push_back(child);
        return out;
    }
    // The button's handler on its lit picture: its result.
    long Run(long k)
    {
        // Unlike Press this gives back the handler's own result code, at full opacity and at a
        // point on the picture.
        CImElement *button = panel->bigButtons[k];
        button->SetImOpacity(1.0f, 0);
        CElement *taken = nullptr;
        CPlatformEvent event;
        event.where = button->LocalToKelvoDesktop(C2iVector{46, 30});
        return button->ButtonHandler()(button, &taken, C2iVector{46, 30}, event);
    }
    static void Answer(const std::string &path)
    {
        // The path is captured by value, because the responder is called long after this function
        // has returned.
        CFileDialog::SetResponder([path](const CFileDialogRequest &) {
            return CFileDialogResult{kNoErr, path, CFileDialog::FolderOf(path)};
        });
    }

    CInOutRoomButtons *panel = nullptr;
    CElement *room = nullptr;
};

} // namespace

TEST_F(InRoom, AButtonTakesOnlyPressesOnItsLitOpaquePicture)
{
    int asked = 0;
    CFileDialog::SetResponder([&](const CFileDialogRequest &) {
        ++asked;
        // Cancelling ends the import right after the question, so asked shows whether the press
        // got through without anything being made.
        return CFileDialogResult{kErrCancelled, std::string(), std::string()};
    });
    struct Row {
        const char *what;
        float opacity;
        C2iVector at;
        bool taken;
    };
    // Button 5 asks for a show file; the dialog is cancelled.
    for (Row row : {Row{"dim", 0.4f, {46, 30}, false}, Row{"on a clear corner", 1.0f, {0, 0}, false},
                    Row{"lit, on its picture", 0.5f, {46, 30}, true}}) {
        SCOPED_TRACE(row.what);
        asked = 0;
        EXPECT_EQ(Press(5, row.opacity, row.at), row.taken);
        EXPECT_EQ(asked, row.taken ? 1 : 0);
    }
}

TEST_F(InRoom, KeysOfTheRoom)
{
    struct Row {
        const char *what;
        int32_t vk;
        uint8_t ch;
        int32_t message;
        bool command, taken;
    };
    // Typed characters come as kMsgChar, while editing keys and Control combinations come as
    // kMsgKeyDown. Control+Z must not be taken, or undo would never see it, and plus with Control
    // no longer scales.
    const Row rows[] = {
        {"+ scales up", 0, '+', kMsgChar, false, true},       {"= as +", 0, '=', kMsgChar, false, true},
        {"- scales down", 0, '-', kMsgChar, false, true},     {"_ as -", 0, '_', kMsgChar, false, true},
        {"Delete", kVkDelete, 0, kMsgKeyDown, false, true},   {"Backspace", kVkBack, 8, kMsgKeyDown, false, true},
        {"Control+A", 'A', 'a', kMsgKeyDown, true, true},     {"Control+I", 'I', 'i', kMsgKeyDown, true, true},
        {"Control+Z is left to undo", 'Z', 'z', kMsgKeyDown, true, false},
        {"A alone", 'A', 'a', kMsgChar, false, false},        {"+ with Control", 0, '+', kMsgChar, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(KeyTaken(row.vk, row.ch, row.message, row.command), row.taken);
    }
    // 2, 3 and 4 go to the seq, animate and out rooms.
    for (long room : {1L, 2L, 3L}) {
        // Each round starts again from the in room, because the key before has left it.
        GoTo(kInRoom);
        ASSERT_EQ(CurrentRoom(), kInRoom);
        // Room 1 gives '1' + 1, the key 2. The local number hides the fixture's element of the
        // same name, but KeyTaken still uses the element.
        EXPECT_TRUE(KeyTaken(0, uint8_t('1' + room), kMsgChar, false));
        Beat();
        EXPECT_EQ(CurrentRoom(), room);
    }
}

TEST_F(InRoom, PanelsFollowTheirDragAndTheInfoPanelCloses)
{
    CElement *info = room->FindByPathName("info panel");
    ASSERT_NE(info, nullptr);
    const CiRect before = info->Location();
    const C2iVector at = info->LocalToKelvoDesktop(C2iVector{100, 50});
    // The handler is called directly, so the drag it follows comes from this script. The long wait
    // at the end keeps the script from running out after the release.
    std::ofstream(state_ / "drag.vs") << "press " << at.x << " " << at.y << "\nwait 50\nmove " << at.x - 40 << " "
                                      << at.y - 30 << "\nwait 50\nrelease " << at.x - 40 << " " << at.y - 30
                                      << "\nwait 3600000\n";
    std::string error;
    ASSERT_EQ(Off().LoadScript((state_ / "drag.vs").string(), error), 0) << error;
    CElement *taken = nullptr;
    info->ButtonHandler()(info, &taken, C2iVector{100, 50}, CPlatformEvent());
    EXPECT_EQ(taken, info);
    // The handler returns only when the drag is over, so the new place can be read at once: 40 to
    // the left and 30 up, just as the pointer moved.
    EXPECT_EQ(info->Location().left, before.left - 40);
    EXPECT_EQ(info->Location().top, before.top - 30);
    Beat(1000);
    EXPECT_EQ(info->Location().left, before.left - 40) << "it stays where it was put";

    CElement *close = info->FindByPathName("info button 0");
    taken = nullptr;
    close->ButtonHandler()(close, &taken, C2iVector{9, 9}, CPlatformEvent());
    EXPECT_EQ(taken, close);
    EXPECT_FALSE(info->Visible());
}

TEST_F(InRoom, TheScanButtonKeepsTheScanAndLinksIt)
{
    // The table may already hold links, so the tests compare with the count before.
    const size_t links = Links();
    EXPECT_TRUE(Press(3, 1.0f));
    EXPECT_EQ(Acquired(), std::vector<std::string>{"scan-0001.jpg"});
    ASSERT_EQ(Links(), links + 1);
    // A new link is added at the end of the table.
    CImLink *link = (*GetImLinkTable())[Links() - 1];
    EXPECT_EQ(link->ImageName(), "scan-0001.jpg");
    // The scan area in test.conf is 80 by 100 mm at 50 dots per inch. 80 / 25.4 * 50 is 157.48 and
    // 100 / 25.4 * 50 is 196.85, and both are cut to whole pixels.
    EXPECT_EQ(link->ImageSize().x, 157);
    EXPECT_EQ(link->ImageSize().y, 196);
}

TEST_F(InRoom, NoCameraOrACancelledScanLeavesNoFileAndNoLink)
{
    const size_t links = Links();
    EXPECT_TRUE(Press(4, 1.0f)) << "taken, though there is no camera";
    // Esc held while the scan runs: the progress display cancels it.
    Off().SetKeyHeld(kVkEscape, true);
    EXPECT_TRUE(Press(3, 1.0f));
    // Let go at once, or the held key would cancel whatever runs next.
    Off().SetKeyHeld(kVkEscape, false);
    // Checks both presses together: neither the missing camera nor the cancelled scan may leave
    // anything.
    EXPECT_TRUE(Acquired().empty());
    EXPECT_EQ(Links(), links);
}

TEST_F(InRoom, TheStateBlockIsReadOnlyWithItsVersionAndWrittenOnlyWithTheBuildersRecord)
{
    // The show builder's record under the version text.
    EXPECT_EQ(SaveInRoomState(nullptr), 0);
    CStack probe;
    ASSERT_EQ(probe.LoadAtom(nullptr, "in room", "CStack"), 0);
    // The block is the 288 byte record with 64 bytes of version text after it, so the text starts
    // at offset 288.
    ASSERT_EQ(probe.Size(), 288u + 64u);
    EXPECT_STREQ(reinterpret_cast<const char *>(probe.Image()) + 288, "version 0.20");

    struct Row {
        const char *what;
        std::vector<uint8_t> bytes;
        long result;
    };
    std::vector<uint8_t> other(64, 0), good(64, 0);
    std::memcpy(other.data(), "version 0.19", 12);
    std::memcpy(good.data(), "version 0.20", 12);
    // The record goes in front of the text, giving the 352 bytes that saving writes. Its filler
    // value doesn't matter to the test.
    good.insert(good.begin(), 288, 0x5A);
    // Another version is passed over with result 0, just like a good block. Ten bytes can't hold
    // the 64 byte version text and give 2.
    const Row rows[] = {{"another version", other, 0}, {"its own version", good, 0},
                        {"too short for a version", std::vector<uint8_t>(10, 'v'), 2}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        CStack stack;
        ASSERT_EQ(stack.Push(row.bytes.data(), row.bytes.size()), 0);
        ASSERT_EQ(stack.SaveAtom(nullptr, "in room", "CStack"), 0);
        CAppl::ClearSaid();
        EXPECT_EQ(LoadInRoomState(nullptr), row.result);
        int told = 0;
        // Entries of the "seam" channel are not messages to the user and are left out of the
        // count.
        for (const auto &said : CAppl::Said()) told += said.first != "seam";
        EXPECT_EQ(told, 0) << "no message";
    }
}

// One picture: a pebble of the file's kind, the only one selected. A presentation document makes a
// pebble that never joins the sequence; a movie wider than 640 is refused with string 155.
TEST_F(InRoom, OnePictureMakesASelectedPebbleOfItsKind)
{
    const fs::path files = state_ / "files";
    fs::create_directories(files);
    std::vector<uint32_t> px(40 * 30, 0xFF3060A0u);
    ASSERT_EQ(SavePng((files / "one.png").string(), px.data(), 40, 30, 40 * 4), 0);
    // Its content is no presentation at all, so the kind can come only from the file's name.
    std::ofstream(files / "talk.ppt") << "a document, never read";
    // 641 is one pixel over the widest movie that is accepted.
    ASSERT_TRUE(movies::WriteAvi((files / "wide.avi").string(), AV_CODEC_ID_RAWVIDEO, 2, 641, 480));
    struct Row {
        const char *file;
        int32_t kind;   // 0: no pebble
        bool told155;
    };
    for (Row row : {Row{"one.png", kPebblePicture, false}, Row{"talk.ppt", kPebbleOther, false},
                    Row{"wide.avi", 0, true}}) {
        SCOPED_TRACE(row.file);
        const size_t before = Pebbles().size();
        Answer((files / row.file).string());
        CAppl::ClearSaid();
        // The refused movie also gives 0: it is reported by the message and not by the result
        // code.
        EXPECT_EQ(Run(1), 0);
        EXPECT_EQ(Count("notify", AppStringCopy(155)), row.told155 ? 1 : 0);
        const std::vector<CElement *> now = Pebbles();
        ASSERT_EQ(now.size(), before + (row.kind ? 1 : 0));
        if (!row.kind) continue;
        CElement *made = now.back();
        EXPECT_EQ(GetPebbleInfo(made)->kind, row.kind);
        // Checked over all pebbles, so the ones from earlier rows must have lost their selection.
        for (CElement *p : now) EXPECT_EQ(p->State0() != 0, p == made) << "only the new pebble is selected";
    }
    // The document pebble, alone selected, adds nothing to the sequence.
    CNanoFilmstrip *strip = NanoFilmstrip();
    ASSERT_NE(strip, nullptr);
    const long used = strip->CountUsedSlides();
    EXPECT_EQ(PebbleOps()->AddAllToSequence(), 0);
    EXPECT_EQ(strip->CountUsedSlides(), used);
}

// Several pictures: each a pebble, piled up and shrunk together so that their bounds' diagonal is at
// most 256 pixels; then back to the in room.
TEST_F(InRoom, SeveralPicturesArePiledAndShrunkToFit)
{
    struct Row {
        int32_t width, height;
        float factor;
    };
    // The factor is 256 divided by the diagonal, but never more than 1. 120 by 160 has a diagonal
    // of 200 and keeps its size, and an empty size gives 1 too. 307 by 410 has about 512.2 and
    // must still give 0.5, as for a whole 512. 1024 gives 0.25.
    const Row rows[] = {{120, 160, 1.0f}, {0, 0, 1.0f}, {256, 0, 1.0f}, {307, 410, 0.5f}, {1024, 0, 0.25f}};
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        EXPECT_FLOAT_EQ(ShrinkToFit(row.width, row.height), row.factor);
    }

    const std::vector<std::string> paths = dropfiles::WriteFive(state_ / "five");
    ASSERT_EQ(paths.size(), 5u);
    CFileDialog::SetMultiResponder([&](const CFileDialogRequest &request) {
        EXPECT_TRUE(request.multiple);
        // Three of the five files are chosen, so three new pebbles are expected.
        return CFileDialogChoices{kNoErr, {paths[0], paths[1], paths[2]}, CFileDialog::FolderOf(paths[0])};
    });
    const size_t before = Pebbles().size();
    EXPECT_EQ(Run(2), 0);
    // Cleared here because the responder refers to local variables and TearDown resets only the
    // one for single files.
    CFileDialog::SetMultiResponder({});
    const std::vector<CElement *> now = Pebbles();
    ASSERT_EQ(now.size(), before + 3);
    CiRect bounds;
    ASSERT_EQ(PebbleOps()->SelectionBounds(bounds, 1, 0), 0);
    // Comparing squares avoids a root, and 64 bits keep the products from overflowing.
    const int64_t d2 = int64_t(bounds.Width()) * bounds.Width() + int64_t(bounds.Height()) * bounds.Height();
    EXPECT_GT(d2, 0);
    // One pixel above 256 is allowed for rounding.
    EXPECT_LE(d2, 257 * 257) << "shrunk to a diagonal of 256";
    for (size_t k = before; k < now.size(); ++k) EXPECT_NE(now[k]->State0(), 0) << "the new pebbles are the selection";
}

// A show pebble from the chosen show; a damaged show gives 2 and no pebble, a cancel nothing.
TEST_F(InRoom, TheShowButtonMakesAShowPebbleAndNoneOfADamagedShow)
{
    std::ofstream(state_ / "damaged.shw") << "not a show at all";
    const std::string path = (state_ / "damaged.shw").string();
    std::vector<CFileFilter> filters;
    CFileDialog::SetResponder([&](const CFileDialogRequest &request) {
        // The filters are copied out, because the request is only at hand while the dialog is
        // being answered.
        filters = request.filters;
        return CFileDialogResult{kNoErr, path, CFileDialog::FolderOf(path)};
    });
    const size_t before = Pebbles().size(), links = Links();
    // The dialog itself succeeds, so the 2 comes from reading the damaged file.
    EXPECT_EQ(Run(5), 2);
    // The dialog offers show files.
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.shw", "*.sas"}));
    // The pebble and link counts must both be back where they were, so a failed import leaves
    // nothing behind.
    EXPECT_EQ(Pebbles().size(), before);
    EXPECT_EQ(Links(), links) << "the damaged show's link went with it";
}
