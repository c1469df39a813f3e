// Making and placing pebbles: sizes, the single placement's last resort, the scatter placer's choice,
// cluster centres, the import batch's edges, movies that are refused, and restores that fail.
#include "pebble_fixture.h"

#include "collect/PebbleScatter.h"
#include "engine/common/CRandSeed.h"
#include "kelvo/core/CMath.h"

#include "../engine/movies_avi.h"

#include <cmath>

using namespace pebbletest;

namespace {

class PebblePlacement : public PebbleTest {};

float Unit(uint32_t draw) { return MantissaFraction(draw) - 1.0f; }

TEST_F(PebblePlacement, TheLongerSideIsTheSizeTimesTheSurfaceWidth)
{
    // 0.05 of a 640-pixel surface: 32 pixels, the picture's proportions kept.
    // A square picture is 0.05 of the width across and 0.05 x (640 / 480) of the height down: 32 x 32.
    struct { int32_t w, h, wantW, wantH; } cases[] = {{200, 100, 32, 16}, {100, 200, 16, 32}, {150, 150, 32, 32}};
    for (const auto &c : cases) {
        CImElement *p = Pebble(c.w, c.h);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Location().Width(), c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(p->Location().Height(), c.wantH) << c.w << "x" << c.h;
        CPebbleInfo *info = GetPebbleInfo(p);
        EXPECT_EQ(info->baseWidth, p->Location().Width());
        EXPECT_EQ(info->kind, kPebblePicture);
        EXPECT_EQ(info->element, p);
        EXPECT_EQ(info->shadowX, 1);
        EXPECT_EQ(info->shadowY, 2);
        EXPECT_EQ(info->shadowSoftness, 2u);
        EXPECT_EQ(p->callbackOption, 1);
        EXPECT_TRUE(p->Visible());
    }
}

TEST_F(PebblePlacement, ASinglePebbleTakesThe102ndDrawWhenNoneFallsInside)
{
    CImElement *p = nullptr;
    ASSERT_EQ(CreateImagePebbleElement(p, Picture(100, 100), surface), 0);
    surface->AddDescendent(p, 8192);
    // As tall as the surface: the test radius is 0, so no draw is ever inside.
    Place(p, 0, 0, 100, 480);
    CMath::State state = CMath::gs;
    float u = 0, v = 0;
    for (int i = 0; i < 102; ++i) {
        u = Unit(CMath::randomu_(state));
        v = Unit(CMath::randomu_(state));
    }
    ASSERT_EQ(PlacePebble(nullptr, p), 0);
    EXPECT_EQ(CMath::gs, state);
    EXPECT_FLOAT_EQ(p->Positioner()->relPos.x, float(int32_t(std::trunc(v * 640.0f))) / 640.0f);
    EXPECT_FLOAT_EQ(p->Positioner()->relPos.y, float(int32_t(std::trunc(u * 480.0f))) / 480.0f);
    // Centred on the point.
    EXPECT_EQ(p->Positioner()->offset.x, -50.0f);
    EXPECT_EQ(p->Positioner()->offset.y, -240.0f);
    delete GetPebbleInfo(p);
    surface->DestroyDescendent(p, 1);
}

TEST_F(PebblePlacement, TheScatterPlacerKeepsTheBestOf200AndTheEarlierOfEquals)
{
    PebbleScatter scatter;
    scatter.Init(surface);
    ASSERT_TRUE(scatter.IsValid());
    CRandSeed copy = GlobalRandSeed();
    C2Vector first;
    ASSERT_EQ(scatter.PickSpot(first), 0);
    float u = Unit(copy.Step()), v = Unit(copy.Step());
    EXPECT_EQ(first.x, v);
    EXPECT_EQ(first.y, u);

    // The second: of 200 candidates the one farthest from the first spot.
    C2Vector best;
    float bestDistance = -1;
    for (int k = 0; k < PebbleScatter::kCandidates; ++k) {
        float cu = Unit(copy.Step()), cv = Unit(copy.Step());
        float d = std::hypot(cv - first.x, cu - first.y);
        if (d > bestDistance) bestDistance = d, best = C2Vector{cv, cu};
    }
    C2Vector second;
    ASSERT_EQ(scatter.PickSpot(second), 0);
    EXPECT_EQ(second.x, best.x);
    EXPECT_EQ(second.y, best.y);

    // Used spots 10 or more away leave every candidate at the starting distance: the first is kept.
    PebbleScatter far;
    far.Init(surface);
    far.used->Append(C2Vector{100, 100});
    CRandSeed again = GlobalRandSeed();
    float fu = Unit(again.Step()), fv = Unit(again.Step());
    C2Vector tie;
    ASSERT_EQ(far.PickSpot(tie), 0);
    EXPECT_EQ(tie.x, fv);
    EXPECT_EQ(tie.y, fu);
    EXPECT_EQ(far.UsedCount(), 2u);
}

TEST_F(PebblePlacement, AnImportGathersRoundOneCentreAndFromTheSameStateTheCentreIsTheSame)
{
    CRandSeed start = GlobalRandSeed();
    ImportStartFlag = 1;
    CImElement *a = Pebble(100, 80), *b = Pebble(100, 80);
    C2Vector centre = ClusterCentre();
    EXPECT_EQ(ImportStartFlag, 0);
    for (CImElement *p : {a, b}) {
        // Up to 40 pixels each way from the centre.
        EXPECT_LE(std::fabs(p->Positioner()->relPos.x - centre.x), 40.0f / 640.0f + 1e-6f);
        EXPECT_LE(std::fabs(p->Positioner()->relPos.y - centre.y), 40.0f / 480.0f + 1e-6f);
    }
    GlobalRandSeed() = start;
    ImportStartFlag = 1;
    Pebble(100, 80);
    EXPECT_EQ(ClusterCentre().x, centre.x);
    EXPECT_EQ(ClusterCentre().y, centre.y);
}

TEST_F(PebblePlacement, TheBatchMakesNothingWithoutNewLinksAndNothingAtAllPastTheCount)
{
    CImElement *old = Pebble(100, 80);
    ops->SetPebbleSelected(old, 1);
    CImLinkTable *table = GetImLinkTable();
    SetImportMark(uint32_t(table->Count()));
    EXPECT_EQ(CreatePebblesForNewLinks(1), 0);
    EXPECT_EQ(Pebbles().size(), 1u);
    EXPECT_EQ(old->State0(), 0);   // deselected all the same
    ops->SetPebbleSelected(old, 1);
    SetImportMark(uint32_t(table->Count()) + 1);
    EXPECT_EQ(CreatePebblesForNewLinks(1), 0);
    EXPECT_EQ(old->State0(), 1);

    // New links become pebbles, selected through the operations, so the count is theirs.
    SetImportMark(uint32_t(table->Count()));
    Picture(120, 60);
    Picture(60, 120);
    EXPECT_EQ(CreatePebblesForNewLinks(1), 0);
    EXPECT_EQ(Pebbles().size(), 3u);
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(old->State0(), 0);
}

TEST_F(PebblePlacement, MoviesLargerThan640By480AreRefusedWithTheirStringAndEmptyOnesQuietly)
{
    struct { int w, h; long rc; int told; } cases[] = {{640, 480, 0, 0}, {641, 480, 2, 1}, {640, 481, 2, 1}};
    for (const auto &c : cases) {
        CAppl::ClearSaid();
        std::string path = (dir / ("m" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".avi")).string();
        ASSERT_TRUE(movies::WriteAvi(path, AV_CODEC_ID_RAWVIDEO, 2, c.w, c.h));
        CImLink *link = nullptr;
        ASSERT_EQ(GetImLinkMgr()->AcquireOne(link, CFileSp(path)), 0);
        CImElement *p = nullptr;
        EXPECT_EQ(CreateImagePebble(p, surface, link, 0.05f, kPebbleMovie, 1), c.rc) << c.w << "x" << c.h;
        EXPECT_EQ(p != nullptr, c.rc == 0);
        EXPECT_EQ(Said("notify"), c.told) << c.w << "x" << c.h;
        if (c.told) {
            EXPECT_EQ(Told("notify"), AppStringCopy(155));
        }
    }
    // A movie whose size reads as 0 (no such file): refused, nothing said.
    CAppl::ClearSaid();
    CImLink gone;
    gone.SetFileSpec(CFileSp((dir / "gone.avi").string()));
    CImElement *p = nullptr;
    EXPECT_EQ(CreateImagePebble(p, surface, &gone, 0.05f, kPebbleMovie, 1), 2);
    EXPECT_EQ(Said("notify"), 0);
}

TEST_F(PebblePlacement, AFailedRestoreConsumesItsRecordAndLeavesNothingBehind)
{
    CStack stack;
    CPebbleInfo record;
    ASSERT_EQ(record.Write(stack), 0);
    ASSERT_EQ(record.Write(stack), 0);
    const long records = CPebbleInfo::LiveCount();
    const size_t children = surface->Children().size();
    CImLink nothing;
    CImLink gone;
    gone.SetFileSpec(CFileSp((dir / "gone.png").string()));
    struct { CImLink *link; long rc; } cases[] = {{&nothing, -43}, {&gone, -43}};
    size_t left = stack.Size();
    for (const auto &c : cases) {
        CImElement *p = nullptr;
        EXPECT_EQ(RestorePebble(p, surface, c.link, kPebblePicture, stack), c.rc);
        EXPECT_EQ(p, nullptr);
        left -= CPebbleInfo::kRecordBytes;
        EXPECT_EQ(stack.Size(), left);
        EXPECT_EQ(surface->Children().size(), children);
        EXPECT_EQ(CPebbleInfo::LiveCount(), records);
    }
}

} // namespace
