// The page setup: the panel driven by injected presses and keys, and the choice kept between runs.
#include "PrintFixture.h"

#include "kelvo/app/CPlatform.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/io/CFileSp.h"
#include "kelvo/ui/CCanvas.h"

#include <fstream>

namespace {

// Drives the real panel without a screen. Presses and keys are injected first and wait until
// PageSetup, which returns only once the panel has closed, takes them up; a test therefore queues
// its whole answer before the call.
class PageSetup : public printfx::PrintRun {
protected:
    void SetUp() override
    {
        PrintRun::SetUp();
        // The order matters: the offscreen backend has to be running before the application and
        // its canvas are made on top of it. TearDown undoes this from the other end, with the
        // canvas going before the application.
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        app = std::make_unique<CPlatform>(CPlatformParms{"Print test", 1, 2, 3, nullptr, 0, 101, 0});
        CFileSp::SetApplicationFolder(std::string(VORN_SOURCE_DIR) + "/resources");
        // The rectangle takes top, left, bottom, right, so this canvas is 800 wide and 600 high.
        canvas = std::make_unique<CCanvas>(CiRect(0, 0, 600, 800));
        canvas->Show(1);
    }
    void TearDown() override
    {
        canvas.reset();
        app.reset();
        CFileSp::SetApplicationFolder("");
        KelvoSysTerminate_(0);
        PrintRun::TearDown();
    }
    // Usable only while the offscreen backend runs, since the pointer is followed without a check.
    COffscreenBackend &Off() { return *COffscreenBackend::Running(); }
    // The panel (360 x 250) is centred on the 800 x 600 canvas; points are its buttons' middles.
    void Click(int32_t panelX, int32_t panelY)
    {
        // The offsets are the panel's corner: (800 - 360) / 2 = 220 and (600 - 250) / 2 = 175. The
        // Letter button at 180, 86 is thus pressed at 400, 261. A change to the panel's or the
        // canvas's size has to be carried over here.
        Off().InjectButton(220 + panelX, 175 + panelY, 1, true);
        Off().InjectButton(220 + panelX, 175 + panelY, 1, false);
    }
    static constexpr int32_t kLetter[2] = {180, 86}, kA5[2] = {290, 86}, kLandscape[2] = {262, 150},
                             kOk[2] = {290, 211}, kCancel[2] = {180, 211};

    std::unique_ptr<CPlatform> app;
    std::unique_ptr<CCanvas> canvas;
    CPrintImage print;
};

TEST_F(PageSetup, ThereIsNoPageUntilASetupIsAcceptedAndThenItIsKept)
{
    EXPECT_EQ(print.Page(), nullptr);
    Click(kLetter[0], kLetter[1]);
    Click(kLandscape[0], kLandscape[1]);
    Click(kOk[0], kOk[1]);
    ASSERT_EQ(print.PageSetup(0, 72, 0), 0);
    ASSERT_NE(print.Page(), nullptr);
    EXPECT_TRUE(print.Page()->Valid());
    // The page's size is the printable one, the paper less 18 points on each side. Landscape makes
    // the long side of Letter, 792, the width.
    EXPECT_EQ(print.Page()->Width(), 792 - 36);
    EXPECT_EQ(print.Page()->Height(), 612 - 36);
    EXPECT_EQ(print.Page()->Resolution(), 72.0f);

    // A new object gets its page from the stored choice, without a setup of its own.
    CPrintImage later;
    ASSERT_NE(later.Page(), nullptr) << "a choice kept earlier gives a page at once";
    EXPECT_TRUE((later.Page()->Choice() == CPageChoice{EPrintPaper::kLetter, true}));
    EXPECT_EQ(canvas->RootElement()->Children().size(), 0u) << "the panel is gone";
}

// A5 is pressed before Cancel so that there is a changed choice to throw away. Both ways out give
// the same code, and neither may create the choice file.
TEST_F(PageSetup, CancelAndEscGiveTwentyFourAndKeepNothing)
{
    Click(kA5[0], kA5[1]);
    Click(kCancel[0], kCancel[1]);
    EXPECT_EQ(print.PageSetup(0, 72, 0), 24);
    Off().InjectKey(27, 27);
    EXPECT_EQ(print.PageSetup(0, 72, 0), 24);
    EXPECT_EQ(print.Page(), nullptr);
    EXPECT_FALSE(printfx::fs::exists(CPrintImage::ChoiceFile()));
}

// A5 is stored first because it differs from the default A4: Enter alone then proves that the
// panel opened on the stored choice.
TEST_F(PageSetup, EnterAcceptsTheChoiceShownWhichStartsFromTheKeptOne)
{
    ASSERT_EQ(print.Accept(CPageChoice{EPrintPaper::kA5, false}), 0);
    Off().InjectKey(13, 13);
    ASSERT_EQ(print.PageSetup(0, 72, 0), 0);
    EXPECT_TRUE((print.Page()->Choice() == CPageChoice{EPrintPaper::kA5, false}));
    EXPECT_EQ(print.Page()->Width(), 420 - 36);
}

TEST_F(PageSetup, AKeptChoiceThatIsNotOursGivesNoPage)
{
    // Each text fails for a reason of its own: an unknown paper, another version, a format that is
    // not text, and no JSON at all. A rejected file counts as no choice, with no fallback to a
    // default page.
    for (const char *text : {"{\"format\": \"vorn page setup\", \"version\": 1, \"paper\": \"A3\", \"orientation\": \"portrait\"}",
                             "{\"format\": \"vorn page setup\", \"version\": 2, \"paper\": \"A4\", \"orientation\": \"portrait\"}",
                             "{\"format\": 7}", "not json"}) {
        // Opening a file for writing does not create its folder, so that is made first.
        printfx::fs::create_directories(printfx::fs::path(CPrintImage::ChoiceFile()).parent_path());
        std::ofstream(CPrintImage::ChoiceFile()) << text;
        CPageChoice choice;
        EXPECT_FALSE(CPrintImage::ReadChoice(choice)) << text;
        CPrintImage fresh;
        EXPECT_EQ(fresh.Page(), nullptr) << text;
    }
}

TEST_F(PageSetup, WithoutACanvasThereIsNoPanel)
{
    // Only the canvas goes; the application keeps running. The code 15 differs from the 24 of a
    // cancel.
    canvas.reset();
    EXPECT_EQ(print.PageSetup(0, 72, 0), 15);
}

} // namespace
