// The flattened image link record on the byte stack: its golden layout, its round trip and its refusals.
#include "engine/common/CStack.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/ResultCodes.h"
#include "pixwell/CImLink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ImageOf(const CStack &s) { return {s.Image(), s.Image() + s.Size()}; }

TEST(LinkRecord, GoldenLayoutWithALongestPath)
{
    // Item order, widths and byte order, pushed on top of what the stack already holds.
    const std::string path = "/" + std::string(510, 'q');   // 511 characters: one NUL ends the field
    CImLink link;
    link.SetFileSpec(CFileSp(path, int16_t(-2), 0x01020304));
    CStack stack;
    ASSERT_EQ(stack.PushWord(0xCAFEF00Du), kNoErr);
    ASSERT_EQ(CImLink2::ShowFlatten(link, stack), kNoErr);
    ASSERT_EQ(stack.Size(), 4u + 608u);
    const std::vector<uint8_t> image = ImageOf(stack);
    const uint8_t *r = image.data() + 4;

    std::vector<uint8_t> golden(608, 0);
    WriteBE32(&golden[0], 0);            // 1 status
    WriteBE32(&golden[4], 1);            // 2 linked flag in the low byte
    //                                      3-6 unused words, 7 the kind (0 for a file), 8 unused
    //                                      9 32-byte text, 10-14 unused words, 15 flag word
    WriteBE32(&golden[88], 0xFFFFFFFEu); // 16 volume, sign-extended
    WriteBE32(&golden[92], 0x01020304u); // 17 directory number
    std::memcpy(&golden[96], path.data(), 511);   // 18 path and its single NUL
    EXPECT_EQ(std::vector<uint8_t>(r, r + 608), golden);
    EXPECT_EQ(r[96 + 511], 0);

    // The reader pops the record from the top and leaves what lay below.
    CImLink back;
    ASSERT_EQ(CImLink2::ShowExpand(back, stack), kNoErr);
    EXPECT_EQ(stack.Size(), 4u);
    EXPECT_STREQ(back.FileSpec().Text(), path.c_str());
    EXPECT_EQ(back.FileSpec().volume, -2);
    EXPECT_EQ(back.FileSpec().directory, 0x01020304);
    EXPECT_TRUE(back.IsValid());

    CStack again;
    ASSERT_EQ(CImLink2::ShowFlatten(back, again), kNoErr);
    EXPECT_EQ(ImageOf(again), golden);
}

TEST(LinkRecord, StoredRecordsFromElsewhereRoundTripByteForByte)
{
    std::vector<uint8_t> stored(608);
    for (size_t i = 0; i < 96; ++i) stored[i] = uint8_t(0xA0 ^ (i * 7));
    WriteBE32(&stored[24], 0);
    const char *windowsPath = "C:\\My Shows\\Trip\\IMG_0042.JPG";
    std::memcpy(&stored[96], windowsPath, std::strlen(windowsPath));
    CStack in;
    ASSERT_EQ(in.Push(stored.data(), stored.size()), kNoErr);
    CImLink link;
    ASSERT_EQ(CImLink2::ShowExpand(link, in), kNoErr);
    EXPECT_STREQ(link.FileSpec().Text(), windowsPath);
    EXPECT_EQ(link.ImageName(), "IMG_0042.JPG");
    CStack out;
    ASSERT_EQ(CImLink2::ShowFlatten(link, out), kNoErr);
    EXPECT_EQ(ImageOf(out), stored);
}

TEST(LinkRecord, RefusesBadKindsEndlessPathsShortStacksAndPathsTooLong)
{
    CImLink good;
    good.SetFileSpec(CFileSp("/pics/a.jpg"));
    CStack s;
    ASSERT_EQ(CImLink2::ShowFlatten(good, s), kNoErr);
    const std::vector<uint8_t> base = ImageOf(s);

    struct Case { const char *what; size_t offset; std::vector<uint8_t> bytes; } cases[] = {
        {"kind 1", 24, {0, 0, 0, 1}},
        {"kind in the high byte", 24, {0x80, 0, 0, 0}},
        {"path without NUL", 96, std::vector<uint8_t>(512, 'x')},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bad = base;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + long(c.offset));
        CStack st;
        ASSERT_EQ(st.Push(bad.data(), bad.size()), kNoErr);
        CImLink target;
        EXPECT_EQ(CImLink2::ShowExpand(target, st), kErrBadData) << c.what;
        EXPECT_FALSE(target.IsValid()) << c.what;
    }

    CStack shortStack;
    ASSERT_EQ(shortStack.Push(base.data(), 607), kNoErr);
    CImLink target;
    EXPECT_NE(CImLink2::ShowExpand(target, shortStack), kNoErr);
    EXPECT_FALSE(target.IsValid());

    CImLink tooLong;
    tooLong.SetFileSpec(CFileSp("/" + std::string(511, 'p')));
    CStack none;
    EXPECT_EQ(CImLink2::ShowFlatten(tooLong, none), kErrBadData);
    EXPECT_EQ(none.Size(), 0u);
}

} // namespace
