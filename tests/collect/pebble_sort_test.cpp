// Pebble sorting: the keys of each kind, three-way comparisons of sizes and dates in 64 bits, the
// reverse flag, and the rows the sorted pebbles are laid out in.
#include "pebble_fixture.h"

#include "collect/CSorting.h"
#include "collect/FileKinds.h"
#include "kelvo/ui/CScreen.h"

#include <cmath>
#include <sys/time.h>
#include <unistd.h>

using namespace pebbletest;

namespace {

class PebbleSort : public PebbleTest {
protected:
    // Pebbles on files whose size or last-write time a test sets; the table in surface order.
    std::vector<CImElement *> Named(std::initializer_list<const char *> names)
    {
        std::vector<CImElement *> out;
        for (const char *n : names) {
            CImElement *p = nullptr;
            EXPECT_EQ(CreateImagePebble(p, surface, Picture(60, 40, n), 0.05f, kPebblePicture, 1), 0);
            out.push_back(p);
        }
        return out;
    }
    std::vector<std::string> Sorted(int32_t kind, bool reverse = false)
    {
        CSorting sorting(surface, 0);
        EXPECT_TRUE(sorting.IsValid());
        if (reverse) ToggleSortReverse();
        sorting.SortByKind(kind);
        if (reverse) ToggleSortReverse();
        std::vector<std::string> names;
        for (size_t i = 0; i < sorting.Count(); ++i)
            names.push_back(GetPebbleInfo((*sorting.Entries())[i])->link->ImageName());
        return names;
    }
    std::string Path(const char *name) { return (dir / name).string(); }
    void SetTime(const char *name, time_t seconds)
    {
        struct timeval t[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimes(Path(name).c_str(), t), 0);
    }
};

TEST_F(PebbleSort, HeightAndWidthKeysFitThePictureIntoA100Box)
{
    struct { int32_t w, h, height, width; } cases[] = {{400, 100, 25, 100}, {100, 400, 100, 25}, {0, 0, 0, 0},
                                                       {0, 50, 0, 0}, {300, 300, 100, 100}};
    for (const auto &c : cases) {
        EXPECT_EQ(HeightKey(C2iVector{c.w, c.h}), c.height) << c.w << "x" << c.h;
        EXPECT_EQ(WidthKey(C2iVector{c.w, c.h}), c.width) << c.w << "x" << c.h;
    }
}

TEST_F(PebbleSort, SizesAndDatesCompareIn64BitsAndTheReverseFlagTurnsThemRound)
{
    Named({"big.png", "small.png", "mid.png"});
    // 3 GB against 1 KB: subtraction in 32 bits would have them the wrong way round.
    ASSERT_EQ(::truncate(Path("big.png").c_str(), 3LL << 30), 0);
    ASSERT_EQ(::truncate(Path("small.png").c_str(), 1024), 0);
    ASSERT_EQ(::truncate(Path("mid.png").c_str(), 5 << 20), 0);
    EXPECT_EQ(Sorted(kSortSize), (std::vector<std::string>{"small.png", "mid.png", "big.png"}));
    EXPECT_EQ(Sorted(kSortSize, true), (std::vector<std::string>{"big.png", "mid.png", "small.png"}));
    EXPECT_EQ(SortReverse(), 0);

    // Newest first: 2000, then a day in 1970, then the start of 1970 (mtime 0), which the 32-bit key
    // takes for newer than all.
    SetTime("big.png", 86400 * 150);
    SetTime("small.png", 946684800);
    SetTime("mid.png", 0);
    EXPECT_EQ(Sorted(kSortDate), (std::vector<std::string>{"small.png", "big.png", "mid.png"}));
    EXPECT_EQ(Sorted(kSortDate, true), (std::vector<std::string>{"mid.png", "big.png", "small.png"}));
    // The keys themselves are kept as they were: minus the seconds since 1904.
    CImLink *y2000 = GetPebbleInfo(Pebbles()[1])->link;
    EXPECT_EQ(PebbleKeyFileDate(y2000), -int32_t(3029529600u));
}

TEST_F(PebbleSort, NamesAndTypesSortWithoutRegardToCase)
{
    Named({"b.png", "C.png", "a.png"});
    EXPECT_EQ(Sorted(kSortName), (std::vector<std::string>{"a.png", "b.png", "C.png"}));
    // One type for all: the names decide.
    EXPECT_EQ(Sorted(kSortTypeName), (std::vector<std::string>{"a.png", "b.png", "C.png"}));
}

TEST_F(PebbleSort, AnEmptyTableIsLeftAloneAndOnePebbleLiesAtTheBlocksCorner)
{
    CSorting none(nullptr);
    EXPECT_FALSE(none.IsValid());
    CSorting::Table table(CMemPool::Objects(), 4, 4, 1.0f);
    CSorting empty(&table);
    EXPECT_EQ(empty.SortByName(), 0);
    EXPECT_EQ(empty.LayOutInRows(CiRect(0, 0, 480, 640), 7), 0);

    CImElement *p = Named({"one.png"})[0];
    Place(p, 10, 10, 32, 20);
    CSorting one(surface, 0);
    ASSERT_EQ(one.Count(), 1u);
    EXPECT_EQ(one.LayOutInRows(CiRect(0, 0, 480, 640), 77), 0);
    EXPECT_EQ(p->Priority(), 77);
    // A = 40 + 0.5 x 40 = 60 and M = 28: a block of s = sqrt((60 / 640) (28 / 480)) of the rectangle.
    const float s = std::sqrt(float((60.0 / 640.0) * (28.0 / 480.0)));
    EXPECT_EQ(p->Location().left, int32_t(std::trunc(320.0 - 0.5 * double(s) * 640.0)));
    EXPECT_EQ(p->Location().top, int32_t(std::trunc(240.0 - 0.5 * double(s) * 480.0)));
}

TEST_F(PebbleSort, RowsWrapAtTheBlocksRightEdge)
{
    std::vector<CImElement *> pebbles = Named({"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"});
    for (CImElement *p : pebbles) Place(p, 0, 0, 30, 20);
    CSorting sorting(surface, 0);
    ASSERT_EQ(sorting.LayOutInRows(CiRect(0, 0, 480, 640), 1), 0);
    // Six pebbles of 30 + 8 pixels: more than one row, each row starting at the same left edge.
    int32_t left = pebbles[0]->Location().left, rows = 1;
    for (size_t i = 1; i < pebbles.size(); ++i) {
        const CiRect &r = pebbles[i]->Location(), &prev = pebbles[i - 1]->Location();
        if (r.top != prev.top) {
            ++rows;
            EXPECT_EQ(r.left, left);
            EXPECT_EQ(r.top, prev.top + 28);
        } else {
            EXPECT_EQ(r.left, prev.left + 38);
        }
        EXPECT_EQ(pebbles[i]->Priority(), long(i) + 1);
    }
    EXPECT_GT(rows, 1);
}

TEST_F(PebbleSort, ALayoutIsPaintedOnceAndLooksAsAFullRepaintOfItsPebbles)
{
    std::vector<CImElement *> pebbles = Named({"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"});
    for (size_t i = 0; i < pebbles.size(); ++i) Place(pebbles[i], int32_t(i) * 5, int32_t(i) * 3, 30, 20);
    canvas->Repaint(nullptr);
    const uint64_t before = CScreen::Get().PresentCount();
    CSorting sorting(surface, 0);
    sorting.SortByName();
    ASSERT_EQ(sorting.LayOutInRows(CiRect(0, 0, 480, 640), 1), 0);
    // Eighteen redraws at once (a priority and a move each) come to the screen as one.
    EXPECT_EQ(CScreen::Get().PresentCount(), before + 1);
    const CImage shown = CScreen::Get().Picture();
    canvas->Repaint(nullptr);
    const CImage &full = CScreen::Get().Picture();
    ASSERT_EQ(shown.Width(), full.Width());
    long differ = 0;
    for (int32_t y = 0; y < full.Height(); ++y)
        for (int32_t x = 0; x < full.Width(); ++x) differ += shown.At(x, y) != full.At(x, y);
    EXPECT_EQ(differ, 0);
}

} // namespace
