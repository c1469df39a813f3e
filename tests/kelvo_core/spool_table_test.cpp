/*
 * Exercises spooled memory and the table built on it: nested holds, creation from a record, and
 * the storage procedure that saves a table's header and restores it. CHolder takes a hold for its
 * scope, and the count returns to zero once the outermost holder is gone. The saved header carries
 * four big-endian 32-bit fields in the order element size, capacity, grow step and count.
 */
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/CSpoolDynTable.h"

#include <gtest/gtest.h>

#include <array>

TEST(SpoolMem, HoldsNestAndHolderReleases)
{
    CSpoolDynTable<int32_t> t(CSpoolSys::Default(), 4, 4, 1.0f);
    {
        CHolder outer(&t);
        ASSERT_TRUE(outer.IsHeld());
        {
            CHolder inner(&t);
            EXPECT_EQ(t.HoldCount(), 2);
            EXPECT_TRUE(t.Append(5));   // a held table may grow
        }
        EXPECT_EQ(t.HoldCount(), 1);
    }
    EXPECT_EQ(t.HoldCount(), 0);

    // The fault switch is static and affects other spooled memory as well, so it is turned off
    // again before the test goes on.
    CSpoolMem::SetHoldFaultForTest(true);
    {
        CHolder failed(&t);
        EXPECT_FALSE(failed);
    }
    CSpoolMem::SetHoldFaultForTest(false);
    EXPECT_EQ(t.HoldCount(), 0);   // a failed hold is not released
}

#ifndef NDEBUG
// Built only when NDEBUG is not defined, because the check it expects is an assertion.
TEST(SpoolMemDeathTest, ReleaseWithoutHoldAsserts)
{
    CSpoolMem m;
    EXPECT_DEATH(m.Release(), "release without a hold");
}
#endif

TEST(SpoolDynTable, FromCreationRecord)
{
    CSdtCreation<std::array<char, 60>> c(CSpoolSys::Default(), 60, 10, 10, 1.0f);
    CSpoolDynTable<std::array<char, 60>> t(c);
    ASSERT_TRUE(t.IsValid());
    EXPECT_EQ(t.Capacity(), 10u);
    EXPECT_EQ(t.ElementSize(), 60u);
    std::array<char, 60> rec{};
    rec[0] = 'A';
    // Storing at index 2 of an empty table first fills entries 0 and 1 with zero values, which
    // makes the count 3.
    EXPECT_EQ(t.SetAtGrow(2, rec), kNoErr);
    EXPECT_EQ(t.Count(), 3u);
    EXPECT_EQ(t[1][0], 0);
    EXPECT_EQ(t[2][0], 'A');
}

// Spools a table out through its storage procedure and restores the header into another.
TEST(SpoolDynTable, StorageProtocolRoundTrip)
{
    using Table = CSpoolDynTable<void *>;
    Table out(CSpoolSys::Default(), 4, 4, 1.0f, CSpoolSys::SSCFProc, 0x3fffffff, Table::StandardStorageP);
    out.Append(3, nullptr);
    out.Append(nullptr);
    // Four entries fill the initial capacity, so the fifth adds the step of 4 to make 8; the
    // factor 1.0 leaves the step at 4.
    out.Append(nullptr);   // grows to 8

    uint8_t header[kStorageHeaderBytes] = {};
    EXPECT_EQ(out.Storage(kStorageSave, header), 1);
    EXPECT_EQ(ReadBE32(header), sizeof(void *));
    EXPECT_EQ(ReadBE32(header + 4), 8u);
    EXPECT_EQ(ReadBE32(header + 8), 4u);
    EXPECT_EQ(ReadBE32(header + 12), 5u);

    uint32_t headerSize = 0;
    EXPECT_EQ(out.Storage(kStorageHeaderSize, &headerSize), 1);
    EXPECT_EQ(headerSize, 32u);
    EXPECT_EQ(out.Storage(11, header), 0);   // left to CSpoolMem::StorageP

    // Starts with capacity 1 and step 1, so the 8, 4 and 5 checked below can only have come from
    // the header.
    Table in(CSpoolSys::Default(), 1, 1, 1.0f, nullptr, 0x3fffffff, Table::StandardStorageP);
    EXPECT_EQ(in.Storage(kStorageRestore, header), 1);
    EXPECT_EQ(in.Capacity(), 8u);
    EXPECT_EQ(in.Count(), 5u);
    EXPECT_EQ(in.GrowStep(), 4u);
    EXPECT_EQ(in.Status(), 0);
}

TEST(SpoolDynTable, StorageRestoreRefusesMismatchedHeader)
{
    struct Case { uint32_t size, capacity, count; };
    // The 32-bit build's pointer size, and a capacity below the count.
    for (Case c : {Case{4, 8, 2}, Case{sizeof(void *), 2, 3}}) {
        CSpoolDynTable<void *> t(nullptr, 1, 1, 1.0f);
        uint8_t header[kStorageHeaderBytes] = {};
        WriteBE32(header, c.size);
        WriteBE32(header + 4, c.capacity);
        WriteBE32(header + 8, 4);
        WriteBE32(header + 12, c.count);
        EXPECT_EQ(CSpoolDynTable<void *>::StandardStorageP(&t, kStorageRestore, header), 0);
        EXPECT_EQ(t.Status(), kErrEmpty);
        // A refused header sets the status but leaves the table with the capacity and count it was
        // created with.
        EXPECT_EQ(t.Capacity(), 1u);
        EXPECT_EQ(t.Count(), 0u);
    }
}
