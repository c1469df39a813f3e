// The CD sub-menu on CUE/BIN disc images: its commands, and track rows numbered as the disc numbers them.
#include "popupmenu_fixture.h"

#include "../engine/cd_disc_image.h"
#include "engine/common/CCDController.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CResourceEnv.h"
#include "shell/kit/AppString.h"
#include "collect/CCDMenu.h"
#include "shell/kit/CPopUpMenu.h"
#include "shell/kit/CPopUpScrollMenu.h"
#include "shell/kit/MenuServices.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using cdtest::Kind;
namespace fs = std::filesystem;

// The service lambda reads this at the moment it is called, so a controller made later in Make is
// still found, and null stands for no controller.
CCDController *gController = nullptr;

TEST(CDMenuLabels, TrackLabelsTakeOneNumberOrNone)
{
    struct Case { const char *format; long n; const char *want; };
    // A format is used when it holds exactly one plain number, with %% allowed beside it. For the
    // rest the bare number is the label: "%d of %d" would read a second argument that was not
    // passed, and %n would write through the number.
    const Case cases[] = {
        {"Track %d", 5, "Track 5"}, {"Track %02d", 7, "Track 07"}, {"100%% %d", 3, "100% 3"},
        {"%s", 5, "5"}, {"%d of %d", 5, "5"}, {"%n", 4, "4"}, {"%ld", 3, "3"}, {"Track", 9, "9"},
    };
    for (const Case &c : cases) EXPECT_EQ(FormatTrackLabel(c.format, c.n), c.want) << c.format;
}

class CDMenuTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        // The process id and the test name keep the disc images of parallel runs and of different
        // tests apart.
        dir = fs::temp_directory_path() / ("vorn_cdmenu_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        CCdAudio::SetManualOutputForTests(true);
        CCdAudio::ClearRequests();
        env = std::make_unique<CResourceEnv>(std::string(VORN_SOURCE_DIR) + "/resources/ornaos/data/popupmenu.dat");
        ASSERT_TRUE(env->IsValid());
        promptEnv = std::make_unique<CResourceEnv>(std::string(VORN_SOURCE_DIR) + "/resources/ornaos/data/prompt.dat");
        // The strings are read out of promptEnv, which is why TearDown unhooks the string source,
        // then drops the strings, then the environment.
        prompts = std::make_unique<CIxText>(promptEnv.get(), "Ask Strings", -1);
        SetAppStringSource(prompts.get());
        CMenuServices services;
        services.cdController = [] { return gController; };
        SetMenuServices(services);
    }
    void TearDown() override
    {
        // The menu keeps a pointer to the controller, so it goes first; gController is cleared
        // straight after so that the service cannot hand out a deleted one.
        menu.reset();
        controller.reset();
        gController = nullptr;
        SetMenuServices(CMenuServices());
        SetAppStringSource(nullptr);
        prompts.reset();
        promptEnv.reset();
        unsetenv("VORN_CD_DEVICE");
        CCdAudio::SetManualOutputForTests(false);
        fs::remove_all(dir);
        KitFixture::TearDown();
        env.reset();
    }
    void UseDisc(const std::vector<Kind> &tracks, const char *name)
    {
        // The variable is read when a controller is constructed or opened, so a disc must be set
        // before Make, or between Close and Open.
        setenv("VORN_CD_DEVICE", cdtest::WriteDisc(dir / name, tracks, 4).c_str(), 1);
    }
    void Make()
    {
        controller = std::make_unique<CCDController>();
        // The menu asks the service for its controller while it is being constructed, so
        // gController has to be set before the menu is made.
        gController = controller.get();
        menu = std::make_unique<CCDMenu>(env.get(), room, 100);
        ASSERT_TRUE(menu->IsValid());
        ASSERT_EQ(menu->cdController, controller.get());
    }
    // The track list is built by RebuildTracks, so before that there are no rows and RowTracks
    // gives an empty list.
    CPopUpMenu *Rows() { return menu->trackList ? menu->trackList->ListMenu() : nullptr; }
    std::vector<intptr_t> RowTracks()
    {
        std::vector<intptr_t> out;
        for (long i = 0; Rows() && i < Rows()->ItemCount(); ++i)
            out.push_back(CPopUpMenu::GetItemData(Rows()->ItemElement(i))->command);
        return out;
    }

    fs::path dir;
    std::unique_ptr<CResourceEnv> env, promptEnv;
    std::unique_ptr<CIxText> prompts;
    std::unique_ptr<CCDController> controller;
    std::unique_ptr<CCDMenu> menu;
};

TEST_F(CDMenuTest, CommandsDriveTheController)
{
    UseDisc({Kind::Audio, Kind::Audio, Kind::Audio}, "three");
    Make();
    ASSERT_EQ(menu->ItemCount(), 5);
    // Rows and command numbers do not run in step, since 2 is skipped. The helper below takes row
    // indexes: row 2 carries command 4 and goes to the next track, and row 1 carries command 3 and
    // pauses.
    const intptr_t commands[] = {1, 3, 4, 5, 6};
    for (long i = 0; i < 5; ++i) EXPECT_EQ(CPopUpMenu::GetItemData(menu->ItemElement(i))->command, commands[i]);
    auto run = [&](long item) { OnCDCommand(menu->ItemElement(item)); };
    run(0);   // the title row plays
    EXPECT_TRUE(controller->IsPlaying());
    EXPECT_EQ(controller->CurrentTrack(), 1);
    run(2);
    EXPECT_EQ(controller->CurrentTrack(), 2);
    run(3);
    EXPECT_EQ(controller->CurrentTrack(), 1);
    run(1);
    EXPECT_TRUE(controller->Paused());
    // The title row resumes a paused disc as well as starting one.
    run(0);
    EXPECT_FALSE(controller->Paused());
    run(4);
    EXPECT_FALSE(controller->IsPlaying());

    // Without a disc nothing is asked of the device.
    controller->Close();
    // The requests of the steps above are dropped, so whatever is in the list afterwards was
    // caused by this one command.
    CCdAudio::ClearRequests();
    run(0);
    EXPECT_TRUE(CCdAudio::Requests().empty());
}

TEST_F(CDMenuTest, TrackRowsCarryTheDiscsAudioTrackNumbers)
{
    UseDisc({Kind::Data, Kind::Audio, Kind::Audio, Kind::Audio}, "mixed");
    Make();
    menu->RebuildTracks();
    ASSERT_NE(menu->trackList, nullptr);
    EXPECT_EQ(menu->trackCount, 3);
    // The data track is number 1 on the disc and gets no row, so the first row carries 2, not 1.
    EXPECT_EQ(RowTracks(), (std::vector<intptr_t>{2, 3, 4}));
    EXPECT_EQ(menu->trackList->scrolling, 0);
    EXPECT_EQ(menu->trackList->OuterMenu()->ItemCount(), 2) << "no arrow rows, the bottom row below";
    EXPECT_EQ(menu->ItemCount(), 6) << "the list sits below the command rows";
    EXPECT_GE(menu->ItemElement(5)->Location().top, menu->ItemElement(4)->Location().bottom);

    // The last row plays the disc's last track to its end.
    CElement *first = Rows()->ItemElement(0);
    OnCDTrackChosen(Rows()->ItemElement(2));
    EXPECT_EQ(controller->CurrentTrack(), 4);
    ASSERT_FALSE(CCdAudio::Requests().empty());
    EXPECT_EQ(CCdAudio::Requests().back().from, 4);

    menu->RebuildTracks();   // the same disc: the rows stay
    EXPECT_EQ(Rows()->ItemElement(0), first);
}

TEST_F(CDMenuTest, ALongDiscScrollsAndAnotherDiscRebuilds)
{
    UseDisc(std::vector<Kind>(12, Kind::Audio), "twelve");
    Make();
    menu->RebuildTracks();
    ASSERT_NE(menu->trackList, nullptr);
    EXPECT_EQ(menu->trackList->scrolling, 1);
    // The two arrow rows are added to the list and the bottom row, which makes four where a short
    // disc has two.
    EXPECT_EQ(menu->trackList->OuterMenu()->ItemCount(), 4);
    EXPECT_EQ(menu->trackList->VisibleArea()->Location().Height(), 90);
    EXPECT_EQ(RowTracks().size(), 12u);
    while (menu->trackList->ScrollBy(-18)) {}
    // Twelve rows of 18 make 216 and 90 of that is visible, so the list stops at 90 - 216 = -126,
    // seven steps of -18 from the top. ScrollBy returning false ends the loop.
    EXPECT_EQ(menu->trackList->ListMenu()->MenuElement()->Location().top, 90 - 12 * 18);

    controller->Close();
    UseDisc({Kind::Audio, Kind::Audio}, "two");
    controller->Open();
    menu->RebuildTracks();
    EXPECT_EQ(RowTracks(), (std::vector<intptr_t>{1, 2}));
    EXPECT_EQ(menu->trackList->scrolling, 0);
    // The long disc was left scrolled to its end; the new list must start at the top again, or its
    // two rows would lie outside the visible area.
    EXPECT_EQ(menu->trackList->ListMenu()->MenuElement()->Location().top, 0);
}

} // namespace
