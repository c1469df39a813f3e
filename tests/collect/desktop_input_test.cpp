// Stored desktops that are damaged: cut short at any byte, counts out of range, broken links, kinds and
// scales that cannot be, pictures gone since the last run. The pebbles before the damage stay, nothing is
// freed twice, and missing pictures are told once.
#include "pebble_fixture.h"

#include "kelvo/core/ByteOrder.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace pebbletest;

namespace {

class DesktopInput : public PebbleTest {
protected:
    // The stored bytes of n pebbles, bottom first.
    std::vector<uint8_t> Stored(int n)
    {
        for (int i = 0; i < n; ++i) {
            CImElement *p = Pebble(100 + 20 * i, 80);
            Place(p, 40 + 90 * i, 50, 30, 24);
        }
        CStack s;
        EXPECT_EQ(desktop->Flatten(s), 0);
        desktop->DeleteAll();
        return std::vector<uint8_t>(s.Image(), s.Image() + s.Size());
    }
    long Expand(const std::vector<uint8_t> &bytes)
    {
        CStack s;
        EXPECT_EQ(s.Push(bytes.data(), bytes.size()), 0);
        return desktop->Expand(s);
    }
    // Entry i (0 the first pebble) starts at this offset of the stored bytes: the last pebble is pushed first.
    static size_t EntryAt(int count, int i) { return size_t(count - 1 - i) * kEntry; }
    static constexpr size_t kEntry = 176 + 120 + 608;
    static void SetCount(std::vector<uint8_t> &b, uint32_t n) { WriteBE32(&b[b.size() - 4], n); }
};

TEST_F(DesktopInput, ABlockCutShortAtAnyByteKeepsTheEarlierPebblesAndFailsCleanly)
{
    std::vector<uint8_t> full = Stored(2);
    ASSERT_EQ(full.size(), 2 * kEntry + 4);
    const long records = CPebbleInfo::LiveCount();
    for (size_t cut = 1; cut < full.size(); ++cut) {
        // The stack's bottom lost: the count and the first pebble's entry are there while cut <= kEntry.
        CAppl::ClearSaid();
        long rc = Expand(std::vector<uint8_t>(full.begin() + long(cut), full.end()));
        size_t back = Pebbles().size();
        EXPECT_TRUE(rc == 2 || (rc == 0 && Said("notify") == 1)) << cut << ": " << rc;
        EXPECT_EQ(back, cut <= kEntry ? 1u : 0u) << cut;
        desktop->DeleteAll();
        // The file's end lost: the count is whatever bytes end up on top.
        rc = Expand(std::vector<uint8_t>(full.begin(), full.begin() + long(cut)));
        EXPECT_TRUE(rc == 0 || rc == 2) << cut << ": " << rc;
        EXPECT_LE(Pebbles().size(), 2u) << cut;
        desktop->DeleteAll();
        EXPECT_EQ(CPebbleInfo::LiveCount(), records) << cut;
    }
}

TEST_F(DesktopInput, CountsAboveTenThousandAreRefusedBeforeAnythingIsMade)
{
    std::vector<uint8_t> one = Stored(1);
    struct { uint32_t count; long rc; size_t made; } cases[] = {{10001, 2, 0}, {10000, 2, 1}, {0xFFFFFFFFu, 0, 0}, {0, 0, 0}};
    for (const auto &c : cases) {
        std::vector<uint8_t> b = one;
        SetCount(b, c.count);
        EXPECT_EQ(Expand(b), c.rc) << c.count;
        EXPECT_EQ(Pebbles().size(), c.made) << c.count;
        desktop->DeleteAll();
    }
}

TEST_F(DesktopInput, ABrokenLinkStopsTheReadAndKeepsThePebblesBeforeIt)
{
    std::vector<uint8_t> b = Stored(3);
    // The second pebble's link record: the top 608 bytes of its entry; its path loses its end.
    size_t link = EntryAt(3, 1) + 176 + 120;
    std::memset(&b[link], 'x', 608);
    EXPECT_EQ(Expand(b), 2);
    EXPECT_EQ(Pebbles().size(), 1u);
}

TEST_F(DesktopInput, ImpossibleKindsAndScalesAreMissingPebblesAndTheRestComeBack)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct { uint32_t kind; float scale; } bad[] = {{0, 1}, {3, 1}, {7, 1}, {0xFFFFFFFFu, 1},
                                                    {1, 0}, {1, -1}, {1, nan}, {1, inf}};
    for (const auto &c : bad) {
        CAppl::ClearSaid();
        std::vector<uint8_t> b = Stored(3);
        size_t record = EntryAt(3, 1) + 176;
        WriteLE32(&b[record + 76], c.kind);
        WriteLEFloat(&b[record + 72], c.scale);
        EXPECT_EQ(Expand(b), 0) << c.kind << " " << c.scale;
        EXPECT_EQ(Pebbles().size(), 2u) << c.kind << " " << c.scale;
        EXPECT_EQ(Said("notify"), 1);
        desktop->DeleteAll();
    }
}

TEST_F(DesktopInput, PicturesGoneSinceTheLastRunAreToldOnceWithTheirNumber)
{
    std::vector<uint8_t> b = Stored(4);
    std::vector<std::string> gone;
    for (const auto &e : fs::directory_iterator(dir))
        if (e.path().extension() == ".png" && e.path().filename() != "show.png") gone.push_back(e.path().string());
    std::sort(gone.begin(), gone.end());
    ASSERT_EQ(gone.size(), 4u);
    fs::remove(gone[1]);
    fs::remove(gone[3]);
    CAppl::ClearSaid();
    const long links = long(GetImLinkTable()->Count());
    EXPECT_EQ(Expand(b), 0);
    EXPECT_EQ(Pebbles().size(), 2u);
    ASSERT_EQ(Said("notify"), 1);
    EXPECT_EQ(Told("notify"), AppStringCopy(127) + " 2 " + AppStringCopy(128));
    // The two found links joined the table; the two missing ones were freed.
    EXPECT_EQ(long(GetImLinkTable()->Count()), links + 2);
}

} // namespace
