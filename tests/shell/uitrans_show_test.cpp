// Panels shown and hidden through a transition drawn straight to the window, and the display benchmark.
#include "popupmenu_fixture.h"

#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/ui/CResBuilder.h"
#include "kelvo/ui/CResourceEnv.h"
#include "shell/kit/CAskTablet.h"
#include "shell/kit/CUITrans.h"
#include "shell/PendingServices.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A plain cross-fade: the output is from and to mixed by t, listed as one update of the whole picture.
class TestDissolve : public CBaseTransition {
public:
    // Lists a single update covering the output's whole area, so each step redraws the full
    // picture; valid is set once that table is filled.
    TestDissolve(CImage *out, CImage *from, CImage *to) : CBaseTransition(out, from, to, 1.0f)
    {
        updates = new CTransUpdateTable(CMemPool::Objects(), 4, 4);
        STransUpdate all;
        InitUpdateEntry(all, STransUpdate::kOutput, out->TotalArea(), 0);
        updates->Append(all);
        valid = 1;
    }
    ~TestDissolve() override { delete updates; }
    void SetTime(float t) override
    {
        // The callback runs before this step's mix is written, so a test that samples the window
        // in it sees what earlier steps left there.
        if (onStep) onStep(t);
        for (int32_t y = 0; y < output->Height(); ++y)
            for (int32_t x = 0; x < output->Width(); ++x) {
                uint32_t a = from->At(x, y), b = to->At(x, y), r = 0xFF000000u;
                for (int s = 0; s < 24; s += 8) {
                    float v = float((a >> s) & 255) * (1 - t) + float((b >> s) & 255) * t;
                    // Adding 0.5 rounds to the nearest level: red going from 0 to 200 gives 50 at
                    // t 0.25. A full 255 becomes 255.5, which is cut back to 255 and can't spill
                    // into the next channel. Alpha isn't mixed but stays 0xFF.
                    r |= uint32_t(v + 0.5f) << s;
                }
                output->At(x, y) = r;
            }
    }
    static inline std::function<void(float)> onStep;
};

// Transition names in the order the factories were asked for them; an empty list shows that no
// transition was requested.
std::vector<std::string> gMade;

long MakeTest(CBaseTransition **out, CImage *output, CImage *from, CImage *to, const char *name)
{
    gMade.push_back(name);
    *out = new TestDissolve(output, from, to);
    return kNoErr;
}

// A factory that fails: the request is still recorded, but the output is null and the code is
// kErrNothing.
long MakeNothing(CBaseTransition **out, CImage *, CImage *, CImage *, const char *name)
{
    gMade.push_back(name);
    *out = nullptr;
    return kErrNothing;
}

class UITransTest : public KitFixture {
protected:
    // The base fixture goes first because room must exist before the panel can join it. The panel
    // is hidden before it is added, so a test starts with it undrawn. The tests sample (150, 150),
    // a point inside it, and its red of 200 is the 0xC80000 they expect there.
    void SetUp() override
    {
        KitFixture::SetUp();
        gMade.clear();
        PendingServices::Reset();
        UITransitionsOn = 1;
        CUITrans::SetFactory(MakeTest);
        panel = new CCoElement("panel", CiRect(100, 100, 200, 300));
        panel->SetFillColor(CImVector(255, 200, 0, 0));
        panel->Hide(0);
        room->AddDescendent(panel, 5);
        Beat();
    }
    void TearDown() override
    {
        // onStep is static and may hold a lambda that refers to a finished test's local vector, so
        // it is cleared before the base teardown runs.
        TestDissolve::onStep = nullptr;
        CUITrans::SetFactory(nullptr);
        UITransitionsOn = 1;
        Off().SetPollStep(COffscreenBackend::kDefaultPollStep);
        KitFixture::TearDown();
    }
    CCoElement *panel = nullptr;
};

}  // namespace

TEST_F(UITransTest, ShowDrawsBlendedStepsThenThePanel)
{
    Off().SetPollStep(20000);  // 20 ms a clock reading: a handful of steps in 0.2 s
    std::vector<uint32_t> seen;
    TestDissolve::onStep = [&](float) { seen.push_back(Screen(150, 150)); };
    ASSERT_EQ(ShowWithTransition(panel, nullptr, UITransShowSeconds), kNoErr);
    EXPECT_EQ(gMade, std::vector<std::string>{"Dissolve"}) << "a null name runs Dissolve";
    EXPECT_TRUE(panel->Visible());
    EXPECT_FALSE(canvas->RootElement()->ScreenHold()) << "the hold is lowered afterwards";
    bool blend = false;
    // The point is black before and red 200 after, so a red from 11 to 189 can only come from a
    // mixed step; halfway gives 100.
    for (uint32_t c : seen) blend = blend || (((c >> 16) & 0xFF) > 10 && ((c >> 16) & 0xFF) < 190);
    EXPECT_TRUE(blend) << "at least one step between the two states reached the window";
    EXPECT_GE(seen.size(), 3u);
    EXPECT_EQ(Screen(150, 150), 0xC80000u);
}

TEST_F(UITransTest, WithTransitionsOffOrNoPicturesTheChangeIsImmediate)
{
    // With the switch off the factory must not be asked, and the final state must be in the window
    // as soon as the call returns.
    UITransitionsOn = 0;
    EXPECT_EQ(ShowWithTransition(panel, "Dissolve", UITransShowSeconds), kNoErr);
    EXPECT_TRUE(gMade.empty());
    EXPECT_EQ(Screen(150, 150), 0xC80000u);
    EXPECT_EQ(HideWithTransition(panel, "Dissolve", UITransHideSeconds), kNoErr);
    EXPECT_TRUE(gMade.empty());
    EXPECT_FALSE(panel->Visible());
    UITransitionsOn = 1;

    // An empty rectangle cannot be captured: the panel is shown all the same.
    auto *flat = new CCoElement("flat", CiRect(10, 10, 10, 50));
    // Top and bottom are both 10, so this element has no height.
    flat->Hide(0);
    room->AddDescendent(flat, 0);
    EXPECT_EQ(ShowWithTransition(flat, "Dissolve", UITransShowSeconds), kNoErr);
    EXPECT_TRUE(flat->Visible());
}

TEST_F(UITransTest, AFailedTransitionStillLeavesTheWindowUpToDate)
{
    CUITrans::SetFactory(MakeNothing);
    // The factory's code comes back to the caller, yet the panel's visibility still changes and
    // its area is redrawn.
    EXPECT_EQ(ShowWithTransition(panel, "Nonesuch", UITransShowSeconds), kErrNothing);
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(Screen(150, 150), 0xC80000u) << "the captured area was redrawn";
    EXPECT_EQ(HideWithTransition(panel, "Nonesuch", UITransHideSeconds), kErrNothing);
    EXPECT_EQ(Screen(150, 150), 0x000000u);
}

TEST_F(UITransTest, ModalRunsDrawNoPictureSteps)
{
    Off().SetPollStep(20000);
    std::vector<uint32_t> seen;
    // Each step that runs during modality must still find black where the panel will be.
    TestDissolve::onStep = [&](float) { seen.push_back(Screen(150, 150)); };
    CAppl::BeginModality();
    ShowWithTransition(panel, "Dissolve", UITransShowSeconds);
    CAppl::EndModality();
    for (uint32_t c : seen) EXPECT_EQ(c, 0u);
    EXPECT_TRUE(panel->Visible());
}

TEST_F(UITransTest, BenchmarkReportsThreeRatesOnTheAskTablet)
{
    CResourceEnv tablets(std::string(VORN_SOURCE_DIR) + "/resources/ornaos/data/asktablet.dat");
    CElement *tablet = nullptr;
    ASSERT_EQ(CResBuilder::CreateNamed(&tablets, "ask tablet container", tablet), kNoErr);
    canvas->RootElement()->AddDescendent(tablet, 0x7000);
    ASSERT_EQ(RegisterAskTablet(canvas->RootElement()), kNoErr);
    Off().SetPollStep(100000);  // keeps each one-second loop to a few steps
    // The key is queued before Benchmark starts, because the report waits for its answer inside
    // that call.
    Off().InjectKey(kVkReturn, 13, false, false, false);  // answers the report
    CUITrans bench(1);
    ASSERT_EQ(bench.Benchmark(), kNoErr);
    ClearAskTablet();
    EXPECT_FALSE(tablet->Visible()) << "the tablet was up and was answered";
    EXPECT_EQ(gMade, (std::vector<std::string>{"Dissolve", "Ripple"}));
    EXPECT_FALSE(canvas->RootElement()->ScreenHold());
    std::string report;
    for (const auto &[kind, text] : CAppl::Said())
        if (kind == "ask") report = text;
    // A search with rfind from position 0 can match only at the start, so the report has to begin
    // with this text.
    EXPECT_EQ(report.rfind("Video: ", 0), 0u) << report;
    EXPECT_NE(report.find("fps."), std::string::npos);
    EXPECT_NE(report.find("VORNmark: "), std::string::npos);
    // A rate divided by a zero time would print as inf or nan.
    EXPECT_EQ(report.find("nan"), std::string::npos);
    EXPECT_EQ(report.find("inf"), std::string::npos);
}
