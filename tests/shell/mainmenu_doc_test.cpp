// The main menu's document commands end to end: no recording stubs, so Save As, Open, New and Quit run
// the real commands, with the file dialog's responder answering in a temporary folder.
#include "mainmenu_fixture.h"

#include "engine/common/EngineMessages.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/ShowStream.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/ResultCodes.h"
#include "os/CFileDialog.h"
#include "shell/kit/AppString.h"
#include "collect/CEditMenu.h"
#include "collect/CMainMenu.h"
#include "shell/DocumentCommands.h"
#include "shell/kit/ResourceHelpers.h"
#include "shell/SequenceFile.h"

#include <fstream>
#include <iterator>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Takes one two-slide strip through a save, a reload, a reset and a quit, and checks the strip,
// the written file and the show's name along the way. The installed callbacks capture nothing, so
// their answers travel through these file-level variables. Run sets g_reply and chooses a menu
// entry, the dialog responder reads g_reply and logs the dialog's kind in g_dialogs, and the save
// question returns g_choice. SetUp installs all of these hooks before the menus are created, and
// TearDown takes them out again because they outlive the fixture.
std::string g_reply;   // the responder's answer; empty cancels
std::vector<CFileDialogRequest::Kind> g_dialogs;
long g_choice = kErrNo;   // the save question's answer: do not save

class MainMenuDocTest : public MenuStripFixture {
protected:
    void SetUp() override
    {
        MenuStripFixture::SetUp();
        ASSERT_EQ(OpenResourceEnv("ornaos\\data\\", "prompt.dat", prompts), 0);
        strings = NewPromptStrings(prompts, "Ask Strings");
        ASSERT_NE(strings, nullptr);
        SetAppStringSource(strings);
        EngineMessages::SetTextProc([](long n, const char *fallback) { return AppStringCopy(n, fallback); });
        DocumentCommands::InstallShowFileServices();
        DocumentCommands::CServices doc;
        doc.askTablet = [](const char *, unsigned char) { return 0L; };
        doc.askTabletChoice = [](const char *, const char *, const char *, const char *) { return g_choice; };
        DocumentCommands::SetServices(doc);
        ShowStream::SetServices({[](const std::string &) {}});
        g_dialogs.clear();
        CFileDialog::SetResponder([](const CFileDialogRequest &request) {
            g_dialogs.push_back(request.kind);
            // An empty reply gives code 24 and no path. Otherwise the code is 0, with the full
            // path and its parent folder: a reply of /tmp/x/Trip.shw gives the folder /tmp/x.
            if (g_reply.empty()) return CFileDialogResult{24, "", ""};
            return CFileDialogResult{0, g_reply, fs::path(g_reply).parent_path().string()};
        });
        // Only the room system is stood in for: the document commands and quitting are the real ones.
        CMenuServices s;
        s.currentRoom = [] { return 1L; };
        SetMenuServices(s);
        ASSERT_EQ(CreateMainMenus(room), 0);
        ASSERT_TRUE(TheMainMenu && TheMainMenu->IsValid());
        menu = TheMainMenu;
        strip = MakeStrip(2);
        ASSERT_NE(strip, nullptr);
        SetFilmstrip(strip);
        SequenceFile::ResetShowFile(*strip);
    }
    void TearDown() override
    {
        // The menus go first, while the strip and the room still exist. The string source is
        // cleared before the strings are deleted, and the strings go before the resource file they
        // were made from. The base comes last because it removes the folder and the strip.
        DestroyMainMenus();
        CFileDialog::SetResponder({});
        DocumentCommands::SetServices({});
        ShowStream::SetServices({});
        CloseSavedFile();
        SetAppStringSource(nullptr);
        DeletePromptStrings(strings);
        delete prompts;
        EngineMessages::SetTextProc(nullptr);
        g_reply.clear();
        MenuStripFixture::TearDown();
    }
    // Opens the menu before looking at the entry, because enabling is worked out on opening.
    // Without a reply, any file dialog that appears is cancelled. A failed ASSERT leaves just this
    // helper, so the calling test goes on.
    void Run(long entry, const std::string &reply = "")
    {
        g_reply = reply;
        menu->SetOpen(1, 0);
        ASSERT_TRUE(Enabled(menu, menu->Item(entry))) << entry;
        Choose(menu, menu->Item(entry));
        EXPECT_FALSE(menu->IsOpen());
    }
    // Each used slot's picture file and delay.
    std::vector<std::pair<std::string, float>> Slides()
    {
        std::vector<std::pair<std::string, float>> out;
        for (long i = 0; i <= strip->LastUsedIndex(); ++i) {
            CSeqElement *slide = strip->SlideAt(i);
            out.emplace_back(slide->ImageLink() ? slide->ImageLink()->FileSpec().Text() : "", slide->displayDelay);
        }
        return out;
    }

    CMainMenu *menu = nullptr;
    CNanoFilmstrip *strip = nullptr;
    CResourceEnv *prompts = nullptr;
    CIxText *strings = nullptr;
};

TEST_F(MainMenuDocTest, SaveAsOpenNewAndQuitRunTheDocumentCommands)
{
    // A delay unlike the other slide's makes the later comparison cover the delays as well as the
    // pictures.
    strip->SlideAt(1)->displayDelay = 7.0f;
    strip->changed = 1;
    const auto saved = Slides();
    ASSERT_EQ(saved.size(), 2u);

    const fs::path show = dir / "Trip.shw";
    Run(CMainMenu::kSaveAs, show.string());
    ASSERT_TRUE(fs::exists(show));
    std::ifstream in(show, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    // The slide count is read at kHeaderBytes before the end of the file. A shorter file would put
    // that read in front of the buffer.
    ASSERT_GE(file.size(), ShowStream::kHeaderBytes + 4);
    EXPECT_TRUE(ShowChecksumMatches(file.data(), file.size()));
    EXPECT_EQ(ReadBE32(file.data() + file.size() - ShowStream::kHeaderBytes), 2u) << "the slide count";
    EXPECT_EQ(strip->changed, 0);
    EXPECT_STREQ(ShowFileName(), "Trip.shw");

    // A change, then Open: the save question is answered "do not save" and the file's slides come back.
    strip->SlideAt(1)->displayDelay = 1.0f;
    // The field was written directly, so the strip is marked changed by hand; that mark is what
    // brings up the save question.
    strip->changed = 1;
    Run(CMainMenu::kOpen, show.string());
    EXPECT_EQ(Slides(), saved);
    EXPECT_EQ(strip->changed, 0);
    EXPECT_STREQ(ShowFileName(), "Trip.shw");

    Run(CMainMenu::kNew);
    EXPECT_EQ(strip->CountUsedSlides(), 0);
    EXPECT_EQ(strip->untitled, 1);
    EXPECT_EQ(std::string(ShowFileName()), AppStringCopy(DocumentCommands::kStrUntitledName));

    // Exactly two dialogs: answering "do not save" must not lead to a Save dialog, and New must
    // not ask for a file.
    const std::vector<CFileDialogRequest::Kind> dialogs = {CFileDialogRequest::Kind::Save,
                                                           CFileDialogRequest::Kind::Open};
    EXPECT_EQ(g_dialogs, dialogs);

    // Checked first so that the stopped state below can be put down to Quit.
    ASSERT_TRUE(CAppl::IsRunning());
    Run(CMainMenu::kQuit);
    EXPECT_FALSE(CAppl::IsRunning()) << "the application's Stop";
}

} // namespace
