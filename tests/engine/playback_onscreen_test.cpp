// Transitions drawn straight into the screen picture: the shipped "Dissolve" gives the frames it gives
// through the page picture, byte for byte, without writing the page picture, and playback takes that way
// only where it may.
#include "playback_fixture.h"

#include "PlugInTestFolder.h"
#include "engine/studio/CImTransMgr.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CScreen.h"
#include "kelvo/ui/CScreenOutput.h"

#include <cstring>
#include <vector>

namespace {

// Adds the built transition plug-ins and a reader of the whole screen picture to the playback
// fixture.
class PlaybackOnScreen : public PlaybackFixture {
protected:
    // The base set-up comes first because it starts the back end and the application. A failed
    // load is a fatal failure here, so the test body does not run.
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        ASSERT_EQ(shipped.LoadPlugInsFrom(std::string(VORN_BUILD_DIR) + "/ornaos/trans"), 0);
    }
    // Copies stride times height pixels, so two frames compare equal only if the desktop around
    // the page matches too.
    std::vector<uint32_t> Frame() const
    {
        const CImage &p = CScreen::Get().Picture();
        return std::vector<uint32_t>(p.Pixels(), p.Pixels() + size_t(p.Stride()) * size_t(p.Height()));
    }
    CImTransMgr shipped;
};

// A page of transparent black, as a page drawn on a cleared picture leaves its uncovered parts.
class ClearPage : public LogPage {
public:
    using LogPage::LogPage;
    // The base result is dropped, so a renderResult set on this page has no effect.
    long Render(CImage *target, float t, bool in) override
    {
        LogPage::Render(target, t, in);
        target->SetIVsA(0);
        return 0;
    }
};

// Runs the same four steps twice, way 0 through the page picture and way 1 on the screen, then
// compares the frames pairwise.
TEST_F(PlaybackOnScreen, DissolveOnTheScreenGivesThePagesFramesAndLeavesThePageUnwritten)
{
    EXPECT_TRUE(shipped.DrawsInPlace("Dissolve"));
    EXPECT_TRUE(shipped.DrawsInPlace("Cut"));
    EXPECT_FALSE(shipped.DrawsInPlace("Ripple"));
    // An unknown name makes the default, "Dissolve".
    EXPECT_TRUE(shipped.DrawsInPlace("No Such Transition"));

    CImage from(640, 480), to(640, 480), screen(640, 480);
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            // Alpha 0, as pictures decoded from files have it.
            from.At(x, y) = uint32_t(x * 255 / 639) << 16 | uint32_t(y * 255 / 479);
            // Green climbs down the rows while blue repeats every 256 columns: x = 37 gives 259 &
            // 255 = 3. Neighbouring pixels differ, so a shifted row or column would show.
            to.At(x, y) = uint32_t(y * 255 / 479) << 8 | uint32_t((x * 7) & 255);
        }
    // The page sits inside the 800 x 600 desktop, so its rows are not the screen's.
    const C2iVector at{0, 0};
    ASSERT_GT(CScreen::Get().Picture().Width(), 640);
    std::vector<std::vector<uint32_t>> frames[2];
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way ? "on the screen" : "through the page picture");
        canvas->Repaint(nullptr);
        screen.SetIVs(CImVector(255, 1, 2, 3));
        // Copied after the fill and before any step, so the comparison below catches any pixel the
        // transition changes.
        const CImage before = screen;
        CScreenOutput output;
        CPlayer::AimOutput(output, screen, from, to, canvas->DrawingDest(), at, way == 1);
        ASSERT_EQ(output.OnScreen(), way == 1);
        CBaseTransition *dissolve = nullptr;
        ASSERT_EQ(shipped.CreateTransition(&dissolve, &output.Picture(), output.From(), output.To(), "Dissolve"), kNoErr);
        for (float t : {0.0f, 0.3f, 0.71f, 1.0f}) {
            dissolve->SetTime(t);
            CPlayer::ShowStep(output, canvas->DrawingDest(), at, *dissolve->updates);
            frames[way].push_back(Frame());
        }
        // The transition was made with pointers to the output's pictures, so it goes before the
        // output leaves scope.
        DeleteAndClear(&dissolve);
        // Checked again after the steps: drawing them must not have switched the way.
        EXPECT_EQ(output.OnScreen(), way == 1);
        if (way == 1) {
            EXPECT_EQ(std::memcmp(screen.Pixels(), before.Pixels(), size_t(640) * 480 * 4), 0) << "the page was written";
        }
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    for (size_t i = 0; i < frames[0].size(); ++i) EXPECT_TRUE(frames[0][i] == frames[1][i]) << "frame " << i;
    // The middle frames are neither picture.
    EXPECT_NE(frames[0][1], frames[0][0]);
    // Without these two checks, a transition stuck on one picture would pass, since both ways
    // would agree.
    EXPECT_NE(frames[0][1], frames[0][3]);
}

TEST_F(PlaybackOnScreen, PlaybackDrawsOnTheScreenOnlyForATransitionThatMayAndOnlyWithoutADialog)
{
    PlugInTestFolder folder;
    folder.Add("alphabeta", "alphabeta.so");
    CImTransMgr foreign;
    ASSERT_EQ(foreign.LoadPlugInsFrom(folder.Root()), 0);
    struct Case {
        const char *what;
        CImTransMgr *mgr;
        const char *name;
        bool clearPage;
        bool dialog;
        bool onScreen;
    } cases[] = {
        {"Dissolve between opaque pages", &shipped, "Dissolve", false, false, true},
        {"Dissolve onto a page with transparent parts", &shipped, "Dissolve", true, false, true},
        {"Dissolve under a modal dialog", &shipped, "Dissolve", false, true, false},
        {"a library that does not say its transition may", &foreign, "Alpha", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        show = std::make_unique<CShow>(nullptr, "", 640, 480);
        // These raw pointers belong to the previous case's show, which the line above has just
        // replaced.
        pages.clear();
        for (int i = 0; i < 2; ++i) {
            // Only the second page is clear, so the change runs from an opaque page to a
            // transparent one.
            LogPage *page = c.clearPage && i == 1 ? new ClearPage(log, i, kColours[i], 0.2f, c.name)
                                                  : new LogPage(log, i, kColours[i], 0.2f, c.name);
            pages.push_back(page);
            show->pages.Append(page);
        }
        // The show does not loop, so it ends in a hold, and Esc is what ends Play there.
        script = [&] { if (player->Paused()) Esc(); };
        if (c.dialog) CAppl::BeginModality();
        EXPECT_EQ(Play(0, 0, 0, c.mgr), kNoErr);
        if (c.dialog) CAppl::EndModality();
        // More than two frames proves a transition ran; otherwise the cases that expect 0 on the
        // screen could pass with nothing drawn.
        EXPECT_GT(player->FramesDrawn(), 2);
        // All or nothing: one frame drawn the other way fails the case.
        EXPECT_EQ(player->FramesOnScreen(), c.onScreen ? player->FramesDrawn() : 0);
    }
}

}  // namespace
