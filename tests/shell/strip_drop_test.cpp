// Pebbles dropped on the strips of the running seq room: a pebble drag that ends inside either strip's
// container adds the selected pebbles to the sequence; any other drop changes nothing.
#include "rooms_fixture.h"

#include "collect/CFilmstrip.h"
#include "collect/CInRoom.h"
#include "collect/CNanoFilmstrip.h"
#include "collect/PebbleCreation.h"
#include "engine/studio/CImLinkMgr.h"
#include "kelvo/gfx/CPngFile.h"
#include "kelvo/ui/CDragRecord.h"

#include <vector>

namespace fs = std::filesystem;

namespace {

// Puts two selected pebbles and an open seq room in place for each test and builds the drag
// records. The test hands these straight to a container's drop handler, so no pointer movement is
// played.
class StripDrop : public RoomsFixture {
protected:
    // Two selected picture pebbles on the surface, then the seq room with both strips.
    void SetUp() override
    {
        RoomsFixture::SetUp();
        std::vector<uint32_t> px(40 * 30, 0xFF3060A0u);
        for (const char *name : {"a.png", "b.png"}) {
            const std::string path = (state_ / name).string();
            ASSERT_EQ(SavePng(path, px.data(), 40, 30, 40 * 4), 0);
            CImLink *link = nullptr;
            ASSERT_EQ(GetImLinkMgr()->AcquireOne(link, CFileSp(path)), 0);
            CImElement *pebble = nullptr;
            ASSERT_EQ(CreateImagePebble(pebble, nullptr, link, 0.05f, 1, 1), 0);
            pebble->SetState0(1, 0);
            pebbles.push_back(pebble);
        }
        GoTo(kSeqRoom);
        ASSERT_EQ(CurrentRoom(), kSeqRoom);
        ASSERT_NE(GetFilmstrip(), nullptr);
        ASSERT_NE(NanoFilmstrip(), nullptr);
    }
    CDragRecord Record(uint32_t kind, int32_t phase) const
    {
        CDragRecord record;
        record.kind = kind;
        record.subtype = 2;
        record.phase = phase;
        record.source = InRoomPebbleSurface();
        // Every pebble goes in as an item, so an accepted drop should add pebbles.size() slides,
        // here 2.
        for (CImElement *p : pebbles) record.items.push_back(CDragItem{p, InRoomPebbleSurface(), 0});
        record.further = intptr_t(record.items.size());
        return record;
    }
    // Drops on either strip are measured by this one count, the big strip's included.
    static long Used() { return NanoFilmstrip()->CountUsedSlides(); }

    std::vector<CImElement *> pebbles;
};

} // namespace

TEST_F(StripDrop, OnlyAPebbleDropInsideAStripAddsThePebbles)
{
    struct Row {
        const char *what;
        bool big;
        uint32_t kind;
        int32_t phase;
        bool inside;
        long added;
    };
    // The rows share one running room, so slides added by one row are still there for the next.
    // The first two differ from the accepted "inside the big strip" row in kind or phase alone,
    // the next two in position.
    const Row rows[] = {
        {"another kind of drag on the big strip", true, 0x66696c65, CDragRecord::kPhaseDrop, true, 0},
        {"a pebble drag's start", true, CDragRecord::kPebbleKind, CDragRecord::kPhaseStart, true, 0},
        {"on the big strip's right edge", true, CDragRecord::kPebbleKind, CDragRecord::kPhaseDrop, false, 0},
        {"on the sequence strip's right edge", false, CDragRecord::kPebbleKind, CDragRecord::kPhaseDrop, false, 0},
        {"inside the big strip", true, CDragRecord::kPebbleKind, CDragRecord::kPhaseDrop, true, 2},
        {"inside the sequence strip", false, CDragRecord::kPebbleKind, CDragRecord::kPhaseDrop, true, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        CElement *container = row.big ? GetFilmstrip()->container : NanoFilmstrip()->container;
        ASSERT_NE(container, nullptr);
        ASSERT_NE(container->DropHandler(), nullptr);
        const CiRect r = container->Location();
        // The point is relative to the container's own corner. Columns run from 0 to Width() - 1,
        // so in a strip 100 wide x = 100 is the first column outside, while y = 4 stays near the
        // top: only x puts the drop out.
        const C2iVector at = row.inside ? C2iVector{r.Width() / 2, r.Height() / 2} : C2iVector{r.Width(), 4};
        // Taken afresh for each row, since the fifth row's two slides already count when the sixth
        // starts.
        const long before = Used();
        // A new record per row, so that items marked as taken in one row can't pass for taken in
        // the next.
        CDragRecord record = Record(row.kind, row.phase);
        CElement *taken = nullptr;
        // A refused drop also returns 0; the refusal shows only in taken staying null and the
        // items staying unmarked.
        EXPECT_EQ(container->DropHandler()(container, &taken, at, record), 0);
        EXPECT_EQ(Used(), before + row.added);
        EXPECT_EQ(taken, row.added ? container : nullptr);
        for (const CDragItem &item : record.items) EXPECT_EQ(item.taken != 0, row.added != 0);
    }
}
