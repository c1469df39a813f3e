// A transition's output aimed at the screen picture where the page is shown: when it may be, what a frame
// drawn there looks like once presented, and the way back to the page picture.
#include "UiFixtures.h"

#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/gfx/PixelRows.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CScreen.h"
#include "kelvo/ui/CScreenOutput.h"

#include <memory>
#include <vector>

namespace {

constexpr int32_t kW = 40, kH = 30;
// The canvas's place on the desktop and the page's on the canvas.
const CiRect kCanvas(50, 60, 150, 140);
constexpr C2iVector kAt{7, 5};

void Ramp(CImage &p, uint32_t salt)
{
    for (int32_t y = 0; y < p.Height(); ++y)
        for (int32_t x = 0; x < p.Width(); ++x) p.At(x, y) = 0xFF000000u | (uint32_t(x * 6) << 16) | (uint32_t(y * 8) << 8) | salt;
}

class ScreenOutput : public ::testing::Test {
public:
    void SetUp() override
    {
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        canvas = std::make_unique<CCanvas>(kCanvas);
        canvas->Show(1);
        page.SetIVs(CImVector(255, 9, 9, 9));
        from.SetIVs(CImVector(255, 0, 0, 0));
        to.SetIVs(CImVector(255, 255, 255, 255));
    }
    void TearDown() override
    {
        other.reset();
        canvas.reset();
        KelvoSysTerminate_(0);
    }
    uint32_t *PlaceOnScreen()
    {
        const CiRect desk = CScreen::Get().Desktop();
        return &CScreen::Get().Picture().At(kCanvas.left + kAt.x - desk.left, kCanvas.top + kAt.y - desk.top);
    }
    void Over(const CiRect &rect, bool shown)
    {
        other = std::make_unique<CCanvas>(rect);
        if (shown) other->Show(1);
    }

    std::unique_ptr<CCanvas> canvas, other;
    CImage page{kW, kH}, from{kW, kH}, to{kW, kH};
    CScreenOutput output;
};

TEST_F(ScreenOutput, OnTheScreenOnlyWhereThePageIsWholeInSightAndAllowed)
{
    struct Case {
        const char *what;
        void (*setup)(ScreenOutput &, bool &allowed, C2iVector &at);
        bool onScreen;
    };
    const Case cases[] = {
        {"allowed, whole, nothing above", [](ScreenOutput &, bool &, C2iVector &) {}, true},
        {"not allowed", [](ScreenOutput &, bool &allowed, C2iVector &) { allowed = false; }, false},
        {"canvas hidden", [](ScreenOutput &t, bool &, C2iVector &) { t.canvas->Hide(); }, false},
        {"screen held", [](ScreenOutput &t, bool &, C2iVector &) { t.canvas->RootElement()->SetScreenHold(1); }, false},
        {"page past the canvas's right edge", [](ScreenOutput &, bool &, C2iVector &at) { at.x = 50; }, false},
        {"page above the canvas's top", [](ScreenOutput &, bool &, C2iVector &at) { at.y = -1; }, false},
        {"a shown canvas above over a corner",
         [](ScreenOutput &t, bool &, C2iVector &) { t.Over(CiRect(80, 100, 90, 110), true); }, false},
        {"a shown canvas above, beside the page",
         [](ScreenOutput &t, bool &, C2iVector &) { t.Over(CiRect(0, 0, 40, 40), true); }, true},
        {"a hidden canvas above over the page",
         [](ScreenOutput &t, bool &, C2iVector &) { t.Over(CiRect(50, 60, 150, 140), false); }, true},
        {"a shown canvas below",
         [](ScreenOutput &t, bool &, C2iVector &) {
             t.Over(CiRect(0, 0, 600, 800), true);
             t.canvas->ToFront();
         },
         true},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        bool allowed = true;
        C2iVector at = kAt;
        c.setup(*this, allowed, at);
        output.Aim(page, from, to, canvas->DrawingDest(), at, allowed);
        EXPECT_EQ(output.OnScreen(), c.onScreen) << c.what;
        CImage &view = output.Picture();
        EXPECT_EQ(view.Width(), kW) << c.what;
        EXPECT_EQ(view.Height(), kH) << c.what;
        if (c.onScreen) {
            EXPECT_EQ(&view.At(0, 0), PlaceOnScreen()) << c.what;
            EXPECT_EQ(view.Stride(), CScreen::Get().Picture().Stride()) << c.what;
        } else {
            EXPECT_EQ(&view.At(0, 0), &page.At(0, 0)) << c.what;
        }
        EXPECT_EQ(output.From(), &from) << c.what;
        EXPECT_EQ(output.To(), &to) << c.what;
    }
}

TEST_F(ScreenOutput, AFrameDrawnOnTheScreenIsPresentedAsItStandsAndMatchesThePagesWay)
{
    // Decoded pictures leave the alpha byte 0; the screen's is 255 whichever way the frame goes.
    Ramp(from, 0x11);
    Ramp(to, 0xEE);
    from.SetIVsA(0);
    to.At(5, 5) &= 0x00FFFFFFu;
    const CImage fromBefore = from, toBefore = to;
    auto blend = [&](CImage &out) {
        for (int32_t y = 0; y < kH; ++y)
            PixelRows::Blend(output.From()->Row(y), output.To()->Row(y), out.Row(y), size_t(kW), 100);
    };
    auto frame = [] {
        const CImage &p = CScreen::Get().Picture();
        return std::vector<uint32_t>(p.Pixels(), p.Pixels() + size_t(p.Stride()) * size_t(p.Height()));
    };
    const CiRect all(0, 0, kH, kW);
    CiRect dst = all;
    dst.Offset(kAt.x, kAt.y);

    // The page's way: drawn into the page picture, then copied.
    output.Aim(page, from, to, canvas->DrawingDest(), kAt, false);
    blend(output.Picture());
    BlitToScreen(canvas->DrawingDest(), output.Picture(), all, dst);
    const std::vector<uint32_t> byPage = frame();

    // The screen's way, from the same screen as before: the same frame, the page picture not written,
    // the two pictures read through opaque copies and left as they were.
    canvas->Repaint(nullptr);
    page.SetIVs(CImVector(255, 9, 9, 9));
    const CImage pageBefore = page;
    output.Aim(page, from, to, canvas->DrawingDest(), kAt, true);
    ASSERT_TRUE(output.OnScreen());
    ASSERT_NE(output.From(), &from);
    ASSERT_NE(output.To(), &to);
    EXPECT_TRUE(output.From()->IsOpaque());
    EXPECT_TRUE(output.To()->IsOpaque());
    blend(output.Picture());
    const uint64_t presents = CScreen::Get().PresentCount();
    BlitToScreen(canvas->DrawingDest(), output.Picture(), all, dst);
    EXPECT_EQ(CScreen::Get().PresentCount(), presents + 1);
    EXPECT_TRUE(frame() == byPage);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            ASSERT_EQ(page.At(x, y), pageBefore.At(x, y)) << x << "," << y;
            ASSERT_EQ(from.At(x, y), fromBefore.At(x, y)) << x << "," << y;
            ASSERT_EQ(to.At(x, y), toBefore.At(x, y)) << x << "," << y;
        }
    auto *offscreen = static_cast<COffscreenBackend *>(CBackend::Get());
    EXPECT_EQ(offscreen->LastFrame(), CScreen::Get().Picture().Pixels());

    // Shown as it stands: nothing is copied over it, so even an alpha of 0 stays where a copy makes 255.
    output.Picture().At(3, 2) = 0x00123456u;
    BlitToScreen(canvas->DrawingDest(), output.Picture(), all, dst);
    EXPECT_EQ(PlaceOnScreen()[2 * CScreen::Get().Picture().Stride() + 3], 0x00123456u);

    // Opaque pictures are read as they are.
    from.SetIVsA(255);
    to.SetIVsA(255);
    output.Aim(page, from, to, canvas->DrawingDest(), kAt, true);
    ASSERT_TRUE(output.OnScreen());
    EXPECT_EQ(output.From(), &from);
    EXPECT_EQ(output.To(), &to);
}

TEST_F(ScreenOutput, BackToThePageForGoodOnceThePlaceIsLostOrNotAllowed)
{
    output.Aim(page, from, to, canvas->DrawingDest(), kAt, true);
    output.Recheck(true);
    ASSERT_TRUE(output.OnScreen());
    // A canvas comes up over the page: the rest of the transition goes to the page picture.
    Over(CiRect(60, 70, 70, 80), true);
    output.Recheck(true);
    EXPECT_FALSE(output.OnScreen());
    EXPECT_EQ(&output.Picture().At(0, 0), &page.At(0, 0));
    EXPECT_EQ(output.Picture().Stride(), kW);
    other->Hide();
    output.Recheck(true);
    EXPECT_FALSE(output.OnScreen());

    // A dialog (not allowed any more) and a hidden canvas end it alike.
    output.Aim(page, from, to, canvas->DrawingDest(), kAt, true);
    ASSERT_TRUE(output.OnScreen());
    output.Recheck(false);
    EXPECT_FALSE(output.OnScreen());
    output.Aim(page, from, to, canvas->DrawingDest(), kAt, true);
    canvas->Hide();
    output.Recheck(true);
    EXPECT_FALSE(output.OnScreen());
}

TEST(ScreenBlit, AViewWithRowsApartIsCopiedRowByRow)
{
    KelvoSysTerminate_(0);
    CBackend::Start(CBackend::Type::Offscreen);
    {
        CCanvas canvas(CiRect(0, 0, 50, 50));
        canvas.Show(1);
        CImage whole(20, 10), view;
        Ramp(whole, 0x40);
        ASSERT_TRUE(view.View(&whole.At(5, 3), 6, 4, whole.Stride()));
        BlitToScreen(canvas.DrawingDest(), view, CiRect(0, 0, 4, 6), CiRect(10, 10, 14, 16));
        const CImage &screen = CScreen::Get().Picture();
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(screen.At(10 + x, 10 + y), whole.At(5 + x, 3 + y)) << x << "," << y;
    }
    KelvoSysTerminate_(0);
}

}  // namespace
