// Packed picture lists (layout, stale tails, damage) and pictures as JPEG bytes.
#include "engine/common/ArchivePictures.h"

#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/ResultCodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The sequence depends only on the seed, so equal arguments give equal pictures. Unsigned overflow
// in the step simply wraps. The picture is allocated here and the caller must hand it to an owner,
// in these tests a table.
CImage *Noise(int32_t w, int32_t h, uint32_t seed)
{
    auto *p = new CImage(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Runs and literals both, and every byte used.
            p->At(x, y) = (x % 3 == 0) ? 0x80402010u : seed;
        }
    return p;
}

// Owns a picture table for the length of a test, so the pictures added to it are given up with the
// table when an assertion returns early.
struct Table {
    CDynTable<CImage *> *t = NewPictureTable<CImage>();
    ~Table() { DeletePictureTable(t); }
    void Add(CImage *p) { ASSERT_TRUE(t->Append(p)); }
};

bool SamePixels(const CImage &a, const CImage &b)
{
    // Comparing the sides first keeps memcmp within both buffers. It relies on the rows lying one
    // after another at 4 bytes a pixel, without padding.
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::memcmp(a.Pixels(), b.Pixels(), size_t(a.Width()) * size_t(a.Height()) * 4) == 0;
}

} // namespace

// A list starts with a big-endian count, followed by 12 bytes for each picture: width, height and
// stream length. Entry i starts at 4 + 12 i, and with three entries the streams begin at 12 * 3 +
// 8 = 44.
TEST(PackingTest, ListLayoutAndRoundTrip)
{
    Table in;
    in.Add(Noise(10, 12, 1));
    in.Add(Noise(3, 4, 2));
    in.Add(nullptr);   // a character without a shadow
    CMemBlock list;
    ASSERT_EQ(PackPictureList(list, in.t), kNoErr);

    const uint8_t *b = list.Data();
    ASSERT_GE(list.Size(), 44u);
    EXPECT_EQ(ReadBE32(b), 3u);
    EXPECT_EQ(ReadBE32(b + 4), 10u);
    EXPECT_EQ(ReadBE32(b + 8), 12u);
    EXPECT_EQ(ReadBE32(b + 16), 3u);
    EXPECT_EQ(ReadBE32(b + 20), 4u);
    // The null picture keeps its entry, written as 0 x 0, so the positions of the others do not
    // shift. Unpacking gives an image of width 0 in its place, not a null pointer.
    EXPECT_EQ(ReadBE32(b + 28), 0u);
    EXPECT_EQ(ReadBE32(b + 32), 0u);
    const uint32_t len0 = ReadBE32(b + 12), len1 = ReadBE32(b + 24), len2 = ReadBE32(b + 36);
    EXPECT_LE(len0, CImage::ArleBound(10, 12));
    // At least, not exactly: a block may be larger than the list it holds.
    EXPECT_GE(list.Size(), 44u + len0 + len1 + len2);
    // Each stream starts where the one before it ended: the data begin at 12 n + 8.
    CImage check(10, 12);
    ASSERT_EQ(CImage::ARLEExpand(&check, b + 44, len0), kNoErr);
    CImage check1(3, 4);
    ASSERT_EQ(CImage::ARLEExpand(&check1, b + 44 + len0, len1), kNoErr);

    CDynTable<CImage *> *out = nullptr;
    ASSERT_EQ(UnpackPictureList(out, list, 0), kNoErr);
    ASSERT_EQ(out->Count(), 3u);
    EXPECT_TRUE(SamePixels(*(*out)[0], *(*in.t)[0]));
    EXPECT_TRUE(SamePixels(*(*out)[1], *(*in.t)[1]));
    EXPECT_EQ((*out)[2]->Width(), 0);
    DeletePictureTable(out);

    CDynTable<CRefImage *> *refs = nullptr;
    ASSERT_EQ(UnpackRefPictureList(refs, list, 0), kNoErr);
    ASSERT_EQ(refs->Count(), 3u);
    // Freshly unpacked reference images start without any reference counted.
    EXPECT_EQ((*refs)[0]->refCount, 0);
    EXPECT_TRUE(SamePixels(*(*refs)[1], *(*in.t)[1]));
    DeletePictureTable(refs);
}

TEST(PackingTest, ShorterListOverALongerOneKeepsTheTailAndReadsOnlyTheNew)
{
    Table longer, shorter;
    for (int i = 0; i < 4; ++i) longer.Add(Noise(20, 20, 10 + i));
    shorter.Add(Noise(5, 5, 99));
    CMemBlock list;
    ASSERT_EQ(PackPictureList(list, longer.t), kNoErr);
    const size_t longSize = list.Size();
    ASSERT_EQ(PackPictureList(list, shorter.t), kNoErr);
    // Packing does not shrink the block. The count and lengths at the front mark where the new
    // list ends, so the remaining bytes of the four old pictures must be ignored.
    EXPECT_EQ(list.Size(), longSize);

    CDynTable<CImage *> *out = nullptr;
    ASSERT_EQ(UnpackPictureList(out, list, 0), kNoErr);
    ASSERT_EQ(out->Count(), 1u);
    EXPECT_TRUE(SamePixels(*(*out)[0], *(*shorter.t)[0]));
    // With append the pictures go behind those already there.
    ASSERT_EQ(UnpackPictureList(out, list, 1), kNoErr);
    EXPECT_EQ(out->Count(), 2u);
    DeletePictureTable(out);

    // A null table is accepted and leaves the block's size unchanged.
    EXPECT_EQ(PackPictureList(list, nullptr), kNoErr);
    EXPECT_EQ(list.Size(), longSize);
}

TEST(PackingTest, EmptyAndDamagedListsAreRefusedSafely)
{
    Table two;
    two.Add(Noise(6, 6, 3));
    two.Add(Noise(6, 6, 4));
    CMemBlock good;
    ASSERT_EQ(PackPictureList(good, two.t), kNoErr);

    struct Case {
        const char *name;
        size_t keep;                          // bytes kept of the good list (0: all)
        size_t at;                            // a word to overwrite
        uint32_t value;
        long expected;
        size_t pictures;                      // made before the failure
    };
    // Two 6 x 6 pictures put the entries at 4 and 16 and the streams at 32. The count 0x15555556
    // times 12 is 2^32 + 8, which in 32 bits would look like a table of 8 bytes. Keeping 40 bytes
    // leaves just 8 for the streams. Offset 24 is the length of the second stream, so one picture
    // is already made when that case fails.
    const Case cases[] = {
        {"shorter than a count", 3, 0, 0, kErrBadData, 0},
        {"count zero", 0, 0, 0, kNoErr, 0},
        {"table cut short", 10, 0, 2, kErrGeneric, 0},
        {"count past the entries", 0, 0, 1000, kErrBadData, 0},
        {"count that wraps 12 n", 0, 0, 0x15555556u, kErrBadData, 0},
        {"huge width", 0, 4, 0x7fffffffu, kErrBadData, 0},
        {"negative height", 0, 8, 0xfffffff0u, kErrBadData, 0},
        {"stream past the block", 0, 12, 0xfffffff0u, kErrBadData, 0},
        {"stream cut short", 16 + 16 + 8, 0, 2, kErrBadData, 0},
        {"second stream too short", 0, 24, 3, kErrBadData, 1},
        {"size unlike its stream", 0, 4, 7, kErrBadData, 0},
    };
    for (const Case &c : cases) {
        // Each case damages its own copy, so no damage carries over to the next.
        CMemBlock list(good);
        if (c.keep) {
            ASSERT_EQ(list.Resize(std::min(c.keep, list.Size()), true), kNoErr);
        }
        // Three bytes cannot hold a word, so this case is only cut. The std::string makes the
        // comparison one of text, not of pointers.
        if (c.name != std::string("shorter than a count")) WriteBE32(list.Data() + c.at, c.value);
        CDynTable<CImage *> *out = nullptr;
        EXPECT_EQ(UnpackPictureList(out, list, 0), c.expected) << c.name;
        // A failing call may still hand out a table holding the pictures made before the damage,
        // and the caller has to delete it.
        if (out) {
            EXPECT_EQ(out->Count(), c.pictures) << c.name;
        }
        DeletePictureTable(out);
    }
    // A count of zero with a table passed in and append set leaves that table as it was.
    CDynTable<CImage *> *kept = NewPictureTable<CImage>();
    ASSERT_TRUE(kept->Append(Noise(2, 2, 1)));
    // Eight bytes are the whole of an empty list, 12 * 0 + 8.
    CMemBlock zero(CMemPool::Data(), 8);
    std::memset(zero.Data(), 0, 8);
    EXPECT_EQ(UnpackPictureList(kept, zero, 1), kNoErr);
    EXPECT_EQ(kept->Count(), 1u);
    // Without append the existing table is emptied first, even though the list brings nothing new.
    EXPECT_EQ(UnpackPictureList(kept, zero, 0), kNoErr);
    EXPECT_EQ(kept->Count(), 0u);
    DeletePictureTable(kept);
}

TEST(PackingTest, JpegBytesRoundTripWithinJpegLoss)
{
    CImage smooth(320, 240);
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x)
            smooth.At(x, y) = 0x12000000u | uint32_t(x * 255 / 319) << 16 | uint32_t(y * 255 / 239) << 8 | 0x80u;
    CMemBlock jpeg(CMemPool::Data(), 0, 16);
    ASSERT_EQ(PictureToJpegBytes(jpeg, smooth), kNoErr);
    ASSERT_GT(jpeg.Size(), 100u);
    EXPECT_EQ(jpeg.Data()[0], 0xFF);
    EXPECT_EQ(jpeg.Data()[1], 0xD8);
    // The 16 header bytes asked for at construction must survive the writing of the JPEG data.
    EXPECT_EQ(jpeg.HeaderSize(), 16u);

    // Made with other sides on purpose: decoding must give the image the size of the JPEG.
    CImage back(640, 480);
    ASSERT_EQ(JpegBytesToPicture(back, jpeg, 255), kNoErr);
    ASSERT_EQ(back.Width(), 320);
    ASSERT_EQ(back.Height(), 240);
    int worst = 0;
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x) {
            const uint32_t a = smooth.At(x, y), b = back.At(x, y);
            // JPEG carries no alpha, so the 0x12 of the source is gone and the value passed to the
            // call is used instead.
            EXPECT_EQ(b >> 24, 255u);
            // The shifts pick blue, green and red; alpha is left out as it is checked above.
            for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
        }
    EXPECT_LE(worst, 12);

    // Alpha -1 keeps the picture's own alpha.
    CImage keep(320, 240);
    keep.SetIVs(CImVector(0x33, 0, 0, 0));
    ASSERT_EQ(JpegBytesToPicture(keep, jpeg, -1), kNoErr);
    EXPECT_EQ(keep.At(5, 5) >> 24, 0x33u);
}

TEST(PackingTest, JpegRefusesEmptyPicturesAndBytesThatAreNotJpeg)
{
    CMemBlock out;
    EXPECT_EQ(PictureToJpegBytes(out, CImage(0, 0)), kErrBadData);
    CImage target(4, 4);
    // Begins with genuine JPEG marker bytes, so looking at the start alone would not be enough to
    // refuse it. The target must keep its size after the failure.
    const uint8_t junk[] = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(JpegBytesToPicture(target, junk, sizeof junk, 255), kErrBadData);
    EXPECT_EQ(JpegBytesToPicture(target, junk, 2, 255), kErrBadData);
    EXPECT_EQ(target.Width(), 4);
}

// A list is made into pictures only when its bytes could fill them: sides a layout can make, a stream
// long enough for its picture, and a total for the whole list; the densest real stream still reads.
TEST(PackingTest, SizesTheBytesCannotFillAreRefusedBeforeAnythingIsMade)
{
    auto solid = std::make_unique<CImage>(kMaxListPictureSide, kMaxListPictureSide);
    solid->SetIVs(CImVector(255, 1, 2, 3));
    CMemBlock stream;
    {
        // The scope gives up the large picture and its unpacked copy before the next blocks are
        // built.
        Table one;
        one.Add(solid.release());
        ASSERT_EQ(PackPictureList(stream, one.t), kNoErr);
        CDynTable<CImage *> *back = nullptr;
        EXPECT_EQ(UnpackPictureList(back, stream, 0), kNoErr) << "all runs: the densest stream there is";
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Count(), 1u);
        DeletePictureTable(back);
    }
    const uint32_t length = ReadBE32(stream.Data() + 12);
    const uint8_t *bytes = stream.Data() + 16;

    // n entries of the given size, each followed by streamBytes of the real stream.
    auto list = [&](uint32_t n, uint32_t w, uint32_t h, uint32_t streamBytes) {
        // The size is worked out in size_t, so many entries with long streams do not wrap in 32
        // bits.
        CMemBlock out(CMemPool::Data(), 8 + 12 * size_t(n) + size_t(n) * streamBytes);
        WriteBE32(out.Data(), n);
        for (uint32_t i = 0; i < n; ++i) {
            WriteBE32(out.Data() + 4 + 12 * i, w);
            WriteBE32(out.Data() + 8 + 12 * i, h);
            WriteBE32(out.Data() + 12 + 12 * i, streamBytes);
            std::memcpy(out.Data() + 8 + 12 * size_t(n) + size_t(i) * streamBytes, bytes, std::min(streamBytes, length));
        }
        return out;
    };
    const uint32_t side = uint32_t(kMaxListPictureSide);
    // The division rounds down to the number of full-size pictures within the total, and one more
    // goes past it. If 4.5 fitted, this would give 4 + 1 = 5.
    const uint32_t wholeList = uint32_t(kMaxListPixels / (uint64_t(side) * side)) + 1;
    CMemBlock wide;
    {
        Table one;
        // One pixel too wide but only one high, so it is the side and not the pixel total that
        // breaks the limit.
        one.Add(Noise(kMaxListPictureSide + 1, 1, 5));
        ASSERT_EQ(PackPictureList(wide, one.t), kNoErr);
    }
    struct Case { const char *name; CMemBlock block; } cases[] = {
        {"a side beyond any layout, with its whole stream", std::move(wide)},
        {"a big picture from a short stream", list(1, side, side, 13)},
        {"a list larger in all than any page's text", list(wholeList, side, side, length)},
    };
    for (Case &c : cases) {
        CDynTable<CImage *> *out = nullptr;
        EXPECT_EQ(UnpackPictureList(out, c.block, 0), kErrBadData) << c.name;
        // Being refused is not enough: no picture may have been made, whether or not a table was.
        EXPECT_TRUE(!out || out->Count() == 0) << c.name;
        DeletePictureTable(out);
    }
}
