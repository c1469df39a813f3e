// Layout pages with their text in the player: written by the authoring engine's own page code, drawn by
// the player's edition of the same code with the player's animation plug-ins, in-process and in a run.
#include "tools/showwriter/EngineShowSave.h"
#include "PlayerTestSupport.h"

#include "engine/studio/CAnimMgr.h"
#include "engine/common/GlobalObjects.h"
#include "kelvo/gfx/CImage.h"
#include "pixwell/LoadPicture.h"
#include "player/CAnimMgr.h"
#include "player/CLayoutPage.h"
#include "player/CImLink.h"
#include "player/PlayerGlobals.h"

#include <algorithm>
#include <cstdlib>

namespace {

const CiRect kHello{150, 100, 300, 560};

// Yellow pixels (strong red and green, little blue) inside the rectangle.
size_t YellowIn(const CImage &p, const CiRect &r, int32_t dx = 0, int32_t dy = 0)
{
    size_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            if (x + dx < 0 || y + dy < 0 || x + dx >= p.Width() || y + dy >= p.Height()) continue;
            const uint32_t v = p.At(x + dx, y + dy);
            const int red = int((v >> 16) & 255), green = int((v >> 8) & 255), blue = int(v & 255);
            n += red > 150 && green > 150 && blue < 110;
        }
    return n;
}

// How much yellow shows inside the rectangle: red and green above blue, summed.
uint64_t Yellowness(const CImage &p, const CiRect &r, int32_t dx = 0, int32_t dy = 0)
{
    uint64_t sum = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            if (x + dx < 0 || y + dy < 0 || x + dx >= p.Width() || y + dy >= p.Height()) continue;
            const uint32_t v = p.At(x + dx, y + dy);
            const int low = std::min(int((v >> 16) & 255), int((v >> 8) & 255)) - int(v & 255);
            sum += uint64_t(std::max(low, 0));
        }
    return sum;
}

class LayoutPageTextTest : public PlayerTest {
protected:
    // The HELLO page: 90-pixel yellow text fading in, on dark blue.
    std::string WriteHelloPage(const std::string &leaf, const char *in = "Fade")
    {
        const std::string path = Path(leaf);
        engineshow::TextElement hello;
        hello.text = "HELLO";
        hello.rect = kHello;
        hello.size = 90;
        hello.colour = 0xFFFFFF00u;
        hello.in = in;
        EXPECT_EQ(engineshow::SaveTextPage(path, 0xFF102040u, {hello}), kNoErr);
        return path;
    }
};

// The player's page of the file, drawn at time t with the player's animation plug-ins.
struct PlayerDrawing {
    PlayerDrawing()
    {
        saved = CurrentElemAnimators();
        manager = new player::CAnimMgr;
        player::Globals().animMgr = manager;
        player::InstallElemAnimators();
        loaded = manager->LoadPlugIns((std::string(VORN_BUILD_DIR) + "/ornaos/liteanim").c_str());
    }
    ~PlayerDrawing()
    {
        player::Globals().animMgr = nullptr;
        delete manager;
        SetElemAnimators(saved);
    }
    long Draw(const std::string &page, float t, CImage &out)
    {
        player::CImLink link;
        link.SetFileSpec(CFileSp(page));
        player::CLayoutPage layout(&link, CFileSp(), 640, 480, 0);
        return layout.IsValid() ? layout.Render(&out, t, true) : kErrGeneric;
    }
    SElemAnimators saved;
    player::CAnimMgr *manager = nullptr;
    long loaded = -1;
};

TEST_F(LayoutPageTextTest, ThePlayerDrawsTheTextAsTheAuthoringEngineDoes)
{
    const std::string page = WriteHelloPage("hello.shp");

    // The authoring program's page, drawn still.
    CImage authoring(640, 480);
    {
        CLayoutPage engine(0u, 640, 480);
        ASSERT_EQ(engine.LoadFromFile(CFileSp(page), 1, "", 0.5f, 0, 1), kNoErr);
        ASSERT_EQ(engine.DrawStatic(&authoring), kNoErr);
    }
    CImage start(640, 480), middle(640, 480), end(640, 480);
    {
        PlayerDrawing drawing;
        ASSERT_EQ(drawing.loaded, kNoErr);
        ASSERT_EQ(drawing.Draw(page, 0.0f, start), kNoErr);
        ASSERT_EQ(drawing.Draw(page, 0.5f, middle), kNoErr);
        ASSERT_EQ(drawing.Draw(page, 1.0f, end), kNoErr);
    }
    const size_t still = YellowIn(authoring, kHello);
    ASSERT_GT(still, 2000u) << "the authoring engine draws the text";
    const uint64_t background = Yellowness(start, kHello);
    EXPECT_EQ(YellowIn(start, kHello), 0u);
    EXPECT_GT(Yellowness(middle, kHello), background);
    EXPECT_LT(Yellowness(middle, kHello), Yellowness(end, kHello));
    // The end of the fade is the still page, within a small tolerance.
    int worst = 0;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            const uint32_t a = authoring.At(x, y), b = end.At(x, y);
            int d = 0;
            for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
            worst = std::max(worst, d);
        }
    EXPECT_LE(worst, 4);
}

TEST_F(LayoutPageTextTest, APageWithTextPlaysInTheProgramWithItsFade)
{
    const std::string picture = Path("first.jpg");
    ASSERT_EQ(engineshow::SaveJpeg(*engineshow::Bands(320, 240, 3), picture), kNoErr);
    const std::string page = WriteHelloPage("hello.shp");
    CShowSettings settings;
    settings.clickToAdvance = 1;
    const std::string show = Path("Hello.sas");
    ASSERT_EQ(engineshow::SaveStandAlone(show, {{picture, 5.0f, "Cut"}, {page, 5.0f, "Cut"}}, settings), kNoErr);

    // The step to the page at 3.2 s: the cut, then 5 s of fade; one frame half way, one after its end.
    ProgramOptions o;
    o.argument = show;
    o.script = "wait 3200\nkey right\nwait 2500\nshot " + Path("middle.png") + "\nwait 4500\nshot " +
               Path("end.png") + "\nquit\n";
    ProgramRun run = RunPlayer(Dir(), o);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.Shown(), (std::vector<int>{0, 1})) << run.err;
    EXPECT_FALSE(run.Says("vorn: seam:")) << run.err;

    CImage middle, end;
    ASSERT_EQ(LoadPicture(Path("middle.png"), middle), kNoErr);
    ASSERT_EQ(LoadPicture(Path("end.png"), end), kNoErr);
    // The picture canvas is centred on the screen.
    const int32_t dx = (end.Width() - 640) / 2, dy = (end.Height() - 480) / 2;
    EXPECT_GT(YellowIn(end, kHello, dx, dy), 2000u);
    const uint64_t atEnd = Yellowness(end, kHello, dx, dy), halfWay = Yellowness(middle, kHello, dx, dy);
    EXPECT_GT(halfWay, atEnd / 10);
    EXPECT_LT(halfWay, atEnd * 9 / 10);
}

}  // namespace
