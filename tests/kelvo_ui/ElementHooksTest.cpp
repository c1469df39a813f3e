// What an element calls while it draws and changes state, its physical delta, and reverse rendering.
#include "UiFixtures.h"

#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CImElement.h"

#include <memory>
#include <string>
#include <vector>

namespace {

struct Seen {
    long phase;
    C2iVector origin;
    CiRect area;
};
std::vector<Seen> gSeen;
std::vector<int> gOldStates;

long Record(CElement *, long phase, CImage &image)
{
    gSeen.push_back({phase, image.origin, image.ActiveArea()});
    // Paint a 2 x 2 mark at the element's (1, 1) in phase 1: it must land where the element is.
    if (phase == 1)
        for (int32_t y = 1; y < 3; ++y)
            for (int32_t x = 1; x < 3; ++x) image.At(image.origin.x + x, image.origin.y + y) = 0xFF00FF00u;
    return 0;
}

long NoteOld(CElement *, uint8_t old)
{
    gOldStates.push_back(old);
    return 0;
}

class ElementHooksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gSeen.clear();
        gOldStates.clear();
        canvas = std::make_unique<CCanvas>(CiRect(0, 0, 100, 100));
        canvas->Show(1);
    }
    uint32_t Back(int32_t x, int32_t y) { return uitest::Rgb(canvas->BackBuffer().At(x, y)); }
    CCoElement *Box(CElement *parent, const std::string &name, CiRect r, uint32_t rgb, long priority = 0)
    {
        auto *e = new CCoElement(name, r);
        e->SetFillColor(CImVector(255, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)));
        parent->AddDescendent(e, priority);
        return e;
    }
    std::unique_ptr<CCanvas> canvas;
};

TEST_F(ElementHooksTest, RenderHookRunsInThreePhasesWithTheElementsOriginAndArea)
{
    CCoElement *outer = Box(canvas->RootElement(), "outer", CiRect(10, 20, 60, 80), 0x202020);
    CCoElement *inner = Box(outer, "inner", CiRect(5, 5, 25, 25), 0x0000FF);
    inner->SetRenderHook(Record);
    canvas->Repaint(nullptr);

    ASSERT_EQ(gSeen.size(), 3u);
    for (long phase = 0; phase < 3; ++phase) {
        EXPECT_EQ(gSeen[size_t(phase)].phase, phase);
        EXPECT_EQ(gSeen[size_t(phase)].origin, (C2iVector{25, 15}));
        EXPECT_EQ(gSeen[size_t(phase)].area, CiRect(15, 25, 35, 45));
    }
    // Phase 1 drew over the element's fill; the back buffer keeps its own origin and area.
    EXPECT_EQ(Back(26, 16), 0x00FF00u);
    EXPECT_EQ(Back(30, 30), 0x0000FFu);
    EXPECT_EQ(canvas->BackBuffer().origin, (C2iVector{0, 0}));
    EXPECT_EQ(canvas->BackBuffer().ActiveArea(), canvas->BackBuffer().TotalArea());

    // A hidden element draws nothing, so its hook is not called.
    gSeen.clear();
    inner->Hide(1);
    EXPECT_TRUE(gSeen.empty());
}

TEST_F(ElementHooksTest, StateCallbackInUserData3HearsTheOldStateAfterEverySetState0)
{
    CCoElement *e = Box(canvas->RootElement(), "e", CiRect(0, 0, 10, 10), 0x101010);
    e->SetStateCallback(NoteOld);
    EXPECT_EQ(e->UserData(3), reinterpret_cast<intptr_t>(&NoteOld));
    e->SetState0(2);
    e->SetState0(2);
    e->SetState0(0);
    EXPECT_EQ(gOldStates, (std::vector<int>{0, 2, 2}));
    EXPECT_EQ(e->State0(), 0);

    // Slot 3 used for a number afterwards: never called as a callback.
    e->SetUserData(3, 20);
    e->SetState0(1);
    EXPECT_EQ(gOldStates.size(), 3u);
    // Nor is a plain number put there without the callback.
    CCoElement *other = Box(canvas->RootElement(), "other", CiRect(0, 0, 10, 10), 0x101010);
    other->SetUserData(3, 20);
    other->SetState0(1);
    EXPECT_EQ(gOldStates.size(), 3u);
}

TEST_F(ElementHooksTest, PhysicalDeltaGrowsWhatTheElementDrawsAndRepaints)
{
    CCoElement *e = Box(canvas->RootElement(), "e", CiRect(20, 20, 30, 30), 0x0000FF);
    e->SetRenderHook(Record);
    e->SetPhysicalDelta(C2iVector{-3, -2}, C2iVector{4, 5});
    EXPECT_EQ(e->Location(), CiRect(20, 20, 30, 30));
    EXPECT_EQ(e->PhLocation(), CiRect(18, 17, 35, 34));
    canvas->Repaint(nullptr);
    ASSERT_FALSE(gSeen.empty());
    EXPECT_EQ(gSeen[0].area, CiRect(18, 17, 35, 34));
    // The hook may draw left of and above the location, inside the delta.
    EXPECT_EQ(gSeen[0].origin, (C2iVector{20, 20}));
}

TEST_F(ElementHooksTest, ReverseRenderComposesWhatLiesUnderTheOverlayOnlyWhileTheFlagIsRaised)
{
    CElement *root = canvas->RootElement();
    CCoElement *picture = Box(root, "picture", CiRect(10, 10, 50, 70), 0xC00000);
    CCoElement *layer = Box(picture, "layer", CiRect(0, 0, 40, 60), 0x000000, 1);
    layer->SetFillColor(CImVector());
    Box(layer, "text", CiRect(5, 5, 15, 25), 0x00C000);
    auto *overlay = new CImElement("overlay", CiRect(0, 0, 40, 60));
    picture->AddDescendent(overlay, 2);
    overlay->Hide(1);

    // Without the flag reverse mode changes nothing: no picture is made.
    overlay->SetImRendReverse(1);
    overlay->Show(1);
    EXPECT_EQ(overlay->Image(), nullptr);
    overlay->Hide(1);

    root->SetDrawingFlag(1);
    overlay->Show(1);
    overlay->Hide(1);
    root->SetDrawingFlag(0);
    overlay->SetImRendReverse(0);

    CImage *taken = overlay->Image();
    ASSERT_NE(taken, nullptr);
    ASSERT_EQ(taken->Width(), 60);
    ASSERT_EQ(taken->Height(), 40);
    EXPECT_EQ(uitest::Rgb(taken->At(0, 0)), 0xC00000u);     // the picture
    EXPECT_EQ(uitest::Rgb(taken->At(10, 8)), 0x00C000u);    // the text element in its layer
    EXPECT_EQ(uitest::Rgb(taken->At(59, 39)), 0xC00000u);
    // Hiding gave the area back; shown normally the overlay now draws what it took.
    EXPECT_EQ(Back(20, 18), 0x00C000u);
    EXPECT_EQ(Back(40, 40), 0xC00000u);
}

}  // namespace
