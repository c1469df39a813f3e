// The framework's element drag: the press rule on a drag source's children, the drag that follows the
// pointer, the record drop handlers see at the start and at the drop, and an untaken drop.
#include "UiFixtures.h"

#include "kelvo/backend/BackendEvent.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CUiRouter.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// One call of a drop handler. The record is copied, because the tests examine it after the drag
// has ended.
struct Seen {
    std::string who;
    int32_t phase;
    C2iVector point;
    CDragRecord record;
};
// Handlers and selection callbacks are plain functions without captures, so they report through
// these globals, which SetUp clears for each test.
std::vector<Seen> gDrops;
std::vector<std::string> gSelection;
CElement *gTaker = nullptr;

// Logs each call at any phase, but takes the drop only for gTaker and only at the drop phase.
// Writing the target to *drop is what marks it as taken; the return value is 0 either way.
long Record(CElement *target, CElement **drop, C2iVector point, CDragRecord &record)
{
    gDrops.push_back({target->Name(), record.phase, point, record});
    if (target == gTaker && record.phase == CDragRecord::kPhaseDrop) *drop = target;
    return 0;
}

// Clears the children one by one without logging their names, so the log shows a single "none" for
// each call.
void SelectNone(CElement *container)
{
    gSelection.push_back("none");
    for (CElement *c : container->Children()) c->SetState0(0, 1);
}

void Select(CElement *, CElement *child)
{
    gSelection.push_back(child->Name());
    child->SetState0(1, 1);
}

const CDragSource kSource{CDragRecord::kPebbleKind, 2, SelectNone, Select};

class ElementDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        gDrops.clear();
        gSelection.clear();
        gTaker = nullptr;
        canvas = std::make_unique<CCanvas>(CiRect(0, 0, 200, 300));
        canvas->Show(1);
        room = new CCoElement("room", CiRect(0, 0, 200, 300));
        // CiRect takes top, left, bottom, right, while C2iVector takes x, y. The surface is
        // therefore the left 200 columns of a room 300 wide and 200 high, and "other" is the strip
        // to its right, from x 200 to 300.
        surface = new CCoElement("surface", CiRect(0, 0, 200, 200));
        other = new CCoElement("other", CiRect(0, 200, 200, 300));
        canvas->RootElement()->AddDescendent(room, 0);
        room->AddDescendent(surface, 0);
        room->AddDescendent(other, 1);
        surface->SetDragSource(&kSource);
        a = Child("a", CiRect(10, 10, 30, 40));
        b = Child("b", CiRect(60, 60, 80, 90));
        // b sits by its positioner, as pebbles do.
        CPositioner p;
        // The position is a fraction of the parent's size: 0.3 of 200 is 60, which gives the same
        // corner as the rectangle b was made with.
        p.relPos = C2Vector{0.3f, 0.3f};
        b->SetPositioner(p);
        b->SetLocation(C2iVector{0, 0}, 0);
        room->SetDropHandler(Record);
        other->SetDropHandler(Record);
        // a starts out selected, so the tests can tell a press on the selection from a press
        // outside it.
        a->SetState0(1, 0);
    }
    CElement *Child(const char *name, const CiRect &r)
    {
        auto *e = new CCoElement(name, r);
        surface->AddDescendent(e, 0);
        return e;
    }
    void Pointer(BackendEvent::Kind kind, int32_t x, int32_t y)
    {
        BackendEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.button = 1;
        CUiRouter::Get().DeliverPointer(e);
    }
    // Goes by way of the midpoint, so a drag has to start on one move and follow another. The
    // points are in canvas co-ordinates.
    void Drag(C2iVector from, C2iVector to)
    {
        Pointer(BackendEvent::Kind::ButtonDown, from.x, from.y);
        Pointer(BackendEvent::Kind::PointerMove, (from.x + to.x) / 2, (from.y + to.y) / 2);
        Pointer(BackendEvent::Kind::PointerMove, to.x, to.y);
        Pointer(BackendEvent::Kind::ButtonUp, to.x, to.y);
    }

    std::unique_ptr<CCanvas> canvas;
    CElement *room = nullptr, *surface = nullptr, *other = nullptr, *a = nullptr, *b = nullptr;
};

TEST_F(ElementDrag, APressOnAnUnselectedChildSelectsOnlyItThroughTheSourceAndItLandsWhereDropped)
{
    ASSERT_EQ(b->Location(), CiRect(60, 60, 80, 90));
    Drag(C2iVector{70, 65}, C2iVector{120, 105});
    // The order matters: clearing after selecting would drop b as well.
    EXPECT_EQ(gSelection, (std::vector<std::string>{"none", "b"}));
    EXPECT_EQ(a->State0(), 0);
    EXPECT_EQ(b->State0(), 1);
    // Nobody took the drop: b stays where the pointer left it, through its positioner.
    EXPECT_EQ(b->Location(), CiRect(100, 110, 120, 140));
    // The move is stored as a fraction of the surface's width: 50 of 200 adds 0.25, giving 0.55. A
    // later layout would otherwise put b back at 0.3.
    EXPECT_FLOAT_EQ(b->Positioner()->relPos.x, 0.3f + 50.0f / 200.0f);
    EXPECT_EQ(a->Location(), CiRect(10, 10, 30, 40));

    // The room heard the start at the press point and the drop at the release, in its own co-ordinates.
    ASSERT_EQ(gDrops.size(), 2u);
    EXPECT_EQ(gDrops[0].who, "room");
    EXPECT_EQ(gDrops[0].phase, CDragRecord::kPhaseStart);
    EXPECT_EQ(gDrops[0].point, (C2iVector{70, 65}));
    EXPECT_EQ(gDrops[1].phase, CDragRecord::kPhaseDrop);
    EXPECT_EQ(gDrops[1].point, (C2iVector{120, 105}));
    const CDragRecord &r = gDrops[1].record;
    EXPECT_EQ(r.kind, 0x70656262u);
    EXPECT_EQ(r.subtype, 2);
    EXPECT_EQ(r.source, surface);
    EXPECT_EQ(r.further, 1);
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].element, b);
    EXPECT_EQ(r.items[0].startParent, surface);
}

TEST_F(ElementDrag, APressOnASelectedChildDragsTheWholeSelectionAndTheTopmostTakerEndsTheDrop)
{
    b->SetState0(1, 0);
    gTaker = other;
    Drag(C2iVector{20, 15}, C2iVector{220, 55});
    // Neither callback may run, because clearing the selection at the press would leave only a to
    // drag.
    EXPECT_TRUE(gSelection.empty());
    // Both elements move by the same 200 right and 40 down, so they keep their places relative to
    // each other.
    EXPECT_EQ(a->Location(), CiRect(50, 210, 70, 240));
    EXPECT_EQ(b->Location(), CiRect(100, 260, 120, 290));
    // "other" lies above the room and took the drop: the room is not asked at phase 2.
    ASSERT_EQ(gDrops.size(), 2u);
    EXPECT_EQ(gDrops[1].who, "other");
    // The release at x 220 is 20 in "other", whose left edge is at 200. Each handler gets the
    // point in its own target's co-ordinates.
    EXPECT_EQ(gDrops[1].point, (C2iVector{20, 55}));
    EXPECT_EQ(gDrops[1].record.items.size(), 2u);
}

TEST_F(ElementDrag, AClickOrASmallMoveOnlySelects)
{
    // Two pixels are still a click and three start a drag. Once started, the whole distance
    // counts, so a moves by 3 and not by what exceeds the limit.
    struct { int32_t dx; bool moves; } cases[] = {{0, false}, {2, false}, {3, true}};
    for (const auto &c : cases) {
        gDrops.clear();
        // Read afresh for each case, since an earlier case may have moved a.
        CiRect before = a->Location();
        Pointer(BackendEvent::Kind::ButtonDown, 20, 15);
        Pointer(BackendEvent::Kind::PointerMove, 20 + c.dx, 15);
        Pointer(BackendEvent::Kind::ButtonUp, 20 + c.dx, 15);
        EXPECT_EQ(a->State0(), 1) << c.dx;
        EXPECT_EQ(gDrops.empty(), !c.moves) << c.dx;
        EXPECT_EQ(a->Location().left - before.left, c.moves ? c.dx : 0) << c.dx;
    }
}

TEST_F(ElementDrag, AChildWhoseHandlerTakesThePressIsNotDragged)
{
    // Setting *taken claims the press for the child, and the drag source's press rule is then not
    // applied. The pointer travels 100 each way, so distance is not what prevents the drag.
    a->SetButtonHandler([](CElement *e, CElement **taken, C2iVector, const CPlatformEvent &) -> long {
        *taken = e;
        return 0;
    });
    Drag(C2iVector{20, 15}, C2iVector{120, 115});
    EXPECT_EQ(a->Location(), CiRect(10, 10, 30, 40));
    EXPECT_TRUE(gDrops.empty());
    EXPECT_FALSE(CUiRouter::Get().Dragging());
}

}  // namespace
