// An element with hundreds of children draws through its grid and the opaque-cover mask: the picture must
// be the plain walk's, pixel for pixel, after moves, new priorities, removals and in any repainted area.
#include "UiFixtures.h"

#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CChildIndex.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CImElement.h"

#include <memory>
#include <random>
#include <vector>

namespace {

// Fills one element with 600 random children and checks that drawing with shortcuts gives the same
// pixels as the plain walk. Each comparison paints one area twice on the same canvas, with
// CChildIndex shortcuts off and then on, and counts differing pixels over the whole back buffer.
// The comparisons are repeated after the tree is built, restacked, thinned and refilled, and
// resized. Tree and areas draw from one generator with a fixed seed, so adding or reordering a
// Rand call changes everything that follows it.
class ManyChildren : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas = std::make_unique<CCanvas>(CiRect(0, 0, 320, 420));
        canvas->Show(1);
        surface = new CCoElement("surface", CiRect(10, 10, 310, 410));
        canvas->RootElement()->AddDescendent(surface, 0);
        for (int i = 0; i < 600; ++i) Make(i);
    }
    // The switch is static and outlives the fixture, so it is put back on for whatever test runs
    // next.
    void TearDown() override { CChildIndex::SetShortcuts(true); }
    int32_t Rand(int32_t n) { return int32_t(rng() % uint32_t(n)); }
    void Make(int i)
    {
        CiRect r;
        // Left runs from -10 to 409 and top from -10 to 309 on a surface 400 wide and 300 high, so
        // some children stick out past its edges.
        r.left = Rand(420) - 10, r.top = Rand(320) - 10;
        r.right = r.left + 4 + Rand(40), r.bottom = r.top + 4 + Rand(30);
        // Only 50 priorities for 600 children give many ties, so the order among equals is tested
        // too.
        long priority = Rand(50);
        if (i % 7 == 0) {
            auto *box = new CCoElement("box", r);
            box->SetFillColor(CImVector(255, uint8_t(Rand(256)), uint8_t(Rand(256)), 40));
            surface->AddDescendent(box, priority);
            return;
        }
        auto *im = new CImElement("im", r);
        auto *pic = new CImage(3 + Rand(30), 3 + Rand(30));
        for (int32_t y = 0; y < pic->Height(); ++y)
            for (int32_t x = 0; x < pic->Width(); ++x)
                pic->At(x, y) = (uint32_t(Rand(256)) << 24) | uint32_t(rng() & 0xFFFFFF);
        // The pixels carry random alpha either way; the flag is set for multiples of 5, which
        // mixes pictures with and without it.
        pic->usesAlpha = i % 5 == 0;
        im->SetImage(pic, 0, 0, 1, 1, 0);
        if (i % 2) {
            im->SetImFitH(1, 0);
            im->SetImFitV(1, 0);
        }
        if (i % 3 == 0) {
            CShadowData s{1 + Rand(3), 1 + Rand(3), Rand(4), 0.6f, {}};
            im->SetImShadowData(s, 0);
            im->ResetImShadow();
            im->SetImGlowData(CGlowData{uint32_t(1 + Rand(3)), 0xFFF0A040u}, 0);
            im->ResetImGlow();
        }
        if (i % 11 == 0) im->SetImOpacity(0.5f, 0);
        if (i % 4 == 0) im->SetState0(1, 0);
        surface->AddDescendent(im, priority);
        if (i % 13 == 0) {
            auto *mark = new CCoElement("mark", CiRect(1, 1, 4, 4));
            mark->SetFillColor(CImVector(255, 250, 250, 250));
            im->AddDescendent(mark, 0);
        }
    }
    // The canvas painted over the area both ways.
    void Compare(const CiRect &area, const char *when)
    {
        CChildIndex::SetShortcuts(false);
        canvas->PaintArea(area);
        // Has to be a copy, because the second paint writes over the same back buffer.
        std::vector<uint32_t> plain(canvas->BackBuffer().Pixels(), canvas->BackBuffer().Pixels() + 320 * 420);
        CChildIndex::SetShortcuts(true);
        canvas->PaintArea(area);
        const uint32_t *fast = canvas->BackBuffer().Pixels();
        int differ = 0;
        for (size_t i = 0; i < plain.size(); ++i) differ += plain[i] != fast[i];
        EXPECT_EQ(differ, 0) << when << " " << area.left << "," << area.top << " " << area.Width() << "x" << area.Height();
    }
    void Areas(const char *when)
    {
        Compare(CiRect(0, 0, 320, 420), when);
        for (int k = 0; k < 40; ++k) {
            int32_t x = Rand(400), y = Rand(300);
            // Areas are 1 to 60 pixels a side and may start at x 399 or y 299, so some run past
            // the 420 x 320 canvas.
            Compare(CiRect(y, x, y + 1 + Rand(60), x + 1 + Rand(60)), when);
        }
    }

    std::mt19937 rng{20251227};
    std::unique_ptr<CCanvas> canvas;
    CElement *surface = nullptr;
};

TEST_F(ManyChildren, TheGridAndTheMaskDrawWhatThePlainWalkDraws)
{
    Areas("built");
    std::vector<CElement *> kids = surface->Children();
    for (int k = 0; k < 150; ++k) {
        CElement *e = kids[size_t(Rand(int32_t(kids.size())))];
        e->OffsetLocation(Rand(81) - 40, Rand(61) - 30, 0);
        kids[size_t(Rand(int32_t(kids.size())))]->SetPriority(Rand(60), 0);
    }
    Areas("moved and restacked");
    for (int k = 0; k < 100; ++k) {
        // The list is read again each round, as the one from the round before still holds the
        // destroyed child.
        kids = surface->Children();
        surface->DestroyDescendent(kids[size_t(Rand(int32_t(kids.size())))], 1);
    }
    for (int i = 0; i < 50; ++i) Make(i);
    Areas("removed and added");
    surface->SetLocation(CiRect(0, 0, 320, 420), 0);
    Areas("resized");
}

}  // namespace
