/*
 * Tests picture and movie pages by rendering them into a 640 x 480 image on the offscreen backend.
 * The fixture restarts the system, makes a directory for the test and starts the image links, on
 * which the picture pages depend. Picture tests go from a PNG written to disk through a link to a
 * page and then look at the pixels it drew. Movie tests use a generated AVI and a clock that the
 * program drives, so waits can be measured by reading that clock before and after.
 */
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CImPage.h"
#include "engine/studio/CMoviePage.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CPngFile.h"
#include "movies_avi.h"
#include "pixwell/CImLink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
// The word made by CImVector(0x12, 0x34, 0x56, 0x78), with which targets are filled beforehand.
// Any pixel still holding it was not drawn.
constexpr uint32_t kStale = 0x12345678u;

CiRect BoundsOf(const CImage &p, uint32_t pixel)
{
    CiRect r;
    // Each match adds a rectangle of one pixel: (3, 2) adds top 2, left 3, bottom 3, right 4.
    // Without a match the result stays the empty CiRect. Only the outline is found, so gaps inside
    // it go unnoticed.
    for (int32_t y = 0; y < p.Height(); ++y)
        for (int32_t x = 0; x < p.Width(); ++x)
            if (p.At(x, y) == pixel) r.Union(CiRect(y, x, y + 1, x + 1));
    return r;
}

class Pages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ends whatever an earlier test left running, so the backend starts afresh.
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        // Process id and test name keep runs going on at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("vorn_pages_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ASSERT_EQ(InitImageLinks(), kNoErr);
    }
    void TearDown() override
    {
        // The links are ended while the system they were started on is still running, so the order
        // is the reverse of SetUp.
        TermImageLinks();
        fs::remove_all(dir_);
        KelvoSysTerminate_(0);
    }
    // Writes a plain red PNG and returns a link to it. The file is named after its size, so two
    // calls with equal sides in one test use the same file. The checks are EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    CImLink *PictureLink(int32_t w, int32_t h)
    {
        std::vector<uint32_t> pixels(size_t(w) * size_t(h), kRed);
        const std::string path = (dir_ / ("p" + std::to_string(w) + "x" + std::to_string(h) + ".png")).string();
        EXPECT_EQ(SavePng(path, pixels.data(), w, h, w * 4), kNoErr);
        CImLink *link = nullptr;
        EXPECT_EQ(GetImLinkMgr()->AcquireOne(link, CFileSp(path)), kNoErr);
        return link;
    }
    COffscreenBackend &Off() { return *COffscreenBackend::Running(); }
    fs::path dir_;
};

TEST_F(Pages, PicturePageTable)
{
    const struct {
        const char *what;
        int32_t w, h;
        C22Matrix m;
        CiRect red;
        uint32_t border;
    } cases[] = {
        // Both sides below 640 x 480: centred unscaled on 0.
        {"small centred", 320, 240, C22Matrix{}, CiRect(120, 160, 360, 480), 0u},
        {"zero matrix draws unturned", 320, 240, C22Matrix{0, 0, 0, 0}, CiRect(120, 160, 360, 480), 0u},
        // One side at the limit: fitted on black.
        {"640 x 479 fitted", 640, 479, C22Matrix{}, CiRect(1, 0, 480, 640), 0xFF000000u},
        {"tall fitted", 100, 500, C22Matrix{}, CiRect(0, 272, 480, 368), 0xFF000000u},
        {"wide fitted", 1280, 240, C22Matrix{}, CiRect(180, 0, 300, 640), 0xFF000000u},
        // Turned through the orientation: 640 x 320 shows as 240 x 480.
        {"quarter turn", 640, 320, C22Matrix{0, 1, -1, 0}, CiRect(0, 200, 480, 440), 0xFF000000u},
    };
    for (const auto &c : cases) {
        CImPage page(PictureLink(c.w, c.h), "Dissolve", 0.25f);
        ASSERT_TRUE(page.IsValid()) << c.what;
        page.matrix = c.m;
        CImage target(640, 480);
        target.SetIVs(CImVector(0x12, 0x34, 0x56, 0x78));
        // Render must cover the whole target in spite of this small active area, and leave the
        // area set to the full image.
        target.SetActiveArea(CiRect(10, 10, 20, 20));
        ASSERT_EQ(page.Render(&target, 0.0f, true), kNoErr) << c.what;
        EXPECT_EQ(BoundsOf(target, kRed), c.red) << c.what;
        EXPECT_EQ(target.At(0, 0) == kRed ? target.At(639, 479) : target.At(0, 0), c.border) << c.what;
        EXPECT_EQ(BoundsOf(target, kStale), CiRect()) << c.what;
        EXPECT_EQ(target.ActiveArea(), target.TotalArea()) << c.what;
    }
}

TEST_F(Pages, ConstructionNeedsAValidLink)
{
    CImLink nothing;
    CImPage none(nullptr, "Cut", 0.9f), empty(&nothing, "Cut", 0.9f);
    CMoviePage movie(nullptr, "Cut", 0.9f);
    // Without a valid link the constructor arguments are dropped: the name stays empty and the
    // speed is 0.5, not the 0.9 passed in.
    for (CPage *p : {static_cast<CPage *>(&none), static_cast<CPage *>(&empty), static_cast<CPage *>(&movie)}) {
        EXPECT_FALSE(p->IsValid());
        EXPECT_STREQ(p->transitionName, "");
        EXPECT_EQ(p->transitionSpeed, 0.5f);
        EXPECT_EQ(p->displayTime, 1.0f);
    }
    CImPage good(PictureLink(4, 4), std::string(80, 'a').c_str(), 0.75f);
    EXPECT_TRUE(good.IsValid());
    // Of the 80 characters 63 are kept; longer names are cut, not refused.
    EXPECT_EQ(std::string(good.transitionName), std::string(63, 'a'));
    EXPECT_EQ(good.transitionSpeed, 0.75f);
    EXPECT_FALSE(good.IsAnimated());
    EXPECT_FALSE(good.IsMovie());
}

TEST_F(Pages, MissingPictureGivesTheLoadersCode)
{
    CImLink *link = PictureLink(8, 8);
    // The file is removed after the link was made, so the error first appears in Render, which
    // passes it on.
    fs::remove(link->FileSpec().PosixPath());
    CImPage page(link, "", 0.5f);
    CImage target(640, 480);
    EXPECT_EQ(page.Render(&target, 0.0f, true), kErrFileNotFound);
}

TEST_F(Pages, MoviePageRendersTheFrameCentredAndPlaysToTheEnd)
{
    const std::string path = (dir_ / "clip.avi").string();
    ASSERT_TRUE(movies::WriteAvi(path, AV_CODEC_ID_RAWVIDEO));
    CImLink nothing;
    CMoviePage page(&nothing, "", 0.5f);
    page.fileSpec = CFileSp(path);   // used while the link is not valid
    EXPECT_TRUE(page.IsAnimated());
    EXPECT_TRUE(page.IsMovie());
    CImage target(640, 480);
    target.SetIVs(CImVector(0x12, 0x34, 0x56, 0x78));
    ASSERT_EQ(page.Render(&target, 0.0f, true), kNoErr);
    // The frame is drawn unscaled in the middle. The sample lies one pixel inside its corner, with
    // some tolerance for colour conversion, and the pixel just left of it must be cleared.
    const int32_t left = (640 - movies::kW) / 2, top = (480 - movies::kH) / 2;
    EXPECT_LE(movies::Distance(target.At(left + 1, top + 1), movies::Expected(0, 1)), 8);
    EXPECT_EQ(target.At(0, 0), 0u);
    EXPECT_EQ(target.At(left - 1, top), 0u);

    // The out direction does nothing; the in direction plays the movie through on the driven clock.
    EXPECT_EQ(page.Animate(&target, nullptr, nullptr, false), kNoErr);
    EXPECT_EQ(page.Progress(), 0.0f);
    EXPECT_EQ(page.Animate(&target, nullptr, nullptr, true), kNoErr);
    EXPECT_GE(page.Progress(), 0.999f);
    // The player is gone after the animation, yet Progress still reports the end, so the value
    // must outlast the player.
    EXPECT_EQ(page.Player(), nullptr);

    CMoviePage broken(&nothing, "", 0.5f);
    broken.fileSpec = CFileSp((dir_ / "none.avi").string());
    EXPECT_EQ(broken.Render(&target, 0.0f, true), kErrBadData);
    // A movie that cannot be opened is reported by Render, while Animate returns kNoErr.
    EXPECT_EQ(broken.Animate(&target, nullptr, nullptr, true), kNoErr);
}

TEST_F(Pages, MovieWaitEndsOnEveryStopCondition)
{
    float p = 0.2f;
    bool done = false;
    CMoviePage::Wait wait;
    // The callbacks capture p and done by reference, so changing these variables steers later
    // waits without setting up the Wait again.
    wait.progress = [&] { return p; };
    wait.done = [&] { return done; };
    wait.cancel = &CMoviePage::UserStopsMovie;

    // Time on the driven clock that a wait took.
    auto waited = [&](float expected) {
        const uint64_t t0 = CTimer::NowMicros();
        EXPECT_FLOAT_EQ(CMoviePage::WaitForMovie(wait), expected);
        return CTimer::NowMicros() - t0;
    };
    // A movie that never moves ends after the stall time instead of hanging.
    EXPECT_GE(waited(0.2f), uint64_t(wait.stallMicros));

    int calls = 0;
    // Creeps up by 0.001 a call to 0.05, then jumps to 0.9995. The wait must take this as the end,
    // although exactly 1 is never reached.
    wait.progress = [&] { return ++calls > 50 ? 0.9995f : 0.001f * float(calls); };
    EXPECT_GE(CMoviePage::WaitForMovie(wait), 0.999f);

    wait.progress = [&] { return p; };
    done = true;
    // Ends well before the stall time, in under 0.1 s, and returns the progress reached so far.
    EXPECT_LT(waited(0.2f), 100000u);
    done = false;

    wait.progress = [] { return std::numeric_limits<float>::quiet_NaN(); };
    // NaN fails every comparison, so it needs handling of its own; the wait reports 0.
    EXPECT_EQ(CMoviePage::WaitForMovie(wait), 0.0f);

    wait.progress = [&] { return p; };
    Off().SetKeyHeld(27, true);
    EXPECT_LT(waited(0.2f), 100000u);
    // Released before the button is tried, so that each input is shown to stop the wait by itself.
    Off().SetKeyHeld(27, false);
    Off().SetButtonHeld(1, true);
    EXPECT_TRUE(CMoviePage::UserStopsMovie());
    EXPECT_LT(waited(0.2f), 100000u);
    Off().SetButtonHeld(1, false);
    EXPECT_FALSE(CMoviePage::UserStopsMovie());
}

} // namespace
