/*
 * Checks CStack, a byte stack whose newest bytes sit at the end of one contiguous image. The tests
 * push and pop raw bytes, four-byte words and framed blocks, then compare the image, the size and
 * the global err_. Further tests feed a stack from a CStackBelow source, follow its capacity as it
 * grows, and carry its image through a persistent store. The fault hooks for memory and files are
 * set through static calls, so a test that sets one has to clear it again.
 */
#include "engine/common/CStack.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "kelvo/io/CPersistentStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {
std::vector<uint8_t> ImageOf(const CStack &s) { return std::vector<uint8_t>(s.Image(), s.Image() + s.Size()); }

CMemBlock BlockOf(std::vector<uint8_t> bytes)
{
    CMemBlock b(CMemPool::Data(), bytes.size());
    std::copy(bytes.begin(), bytes.end(), b.Data());
    return b;
}

// Refuse gets nothing but a size, so its limit lives out here. GrowthFault sets the limit before
// it installs the hook, and its destructor removes the hook even when an ASSERT leaves the test
// early.
size_t refuseAbove = SIZE_MAX;
bool Refuse(size_t size) { return size > refuseAbove; }
struct GrowthFault {
    explicit GrowthFault(size_t limit) { refuseAbove = limit; CMemBlock::SetFaultHook(Refuse); }
    ~GrowthFault() { CMemBlock::SetFaultHook(nullptr); }
};
}

TEST(Stack, PushPopOrder)
{
    CStack s;
    ASSERT_TRUE(s.IsValid());
    ASSERT_EQ(s.Push("ab", 2), kNoErr);
    ASSERT_EQ(s.Push("xyz", 3), kNoErr);
    // A null pointer is accepted with a zero length and adds nothing, hence five bytes below and
    // not more.
    ASSERT_EQ(s.Push(nullptr, 0), kNoErr);
    EXPECT_EQ(s.Size(), 5u);
    char buf[3];
    ASSERT_EQ(s.Pop(buf, 3), kNoErr);
    EXPECT_EQ(std::string(buf, 3), "xyz");
    ASSERT_EQ(s.Pop(buf, 2), kNoErr);
    EXPECT_EQ(std::string(buf, 2), "ab");
    EXPECT_EQ(s.Size(), 0u);

    uint32_t w = 0;
    s.PushWord(0x01020304u);
    // Words lie most significant byte first, whatever the byte order of the machine.
    EXPECT_EQ(ImageOf(s), (std::vector<uint8_t>{1, 2, 3, 4}));
    ASSERT_EQ(s.PopWord(w), kNoErr);
    EXPECT_EQ(w, 0x01020304u);
}

TEST(Stack, BlockFraming)
{
    // A block is stored as data, zero padding to a multiple of four, then its length as a word on
    // top, where the reader meets it first. Five bytes take 5 + 3 + 4 = 12; an empty block is the
    // length word alone.
    struct Case { size_t n; std::vector<uint8_t> tail; };
    for (const Case &c : {Case{0, {0, 0, 0, 0}}, Case{5, {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 5}},
                          Case{8, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 8}}}) {
        SCOPED_TRACE(c.n);
        std::vector<uint8_t> data;
        for (size_t i = 0; i < c.n; ++i) data.push_back(uint8_t(i + 1));
        CStack s;
        // One byte underneath puts the block at an odd offset, which shows that padding follows
        // the block's own length and not the depth of the stack. It must still be there after the
        // pop.
        s.Push("\x7f", 1);
        // A stale code, so that the zero below proves a successful push resets err_.
        err_ = 99;
        ASSERT_EQ(s.PushBlock(BlockOf(data)), kNoErr);
        EXPECT_EQ(err_, 0);
        std::vector<uint8_t> image = ImageOf(s);
        EXPECT_EQ(std::vector<uint8_t>(image.begin() + 1, image.end()), c.tail);

        CMemBlock out(CMemPool::Data(), c.n == 0 ? 3 : 0);   // an empty block leaves the destination alone
        ASSERT_EQ(s.PopBlock(out), kNoErr);
        EXPECT_EQ(out.Size(), c.n == 0 ? 3u : c.n);
        if (c.n) {
            EXPECT_EQ(std::vector<uint8_t>(out.Data(), out.Data() + out.Size()), data);
        }
        EXPECT_EQ(s.Size(), 1u);
    }
}

TEST(Stack, PaddingStopsAtTwentyFourBits)
{
    EXPECT_EQ(CStack::BlockPadding(1), 3u);
    EXPECT_EQ(CStack::BlockPadding(4), 0u);
    // 16777211 + 1 is 16777212, which still fits in 24 bits. 16777213 would need 3 more and reach
    // 16777216, or 2^24, so it gets no padding at all.
    EXPECT_EQ(CStack::BlockPadding(16777211), 1u);
    EXPECT_EQ(CStack::BlockPadding(16777213), 0u);
    EXPECT_EQ(CStack::BlockPadding(16777217), 0u);
}

TEST(Stack, PopsPastTheBottomReadNothing)
{
    CStack s;
    s.Push("abc", 3);
    char buf[8] = {'-', '-', '-', '-'};
    EXPECT_EQ(s.Pop(buf, 4), kErrBadData);
    EXPECT_EQ(err_, kErrBadData);
    EXPECT_EQ(buf[0], '-');
    EXPECT_EQ(s.Size(), 3u);

    CMemBlock out;
    EXPECT_EQ(s.PopBlock(out), kErrBadData);   // not even a length word
    s.Clear();
    s.PushWord(1000);                          // a length longer than the stack
    EXPECT_EQ(s.PopBlock(out), kErrBadData);
    // The length word is still on the stack: a refused block pop consumes nothing, not even the
    // word it has read.
    EXPECT_EQ(s.Size(), 4u);
    EXPECT_EQ(out.Size(), 0u);
}

// An image given from below in pieces pops exactly as the same image pushed whole: fields that straddle
// the pieces, a block, and the refusal past the bottom with nothing read.
TEST(Stack, AnImageFromBelowPopsAsTheWholeImage)
{
    class Below : public CStackBelow {
    public:
        explicit Below(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)), left_(bytes_.size()) {}
        size_t Left() const override { return left_; }
        // Hands out the last n bytes that remain, in their stored order. With 1 2 3 4 5 left,
        // taking two gives 4 5 and leaves three.
        long Take(void *to, size_t n) override
        {
            if (n > left_) return kErrBadData;
            left_ -= n;
            std::memcpy(to, bytes_.data() + left_, n);
            ++takes;
            return kNoErr;
        }
        int takes = 0;

    private:
        std::vector<uint8_t> bytes_;
        size_t left_;
    };
    // Records of 13 bytes (never a divisor of the piece), a block in the middle, beyond three pieces.
    CStack whole;
    std::vector<uint8_t> payload(70000);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 7);
    for (uint32_t i = 0; i < 20000; ++i) {
        whole.PushWord(i);
        whole.Push("recordXXX", 9);
        // Pushed after record 9000, so the reading loop has to pop it before that record.
        if (i == 9000) whole.PushBlock(BlockOf(payload));
    }
    Below below(ImageOf(whole));
    CStack read;
    // The stack is given a pointer to below, which is declared first and so outlives it. Size
    // counts just the bytes already brought up, so it is still zero.
    read.SetBelow(&below);
    EXPECT_EQ(read.Size(), 0u);
    // The test compares before it decrements, so the body sees 19999 down to 0 and the unsigned
    // counter ends the loop without another pass. Each record comes back text first, because the
    // word was pushed before it.
    for (uint32_t i = 20000; i-- > 0;) {
        char text[9];
        uint32_t w = 0;
        if (i == 9000) {
            CMemBlock block;
            ASSERT_EQ(read.PopBlock(block), kNoErr);
            ASSERT_EQ(std::vector<uint8_t>(block.Data(), block.Data() + block.Size()), payload);
        }
        ASSERT_EQ(read.Pop(text, 9), kNoErr) << i;
        ASSERT_EQ(std::string(text, 9), "recordXXX") << i;
        ASSERT_EQ(read.PopWord(w), kNoErr) << i;
        ASSERT_EQ(w, i);
        // Never much more than a piece is up at once.
        ASSERT_LE(read.Size(), CStack::kBelowPiece + payload.size());
    }
    EXPECT_GT(below.takes, 3);
    char buf[4] = {'-'};
    EXPECT_EQ(read.Pop(buf, 1), kErrBadData);
    EXPECT_EQ(buf[0], '-');
}

TEST(Stack, GrowsInStepsOrByShortfall)
{
    CStack s;
    EXPECT_EQ(s.Capacity(), 131072u);
    std::vector<uint8_t> chunk(131072, 1);
    s.Push(chunk.data(), chunk.size());
    // Exactly full does not grow; the next byte does, by one step of 131072.
    EXPECT_EQ(s.Capacity(), 131072u);
    s.Push(chunk.data(), 1);
    EXPECT_EQ(s.Capacity(), 262144u);
    std::vector<uint8_t> big(300000, 2);
    s.Push(big.data(), big.size());   // shortfall 169,073 beats the step
    // 131073 bytes held plus 300000 new ones need 431073. One step would reach only 393216, so the
    // capacity becomes exactly what is needed, and the single byte after it grows by a step again.
    EXPECT_EQ(s.Capacity(), 262144u + 300000u + 131073u - 262144u);
    s.Push(chunk.data(), 1);
    EXPECT_EQ(s.Capacity(), 431073u + 131072u);
}

TEST(Stack, FailedGrowthReturns9AndWritesNothing)
{
    CStack s;
    std::vector<uint8_t> chunk(131070, 1);
    s.Push(chunk.data(), chunk.size());
    // The first allocation was made before the hook. Two bytes are free, so three more need a
    // larger buffer, which the hook refuses; the one-byte block built below stays under the limit.
    GrowthFault fault(131072);
    EXPECT_EQ(s.Push("abc", 3), kErrMemory);
    EXPECT_EQ(err_, kErrMemory);
    EXPECT_EQ(s.PushBlock(BlockOf({1})), kErrMemory);   // 8 bytes of frame do not fit either
    EXPECT_EQ(s.Size(), 131070u);
    EXPECT_EQ(s.Push("ab", 2), kNoErr);                 // what still fits goes in
}

class StackStore : public ::testing::Test {
protected:
    // The store object and the application's persistent path name the same temporary file, so
    // tests can save through either route.
    void SetUp() override
    {
        CFileSp spec;
        ASSERT_EQ(CFile::MakeTemporarySpec(spec), 0);
        path = spec.PosixPath();
        store = std::make_unique<CPersistentStore>(path);
        CAppl::SetPersistentPath(path);
    }
    void TearDown() override
    {
        CAppl::SetPersistentPath("");
        std::filesystem::remove(path);
    }

    std::string path;
    std::unique_ptr<CPersistentStore> store;
};

TEST_F(StackStore, SaveEmptiesAndLoadPutsImageAbove)
{
    CStack s;
    s.Push("state", 5);
    ASSERT_EQ(s.SaveAtom(nullptr, "in room", "CStack"), kNoErr);
    EXPECT_EQ(s.Size(), 0u);

    CStack r;
    // Bytes already held stay at the bottom, and the loaded image goes on top of them. A name that
    // was not stored leaves the stack as it was.
    r.Push("xy", 2);
    err_ = 5;
    ASSERT_EQ(r.LoadAtom(nullptr, "in room", "CStack"), kNoErr);
    EXPECT_EQ(err_, 0);
    EXPECT_EQ(ImageOf(r), (std::vector<uint8_t>{'x', 'y', 's', 't', 'a', 't', 'e'}));

    EXPECT_EQ(r.LoadAtom(nullptr, "out room", "CStack"), kErrNothing);
    EXPECT_EQ(r.Size(), 7u);
}

TEST_F(StackStore, SaveReturnsTheStoresCode)
{
    CStack s;
    s.Push("x", 1);
    CFile::SetFaultHook([](CFile::EOp op, const std::string &, size_t &) -> long {
        return op == CFile::EOp::kWrite ? long(kErrDiskFull) : 0L;
    });
    // An EXPECT, so that a failure still reaches the line that clears the hook.
    EXPECT_EQ(s.SaveAtom(nullptr, "map room", "CStack"), kErrDiskFull);
    CFile::SetFaultHook(nullptr);
}

TEST_F(StackStore, DirectStoreFormsMatch)
{
    CStack s;
    s.Push("abc", 3);
    ASSERT_EQ(s.SaveAtomTo(*store, "sort room", "CStack"), kNoErr);
    EXPECT_EQ(s.Size(), 0u);
    // Saving emptied the stack, so the image afterwards holds the loaded bytes alone.
    ASSERT_EQ(s.LoadAtomFrom(*store, "sort room", "CStack"), kNoErr);
    EXPECT_EQ(ImageOf(s), (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(s.LoadAtomFrom(*store, "edit room", "CStack"), kErrNothing);
    EXPECT_EQ(s.Size(), 3u);
}
