// Help balloons over a watched element, and the pebble name balloon, on the driven clock.
#include "popupmenu_fixture.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTxElement.h"
#include "pixwell/CImLink.h"
#include "shell/kit/CPopUpHelp.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The finder is handed nothing but an element, so the link and the pebble it compares against are
// kept at file scope. Elements other than gPebble get no link and so no name.
CImLink gLink;
CElement *gPebble = nullptr;

CImLink *FindLink(CElement *element) { return element == gPebble ? &gLink : nullptr; }

class BalloonTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        dir = std::filesystem::temp_directory_path() / ("vorn_balloon_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // A single text element is enough to build the balloon. Its fill of 20, 20, 20 is 0x141414
        // on the screen, the value the first test reads back.
        std::ofstream(dir / "room.dat") << R"({"format": "vorn-resources", "version": 1, "elements": {
            "pebble name": {"kind": "text", "rect": [0, 0, 20, 100], "origin": [4, 15], "fill": [255, 20, 20, 20],
                            "style": {"size": 12, "colour": [255, 255, 255, 255]}}}})";
        env = std::make_unique<CResourceEnv>((dir / "room.dat").string());
        ASSERT_TRUE(env->IsValid()) << env->Problem();
        // The surface sits inside a panel, so its own co-ordinates differ from the host's.
        auto *panel = new CCoElement("panel", CiRect(50, 50, 550, 750));
        room->AddDescendent(panel, 0);
        // Rectangles are given as top, left, bottom, right. The surface starts 50 inside a panel
        // that itself starts 50 inside the room, so its point 120, 150 is 220, 250 in the room,
        // and it is 500 wide and 300 high.
        surface = new CCoElement("surface", CiRect(50, 50, 350, 550));
        panel->AddDescendent(surface, 0);
        // Pebble: opaque on its left half, clear on its right.
        auto *pic = new CImage(100, 100);
        pic->SetIVs(0);
        pic->usesAlpha = true;
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 50; ++x) pic->At(x, y) = 0xFF808080u;
        auto *pebble = new CImElement("pebble", CiRect(100, 100, 200, 200));
        pebble->SetImage(pic, 0, 1, 1, 1, 0);
        surface->AddDescendent(pebble, 0);
        gPebble = pebble;
        gLink.SetFileSpec(CFileSp("/pictures/Harbour at dawn.jpg"));
        CPopUpName::SetLinkFinder(FindLink);
        name = std::make_unique<CPopUpName>(surface, room, env.get());
        ASSERT_EQ(name->Attach(1), kNoErr);
        // Times are in seconds: a delay and a fade of 250 ms each, which the 25 ms steps of Idle
        // reach in ten steps.
        name->SetDelay(0.25f);
        name->SetFadeTime(0.25f);
    }
    void TearDown() override
    {
        // The balloon goes first because it refers to the surface and the room, which the base
        // TearDown takes away. The finder is shared by the whole class, so it is reset for later
        // tests, and the environment outlasts the elements made from it.
        name.reset();
        CPopUpName::SetLinkFinder(nullptr);
        KitFixture::TearDown();
        env.reset();
        std::filesystem::remove_all(dir);
    }
    // Surface-local point to desktop.
    C2iVector At(int32_t x, int32_t y) { return surface->LocalToKelvoDesktop(C2iVector{x, y}); }
    void Idle(int64_t ms)
    {
        // Time moves only through Beat, and the balloon notices it only in its own Idle, so the
        // two go in pairs. A length that is not a multiple of 25 is rounded up: 90 gives four
        // steps, or 100 ms.
        for (int64_t t = 0; t < ms; t += 25) {
            Beat(25);
            name->Idle();
        }
    }
    void RestAt(C2iVector p, int64_t ms)
    {
        Off().InjectMove(p.x, p.y);
        // One beat and one idle let the balloon see the new pointer position before the waiting
        // time starts to count.
        Beat();
        name->Idle();
        Idle(ms);
    }
    float Opacity() { return name->Balloon()->TxOpacity(); }

    std::filesystem::path dir;
    std::unique_ptr<CResourceEnv> env;
    CCoElement *surface = nullptr;
    std::unique_ptr<CPopUpName> name;
};

}  // namespace

TEST_F(BalloonTest, ComesUpAfterTheDelayAboveAndRightOfThePointer)
{
    C2iVector p = At(120, 150);
    RestAt(p, 200);
    EXPECT_EQ(Opacity(), 0.0f) << "not before the delay";
    Idle(100);
    ASSERT_EQ(Opacity(), 1.0f);
    EXPECT_EQ(name->Balloon()->TxText(), "Harbour at dawn.jpg");
    CiRect b = name->Balloon()->LocalToKelvoDesktop(name->Balloon()->LocalLocation());
    // The balloon's lower left corner sits on the pointer, so it reaches up and to the right.
    EXPECT_EQ(b.left, p.x);
    EXPECT_EQ(b.bottom, p.y);
    EXPECT_EQ(Screen(b.left + 2, b.top + 2), 0x141414u) << "the balloon is on the screen";
}

TEST_F(BalloonTest, FadesWhenThePointerMovesAndComesBackOnlyAfterTheFade)
{
    RestAt(At(120, 150), 300);
    ASSERT_EQ(Opacity(), 1.0f);
    RestAt(At(125, 150), 100);
    EXPECT_GT(Opacity(), 0.0f);
    EXPECT_LT(Opacity(), 1.0f);
    // Still over the pebble: the fade runs to its end before the balloon comes up again.
    bool ended = false;
    // Sixteen steps are 400 ms, enough for what is left of the 250 ms fade and for the balloon to
    // come up again. The flag stays set once displayed has been 0, and until then a full opacity
    // means the balloon jumped back in mid-fade.
    for (int i = 0; i < 16 && !(ended && Opacity() == 1.0f); ++i) {
        Idle(25);
        ended = ended || name->displayed == 0;
        if (!ended) {
            EXPECT_LT(Opacity(), 1.0f);
        }
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(Opacity(), 1.0f);
    // Moved onto empty surface: it fades and stays away.
    RestAt(At(20, 20), 600);
    EXPECT_EQ(Opacity(), 0.0f);
    EXPECT_EQ(name->displayed, 0);
}

TEST_F(BalloonTest, NothingOverEmptySurfaceOrAClearPartOfAPebble)
{
    // The second point is 70 pixels into the pebble, past the 50 opaque columns, so the test is on
    // the picture's alpha and not on the pebble's rectangle.
    for (C2iVector p : {At(20, 20), At(170, 150)}) {
        RestAt(p, 400);
        EXPECT_EQ(Opacity(), 0.0f);
        EXPECT_EQ(name->displayed, 0);
    }
}

TEST_F(BalloonTest, RestingTwiceOverOnePebbleKeepsItsWidth)
{
    RestAt(At(120, 150), 300);
    int32_t first = name->Balloon()->Location().Width();
    RestAt(At(121, 150), 600);
    RestAt(At(122, 150), 300);
    EXPECT_EQ(name->Balloon()->Location().Width(), first);
    name->Restart();
    EXPECT_EQ(name->lastTarget, nullptr);
}

TEST_F(BalloonTest, KeptInsideTheWatchedElement)
{
    // Pebble moved to each edge; the balloon is placed in the host's co-ordinates.
    struct Case { CiRect pebble; C2iVector point; const char *what; } cases[] = {
        {CiRect(100, 450, 200, 550), C2iVector{460, 150}, "right edge"},
        {CiRect(0, 100, 100, 200), C2iVector{110, 5}, "top"},
        {CiRect(200, 100, 300, 200), C2iVector{110, 299}, "bottom"},
    };
    // The balloon's Location is in the room's co-ordinates, so the surface's rectangle is brought
    // there too: top 100, left 100, bottom 400, right 600.
    CiRect watched = room->KelvoDesktopToLocal(surface->LocalToKelvoDesktop(surface->LocalLocation()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gPebble->SetLocation(c.pebble, 0);
        // Restart and 300 ms of idling let the balloon of the previous case fade out, so it cannot
        // be mistaken for this one's.
        name->Restart();
        Idle(300);
        RestAt(At(c.point.x, c.point.y), 300);
        ASSERT_EQ(Opacity(), 1.0f);
        CiRect b = name->Balloon()->Location();
        EXPECT_LE(b.right, watched.right);
        EXPECT_GE(b.top, 0);
        EXPECT_LE(b.bottom, watched.bottom);
        C2iVector p = room->KelvoDesktopToLocal(At(c.point.x, c.point.y));
        // For the point 110, 299 the pointer is at y 399 in the room, under the limit of 400, so
        // the balloon's bottom is 399. A pointer nearer the room's top than the balloon is high
        // would push the bottom down to the balloon's height.
        EXPECT_EQ(b.bottom, std::min(std::max(p.y, b.Height()), watched.bottom));
    }
}

TEST_F(BalloonTest, LongNamesAreCutAndAZeroFadeEndsAtOnce)
{
    gLink.SetFileSpec(CFileSp("/pictures/" + std::string(200, 'n')));
    name->SetFadeTime(0.0f);
    RestAt(At(120, 150), 300);
    // The 200 letters are cut to the first 128, with no mark added.
    EXPECT_EQ(name->Balloon()->TxText(), std::string(128, 'n'));
    RestAt(At(125, 150), 25);
    EXPECT_EQ(Opacity(), 0.0f);
    EXPECT_EQ(name->displayed, 0);
}

TEST(BalloonPlain, WithoutElementsItStaysInvalid)
{
    // With null elements the object can still be called: Attach reports kErrMemory and Idle does
    // nothing and returns kNoErr.
    CPopUpName lone(nullptr, nullptr, nullptr);
    EXPECT_FALSE(lone.IsValid());
    EXPECT_FALSE(lone.IsShown());
    lone.SetShown(1);
    EXPECT_EQ(lone.Attach(1), kErrMemory);
    EXPECT_EQ(lone.Idle(), kNoErr);
}
