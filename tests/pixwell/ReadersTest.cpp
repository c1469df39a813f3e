/*
 * Fixture pictures are written to temporary files and read back through LoadPicture, and the
 * result is compared with a direct library decode or with pixel values worked out by hand. Damaged
 * files are derived from good ones by cutting or patching bytes, so each refusal has a single
 * known cause. The registry test adds its own reader to the shared reader table and removes it
 * again, because a reader left there would keep its extension for later lookups. The save test
 * goes the other way and compares a written JPEG with a reference file made from the same pixels.
 */
#include "Fixtures.h"

#include "kelvo/core/ResultCodes.h"
#include "pixwell/CImJpegReader.h"
#include "pixwell/CPixwell_InternalRW.h"
#include "pixwell/CPixwell_SaveImage.h"
#include "pixwell/LoadPicture.h"

#include <gtest/gtest.h>

#include <png.h>

#include <memory>
#include <random>

using namespace fixtures;

namespace {

// The sizes are checked first because the ASSERT leaves this helper on a mismatch, before a wrong
// size could index past either picture. Pixels are stored row by row, so (x, y) is entry y * w +
// x. A failed ASSERT returns only from here, and the calling test goes on.
void ExpectSame(const CImage &img, const Pixels &want, const std::string &what)
{
    ASSERT_EQ(img.Width(), want.w) << what;
    ASSERT_EQ(img.Height(), want.h) << what;
    for (int32_t y = 0; y < want.h; ++y)
        for (int32_t x = 0; x < want.w; ++x)
            ASSERT_EQ(img.At(x, y), want.px[size_t(y) * size_t(want.w) + size_t(x)]) << what << " at " << x << "," << y;
}

TEST(PixwellJpeg, DecodesAsLibjpegDoes)
{
    struct Case { const char *leaf; int32_t w, h; int comps; bool progressive; };
    const Case cases[] = {{"rgb.jpg", 67, 45, 3, false}, {"grey.jpg", 33, 17, 1, false},
                          {"prog.jpeg", 80, 61, 3, true}, {"tiny.JPG", 1, 1, 3, false}};
    for (const Case &c : cases) {
        std::string path = TempPath(c.leaf);
        WriteJpeg(path, Pattern(c.w, c.h, 9), c.comps, 90, c.progressive);
        Pixels want = DecodeJpeg(path);
        CImage img;
        ASSERT_EQ(LoadPicture(path, img), kNoErr) << c.leaf;
        ExpectSame(img, want, c.leaf);
    }
}

TEST(PixwellJpeg, ScalesByDctToTheSmallestScaleCoveringTheTarget)
{
    std::string path = TempPath("big.jpg");
    WriteJpeg(path, Pattern(800, 600, 4), 3, 85, false);
    struct Case { int32_t boxW, boxH; int32_t denom; int32_t outW, outH; };
    // Worked on 800 x 600: a box of 101 x 200 limits the width, so the height is 600 * 101 / 800 =
    // 75.75, rounded to 76. One eighth is only 100 wide and falls short of 101, so the decode uses
    // one quarter. A box side of 0 sets no limit, and 2000 x 2000 enlarges from the full decode.
    const Case cases[] = {{100, 75, 8, 100, 75}, {101, 200, 4, 101, 76}, {400, 300, 2, 400, 300},
                          {640, 480, 1, 640, 480}, {2000, 2000, 1, 2000, 1500}, {0, 150, 4, 200, 150}};
    for (const Case &c : cases) {
        // This reader is used only to look at the chosen denominator; LoadPicture below makes its
        // own. The wanted size has to be set before ReadHeader, which is where the scale is
        // settled.
        CImJpegReader reader(CFileSp(path), 0);
        reader.SetWantedSize(c.boxW, c.boxH);
        ASSERT_EQ(reader.ReadHeader(1), kNoErr);
        EXPECT_EQ(reader.ScaleDenominator(), c.denom) << c.boxW << "x" << c.boxH;
        CImage img;
        ASSERT_EQ(LoadPicture(path, img, c.boxW, c.boxH), kNoErr);
        EXPECT_EQ(img.Width(), c.outW);
        EXPECT_EQ(img.Height(), c.outH);
    }
    // A decode at exactly the scaled size is libjpeg's own scaled decode.
    CImage eighth;
    ASSERT_EQ(LoadPicture(path, eighth, 100, 75), kNoErr);
    ExpectSame(eighth, DecodeJpeg(path, 8), "1/8");
}

TEST(PixwellJpeg, RefusesDamagedHugeAndEndlessFiles)
{
    std::string path = TempPath("good.jpg");
    WriteJpeg(path, Pattern(64, 48, 2), 3, 90, false);
    const std::vector<uint8_t> good = ReadAll(path);
    std::string bad = TempPath("bad.jpg");
    CImage img;
    // The lengths run from an empty file, through a bare start marker (2), to a file that lacks
    // only its end marker and one byte before it. The last case shows that a nearly whole picture
    // is still refused rather than returned in part.
    for (size_t len : {size_t(0), size_t(2), size_t(3), size_t(20), size_t(200), good.size() / 2, good.size() - 3}) {
        WriteAll(bad, std::vector<uint8_t>(good.begin(), good.begin() + long(len)));
        EXPECT_NE(LoadPicture(bad, img), kNoErr) << "cut at " << len;
    }
    // The frame header's size: 60000 x 60000 is far above the pixel limit.
    std::vector<uint8_t> huge = good;
    for (size_t i = 0; i + 8 < huge.size(); ++i)
        if (huge[i] == 0xff && huge[i + 1] == 0xc0) {
            // After the two marker bytes come a two-byte length and one byte of precision, so
            // height starts at i + 5 and width at i + 7. 0xea60 is 60000 in the big-endian order
            // JPEG uses.
            huge[i + 5] = 0xea; huge[i + 6] = 0x60; huge[i + 7] = 0xea; huge[i + 8] = 0x60;
            break;
        }
    WriteAll(bad, huge);
    EXPECT_EQ(LoadPicture(bad, img), kErrBadData);
    // A fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 rng(11);
    for (int round = 0; round < 20; ++round) {
        std::vector<uint8_t> noise = good;
        // Damage starts at offset 2 or later, which keeps the start-of-image marker and lets the
        // file still be taken for a JPEG. Steps of 1 to 97 bytes hit both headers and coded data.
        for (size_t i = 2 + rng() % 600; i < noise.size(); i += 1 + rng() % 97) noise[i] = uint8_t(rng());
        WriteAll(bad, noise);
        long rc = LoadPicture(bad, img);
        // Some damage only changes pixel values, so success is allowed. What is ruled out is any
        // other result code.
        EXPECT_TRUE(rc == kNoErr || rc == kErrBadData) << rc;
    }
    std::string many = TempPath("many.jpg");
    WriteJpeg(many, Pattern(64, 48, 2), 3, 90, true, true);
    ASSERT_EQ(DecodeJpeg(many).w, 64);   // a valid file, only too many scans for us
    EXPECT_EQ(LoadPicture(many, img), kErrBadData);
    EXPECT_EQ(LoadPicture(TempPath("missing.jpg"), img), kErrFileNotFound);
}

TEST(PixwellPng, DecodesAsLibpngDoesAndRefusesDamage)
{
    for (int type : {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGBA, PNG_COLOR_TYPE_PALETTE}) {
        std::string path = TempPath("t" + std::to_string(type) + ".png");
        WritePng(path, Pattern(29, 13, uint32_t(type)), type);
        CImage img;
        ASSERT_EQ(LoadPicture(path, img), kNoErr);
        ExpectSame(img, DecodePng(path), path);
        // The palette picture is expected to report alpha as well, not just the RGBA one.
        EXPECT_EQ(img.usesAlpha, type != PNG_COLOR_TYPE_RGB);
    }
    // PNG_COLOR_TYPE_RGB is 2, so this is the RGB file left by the loop above.
    std::string path = TempPath("t2.png");
    const std::vector<uint8_t> good = ReadAll(path);
    std::string bad = TempPath("bad.png");
    CImage img;
    // The cuts fall inside the 8-byte signature (5), right before the IHDR data (16), in the
    // header of the chunk after IHDR (40), halfway, and one byte short of the final checksum.
    for (size_t len : {size_t(5), size_t(16), size_t(40), good.size() / 2, good.size() - 1}) {
        WriteAll(bad, std::vector<uint8_t>(good.begin(), good.begin() + long(len)));
        EXPECT_NE(LoadPicture(bad, img), kNoErr) << len;
    }
}

// Builds a BMP from its parts without checking that they agree, so the tests can also ask for
// impossible files. A negative height is stored as its two's complement, which marks a top-down
// picture.
std::vector<uint8_t> Bmp(int32_t w, int32_t h, int bpp, uint32_t clrUsed, const std::vector<uint8_t> &bits,
                         const std::vector<uint32_t> &palette = {})
{
    // 14 bytes of file header plus 40 of info header; fields not set below stay zero, compression
    // among them.
    std::vector<uint8_t> b(54);
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i)); };
    b[0] = 'B'; b[1] = 'M';
    put32(10, uint32_t(54 + palette.size() * 4));
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    b[26] = 1;
    b[28] = uint8_t(bpp);
    put32(46, clrUsed);
    // Little-endian order turns 0x00RRGGBB into the bytes blue, green, red, zero that a BMP
    // palette holds.
    for (uint32_t c : palette) for (int i = 0; i < 4; ++i) b.push_back(uint8_t(c >> (8 * i)));
    b.insert(b.end(), bits.begin(), bits.end());
    // The file size can be written only now that palette and bits have been added.
    put32(2, uint32_t(b.size()));
    return b;
}

TEST(PixwellBmp, ReadsTheThreeDepthsBottomUp)
{
    CImage img;
    std::string path = TempPath("a.bmp");
    // 2 x 2, 24-bit: rows padded to 8 bytes, bottom row first.
    WriteAll(path, Bmp(2, 2, 24, 0, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}));
    ASSERT_EQ(LoadPicture(path, img), kNoErr);
    // The second stored row is the top one, and its first pixel is the bytes 7, 8, 9 as blue,
    // green, red.
    EXPECT_EQ(img.At(0, 0), 0xff090807u);
    EXPECT_EQ(img.At(1, 1), 0xff060504u);
    WriteAll(path, Bmp(1, 1, 32, 0, {1, 2, 3, 0}));
    ASSERT_EQ(LoadPicture(path, img), kNoErr);
    // The fourth byte of a 32-bit pixel is 0 here, yet the pixel comes out opaque.
    EXPECT_EQ(img.At(0, 0), 0xff030201u);
    // 8-bit with two palette entries; index 5 lies past the table.
    WriteAll(path, Bmp(3, 1, 8, 2, {1, 5, 0, 0}, {0x00102030, 0x00aabbcc}));
    ASSERT_EQ(LoadPicture(path, img), kNoErr);
    EXPECT_EQ(img.At(0, 0), 0xffaabbccu);
    // An index beyond the table gives opaque black instead of reading whatever follows the
    // palette.
    EXPECT_EQ(img.At(1, 0), 0xff000000u);
    EXPECT_EQ(img.At(2, 0), 0xff102030u);
    // biClrUsed 0 means a table of 256 entries, read from its place and not from the bits.
    std::vector<uint32_t> full(256, 0);
    // The table is 1024 bytes, so the bits begin at 54 + 1024 = 1078. Only entry 200 is not black,
    // so a misplaced table or bits offset would show.
    full[200] = 0x00123456;
    WriteAll(path, Bmp(1, 1, 8, 0, {200, 0, 0, 0}, full));
    ASSERT_EQ(LoadPicture(path, img), kNoErr);
    EXPECT_EQ(img.At(0, 0), 0xff123456u);
}

TEST(PixwellBmp, RefusesTopDownShortAndOversized)
{
    CImage img;
    std::string path = TempPath("b.bmp");
    const std::vector<uint8_t> bits(16, 0);
    struct Case { const char *what; std::vector<uint8_t> file; };
    std::vector<uint8_t> shortBits = Bmp(2, 2, 24, 0, bits);
    shortBits.resize(shortBits.size() - 1);
    std::vector<uint8_t> badOffset = Bmp(2, 2, 24, 0, bits);
    // The offset becomes 0x7fffffff, the largest signed 32-bit value, so adding a row size to it
    // in 32 bits would overflow.
    badOffset[10] = 0xff; badOffset[11] = 0xff; badOffset[12] = 0xff; badOffset[13] = 0x7f;
    std::vector<uint8_t> hugeInfo = Bmp(2, 2, 24, 0, bits);
    // Byte 17 is the top byte of the info header's size, which becomes 0x7f000028.
    hugeInfo[17] = 0x7f;
    const Case cases[] = {
        {"top-down", Bmp(2, -2, 24, 0, bits)},
        {"short bits", shortBits},
        {"bits offset", badOffset},
        {"header size", hugeInfo},
        {"huge", Bmp(60000, 60000, 24, 0, bits)},
        {"palette past the end", Bmp(1, 1, 8, 0, {0, 0, 0, 0}, {1, 2, 3})},
        {"palette too long", Bmp(1, 1, 8, 300, {0, 0, 0, 0}, {1})},
        {"4-bit", Bmp(2, 2, 4, 0, bits)},
        {"header only", std::vector<uint8_t>{'B', 'M', 0, 0}},
    };
    for (const Case &c : cases) {
        WriteAll(path, c.file);
        EXPECT_EQ(LoadPicture(path, img), kErrBadData) << c.what;
    }
}

// A custom reader: a 3 x 2 picture whose pixels count up, whatever the file holds.
class CCountingReader : public CImFile {
public:
    using CImFile::CImFile;
    // Counts calls of Make, so the test can tell that this reader was really chosen.
    static inline int made = 0;
    long ReadHeader(uint8_t only) override
    {
        headerOnly = only;
        width = 3;
        height = 2;
        // A caller may set linesPerRead beforehand; only 0 is replaced, here by the full height of
        // 2.
        if (linesPerRead == 0) linesPerRead = height;
        picture_.Resize(3, 2);
        for (int i = 0; i < 6; ++i) picture_.Pixels()[i] = 0xff000000u + uint32_t(i);
        return kNoErr;
    }
    long ReadLines(char *buffer, int32_t stride) override { return DeliverLines(picture_, buffer, stride); }
    // The factory handed to the registry. It marks the reader valid and gives it the type code
    // under which it is registered.
    static CImFile *Make(const CFileSp &spec, long value)
    {
        ++made;
        auto r = new CCountingReader(spec, value);
        r->readerValid = 1;
        r->fileType = FourCC("Tcnt");
        return r;
    }

private:
    CImage picture_;
};

TEST(PixwellRegistry, CustomReaderTakesItsExtensionInAnyCase)
{
    EXPECT_EQ(FourCC("Oshp"), 0x4f736870u);
    EXPECT_EQ(CPixwell_InternalRW::ExtensionCode("/a/b.Shp"), FourCC(".shp"));
    // The dot belongs to a folder name and the leaf has none, so there is no extension.
    EXPECT_EQ(CPixwell_InternalRW::ExtensionCode("/a.b/c"), 0u);
    ASSERT_EQ(CPixwell_InternalRW::InitializeReader_Custom(FourCC("Tcnt"), FourCC(".TCN"), "Counting", CCountingReader::Make),
              kNoErr);
    std::string path = TempPath("pic.tCn");
    WriteJpeg(path, Pattern(8, 8, 1), 3, 90, false);   // a JPEG signature does not win over the extension
    CImage img;
    ASSERT_EQ(LoadPicture(path, img), kNoErr);
    EXPECT_EQ(CCountingReader::made, 1);
    ASSERT_EQ(img.Width(), 3);
    // Pixel (2, 1) is entry 1 * 3 + 2 = 5.
    EXPECT_EQ(img.At(2, 1), 0xff000005u);
    EXPECT_EQ(CPixwell_InternalRW::Description(CFileSp(path)), "Counting");

    // Lines-per-read 0 becomes the height; the protocol delivers in pieces when it is smaller.
    std::unique_ptr<CImFile> r(CPixwell_InternalRW::MakeReader(CFileSp(path)));
    ASSERT_TRUE(r);
    ASSERT_EQ(CPixwell_InternalRW::ReadPicture(*r, img, 1), kNoErr);
    EXPECT_EQ(r->currentLine, 2);
    // Both lines are already read, so skipping five more succeeds and currentLine stays at the
    // height.
    EXPECT_EQ(r->SkipLines(5), kNoErr);
    EXPECT_EQ(r->currentLine, 2);
    CPixwell_InternalRW::RemoveReader_Custom(FourCC("Tcnt"));
    // With the custom reader gone, the odd extension has no owner and the file's JPEG signature
    // decides.
    std::unique_ptr<CImFile> jpeg(CPixwell_InternalRW::MakeReader(CFileSp(path)));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->fileType, FourCC("JPEG"));
    EXPECT_EQ(LoadPicture(TempPath("x.unknown"), img), kErrFileNotFound);
    WriteAll(TempPath("x.unknown"), {1, 2, 3});
    EXPECT_EQ(LoadPicture(TempPath("x.unknown"), img), kErrBadData);
}

TEST(PixwellSave, JpegWithoutDialogAtOptionThree)
{
    Pixels p = Pattern(50, 40, 3);
    CImage img(50, 40);
    std::copy(p.px.begin(), p.px.end(), img.Pixels());
    std::string path = TempPath("saved.jpg");
    CPixwell_SaveImageParams params;
    // Sets up the whole parameter block first; the fields below then replace single values.
    CPixwell_SaveImage::Construct_SaveImageParams(params, 0);
    params.image = &img;
    params.spec = CFileSp(path);
    params.option = 3;
    ASSERT_EQ(CPixwell_SaveImage::Save_CImageOrCMrImage_NoDialog(params), kNoErr);
    EXPECT_EQ(CPixwell_SaveImage::QualityForOption(3), 85);
    // Same bytes as libjpeg at quality 85 from the same pixels.
    std::string ref = TempPath("ref.jpg");
    WriteJpeg(ref, p, 3, 85, false);
    // Both files are decoded before comparing, so the check is on pixels and a difference in
    // headers would not fail it.
    Pixels a = DecodeJpeg(path), b = DecodeJpeg(ref);
    ASSERT_EQ(a.w, 50);
    EXPECT_EQ(a.px, b.px);
    EXPECT_EQ(CPixwell_SaveImage::Save_CImageOrCMrImage_NoDialog(nullptr, CFileSp(path), 3), kErrBadData);
    EXPECT_NE(CPixwell_SaveImage::Save_CImageOrCMrImage_NoDialog(&img, CFileSp("/nonexistent/dir/x.jpg"), 3), kNoErr);
}

} // namespace
