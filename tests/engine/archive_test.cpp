// The page archive: reserved slots, typed items, freeing and rebuilding, copies, and damaged files.
#include "archive_support.h"

#include "engine/common/CImArchive.h"
#include "engine/common/CStack.h"
#include "engine/common/EngineMessages.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace archive_test;

namespace {

// Runs CImArchive on real files in a temporary folder and checks result codes, stored bytes and
// which entries are in use. The fixture makes a new folder and clears the recorded messages before
// a test; Create or Open then works on the one shared path. Entries 0 to 63 are reserved, so item
// id n lives in entry n + 63, and tests go through EntryFile with that number to inspect or damage
// an item behind the archive's back. Where a file is opened again, the earlier archive is first
// closed by leaving its scope.
std::string NumberedText(long n, const char *) { return "text " + std::to_string(n); }

// Byte i is seed + 7 * i, wrapped to 8 bits: seed 1 gives 1, 8, 15. Blocks with different seeds
// already differ in their first byte, so a mixed-up item cannot pass for the right one.
CMemBlock Bytes(size_t n, uint8_t seed)
{
    CMemBlock b(CMemPool::Data(), n);
    for (size_t i = 0; i < n; ++i) b.Data()[i] = uint8_t(seed + i * 7);
    return b;
}

// The sizes are compared first, so memcmp never reads past the shorter block.
bool SameBytes(const CMemBlock &a, const CMemBlock &b)
{
    return a.Size() == b.Size() && std::memcmp(a.Data(), b.Data(), a.Size()) == 0;
}

// Red grows with x and green with y, 4 per pixel, under full alpha: pixel (3, 3) is 0xff0c0c40.
// Keep the height to 64 or less, as from y = 64 green no longer fits its byte and spills into red.
CImage Gradient(int32_t w, int32_t h)
{
    CImage p(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) p.At(x, y) = 0xff000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x40u;
    return p;
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        path = dir / "page.shp";
        spec = CFileSp(path.string());
        EngineMessages::SetTextProc(NumberedText);
        CAppl::ClearSaid();
    }
    void TearDown() override
    {
        // The text hook is static state that outlives the fixture, so it is taken out again before
        // another test runs.
        EngineMessages::SetTextProc(nullptr);
        std::filesystem::remove_all(dir);
    }
    // Passing the two type strings lets a missing file be created; Open leaves them out, and a
    // missing file then stays an error.
    std::unique_ptr<CImArchive> Create() { return std::make_unique<CImArchive>(spec, 1, "VORN", "Oshp"); }
    std::unique_ptr<CImArchive> Open(long permission = 3) { return std::make_unique<CImArchive>(spec, permission); }

    std::filesystem::path dir, path;
    CFileSp spec;
};

} // namespace

TEST_F(ArchiveTest, NewArchiveReservesSlotsAndNumbersItemsFromOne)
{
    auto a = Create();
    ASSERT_TRUE(a->IsValid());
    for (unsigned long n = 0; n < 64; ++n) EXPECT_TRUE(a->EntryFile()->EntryIsUsed(n)) << n;
    EXPECT_FALSE(a->EntryFile()->EntryIsUsed(64));
    long first = 0, second = 0;
    ASSERT_EQ(a->AddItem(Bytes(10, 1), first, 5), kNoErr);
    ASSERT_EQ(a->AddItem(Bytes(3, 2), second, 4), kNoErr);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // The item's entry is its header {linked 0, kind, 0, 0} and then the body.
    CMemBlock raw;
    ASSERT_EQ(a->EntryFile()->ReadEntry(64, raw), kNoErr);
    // Four big-endian words, which puts kind 5 in the last byte of the second; with the 10 body
    // bytes the entry is 26 long.
    const uint8_t header[16] = {0, 0, 0, 0, 0, 0, 0, 5};
    ASSERT_EQ(raw.Size(), 26u);
    EXPECT_EQ(std::memcmp(raw.Data(), header, 16), 0);
    EXPECT_EQ(std::memcmp(raw.Data() + 16, Bytes(10, 1).Data(), 10), 0);
    // Freed ids are given out again.
    ASSERT_EQ(a->FreeItem(first, 1), kNoErr);
    long again = 0;
    ASSERT_EQ(a->AddItem(Bytes(4, 3), again, 5), kNoErr);
    EXPECT_EQ(again, 1);
}

TEST_F(ArchiveTest, OpeningAMissingFileWithoutCreateIsInvalid)
{
    CImArchive a(spec, 3);
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(a.OpenResult(), kErrFileNotFound);
    CImArchive b(spec, 0, nullptr, nullptr);
    EXPECT_FALSE(b.IsValid());
}

TEST_F(ArchiveTest, ItemsAreReadOnlyWithTheirOwnKind)
{
    auto a = Create();
    long data = 0, picture = 0;
    ASSERT_EQ(a->AddItem(Bytes(40, 9), data, 5), kNoErr);
    ASSERT_EQ(a->AddPicture(Gradient(16, 8), picture), kNoErr);

    CMemBlock block = Bytes(5, 77);
    const CMemBlock before = block;
    struct Case { long id; uint32_t kind; long expected; };
    // Ids below 1 are a generic error, while an unused id such as 40 and an id holding another
    // kind both count as not found. After each refusal the caller's block must still hold its old
    // bytes.
    for (const Case &c : {Case{picture, 5, kErrNotFound}, Case{40, 5, kErrNotFound}, Case{0, 5, kErrGeneric},
                          Case{-1, 5, kErrGeneric}, Case{data, 4, kErrNotFound}}) {
        EXPECT_EQ(a->ReadItem(block, c.id, c.kind), c.expected) << c.id << " " << c.kind;
        EXPECT_TRUE(SameBytes(block, before));
    }
    ASSERT_EQ(a->ReadItem(block, data, 5), kNoErr);
    EXPECT_TRUE(SameBytes(block, Bytes(40, 9)));

    long unused = 0;
    // The tests here store kinds 3, 4 and 5 through AddItem; the values on either side of that
    // range are refused.
    for (uint32_t kind : {0u, 1u, 2u, 6u}) EXPECT_EQ(a->AddItem(Bytes(1, 0), unused, kind), kErrNotFound);
    CImage image;
    EXPECT_EQ(a->ReadPicture(image, data), kErrNotFound);
    EXPECT_EQ(a->ReadPicture(image, 0), kErrGeneric);
}

TEST_F(ArchiveTest, EntryShorterThanItsHeaderIsDamage)
{
    {
        auto a = Create();
        CCmFile *f = a->EntryFile();
        // Entry 70 is item id 7. Its five bytes cannot hold the 16-byte header, so there is no
        // kind to compare and the reads report bad data instead of not found.
        ASSERT_EQ(f->UseEntry(70), kNoErr);
        ASSERT_EQ(f->WriteEntry(70, Bytes(5, 1)), kNoErr);
    }
    auto a = Open();
    CMemBlock block;
    CImage image;
    EXPECT_EQ(a->ReadItem(block, 7, 5), kErrBadData);
    EXPECT_EQ(block.Size(), 0u);
    EXPECT_EQ(a->ReadPicture(image, 7), kErrBadData);
    // Freeing works without a readable header, so a damaged item can still be removed.
    EXPECT_EQ(a->FreeItem(7, 1), kNoErr);
    EXPECT_FALSE(a->EntryFile()->EntryIsUsed(70));
}

TEST_F(ArchiveTest, ReservedSlotsHoldBlobsAndStacks)
{
    auto a = Create();
    ASSERT_EQ(a->WriteBlob(Bytes(80, 4), 0), kNoErr);
    CStack stack;
    ASSERT_EQ(stack.PushWord(0x01020304), kNoErr);
    ASSERT_EQ(stack.PushWord(0x0a0b0c0d), kNoErr);
    ASSERT_EQ(a->WriteStack(stack, 1), kNoErr);
    // WriteStack empties the stack it stores, so the words are checked through a second one; the
    // last word pushed is again the first popped.
    EXPECT_EQ(stack.Size(), 0u);

    CMemBlock blob;
    ASSERT_EQ(a->ReadBlob(blob, 0), kNoErr);
    EXPECT_TRUE(SameBytes(blob, Bytes(80, 4)));
    CStack back;
    ASSERT_EQ(a->ReadStack(back, 1), kNoErr);
    uint32_t w = 0;
    ASSERT_EQ(back.PopWord(w), kNoErr);
    EXPECT_EQ(w, 0x0a0b0c0du);
    ASSERT_EQ(back.PopWord(w), kNoErr);
    EXPECT_EQ(w, 0x01020304u);

    // 64 is the first number past the reserved slots. Accepting it would let a blob land on the
    // entry of item 1.
    EXPECT_EQ(a->WriteBlob(blob, 64), kErrGeneric);
    EXPECT_EQ(a->ReadBlob(blob, 64), kErrGeneric);
    // An empty slot tells the user with string 16; a quiet archive only returns the code.
    EXPECT_EQ(a->ReadBlob(blob, 2), kErrRead);
    ASSERT_FALSE(CAppl::Said().empty());
    EXPECT_EQ(CAppl::Said().back().second, "text 16");
    // Cleared so that the quiet read is judged by its own messages alone.
    CAppl::ClearSaid();
    a->SetQuiet(true);
    EXPECT_EQ(a->ReadStack(back, 2), kErrRead);
    EXPECT_TRUE(CAppl::Said().empty());
}

TEST_F(ArchiveTest, FreeingItemsOfAKindRebuildsTheFileAndKeepsTheRest)
{
    long d1 = 0, d2 = 0, opaque = 0, picture = 0;
    {
        auto a = Create();
        ASSERT_EQ(a->WriteBlob(Bytes(80, 1), 0), kNoErr);
        ASSERT_EQ(a->AddItem(Bytes(100000, 1), d1, 5), kNoErr);
        ASSERT_EQ(a->AddPicture(Gradient(32, 24), picture), kNoErr);
        ASSERT_EQ(a->AddItem(Bytes(5000, 2), d2, 5), kNoErr);
        ASSERT_EQ(a->AddItem(Bytes(30, 3), opaque, 3), kNoErr);
    }
    const auto sizeBefore = std::filesystem::file_size(path);
    {
        auto a = Open();
        ASSERT_EQ(a->FreeItemsOfKind(5), kNoErr);
        EXPECT_TRUE(a->Modified());
    }
    // The two freed items held 105,000 body bytes, so the rebuilt file must be over 100,000
    // smaller. The size is taken once the archive is closed.
    EXPECT_LT(std::filesystem::file_size(path), sizeBefore - 100000);
    auto a = Open(1);
    ASSERT_TRUE(a->IsValid());
    CMemBlock block;
    EXPECT_EQ(a->ReadItem(block, d1, 5), kErrNotFound);
    EXPECT_EQ(a->ReadItem(block, d2, 5), kErrNotFound);
    // Ids have to survive the rebuild: these lookups use the numbers handed out before it,
    // although lower ones were freed.
    EXPECT_EQ(a->ReadItem(block, opaque, 3), kNoErr);
    EXPECT_EQ(a->ReadBlob(block, 0), kNoErr);
    CImage image;
    EXPECT_EQ(a->ReadPicture(image, picture), kNoErr);
    EXPECT_EQ(image.Width(), 32);
}

TEST_F(ArchiveTest, LinksFromDamagedHeadersNeverFreeReservedOrForeignEntries)
{
    auto a = Create();
    ASSERT_EQ(a->WriteBlob(Bytes(8, 1), 1), kNoErr);
    long victim = 0, other = 0, linked = 0;
    ASSERT_EQ(a->AddItem(Bytes(8, 2), victim, 5), kNoErr);   // entry 64
    ASSERT_EQ(a->AddItem(Bytes(8, 3), other, 5), kNoErr);    // entry 65
    ASSERT_EQ(a->AddItem(Bytes(8, 4), linked, 5), kNoErr);   // entry 66
    // Overwrites the first header word, the linked entry's number, straight in the entry file. The
    // link is an entry number, not an item id.
    auto setLink = [&](long id, uint32_t link) {
        uint8_t word[4];
        WriteBE32(word, link);
        ASSERT_EQ(a->EntryFile()->WriteEntryPartial(id + 63, word, 0, 4), kNoErr);
    };
    setLink(victim, 1);        // the element list's slot
    setLink(other, 50000);     // past the entry count
    setLink(linked, 65);       // another item: followed, as the format allows
    // Link 1 lies below 64, so only the victim's own entry 64 may go.
    EXPECT_EQ(a->FreeItem(victim, 1), kNoErr);
    EXPECT_TRUE(a->EntryFile()->EntryIsUsed(1));
    EXPECT_FALSE(a->EntryFile()->EntryIsUsed(64));
    // Entry 65 goes together with 66, and the call succeeds even though 65 itself links to 50000.
    EXPECT_EQ(a->FreeItem(linked, 1), kNoErr);
    EXPECT_FALSE(a->EntryFile()->EntryIsUsed(66));
    EXPECT_FALSE(a->EntryFile()->EntryIsUsed(65));

    long pic = 0;
    ASSERT_EQ(a->AddPicture(Gradient(8, 8), pic), kNoErr);
    setLink(pic, 2);
    ASSERT_EQ(a->WriteBlob(Bytes(8, 5), 2), kNoErr);
    // Replacing a picture meets the same link, so reserved slot 2 must stay in use here too.
    EXPECT_EQ(a->ReplacePicture(Gradient(4, 4), pic, 1), kNoErr);
    EXPECT_TRUE(a->EntryFile()->EntryIsUsed(2));
}

TEST_F(ArchiveTest, ReplacePictureOnAFreeIdStoresItThere)
{
    auto a = Create();
    ASSERT_EQ(a->ReplacePicture(Gradient(20, 10), 5, 0), kNoErr);
    // Starts at a size unlike the stored one, so the width and height checked below can only come
    // from the file.
    CImage image(640, 480);
    ASSERT_EQ(a->ReadPicture(image, 5), kNoErr);
    EXPECT_EQ(image.Width(), 20);
    EXPECT_EQ(image.Height(), 10);
    EXPECT_EQ(image.At(3, 3) >> 24, 255u);
    EXPECT_FALSE(a->Modified());
    // The last argument decides whether the change shows in Modified: 0 above left it false, 1
    // sets it.
    ASSERT_EQ(a->ReplacePicture(Gradient(6, 6), 5, 1), kNoErr);
    ASSERT_EQ(a->ReadPicture(image, 5), kNoErr);
    EXPECT_EQ(image.Width(), 6);
    EXPECT_TRUE(a->Modified());
}

TEST_F(ArchiveTest, CopyTakesAFreeEntryAndNeverOverwrites)
{
    const CFileSp otherSpec((dir / "other.shp").string());
    auto source = std::make_unique<CImArchive>(otherSpec, 1, "VORN", "Oshp");
    long filler = 0, big = 0;
    ASSERT_EQ(source->AddItem(Bytes(10, 1), filler, 5), kNoErr);
    ASSERT_EQ(source->AddItem(Bytes(200000 - 16, 9), big, 5), kNoErr);   // an entry of 200,000 bytes
    // The target's own id 2 is taken as well, so a copy that kept its source number would
    // overwrite mine2. Free id 3 is the right place.
    ASSERT_EQ(big, 2);

    auto a = Create();
    long mine1 = 0, mine2 = 0;
    ASSERT_EQ(a->AddItem(Bytes(7, 100), mine1, 5), kNoErr);
    ASSERT_EQ(a->AddItem(Bytes(7, 101), mine2, 5), kNoErr);
    long copy = 0;
    ASSERT_EQ(a->CopyItemFrom(*source, big, copy), kNoErr);
    EXPECT_EQ(copy, 3);
    CMemBlock block;
    ASSERT_EQ(a->ReadItem(block, mine2, 5), kNoErr);
    EXPECT_TRUE(SameBytes(block, Bytes(7, 101)));
    ASSERT_EQ(a->ReadItem(block, copy, 5), kNoErr);
    EXPECT_TRUE(SameBytes(block, Bytes(200000 - 16, 9)));

    // A source id without an entry is bad data here, whereas ReadItem calls it not found.
    EXPECT_EQ(a->CopyItemFrom(*source, 9, copy), kErrBadData);
    EXPECT_EQ(a->CopyItemFrom(*source, 0, copy), kErrGeneric);
}

TEST_F(ArchiveTest, DamagedFilesAreRefusedWithoutACrash)
{
    {
        auto a = Create();
        long id = 0;
        ASSERT_EQ(a->AddItem(Bytes(300, 1), id, 5), kNoErr);
        ASSERT_EQ(a->AddItem(Bytes(300, 2), id, 5), kNoErr);
    }
    const auto good = Slurp(path);
    // The lambdas capture nothing, as they must to convert to a plain function pointer; what they
    // need comes in as arguments.
    struct Damage { const char *name; void (*apply)(const std::filesystem::path &, const std::vector<uint8_t> &); };
    const Damage cases[] = {
        {"truncated", [](const std::filesystem::path &p, const std::vector<uint8_t> &g) {
             Spit(p, std::vector<uint8_t>(g.begin(), g.begin() + long(g.size() / 2)));
         }},
        {"header only", [](const std::filesystem::path &p, const std::vector<uint8_t> &g) {
             // A hundred bytes keep the slot at 64 whole, cut the one at 96 after four bytes and
             // drop everything behind it.
             Spit(p, std::vector<uint8_t>(g.begin(), g.begin() + 100));
         }},
        {"entry past the end", [](const std::filesystem::path &p, const std::vector<uint8_t> &) {
             EntryTable t(p);
             // Entry 64 is 16 + 300 = 316 bytes long, so starting 10 bytes before the end it runs
             // 306 past it. Save renews the checksums, which leaves the range itself as the thing
             // to catch.
             PutLe64(t.Record(64), t.file.size() - 10);
             t.Save(p);
         }},
        {"entries overlapping", [](const std::filesystem::path &p, const std::vector<uint8_t> &) {
             EntryTable t(p);
             // Entry 65 now begins 8 bytes into entry 64 and shares its other 308 bytes, which
             // shows when entries are compared with each other.
             PutLe64(t.Record(65), t.Offset(64) + 8);
             t.Save(p);
         }},
    };
    for (const Damage &d : cases) {
        // The good bytes go back first because the EntryTable cases edit whatever is at the path,
        // and damage would otherwise pile up from case to case.
        Spit(path, good);
        d.apply(path, good);
        CImArchive a(spec, 1);
        EXPECT_FALSE(a.IsValid()) << d.name;
        EXPECT_EQ(a.OpenResult(), kErrBadData) << d.name;
    }
}
