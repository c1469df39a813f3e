// The web export dialog in the running program: the out room's button 6, the slots, the template slot,
// the size toggle, and what an export writes and tells.
#include "../shell/rooms_fixture.h"
#include "web_fixture.h"

#include "collect/CNanoFilmstrip.h"
#include "effects/CHtmlWalk.h"
#include "effects/CWWWDialog.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/ui/CTeCanvas.h"
#include "kelvo/ui/CTxElement.h"
#include "os/CFileDialog.h"
#include "pixwell/CImLink.h"
#include "shell/kit/AppString.h"
#include "shell/CInOutRoomButtons.h"
#include "shell/RoomSeams.h"

#include <functional>
#include <memory>

using namespace webtest;

namespace {

// Drives the export dialog as a user would, with injected presses, keys and text, and checks the
// panel, the messages said and the files written. SetUp enters the out room, takes the program's
// dialog from the panel element and installs a folder responder that counts its calls and gives
// back folderAnswer. Tests fill the strip with Slides, then press OK or call Export directly, and
// compare a listing of the scratch folder. OwnDialog puts a second dialog over the same panel, so
// TearDown has to hand the panel back before the rooms are torn down.
class WebDialog : public RoomsFixture {
protected:
    void SetUp() override
    {
        RoomsFixture::SetUp();
        dir = ScratchFolder("dialog");
        GoTo(kOutRoom);
        CElement *root = Root();
        ASSERT_NE(root, nullptr);
        // User data slot 0 of the panel element holds the dialog. The cast is unchecked, so it
        // depends on that slot holding a CWWWDialog and nothing else.
        dialog = reinterpret_cast<CWWWDialog *>(root->UserData(0));
        ASSERT_NE(dialog, nullptr);
        // The lambda reads folderAnswer when it is called, so a test can set its answer any time
        // before the export. It captures this, which is why TearDown has to take it out again.
        CFileDialog::SetResponder([this](const CFileDialogRequest &) {
            ++dialogs;
            return folderAnswer;
        });
    }
    void TearDown() override
    {
        CFileDialog::SetResponder({});
        if (own) {
            // Deleted first, so that the last Init on the shared panel is that of the program's
            // dialog.
            delete own;
            // The program's own dialog takes its panel back.
            dialog->Init(Root());
        }
        RoomsFixture::TearDown();
        // The slides hold plain pointers to these links, so the links are freed only after the
        // room fixture has been torn down.
        invalidLinks.clear();
        fs::remove_all(dir);
    }

    static CElement *Root()
    {
        CElement *map = MapRoomElement();
        return map ? map->FindByPathName("out room|htmlDialog") : nullptr;
    }
    // A press and release in the middle of the element.
    void Click(CElement *e)
    {
        // The element's own rectangle is turned into desktop coordinates, because injected presses
        // are given in those.
        CiRect r = e->LocalToKelvoDesktop(e->LocalLocation());
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        // The pointer is moved there first, so that it is already over the element when the button
        // goes down.
        Move(x, y);
        Off().InjectButton(x, y, 1, true);
        Off().InjectButton(x, y, 1, false);
        Beat();
        Beat(60);
    }
    // The beat lets the program take the text before Return (13) commits it. Tests that want
    // another way of committing inject the text themselves.
    void Type(const std::string &text)
    {
        Off().InjectText(text);
        Beat();
        Key(13, 13, false);
    }
    // Slots of the sequence strip: a picture file each, "" an empty slot, "?" a link to nothing.
    void Slides(const std::vector<std::string> &slots)
    {
        CNanoFilmstrip *strip = NanoFilmstrip();
        ASSERT_NE(strip, nullptr);
        for (size_t i = 0; i < slots.size(); ++i) {
            // An empty string leaves the slot as it is: a second call adds to or replaces the
            // earlier slides but clears none.
            CSeqElement *slide = strip->SlideAt(long(i));
            ASSERT_NE(slide, nullptr);
            if (slots[i] == "?") {
                // A link that names no file is not valid; it is the test's, not the link table's.
                invalidLinks.push_back(std::make_unique<CImLink>());
                // The slide gets a borrowed pointer. The vector only grows until TearDown, and its
                // unique_ptrs keep each link at its address, so links from an earlier call stay
                // valid too.
                slide->link = invalidLinks.back().get();
            } else if (!slots[i].empty()) {
                ASSERT_EQ(GetImLinkMgr()->AcquireOne(slide->link, CFileSp(slots[i])), 0) << slots[i];
            }
        }
    }
    // 160 x 120 has the same 4:3 shape as the 320 x 240 box, so a small export fills that box
    // exactly, at twice the size.
    fs::path Picture(const std::string &leaf, uint32_t rgb)
    {
        WriteJpeg(dir / "pictures" / leaf, 160, 120, rgb);
        return dir / "pictures" / leaf;
    }
    // A dialog of the test's own over the same panel, finding the templates in a folder of the test's.
    CWWWDialog *OwnDialog(const std::vector<std::pair<std::string, std::string>> &templates)
    {
        fs::path app = dir / "app";
        fs::create_directories(app / "ornaos" / "templates" / "web");
        for (const auto &[name, text] : templates) WriteText(app / "ornaos" / "templates" / "web" / name, text);
        // The application folder points at the scratch tree only while Init looks for templates,
        // then goes back to the build folder for the rest of the program.
        CFileSp::SetApplicationFolder(app.string());
        own = new CWWWDialog;
        initResult = own->Init(Root());
        CFileSp::SetApplicationFolder(VORN_BUILD_DIR);
        return own;
    }
    static bool Told(const std::string &text) { return Count("notify", text) > 0; }

    fs::path dir;
    CWWWDialog *dialog = nullptr;
    CWWWDialog *own = nullptr;
    // Stays -1 until OwnDialog has run, so it can't be mistaken for a successful Init, which gives
    // 0.
    long initResult = -1;
    int dialogs = 0;
    // Starts as a cancelled folder dialog: 24 is what Export then returns. Tests that want files
    // set 0 and a folder.
    CFileDialogResult folderAnswer{24, "", ""};
    std::vector<std::unique_ptr<CImLink>> invalidLinks;
};

TEST_F(WebDialog, ButtonSixOpensTheDialogOnlyForAShowWithAPicture)
{
    CInOutRoomButtons *panel = RoomSeams::GetOutRoomButtons();
    ASSERT_NE(panel, nullptr);
    // The array counts from zero, so index 5 is button 6.
    CImElement *button = panel->bigButtons[5];
    const long beeps = KelvoBeepCount_();
    Click(button);
    EXPECT_EQ(KelvoBeepCount_(), beeps + 1) << "an empty show beeps";
    EXPECT_FALSE(CWWWDialog::Shown());

    // A slide whose link names no file is not the same as an empty show: the user gets message 64
    // and the panel stays hidden.
    Slides({"?"});
    Click(button);
    EXPECT_TRUE(Told(AppStringCopy(64)));
    EXPECT_FALSE(Root()->Visible());

    // One valid picture is enough to open the dialog, even behind an invalid slide.
    Slides({"?", Picture("a.jpg", 0xC03020).string()});
    Click(button);
    EXPECT_TRUE(CWWWDialog::Shown());
    EXPECT_TRUE(Root()->Shown());
    Click(dialog->CancelButton());
    EXPECT_FALSE(CWWWDialog::Shown());
    EXPECT_FALSE(Root()->Visible());
    EXPECT_EQ(dialogs, 0) << "Cancel asks for no folder";
}

TEST_F(WebDialog, TheTemplateSlotCyclesThroughTheTemplatesShowingFileNamesOnly)
{
    dialog->Open();
    Beat();
    CHtmlWalk *templates = dialog->Templates();
    ASSERT_EQ(templates->Count(), 3) << "the three templates we ship";
    // The first reading is taken before any press, so three presses give four readings and the
    // last must be the first template again.
    std::vector<std::string> shown{dialog->TemplateSlot()->TxText()};
    for (int i = 0; i < 3; ++i) {
        Click(dialog->TemplateSlot());
        shown.push_back(dialog->TemplateSlot()->TxText());
    }
    // Template entries hold a path, while the slot shows just the last part of it.
    const std::vector<std::string> names = {fs::path(templates->Template(0)->Text()).filename().string(),
                                            fs::path(templates->Template(1)->Text()).filename().string(),
                                            fs::path(templates->Template(2)->Text()).filename().string()};
    EXPECT_EQ(shown, (std::vector<std::string>{names[0], names[1], names[2], names[0]}));
    EXPECT_EQ(names, (std::vector<std::string>{"classic.htm", "gallery.htm", "paper.htm"}));
}

TEST_F(WebDialog, TypedTextIsCommittedAndAnEmptyEntryKeepsTheOldText)
{
    dialog->Open();
    Beat();
    Click(dialog->EmailSlot());
    ASSERT_TRUE(dialog->TextEntry()->TeActive());
    Type("me@example.invalid");
    EXPECT_EQ(dialog->EmailSlot()->TxText(), "me@example.invalid");
    EXPECT_FALSE(dialog->TextEntry()->Visible());

    Click(dialog->EmailSlot());
    EXPECT_EQ(dialog->TextEntry()->TeText(), "me@example.invalid");
    // Backspace empties the selected entry and Return commits it empty, which must leave the
    // address as it was.
    Key(8, 0, false);   // the whole text was selected
    Key(13, 13, false);
    EXPECT_EQ(dialog->EmailSlot()->TxText(), "me@example.invalid");

    // Pressing the other slot while typing commits what was typed first.
    Click(dialog->LinkSlot());
    // No Return follows here: the press on the e-mail slot has to do the commit.
    Off().InjectText("https://example.invalid/");
    Beat();
    Click(dialog->EmailSlot());
    EXPECT_EQ(dialog->LinkSlot()->TxText(), "https://example.invalid/");
    EXPECT_EQ(dialog->EmailSlot()->TxText(), "me@example.invalid");

    // Leaving the room puts the editor away with what was typed.
    Click(dialog->LinkSlot());
    // Opening the slot selects the old address, so the typed letter replaces it: the result is
    // "x", not the address with an x added.
    Off().InjectText("x");
    Beat();
    ASSERT_TRUE(dialog->TextEntry()->Visible());
    GoTo(kInRoom);
    EXPECT_FALSE(dialog->TextEntry()->Visible());
    EXPECT_FALSE(dialog->TextEntry()->TeActive());
    EXPECT_EQ(dialog->LinkSlot()->TxText(), "x");
}

TEST_F(WebDialog, TheSizeToggleIgnoresPressesWhileNotFullyOpaque)
{
    dialog->Open();
    Beat();
    CImElement *toggle = dialog->ScaleToggle();
    ASSERT_EQ(toggle->ImageIndex(), 0);
    toggle->SetImOpacity(0.5f, 1);
    Click(toggle);
    EXPECT_EQ(toggle->ImageIndex(), 0);
    // Just below 1 is still refused, so the toggle needs full opacity and not merely something
    // close to it.
    toggle->SetImOpacity(0.999f, 1);
    Click(toggle);
    EXPECT_EQ(toggle->ImageIndex(), 0);
    toggle->SetImOpacity(1.0f, 1);
    Click(toggle);
    EXPECT_EQ(toggle->ImageIndex(), 1);
    Click(toggle);
    EXPECT_EQ(toggle->ImageIndex(), 0);
}

TEST_F(WebDialog, OkAsksForAFolderAndWritesOnePagePerUsedSlide)
{
    // Pages are numbered by used slide, not by slot: slots 1, 4 and 6 give pages 0001, 0002 and
    // 0003 with no gaps.
    Slides({Picture("a.jpg", 0xC03020).string(), "", "", Picture("b b.jpg", 0x20C030).string(), "",
            Picture("c.jpg", 0x2030C0).string()});
    dialog->Open();
    Beat();
    Click(dialog->ScaleToggle());   // small pictures
    fs::create_directories(dir / "out");
    folderAnswer = {0, (dir / "out").string(), dir.string()};
    Click(dialog->OkButton());
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(Root()->Visible());
    const std::string prefix = AppStringCopy(121);
    // The space in "b b.jpg" becomes an underscore. The set is compared whole, so a stray file
    // would fail the test as well.
    std::set<std::string> expected = {prefix + "0001.htm", prefix + "0002.htm", prefix + "0003.htm",
                                      "a.jpg", "b_b.jpg", "c.jpg"};
    EXPECT_EQ(Listing(dir / "out"), expected);
    CImLink written;
    written.SetFileSpec(CFileSp((dir / "out" / "b_b.jpg").string()));
    // The 160 x 120 source is enlarged to the small box, 320 x 240.
    EXPECT_EQ(written.ImageSize().x, 320);
    EXPECT_EQ(written.ImageSize().y, 240);
    EXPECT_EQ(dialog->LastFailure(), CHtml::EStep::kNone);
}

// A second export into the same folder asks once on the ask tablet: Esc there ends it, OK replaces
// every page without asking again.
TEST_F(WebDialog, AnExistingPageIsAskedAboutOnce)
{
    Slides({Picture("a.jpg", 0xC03020).string(), Picture("b.jpg", 0x20C030).string()});
    fs::create_directories(dir / "out");
    folderAnswer = {0, (dir / "out").string(), dir.string()};
    const std::string page1 = dir / "out" / (AppStringCopy(121) + "0001.htm");
    const std::string page2 = dir / "out" / (AppStringCopy(121) + "0002.htm");
    ASSERT_EQ(dialog->Export(), 0);
    // Marker texts take the place of the exported pages, so a page left alone can be told from one
    // written again.
    WriteText(page1, "old 1");
    WriteText(page2, "old 2");
    const std::string question = AppStringCopy(146);
    // The order matters: Esc leaves both markers in place for the OK row to replace. An empty
    // page1 marks the row in which the pages must be new.
    struct Row { int32_t vk; uint8_t ch; long result; const char *page1, *page2; } rows[] = {
        {27, 0, 24, "old 1", "old 2"},
        {13, 13, 0, "", ""},
    };
    for (const Row &r : rows) {
        CAppl::ClearSaid();
        // The key is queued before the call, because Export asks its question and takes the answer
        // before it returns.
        Off().InjectKey(r.vk, r.ch);
        EXPECT_EQ(dialog->Export(), r.result);
        // Two pages are in the way, yet the question is counted once, whether the answer ends the
        // export or lets it go on.
        EXPECT_EQ(Count("ask", question), 1);
        if (*r.page1) {
            EXPECT_EQ(ReadText(page1), r.page1);
            EXPECT_EQ(ReadText(page2), r.page2);
        } else {
            EXPECT_NE(ReadText(page1).find("a.jpg"), std::string::npos);
            EXPECT_NE(ReadText(page2).find("b.jpg"), std::string::npos);
        }
    }
}

TEST_F(WebDialog, ACancelledFolderWritesNothing)
{
    Slides({Picture("a.jpg", 0xC03020).string()});
    EXPECT_EQ(dialog->Export(), 24);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(WebDialog, NoTemplateAtStartGivesItsMessageAndAnInvalidDialog)
{
    CAppl::ClearSaid();
    // The folder exists but holds no .htm file, so Init finds no template and returns 6.
    OwnDialog({{"notes.txt", "x"}});
    EXPECT_EQ(initResult, 6);
    EXPECT_FALSE(own->IsValid());
    EXPECT_TRUE(Told(AppStringCopy(63)));
}

// Each row: the chosen template, what happens before the export, the message it gives and what stays.
TEST_F(WebDialog, ExportFailuresStopWithTheirMessage)
{
    const fs::path a = Picture("a.jpg", 0xC03020), b = Picture("b.jpg", 0x20C030);
    Slides({a.string(), "", b.string()});
    // The malformed template has a good placeholder first and then one without its closing tilde,
    // so it fails partway through a page.
    OwnDialog({{"good.htm", "~~`image~"}, {"malformed.htm", "[~~`framenum~]~~`image"}, {"gone.htm", "x"}});
    ASSERT_EQ(initResult, 0);
    folderAnswer = {0, (dir / "out").string(), dir.string()};
    const std::string page1 = AppStringCopy(121) + "0001.htm";
    // What stays shows how far each export got. A malformed template fails after the first picture
    // and a partial page, a vanished one before anything is written, and a missing second picture
    // after the first slide is complete. The row that deletes b comes last, since nothing brings
    // the picture back.
    struct Row { const char *name; std::function<void()> before; long message; std::set<std::string> written; } rows[] = {
        {"malformed.htm", [] {}, 131, {page1, "a.jpg"}},
        {"gone.htm", [&] { fs::remove(dir / "app" / "ornaos" / "templates" / "web" / "gone.htm"); }, 65, {}},
        {"good.htm", [&] { fs::remove(b); }, 120, {page1, "a.jpg"}},
    };
    for (const Row &r : rows) {
        // The index is looked up by file name, so the rows don't depend on the order in which the
        // templates are listed.
        long index = -1;
        for (long i = 0; i < own->Templates()->Count(); ++i)
            if (fs::path(own->Templates()->Template(i)->Text()).filename() == r.name) index = i;
        ASSERT_GE(index, 0) << r.name;
        // User data 1 of the template slot is the index of the chosen template; setting it stands
        // in for pressing the slot until the name comes round.
        own->TemplateSlot()->SetUserData(1, index);
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        r.before();
        CAppl::ClearSaid();
        own->Open();
        Beat();
        Click(own->OkButton());
        EXPECT_TRUE(Told(AppStringCopy(r.message))) << r.name;
        EXPECT_EQ(Listing(dir / "out"), r.written) << r.name;
    }
}

} // namespace
