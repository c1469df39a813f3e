/*
 * Checks the ARLE codec by compressing generated pictures, expanding them again and comparing
 * pixel by pixel, then by damaging a good stream and expecting a refusal. Compress wraps the
 * encoder and itself reports output that passes the stated bound, so its callers get that check
 * with each stream. Picture supplies repeatable content from a seed, with kinds that give no runs,
 * long runs or short ones.
 */
#include "kelvo/gfx/CImage.h"

#include "kelvo/core/ResultCodes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<unsigned char> Compress(const CImage &img)
{
    // Guard bytes past the bound catch any write beyond it.
    const unsigned long bound = CImage::ArleBound(img.Width(), img.Height());
    std::vector<unsigned char> out(bound + 64, 0xa5);
    unsigned long length = 0;
    EXPECT_EQ(CImage::ARLECompress(&img, out.data(), length), kNoErr);
    EXPECT_LE(length, bound);
    for (size_t i = bound; i < out.size(); ++i) EXPECT_EQ(out[i], 0xa5);
    out.resize(length);
    return out;
}

CImage Picture(int32_t w, int32_t h, int kind, uint32_t seed)
{
    CImage img(w, h);
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t v = rng();
            switch (kind) {
            case 0: img.At(x, y) = v; break;                            // no runs at all
            case 1: img.At(x, y) = (v % 7 == 0) ? v : 0x80ffffffu; break;  // runs across rows
            default: img.At(x, y) = (v & 1) ? 0u : 0xff000000u; break;  // short runs, pairs
            }
        }
    return img;
}

TEST(Arle, RoundTripsIsDeterministicAndStaysInsideTheBound)
{
    struct Case { int32_t w, h; int kind; };
    const Case cases[] = {{0, 0, 0}, {0, 9, 0}, {1, 1, 0}, {1, 1, 1}, {15, 1, 0}, {16, 1, 0}, {128, 1, 0},
                          {129, 1, 0}, {257, 3, 0}, {300, 2, 1}, {64, 64, 2}, {33, 17, 1}, {500, 1, 2}};
    uint32_t seed = 1;
    for (const Case &c : cases) {
        CImage img = Picture(c.w, c.h, c.kind, seed++);
        std::vector<unsigned char> a = Compress(img), b = Compress(img);
        EXPECT_EQ(a, b);
        CImage back(c.w, c.h);
        // Filling the target with another colour first makes a pixel that the expander skips show
        // up in the comparison.
        back.SetIVs(CImVector(1, 2, 3, 4));
        ASSERT_EQ(CImage::ARLEExpand(&back, a.data(), a.size()), kNoErr) << c.w << "x" << c.h;
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x) ASSERT_EQ(back.At(x, y), img.At(x, y)) << c.w << "x" << c.h;
        // Trailing bytes after the end are ignored; the form without a length reads the same stream.
        a.resize(CImage::ArleBound(c.w, c.h), 0x00);
        EXPECT_EQ(CImage::ARLEExpand(&back, a.data()), kNoErr);
    }
    CImage flat(1000, 1000);
    // A million equal pixels take 4,000,000 bytes raw, so this limit demands better than eighty to
    // one.
    EXPECT_LT(Compress(flat).size(), 50000u);
}

TEST(Arle, DamagedStreamsGiveTwo)
{
    CImage img = Picture(9, 5, 2, 42);
    // Kind 2 holds just 0 and 0xff000000, so this value keeps the first pixel out of a run.
    img.At(0, 0) = 0x12345678;
    const std::vector<unsigned char> good = Compress(img);
    CImage back(9, 5);
    for (size_t len = 0; len < good.size(); ++len)
        EXPECT_EQ(CImage::ARLEExpand(&back, good.data(), len), kErrBadData) << "cut at " << len;

    // 5 x 9 has the same 45 pixels as 9 x 5, so the pixel count alone cannot tell the two apart.
    CImage other(5, 9);
    EXPECT_EQ(CImage::ARLEExpand(&other, good.data(), good.size()), kErrBadData);   // header size differs

    // Each call damages a fresh copy, so the cases do not add up. Offset 12 is the first control
    // byte, right after the header.
    auto patched = [&](size_t at, unsigned char v) {
        std::vector<unsigned char> s = good;
        s[at] = v;
        return CImage::ARLEExpand(&back, s.data(), s.size());
    };
    EXPECT_EQ(patched(0, 'X'), kErrBadData);    // magic
    EXPECT_EQ(patched(12, 0xfe), kErrBadData);  // reserved control value
    EXPECT_EQ(patched(12, 0xfd), kErrBadData);  // a run of 127 is longer than the 45 pixels left
    EXPECT_EQ(patched(12, 0xff), kErrBadData);  // ends before every pixel is there
    EXPECT_EQ(patched(good.size() - 1, 0x00), kErrBadData);   // no end after the last pixel

    std::mt19937 rng(5);
    for (int i = 0; i < 2000; ++i) {
        std::vector<unsigned char> s = good;
        // The index runs from 12 to the last byte, which leaves the header intact. A changed
        // colour byte can still decode, so success is allowed too.
        s[12 + rng() % (s.size() - 12)] = uint8_t(rng());
        long rc = CImage::ARLEExpand(&back, s.data(), s.size());
        EXPECT_TRUE(rc == kNoErr || rc == kErrBadData);
    }
    EXPECT_EQ(CImage::ARLEExpand(nullptr, good.data(), good.size()), kErrBadData);
}

} // namespace
