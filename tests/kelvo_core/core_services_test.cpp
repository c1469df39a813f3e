/*
 * Pins down the small services of the core library: result codes, memory pools and blocks, byte
 * order, scoped deletion, arithmetic and text conversion. The tests are independent of one
 * another, but the last error and the pool selection are reached through free or static functions,
 * so what one test leaves there can be seen by the next.
 */
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/CDeleter.h"
#include "kelvo/core/CIntlSupport.h"
#include "kelvo/core/CMath.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(ResultCodes, SystemErrorsMapToCodes)
{
    struct Case { int e; long code; };
    // EINVAL and 0 both give 1, so even an errno of 0 is turned into a failure code.
    for (Case c : {Case{ENOENT, -43}, {EACCES, -54}, {EPERM, -54}, {EROFS, -54}, {ENOSPC, -34}, {EDQUOT, -34},
                   {EIO, -36}, {ENOMEM, 9}, {EBUSY, 17}, {EINVAL, 1}, {0, 1}})
        EXPECT_EQ(KelvoWinError_(c.e), c.code) << "errno " << c.e;
}

TEST(ResultCodes, LastFailureIsNeverZero)
{
    EXPECT_NE(KelvoError_(), 0);
    KelvoSetError_(-43);
    KelvoSetError_(0);   // success does not erase the last failure
    EXPECT_EQ(KelvoError_(), -43);
    // A nonzero argument is returned as it is, in place of the stored -43.
    EXPECT_EQ(KelvoError_(17L), 17);
}

TEST(MemPool, UnbalancedDeselectIsHarmless)
{
    CMemPool::Deselect();
    EXPECT_EQ(CMemPool::SelectionDepth(), 0);
    CMemPool::Data()->Select();
    CMemPool::Data()->Select();
    CMemPool::Deselect();
    EXPECT_EQ(CMemPool::SelectionDepth(), 1);
    // Balances the second Select, so that the selection depth is back at 0 for whatever runs next.
    CMemPool::Deselect();
}

TEST(MemBlock, FailedResizeKeepsContentsAndHeaderArea)
{
    CMemBlock b(CMemPool::Data(), 4, 16);
    ASSERT_TRUE(b.IsValid());
    b.HeaderArea()[0] = 0x11;
    b.Data()[3] = 0x22;
    // One byte over the limit is refused, and size and contents must stay as they were.
    EXPECT_EQ(b.Resize(CMemBlock::kMaxSize + 1), kErrMemory);
    EXPECT_EQ(b.Size(), 4u);
    EXPECT_EQ(b.Data()[3], 0x22);
    ASSERT_EQ(b.Resize(100), kNoErr);
    EXPECT_EQ(b.HeaderArea()[0], 0x11);
    EXPECT_EQ(b.Data()[3], 0x22);
    CMemBlock copy(b);
    EXPECT_EQ(copy.Size(), 100u);
    EXPECT_EQ(copy.HeaderArea()[0], 0x11);
}

TEST(ByteOrder, FlipAndFields)
{
    EXPECT_EQ(KelvoByteFlip_(0x01020304u), 0x04030201u);
    uint8_t b[4];
    WriteBE32(b, 0x11223344u);
    EXPECT_EQ(b[0], 0x11);
    EXPECT_EQ(b[3], 0x44);
    WriteBEFloat(b, 1.0f);
    // 1.0f in IEEE 754 single precision has the bit pattern 0x3F800000.
    EXPECT_EQ(ReadBE32(b), 0x3F800000u);
}

TEST(Deleter, DeletesAtScopeEndAndOnRelease)
{
    // Static because the member functions of a local struct cannot use an automatic variable of
    // the enclosing function.
    static int alive = 0;
    struct Counted { Counted() { ++alive; } ~Counted() { --alive; } };
    {
        // CDeleter is given the pointer type here and the pointed-to type below; both forms own a
        // Counted.
        CDeleter<Counted *> guard(new Counted);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
    CDeleter<Counted> guard(new Counted);
    guard.Release();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(guard.Get(), nullptr);
    guard.Release();   // nothing owned: nothing happens
}

TEST(Math, GeneratorIsDeterministicAndFractionsInRange)
{
    CMath::State a = 5, b = 5;
    // Both functions advance the state they are given, so equal seeds must stay in step over
    // several calls.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CMath::noise32(a), CMath::randomu_(b));
    CMath::State s = 0;
    for (int i = 0; i < 1000; ++i) {
        float f = CMath::UnitFraction(s);
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
    EXPECT_EQ(CMath::isqrt_(0), 0u);
    EXPECT_EQ(CMath::isqrt_(15), 3u);
    EXPECT_EQ(CMath::isqrt_(16), 4u);
    // 65535 squared is 4294836225, which fits in 32 bits, while 65536 squared is one more than the
    // largest argument.
    EXPECT_EQ(CMath::isqrt_(0xFFFFFFFFu), 65535u);
}

TEST(IntlSupport, Utf8AndWindows1252)
{
    // é, €, a character Windows-1252 lacks (→), and a broken sequence.
    std::string in = "a\xC3\xA9\xE2\x82\xAC\xE2\x86\x92\xC3";
    // The arrow and the lone lead byte at the end are dropped without a substitute; with one, each
    // of them yields a single '?'.
    EXPECT_EQ(CIntlSupport::Utf8ToSys(in), "a\xE9\x80");
    EXPECT_EQ(CIntlSupport::Utf8ToSys(in, '?'), "a\xE9\x80??");
    std::string strict = "kept";
    EXPECT_FALSE(CIntlSupport::Utf8ToSysStrict(in, strict));
    // A strict conversion that fails must leave the output string untouched.
    EXPECT_EQ(strict, "kept");
    EXPECT_EQ(CIntlSupport::SysToUtf8("a\xE9\x80"), "a\xC3\xA9\xE2\x82\xAC");
    // Every byte survives the round trip, the undefined five included.
    for (int c = 1; c < 256; ++c) {
        std::string one(1, char(c));
        ASSERT_EQ(CIntlSupport::Utf8ToSys(CIntlSupport::SysToUtf8(one)), one) << c;
    }
    // E9 followed by the terminator is not valid UTF-8, so text already in Windows-1252 has to
    // come through unchanged.
    char text[] = "Caf\xE9";
    CIntlSupport::ConvertToSys(text, sizeof text);
    EXPECT_STREQ(text, "Caf\xE9");
    EXPECT_EQ(CIntlSupport::CharByteType(text), 100);
}
