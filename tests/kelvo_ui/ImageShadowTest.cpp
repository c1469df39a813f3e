// Image elements draw their own shadow and glow inside their rectangle, keep a margin round the picture
// for them, and a redraw at once presents only the element's rectangle.
#include "UiFixtures.h"

#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CImElement.h"

#include <memory>

namespace {

class ImageShadow : public ::testing::Test {
protected:
    void SetUp() override
    {
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        canvas = std::make_unique<CCanvas>(CiRect(0, 0, 100, 100), 1, 0x80000000, 0x3fffffff);
        canvas->SetColour(CImVector(255, 255, 255, 255));
        canvas->Show(1);
        im = new CImElement("pebble", CiRect(10, 10, 30, 30));
        auto *red = new CImage(20, 10);
        red->SetIVs(CImVector(255, 255, 0, 0));
        im->SetImage(red, 0, 0, 1, 1, 0);
        canvas->RootElement()->AddDescendent(im, 0);
    }
    void TearDown() override
    {
        canvas.reset();
        KelvoSysTerminate_(0);
    }
    uint32_t At(int32_t x, int32_t y) { return uitest::Rgb(canvas->BackBuffer().At(x, y)); }
    void Shade(int32_t dx, int32_t dy, int32_t softness, float opacity)
    {
        CShadowData s;
        s.offsetX = dx, s.offsetY = dy, s.softness = softness, s.opacity = opacity;
        im->SetImShadowData(s, 0);
        im->ResetImShadow();
    }

    std::unique_ptr<CCanvas> canvas;
    CImElement *im = nullptr;
};

TEST_F(ImageShadow, TheMarginHoldsTheShadowAndGlowAndTheElementFitsAroundThem)
{
    // Data alone changes nothing: the element draws by it once it is reset.
    CShadowData s;
    s.offsetX = 2, s.offsetY = 3, s.softness = 2, s.opacity = 1.0f;
    im->SetImShadowData(s, 0);
    EXPECT_EQ(im->ImMargin(), CiRect());
    im->ResetImShadow();
    // Half the soft edge (1) beyond the offset: 0 above and left, 4 below, 3 right.
    EXPECT_EQ(im->ImMargin(), CiRect(0, 0, 4, 3));
    im->SetImGlowData(CGlowData{2, 0xFF00FF00u}, 0);
    im->ResetImGlow();
    EXPECT_EQ(im->ImMargin(), CiRect(2, 2, 4, 3));
    im->ResizeAroundIm(1, 0, 1, C2iVector{}, C2iVector{});
    EXPECT_EQ(im->Location(), CiRect(10, 10, 10 + 2 + 10 + 4, 10 + 2 + 20 + 3));
    EXPECT_EQ(im->PictureArea(), CiRect(2, 2, 12, 22));
    // Opacity is asked of the picture where it is drawn.
    EXPECT_FALSE(im->TestOpacity(C2iVector{1, 1}, 1));
    EXPECT_TRUE(im->TestOpacity(C2iVector{2, 2}, 1));
}

TEST_F(ImageShadow, TheShadowDarkensBelowAndRightAndTheGlowShowsOnlyWhileSelected)
{
    Shade(2, 3, 0, 1.0f);
    im->SetImGlowData(CGlowData{2, 0xFF00FF00u}, 0);
    im->ResetImGlow();
    im->ResizeAroundIm(1, 0, 1, C2iVector{}, C2iVector{});
    canvas->Repaint(nullptr);
    // Picture at (12, 12)-(32, 22): red inside; the shadow's own strip right of and below it is black.
    EXPECT_EQ(At(12, 12), 0xFF0000u);
    EXPECT_EQ(At(33, 20), 0x000000u);
    EXPECT_EQ(At(20, 23), 0x000000u);
    // Above the picture there is no shadow, and no glow while not selected.
    EXPECT_EQ(At(20, 11), 0xFFFFFFu);
    im->SetState0(1, 1);
    // One pixel out of a 2-pixel glow: three quarters green.
    EXPECT_EQ(At(20, 11), 0x40FF40u);
    im->SetState0(0, 1);
    EXPECT_EQ(At(20, 11), 0xFFFFFFu);
}

TEST_F(ImageShadow, AFittedPictureFillsTheRectangleLessTheMargin)
{
    im->SetImFitH(1, 0);
    im->SetImFitV(1, 0);
    Shade(0, 4, 0, 0.5f);
    canvas->Repaint(nullptr);
    // Element (10, 10)-(30, 30): picture stretched over (10, 10)-(30, 26), half-dark shadow strip below.
    EXPECT_EQ(At(29, 25), 0xFF0000u);
    EXPECT_EQ(At(20, 27), 0x7F7F7Fu);
    EXPECT_EQ(im->PictureArea(), CiRect(0, 0, 16, 20));
}

TEST_F(ImageShadow, ARedrawAtOncePresentsOnlyTheElement)
{
    COffscreenBackend &off = *COffscreenBackend::Running();
    uint64_t before = off.PresentCount();
    im->Invalidated(1);
    EXPECT_EQ(off.PresentCount(), before + 1);
    EXPECT_EQ(off.LastPresentedArea(), CiRect(10, 10, 30, 30));
    im->SetState0(1, 1);
    EXPECT_EQ(off.LastPresentedArea(), CiRect(10, 10, 30, 30));
}

}  // namespace
