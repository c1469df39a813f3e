// Pebbles dragged on the surface and dropped onto the desktop from another container.
#include "pebble_fixture.h"

#include "kelvo/backend/BackendEvent.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CUiRouter.h"

using namespace pebbletest;

namespace {

class PebbleDrop : public PebbleTest {
protected:
    void Pointer(BackendEvent::Kind kind, int32_t x, int32_t y)
    {
        BackendEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.button = 1;
        CUiRouter::Get().DeliverPointer(e);
    }
    static long DesktopDrop(CElement *target, CElement **drop, C2iVector point, CDragRecord &record)
    {
        return Desktop()->HandleDrop(target, drop, point, record);
    }
};

TEST_F(PebbleDrop, ADraggedPebbleLandsWhereItWasDroppedAndOnlyItIsSelected)
{
    CImElement *a = Pebble(100, 100), *b = Pebble(100, 100);
    Place(a, 100, 100, 32, 32);
    Place(b, 300, 200, 32, 32);
    ops->SetPebbleSelected(a, 1);
    ASSERT_EQ(Selected(), 1);
    // Surface at (0, 0) of the canvas: press in b's picture, move, release.
    Pointer(BackendEvent::Kind::ButtonDown, 310, 210);
    Pointer(BackendEvent::Kind::PointerMove, 350, 260);
    Pointer(BackendEvent::Kind::PointerMove, 410, 290);
    Pointer(BackendEvent::Kind::ButtonUp, 410, 290);
    EXPECT_EQ(b->Location(), CiRect(280, 400, 312, 432));
    EXPECT_EQ(a->Location(), CiRect(100, 100, 132, 132));
    EXPECT_EQ(a->State0(), 0);
    EXPECT_EQ(b->State0(), 1);
    EXPECT_EQ(Selected(), 1);
    // Its stored placement follows it.
    CPebbleInfo *info = GetPebbleInfo(b);
    info->CapturePlacement();
    EXPECT_FLOAT_EQ(info->placement.x, 400.0f / 640.0f);
}

TEST_F(PebbleDrop, APebbleFromAnotherContainerIsAdoptedWithItsCornerOnTheSurface)
{
    auto *shelf = new CCoElement("shelf", CiRect(500, 100, 560, 700));
    canvas->RootElement()->AddDescendent(shelf, 1);
    surface->SetDropHandler(DesktopDrop);
    CImElement *p = Pebble(100, 50);
    CPebbleInfo *info = GetPebbleInfo(p);
    surface->DestroyDescendent(p, 0, 0);
    // On the shelf at (650, 520) of the canvas: right of the 640-pixel surface and below its 480.
    p->ClearPositioner();
    p->SetLocation(CiRect(20, 550, 36, 582), 0);
    shelf->AddDescendent(p, 0);
    CDragRecord record;
    record.kind = CDragRecord::kPebbleKind;
    record.subtype = 2;
    record.items.push_back(CDragItem{p, shelf, 0});
    record.further = 1;

    // Phase 0 captures the placements of the dragged pebbles.
    info->placement = CPebbleRect();
    record.phase = CDragRecord::kPhaseStart;
    CElement *taken = nullptr;
    EXPECT_EQ(Desktop()->HandleDrop(surface, &taken, C2iVector{10, 10}, record), 0);
    EXPECT_EQ(taken, nullptr);
    EXPECT_EQ(info->placement.width, 0.0f);

    // A drop on the right edge (exclusive) adopts nothing.
    record.phase = CDragRecord::kPhaseDrop;
    EXPECT_EQ(Desktop()->HandleDrop(surface, &taken, C2iVector{640, 100}, record), 0);
    EXPECT_EQ(taken, nullptr);
    EXPECT_EQ(p->Parent(), shelf);

    EXPECT_EQ(Desktop()->HandleDrop(surface, &taken, C2iVector{639, 479}, record), 0);
    EXPECT_EQ(taken, surface);
    ASSERT_EQ(p->Parent(), surface);
    // The corner held on the surface's edge; the pebble may hang over it. Its size comes from its base.
    EXPECT_EQ(p->Location().left, 640);
    EXPECT_EQ(p->Location().top, 480);
    EXPECT_EQ(p->Location().Width(), info->baseWidth);
    EXPECT_EQ(surface->Children().back(), p);
    // An item whose parent changed since the drag began is left alone.
    record.items[0].startParent = shelf;
    EXPECT_EQ(Desktop()->AdoptDropped(record.items, 0), 0);
    EXPECT_EQ(p->Parent(), surface);
}

TEST_F(PebbleDrop, ClampingHoldsARectangleInsideAndCutsOneTooWide)
{
    struct { CiRect r, want; } cases[] = {
        {CiRect(-10, -20, 10, 0), CiRect(0, 0, 20, 20)},
        {CiRect(470, 630, 490, 650), CiRect(460, 620, 480, 640)},
        {CiRect(100, -50, 120, 700), CiRect(100, 0, 120, 640)},
        {CiRect(5, 5, 6, 6), CiRect(5, 5, 6, 6)},
    };
    for (const auto &c : cases) {
        CiRect out;
        ClampRectInto(out, c.r, CiRect(0, 0, 480, 640));
        EXPECT_EQ(out, c.want);
    }
}

} // namespace
