#include "kelvo/core/CDynTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<int> Contents(const CDynTable<int> &t)
{
    return std::vector<int>(t.Elements(), t.Elements() + t.Count());
}

size_t refuseAbove = SIZE_MAX;
bool RefuseLarge(size_t size) { return size > refuseAbove; }

struct FaultGuard {
    explicit FaultGuard(size_t limit) { refuseAbove = limit; CMemBlock::SetFaultHook(RefuseLarge); }
    ~FaultGuard() { CMemBlock::SetFaultHook(nullptr); }
};
}

TEST(DynTable, GrowsByStepOrShortfallThenMultipliesStep)
{
    CDynTable<int> t(CMemPool::Objects(), 4, 4, 2.0f);
    ASSERT_TRUE(t.IsValid());
    EXPECT_EQ(t.Capacity(), 4u);
    ASSERT_TRUE(t.Append(4, 7));
    EXPECT_EQ(t.Capacity(), 4u);           // exactly full: no growth yet
    ASSERT_TRUE(t.Append(1));
    EXPECT_EQ(t.Capacity(), 8u);           // grew by the step
    EXPECT_EQ(t.GrowStep(), 8u);           // then step *= factor
    ASSERT_TRUE(t.Append(20, 1));          // shortfall 17 beats the step of 8
    EXPECT_EQ(t.Capacity(), 25u);
    EXPECT_EQ(t.GrowStep(), 16u);
    EXPECT_EQ(t.Count(), 25u);
}

TEST(DynTable, FactorOneKeepsStep)
{
    CDynTable<char> t(CMemPool::Data(), 2, 3, 1.0f);
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(t.Append(char(i)));
    EXPECT_EQ(t.Capacity(), 11u);   // 2 + 3 + 3 + 3
    EXPECT_EQ(t.GrowStep(), 3u);
}

TEST(DynTable, InsertRemoveAndRanges)
{
    CDynTable<int> t(nullptr, 2, 2);
    for (int v : {1, 2, 3}) t.Append(v);
    t.Insert(0, 0);
    t.Insert(2, 9);
    t.Insert(100, 4);        // past the end appends
    t.Insert(t.Count(), 5);  // at the end appends
    EXPECT_EQ(Contents(t), (std::vector<int>{0, 1, 9, 2, 3, 4, 5}));

    t.Remove(2);
    EXPECT_EQ(Contents(t), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    t.RemoveRange(1, 2);
    EXPECT_EQ(Contents(t), (std::vector<int>{0, 3, 4, 5}));
    t.RemoveRange(3, 10);    // n past the end removes only what is there
    EXPECT_EQ(Contents(t), (std::vector<int>{0, 3, 4}));
    t.RemoveRange(5, 1);     // index past the end changes nothing
    EXPECT_EQ(t.Count(), 3u);

    t.SwapEntries(0, 2);
    EXPECT_EQ(Contents(t), (std::vector<int>{4, 3, 0}));
}

TEST(DynTable, InsertOfOwnEntrySurvivesGrowth)
{
    CDynTable<int> t(nullptr, 1, 1);
    t.Append(42);
    ASSERT_TRUE(t.Insert(0, t[0]));   // the reference dies when the table grows
    EXPECT_EQ(Contents(t), (std::vector<int>{42, 42}));
}

TEST(DynTable, FillRangeTouchesOnlyExistingEntriesInRange)
{
    CDynTable<int> t(nullptr, 8, 8);
    t.Append(5, 0);
    int v = 7;
    t.FillRange(1, &v, 2);
    EXPECT_EQ(Contents(t), (std::vector<int>{0, 7, 7, 0, 0}));
    t.FillRange(3, &v, 100);
    EXPECT_EQ(Contents(t), (std::vector<int>{0, 7, 7, 7, 7}));
    EXPECT_EQ(t.Count(), 5u);
    int w = 1;
    t.FillRange(5, &w, 3);   // start at the end: nothing
    EXPECT_EQ(Contents(t), (std::vector<int>{0, 7, 7, 7, 7}));
}

TEST(DynTable, SetAtGrowFillsGapWithEmptyValues)
{
    CDynTable<int> t(nullptr, 1, 1);
    t.Append(3);
    EXPECT_EQ(t.SetAtGrow(0, 8), kNoErr);   // inside: store
    EXPECT_EQ(t.SetAtGrow(1, 9), kNoErr);   // at the count: append
    EXPECT_EQ(t.SetAtGrow(4, 6), kNoErr);   // past it: gap of empty values
    EXPECT_EQ(Contents(t), (std::vector<int>{8, 9, 0, 0, 6}));
}

TEST(DynTable, AppendIsFalseWhenTableCannotGrow)
{
    CDynTable<uint64_t> t(nullptr, 4, 4);
    t.Append(1);
    // Past the block size cap: refused before anything is allocated.
    EXPECT_FALSE(t.Append(size_t(1) << 29, 0));
    EXPECT_FALSE(t.Append(SIZE_MAX, 0));
    EXPECT_EQ(t.Count(), 1u);

    FaultGuard fault(4 * sizeof(uint64_t));
    EXPECT_TRUE(t.Append(3, 2));     // still fits the capacity
    EXPECT_FALSE(t.Append(5));
    EXPECT_FALSE(t.Insert(0, 5));
    EXPECT_EQ(t.SetAtGrow(10, 5), kErrMemory);
    EXPECT_EQ(t.Count(), 4u);
    EXPECT_EQ(t[0], 1u);
}
