// The page panels' drawing and the transition previews played in them: the update table brought into the
// panel record by record (clipped, ended by an unknown kind), the preview's length on the driven clock,
// an interruption, and pages drawn at the presentation area's scale.
#include "animate_fixture.h"

#include "effects/PagePanels.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CImTransMgr.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CImElement.h"
#include "pixwell/CImLink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace animtest;

namespace {

// Plays a test plug-in's transition into small 40 x 30 panels and reads single pixels back to see
// what was drawn. The fixture starts an offscreen backend, loads the plug-ins into a manager that
// it makes the global one, and registers three panels in PagePanels(). The transition tests first
// choose an update table and a base duration, then run one step or a whole play. Lengths are
// measured on the offscreen backend's clock, and reading the plug-in's recorded times also empties
// them, so old times have to be read away before a play.
constexpr uint32_t kGrey = 0xFF808080u, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kBlack = 0xFF000000u;

// Rectangles run top, left, bottom, right: CiRect(0, 0, 30, 40) is a whole panel, 40 wide and 30
// high. The picture kinds 1 and 2 leave the colour at 0; the solid kind 3 passes one.
STransUpdate Update(int32_t kind, CiRect source, CiRect destination, int32_t colour = 0)
{
    return STransUpdate{kind, source, destination, colour};
}

// Program-wide state points at this object's manager and at its panels, so TearDown has to clear
// both before the members are destroyed.
class PagePanelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ends whatever backend an earlier test in the process left running, so that Start begins
        // afresh.
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        // The process id keeps test programs running side by side out of one another's folder.
        dir = std::filesystem::temp_directory_path() / ("vorn-panels-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ASSERT_EQ(manager.LoadPlugInsFrom(std::string(VORN_BUILD_DIR) + "/ornaos/trans"), 0);
        ASSERT_EQ(manager.LoadPlugInsFrom(TableTransition::Folder()), 0);
        // Comes after the load, because the functions it looks for are exported by the plug-in
        // library in that folder.
        ASSERT_TRUE(table.Find());
        // The play functions are given just a transition's name, so the manager has to be
        // reachable globally.
        SetImTransMgr(&manager);
        canvas = std::make_unique<CCanvas>(CiRect(0, 0, 300, 400));
        canvas->Show(1);
        for (CImElement *&p : panels) {
            p = new CImElement("panel", CiRect(0, 0, 30, 40));
            p->SetImage(new CImage(40, 30), 0, 1, 1, 1, 0);
            canvas->RootElement()->AddDescendent(p, 1);
        }
        PagePanels().previous = panels[0];
        PagePanels().current = panels[1];
        PagePanels().next = panels[2];
    }
    void TearDown() override
    {
        // Both globals are reset before the canvas goes, so neither is left pointing at a panel or
        // manager that no longer exists.
        PagePanels() = CPagePanels();
        SetImTransMgr(nullptr);
        canvas.reset();
        std::filesystem::remove_all(dir);
        KelvoSysTerminate_(0);
    }
    static void Fill(CImage &p, uint32_t c)
    {
        for (int32_t y = 0; y < p.Height(); ++y)
            for (int32_t x = 0; x < p.Width(); ++x) p.At(x, y) = c;
    }
    // The transition the manager makes from the table, with the panel's picture as its output.
    std::unique_ptr<CBaseTransition> Make(CImage *out, CImage *from, CImage *to)
    {
        // Stays null when creation fails, and the empty pointer returned then stops the caller at
        // its ASSERT_TRUE. An ASSERT cannot stand here, since it needs a function returning void.
        CBaseTransition *made = nullptr;
        EXPECT_EQ(manager.CreateTransition(&made, out, from, to, "Table"), 0);
        return std::unique_ptr<CBaseTransition>(made);
    }
    // Seconds gone by on the backend's clock since a PeekMicros reading, which counts in
    // microseconds.
    double Seconds(uint64_t since) { return double(COffscreenBackend::Running()->PeekMicros() - since) * 1e-6; }

    CImTransMgr manager;
    TableTransition table;
    std::unique_ptr<CCanvas> canvas;
    CImElement *panels[3] = {};
    std::filesystem::path dir;
};

TEST_F(PagePanelsTest, StepsBringTheTableIntoThePanelClippedAndEndAtAnUnknownKind)
{
    // Panel 40 x 30 grey; from red, to blue. Each case: the table, then points and the colour expected.
    struct Probe { int32_t x, y; uint32_t colour; };
    // Probes are x, y while rectangles are top, left, bottom, right. A destination of (10, 20, 20,
    // 30) thus covers x 20 to 29 and y 10 to 19: (25, 15) turns red and (19, 15), one column to
    // the left, stays grey. In the two cases that end the step, a full-size red record follows the
    // unknown kind, so a loop that ran on would show red at the probes.
    struct Case { const char *what; std::vector<STransUpdate> table; std::vector<Probe> probes; };
    const Case cases[] = {
        {"kind 0 leaves what the plug-in drew", {Update(0, CiRect(0, 0, 30, 40), CiRect(0, 0, 30, 40))},
         {{5, 5, kGrey}}},
        {"from, moved to the destination",
         {Update(1, CiRect(0, 0, 10, 10), CiRect(10, 20, 20, 30))},
         {{25, 15, kRed}, {19, 15, kGrey}, {5, 5, kGrey}}},
        {"to, its source and destination past the pictures",
         {Update(2, CiRect(-50, -50, 100, 100), CiRect(-50, -50, 100, 100))},
         {{0, 0, kBlue}, {39, 29, kBlue}}},
        {"destination past the panel's corner",
         {Update(2, CiRect(0, 0, 30, 40), CiRect(20, 30, 50, 70))},
         {{35, 25, kBlue}, {29, 25, kGrey}, {35, 19, kGrey}}},
        {"solid colour, clipped", {Update(3, CiRect(), CiRect(25, 35, 99, 99), 0x00FF00)},
         {{37, 27, 0xFF00FF00u}, {34, 27, kGrey}}},
        {"an empty rectangle draws nothing", {Update(1, CiRect(5, 5, 5, 5), CiRect(5, 5, 5, 5))},
         {{5, 5, kGrey}}},
        {"kind 7 ends the step", {Update(7, CiRect(), CiRect()), Update(1, CiRect(0, 0, 30, 40), CiRect(0, 0, 30, 40))},
         {{5, 5, kGrey}}},
        {"kind -1 ends the step",
         {Update(2, CiRect(0, 0, 10, 10), CiRect(0, 0, 10, 10)), Update(-1, CiRect(), CiRect()),
          Update(1, CiRect(0, 0, 30, 40), CiRect(0, 0, 30, 40))},
         {{5, 5, kBlue}, {20, 20, kGrey}}},
    };
    CImage from(40, 30), to(40, 30);
    Fill(from, kRed);
    Fill(to, kBlue);
    CImage &panel = *panels[0]->Image();
    for (const Case &c : cases) {
        // Grey is in neither picture, so a probe still grey proves that nothing was drawn there in
        // this case.
        Fill(panel, kGrey);
        table.choose(c.table.data(), int(c.table.size()), 1.0f);
        auto t = Make(&panel, &from, &to);
        ASSERT_TRUE(t) << c.what;
        // The plug-in fills its update table inside SetTime, so this has to come before the step
        // that reads the table.
        t->SetTime(0.5f);
        EXPECT_EQ(DrawTransitionStep(&panel, &from, &to, t.get()), 0) << c.what;
        for (const Probe &p : c.probes)
            EXPECT_EQ(panel.At(p.x, p.y), p.colour) << c.what << " at " << p.x << "," << p.y;
        // The pictures are left as they were found.
        EXPECT_EQ(from.ActiveArea(), from.TotalArea()) << c.what;
        EXPECT_EQ(from.origin, (C2iVector{0, 0})) << c.what;
        EXPECT_EQ(panel.ActiveArea(), panel.TotalArea()) << c.what;
    }
}

TEST_F(PagePanelsTest, TheSpeedScalesTheBaseDurationOnTheDrivenClock)
{
    const std::vector<STransUpdate> none;
    CImage from(40, 30), to(40, 30);
    Fill(from, kRed);
    Fill(to, kBlue);
    // Base 0.4 s: speed 1 plays half of it, 0.5 one and a quarter, 0 twice.
    const struct { float speed; double seconds; } cases[] = {{1.0f, 0.2}, {0.5f, 0.5}, {0.0f, 0.8}};
    for (const auto &c : cases) {
        // An empty table leaves the plug-in's steps with nothing to list, so the blue found at the
        // end comes from the play itself.
        table.choose(none.data(), 0, 0.4f);
        // Discards the times recorded so far; without this the front of the next list could belong
        // to the previous case.
        table.Times();
        const uint64_t start = COffscreenBackend::Running()->PeekMicros();
        ASSERT_EQ(PlayPanelTransition(panels[0], "Table", c.speed, &from, &to), 0);
        const double took = Seconds(start);
        // The play may not end early, and may run over by less than 30 ms.
        EXPECT_GE(took, c.seconds) << c.speed;
        EXPECT_LT(took, c.seconds + 0.03) << c.speed;
        const std::vector<float> t = table.Times();
        // Three times mean at least one step between the start at 0 and the end at 1.
        ASSERT_GE(t.size(), 3u);
        EXPECT_EQ(t.front(), 0.0f);
        EXPECT_EQ(t.back(), 1.0f);
        for (size_t i = 1; i < t.size(); ++i) EXPECT_GE(t[i], t[i - 1]) << i;
        for (float v : t) EXPECT_LE(v, 1.0f);
        // The panel ends on the picture it went to.
        EXPECT_EQ(panels[0]->Image()->At(20, 15), kBlue);
    }
    // No length at all: straight to the end.
    table.choose(none.data(), 0, 0.0f);
    table.Times();
    ASSERT_EQ(PlayPanelTransition(panels[0], "Table", 0.5f, &from, &to), 0);
    // With a base of 0 no step falls between the two ends, whatever the speed.
    EXPECT_EQ(table.Times(), (std::vector<float>{0.0f, 1.0f}));
}

// Left alone, a base of 5 s at speed 0.5 would take 6.25 s for a single play, so ending within
// 0.05 s shows that the key was heeded.
TEST_F(PagePanelsTest, AQueuedKeyCutsThePreviewShortOnThePanelsOwnPicture)
{
    const std::vector<STransUpdate> none;
    table.choose(none.data(), 0, 5.0f);
    Fill(*panels[0]->Image(), kGrey);
    Fill(*panels[1]->Image(), kRed);
    Fill(*panels[2]->Image(), kBlue);
    // Queued before the call, because the preview does not return until it has finished.
    COffscreenBackend::Running()->InjectKey(kVkSpace, ' ');
    const uint64_t start = COffscreenBackend::Running()->PeekMicros();
    EXPECT_EQ(PlayTransitionPreview(panels[0], "Table", 0.5f), 0);
    EXPECT_LT(Seconds(start), 0.05);
    // Two plays, both cut short: each is set to its start and then straight to its end, with no
    // time between.
    EXPECT_EQ(table.Times(), (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(panels[0]->Image()->At(20, 15), kGrey);
}

// The sizes imply a presentation area of 640 x 480 drawn at one sixteenth: 640 / 16 = 40 and 480 /
// 16 = 30. A 320 x 240 picture therefore becomes 20 x 15 and, centred, spans x 10 to 29 and
// roughly y 7 to 22.
TEST_F(PagePanelsTest, APageIsDrawnAsItWouldCoverThePresentationArea)
{
    // The slides below acquire their links from the manager this sets up.
    ASSERT_EQ(InitImageLinks(), 0);
    auto slideOn = [&](const char *name, int32_t w, int32_t h) {
        auto slide = std::make_unique<CSeqElement>();
        EXPECT_EQ(GetImLinkMgr()->AcquireOne(slide->link, CFileSp(Picture(dir, name, w, h, kRed))), 0);
        return slide;
    };
    CImElement *panel = panels[0];
    CImage &image = *panel->Image();
    // A quarter-sized picture covers the middle quarter of the panel: 20 x 15 of 40 x 30, the rest black.
    auto small = slideOn("small.png", 320, 240);
    ASSERT_EQ(RenderPagePanel(panel, small.get()), 0);
    EXPECT_EQ(image.At(20, 15), kRed);
    // This and the next probe sit just inside two opposite corners of the picture; the four in the
    // loop lie just outside its sides. The mask there drops the alpha byte, so just the colour has
    // to be black.
    EXPECT_EQ(image.At(11, 8), kRed);
    EXPECT_EQ(image.At(28, 21), kRed);
    for (C2iVector p : {C2iVector{8, 15}, C2iVector{31, 15}, C2iVector{20, 6}, C2iVector{20, 23}})
        EXPECT_EQ(image.At(p.x, p.y) & 0xFFFFFFu, 0u) << p.x << "," << p.y;
    // A whole presentation-sized picture fills it.
    auto whole = slideOn("whole.png", 640, 480);
    ASSERT_EQ(RenderPagePanel(panel, whole.get()), 0);
    EXPECT_EQ(image.At(0, 0), kRed);
    EXPECT_EQ(image.At(39, 29), kRed);
    // No slide, and an empty slot: black.
    ASSERT_EQ(RenderPagePanel(panel, nullptr), 0);
    EXPECT_EQ(image.At(20, 15) & 0xFFFFFFu, 0u);
    CSeqElement empty;
    // Grey first, or the black left by the previous drawing would pass for a fresh one.
    Fill(image, kGrey);
    ASSERT_EQ(RenderPagePanel(panel, &empty), 0);
    EXPECT_EQ(image.At(20, 15) & 0xFFFFFFu, 0u);
    // A picture that has gone: its code, and the panel keeps what it showed.
    Fill(image, kGrey);
    std::filesystem::remove(dir / "whole.png");
    EXPECT_EQ(RenderPagePanel(panel, whole.get()), -43);
    EXPECT_EQ(image.At(20, 15), kGrey);
    // The failed drawing must also leave the panel's clip area as wide as before.
    EXPECT_EQ(image.ActiveArea(), image.TotalArea());
    // The slides hold links from the link manager, so they are released before it is shut down.
    small.reset();
    whole.reset();
    TermImageLinks();
}

} // namespace
