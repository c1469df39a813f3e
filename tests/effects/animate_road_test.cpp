// The animate room's road, as a user takes it: the program itself opens a show written by the engine's own
// save, the transition dialogs choose and write transitions, and the sound dialog a sound with the mixer's
// levels (docs/dialogs/road.vs); the saved show then holds them.
#include "engine/common/CStack.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CSeqElement.h"
#include "engine/studio/ShowStream.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/gfx/CPngFile.h"

#include "road_fixture.h"

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class AnimateRoad : public RoadFixture {
protected:
    AnimateRoad() : RoadFixture("animate-road") {}
    // The slides of a show file, read as the program reads them.
    struct Read {
        std::string name;
        float speed;
        CSoundFxData sound;
    };
    std::vector<Read> Transitions(const fs::path &show)
    {
        std::vector<Read> out;
        EXPECT_EQ(InitImageLinks(), 0);
        CMemBlock image(CMemPool::Data());
        CStack stack;
        CShowSettings settings;
        CShowSlides slides(CMemPool::Objects(), 0, 8, 1.0f);
        EXPECT_EQ(ReadShowFileImage(CFileSp(show.string()), image), 0);
        EXPECT_EQ(PushShowImage(stack, image), 0);
        EXPECT_EQ(PopShowHeader(stack, settings), 0);
        EXPECT_EQ(PopSlides(stack, slides, -1, nullptr), 0);
        for (size_t i = 0; i < slides.Count(); ++i)
            if (slides[i]->ImageLink()) {
                out.push_back({slides[i]->transitionName, slides[i]->transitionSpeed, {}});
                slides[i]->GetSoundFx(out.back().sound);
            }
        DeleteShowSlides(slides);
        TermImageLinks();
        return out;
    }
    static uint32_t Pixel(const CImage &shot, int32_t x, int32_t y) { return shot.At(x, y) & 0xFFFFFFu; }
};

TEST_F(AnimateRoad, TheEffectDialogsWriteTheSlidesAndTheirPreviewsPlay)
{
    const fs::path show = dir / "trip.sas";
    ASSERT_EQ(Run(std::string(VORN_BUILD_DIR) + "/tests/vorn_animate_show", {show.string()}, {}), 0) << Err();
    const std::vector<Read> before = Transitions(show);
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(before[0].name, "Dissolve");
    EXPECT_EQ(before[1].name, "");

    const std::string script = std::string(VORN_SOURCE_DIR) + "/docs/dialogs/road.vs";
    ASSERT_EQ(Run(std::string(VORN_BUILD_DIR) + "/vornstudio", {},
                  {"VORN_BACKEND=offscreen", "SDL_AUDIODRIVER=dummy", "VORN_WAVE_TRACE=1", "VORN_SCRIPT=" + script,
                   "VORN_DIALOG_REPLIES=" + show.string(), "XDG_STATE_HOME=" + (dir / "state").string(),
                   "XDG_RUNTIME_DIR=" + (dir / "runtime").string()}),
              0)
        << Err();
    const std::string err = Err();
    EXPECT_EQ(err.find("vorn: notify:"), std::string::npos) << err;
    EXPECT_EQ(err.find("vorn: ask:"), std::string::npos) << err;
    for (const char *gone : {"EnterAnimateRoom", "RefreshAnimatePanels", "PostPanelRefresh", "DialogMode",
                             "SaveEditRoomState", "TearDownAnimateRoom", "CSoundFxDlg"})
        EXPECT_EQ(err.find(std::string("vorn: seam: ") + gone + "\n"), std::string::npos) << gone;

    // The first slide plays "Ripple" into the second at the dragged speed; the second "Dissolve" at the
    // slowest speed; the others are as they were.
    const std::vector<Read> after = Transitions(show);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0].name, "Ripple");
    EXPECT_NEAR(after[0].speed, 92.0f / 104.0f, 1e-5);
    EXPECT_EQ(after[1].name, "Dissolve");
    EXPECT_EQ(after[1].speed, 0.0f);
    EXPECT_EQ(after[2].name, before[2].name);
    EXPECT_EQ(after[3].name, before[3].name);

    // The second slide's sound: "Rain" of the nature folder, fading out the sound before it, previewed on
    // the wave player; its levels are the mixer's when its done was pressed (the master line untouched,
    // the CD line Command-clicked to the middle, the wave knob dragged to 155).
    // The stand-alone save keeps a copy in the show's media folder, and such a sound reads as category 8.
    const CSoundFxData &sound = after[1].sound;
    EXPECT_EQ(sound.category, 8);
    EXPECT_EQ(sound.flags & 0x7F, 0x08u | 0x10 | 0x20 | 0x40) << std::hex << sound.flags;
    EXPECT_EQ(sound.file.LeafName(), "Rain.wav");
    EXPECT_NE(sound.archivedFile.LeafName().find("Rain"), std::string::npos) << sound.archivedFile.Text();
    EXPECT_EQ(sound.masterLevel, 255);
    EXPECT_EQ(sound.cdLevel, 127);
    EXPECT_EQ(sound.waveLevel, 155);
    EXPECT_NE(err.find("vorn: wave: play " + std::string(VORN_BUILD_DIR) + "/ornaos/sounds/nature/Rain.wav (0)\n"),
              std::string::npos)
        << err;
    for (size_t i : {0u, 2u, 3u}) EXPECT_EQ(after[i].sound.flags & 0x40, before[i].sound.flags & 0x40) << i;

    // Mid-preview pictures. The previous panel's ripple: the second page's blue sky spreads from the middle
    // while the corners still show the first page's orange one. The next panel's dissolve: its page (black
    // around a small picture) mixed with the current page's green hill.
    CImage room, in, out;
    ASSERT_EQ(LoadPng((dir / "animate-room.png").string(), room), 0);
    ASSERT_EQ(LoadPng((dir / "in-transition.png").string(), in), 0);
    ASSERT_EQ(LoadPng((dir / "out-transition.png").string(), out), 0);
    for (const char *picture : {"sound-effect.png", "mixer.png"}) EXPECT_TRUE(fs::exists(dir / picture)) << picture;
    auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 255); };
    const uint32_t firstSky = Pixel(room, 124, 200), middle = Pixel(in, 124, 200);
    EXPECT_GT(channel(firstSky, 16), channel(firstSky, 0));
    EXPECT_GT(channel(middle, 0), channel(middle, 16)) << std::hex << middle;
    EXPECT_EQ(Pixel(in, 37, 187), Pixel(room, 37, 187));
    const uint32_t hill = Pixel(room, 400, 330), nextBefore = Pixel(room, 676, 300), mixed = Pixel(out, 676, 300);
    EXPECT_EQ(nextBefore, 0u);
    for (int shift : {8, 16}) {
        EXPECT_GT(channel(mixed, shift), 0) << std::hex << mixed;
        EXPECT_LT(channel(mixed, shift), channel(hill, shift)) << std::hex << mixed << " " << hill;
    }
}

} // namespace
