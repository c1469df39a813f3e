// The player's JPEG reading: the same pixels libjpeg gives, for files and for bytes in memory, and a code
// (never a crash) for pictures that are cut short, damaged, too large or of the wrong kind.
#include "PlayerTestSupport.h"
#include "tools/showwriter/ShowWriter.h"

#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "player/CImJpegFile.h"
#include "player/JpegPictures.h"

#include <memory>

using namespace player;
using testshow::JpegKind;

namespace {

// libjpeg's own decoding, with the accurate integer DCT, as 0x00RRGGBB per pixel.
std::vector<uint32_t> Reference(const std::vector<uint8_t> &bytes, int &w, int &h)
{
    // The standard error handler ends the process on a fatal error, so only bytes that libjpeg can
    // decode may be passed here; damaged ones would stop the whole test run.
    jpeg_decompress_struct d{};
    jpeg_error_mgr e{};
    d.err = jpeg_std_error(&e);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    // Set between the two calls on purpose: reading the header puts the decoding parameters back
    // to their defaults, and starting the decompression fixes them.
    d.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&d);
    w = int(d.output_width);
    h = int(d.output_height);
    std::vector<uint32_t> pixels;
    // One scanline. The output width and component count are valid only once decompression has
    // started.
    std::vector<uint8_t> row(size_t(w) * size_t(d.output_components));
    while (d.output_scanline < d.output_height) {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&d, &r, 1);
        for (int x = 0; x < w; ++x) {
            const uint8_t *p = &row[size_t(x) * size_t(d.output_components)];
            // A grey picture has one component per pixel, repeated here for all three colours:
            // 0x80 becomes 0x808080.
            uint32_t R = p[0], G = d.output_components == 3 ? p[1] : p[0], B = d.output_components == 3 ? p[2] : p[0];
            pixels.push_back((R << 16) | (G << 8) | B);
        }
    }
    // Finishing is allowed only after every scanline has been read, which the loop above sees to.
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return pixels;
}

// The sizes are checked first because the loops index both pictures by the reference's size. A
// failed ASSERT leaves only this helper, and the calling test goes on. The top byte is masked off,
// as the reference leaves it zero.
void ExpectSamePixels(const CImage &picture, const std::vector<uint8_t> &bytes)
{
    int w = 0, h = 0;
    std::vector<uint32_t> want = Reference(bytes, w, h);
    ASSERT_EQ(picture.Width(), w);
    ASSERT_EQ(picture.Height(), h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(picture.At(x, y) & 0xFFFFFF, want[size_t(y) * size_t(w) + size_t(x)]) << x << "," << y;
}

class JpegReadingTest : public PlayerTest {};

TEST_F(JpegReadingTest, FilesDecodeToLibjpegsPixels)
{
    // 70 x 45 and 33 x 97 are not multiples of the 8-pixel JPEG block, so blocks cut by the right
    // and bottom edges are compared too.
    const struct {
        JpegKind kind;
        int w, h;
    } cases[] = {{JpegKind::Baseline, 70, 45}, {JpegKind::Progressive, 33, 97}, {JpegKind::Grey, 64, 40}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.kind));
        std::vector<uint8_t> bytes = testshow::MakeJpeg(c.w, c.h, c.kind);
        testshow::Write(Path("p.jpg"), bytes);
        CImage *picture = nullptr;
        ASSERT_EQ(LoadJpegImage(picture, CFileSp(Path("p.jpg")), nullptr), kNoErr);
        // Takes ownership at once, so the picture is freed even when a later ASSERT leaves the
        // test.
        std::unique_ptr<CImage> owned(picture);
        ExpectSamePixels(*picture, bytes);
        if (c.kind == JpegKind::Grey) {
            EXPECT_EQ(picture->At(5, 7) & 0xFF, (picture->At(5, 7) >> 16) & 0xFF);
        }

        // Starts at the wrong size, so the comparison below also proves that decoding from memory
        // resizes its target.
        CImage target(3, 3);
        CMemBlock block(CMemPool::Data(), bytes.size());
        std::memcpy(block.Data(), bytes.data(), bytes.size());
        // The 255 is expected back in the top byte of the pixels, which the colour comparison
        // ignores and the check after it reads.
        ASSERT_EQ(JpegBytesToPicture(target, block, 255), kNoErr);
        ExpectSamePixels(target, bytes);
        EXPECT_EQ(target.At(1, 1) >> 24, 255u);
    }
}

TEST_F(JpegReadingTest, HeaderGivesResolutionAndKind)
{
    testshow::Write(Path("cm.jpg"), testshow::MakeJpeg(16, 16, JpegKind::Baseline));
    CImJpegFile reader(CFileSp(Path("cm.jpg")), 0);
    ASSERT_TRUE(reader.IsValid());
    EXPECT_EQ(reader.FileType(), 0x4A504547u);
    ASSERT_EQ(reader.ReadHeader(0), kNoErr);
    EXPECT_FLOAT_EQ(reader.GetHDPI(), 254.0f);
    EXPECT_FLOAT_EQ(reader.GetVDPI(), 127.0f);
    EXPECT_EQ(reader.NumRows(), 16);   // 0 rows per read becomes the height
    EXPECT_FLOAT_EQ(reader.GetOriginalImageBitdepth(), 24.0f);
    // A row of 16 pixels needs 64 bytes and the stride given is 60. The buffer is sized for the
    // short stride, so the call has to be refused before anything is written.
    std::vector<uint8_t> rows(16 * 15 * 4);
    EXPECT_EQ(reader.ReadLines(rows.data(), 15 * 4), kErrState);   // stride below width x 4
    EXPECT_EQ(reader.ReadHeader(0), kErrState);                     // a second header
}

TEST_F(JpegReadingTest, DamagedPicturesGiveACodeAndNoPicture)
{
    std::vector<uint8_t> good = testshow::MakeJpeg(40, 40, JpegKind::Progressive);
    std::vector<uint8_t> baseline = testshow::MakeJpeg(40, 40, JpegKind::Baseline);
    auto corruptAfterHeader = baseline;
    // Overwrites every seventh byte of the second half but spares the last two, where the
    // end-of-image marker stands.
    for (size_t i = baseline.size() / 2; i < baseline.size() - 2; i += 7) corruptAfterHeader[i] = 0xFF;
    auto hugeSize = baseline;
    // The SOF0 frame's height and width become 65000 x 65000.
    for (size_t i = 0; i + 8 < hugeSize.size(); ++i)
        if (hugeSize[i] == 0xFF && hugeSize[i + 1] == 0xC0) {
            // After the two marker bytes come two of length and one of precision, so height is at
            // i + 5 and width at i + 7, high byte first: 0xFDE8 is 65000.
            hugeSize[i + 5] = hugeSize[i + 7] = 0xFD;
            hugeSize[i + 6] = hugeSize[i + 8] = 0xE8;
            break;
        }
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
        long code;
    } cases[] = {
        {"empty", {}, kErrBadData},
        {"not a picture", {'h', 'e', 'l', 'l', 'o'}, kErrBadData},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 20), kErrBadData},
        {"damaged scans", corruptAfterHeader, kNoErr},   // libjpeg warns and goes on: no crash, a picture
        {"too large", hugeSize, kErrBadData},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testshow::Write(Path("bad.jpg"), c.bytes);
        // A pointer that is not null shows that the loader itself clears it on failure. The delete
        // below relies on this, as deleting null does nothing.
        CImage *picture = reinterpret_cast<CImage *>(1);
        long rc = LoadJpegImage(picture, CFileSp(Path("bad.jpg")), nullptr);
        EXPECT_EQ(rc, c.code);
        if (rc != kNoErr) {
            EXPECT_EQ(picture, nullptr);
        }
        delete picture;

        CImage target(2, 2);
        CMemBlock block(CMemPool::Data(), c.bytes.size());
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!c.bytes.empty()) std::memcpy(block.Data(), c.bytes.data(), c.bytes.size());
        EXPECT_EQ(JpegBytesToPicture(target, block, -1), c.code);
    }
}

TEST_F(JpegReadingTest, PicturesCutShortShowWhatWasDecoded)
{
    for (JpegKind kind : {JpegKind::Baseline, JpegKind::Progressive}) {
        std::vector<uint8_t> bytes = testshow::MakeJpeg(48, 48, kind);
        // Drops the last third, end marker included: 900 bytes become 600. Unlike the 20-byte case
        // above, the header survives, so a picture of full width is still expected.
        bytes.resize(bytes.size() * 2 / 3);
        testshow::Write(Path("cut.jpg"), bytes);
        CImage *picture = nullptr;
        EXPECT_EQ(LoadJpegImage(picture, CFileSp(Path("cut.jpg")), nullptr), kNoErr);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), 48);
        delete picture;
    }
}

TEST_F(JpegReadingTest, ReadersStoppedPartWayEndCleanly)
{
    std::vector<uint8_t> bytes = testshow::MakeJpeg(20, 64, JpegKind::Baseline);
    testshow::Write(Path("part.jpg"), bytes);
    auto reader = std::make_unique<CImJpegFile>(CFileSp(Path("part.jpg")), 8);
    ASSERT_EQ(reader->ReadHeader(0), kNoErr);
    // Room for one read: 8 rows of 20 pixels at 4 bytes each.
    std::vector<uint8_t> rows(8 * 20 * 4);
    EXPECT_EQ(reader->ReadLines(rows.data(), 20 * 4), kNoErr);
    EXPECT_EQ(reader->SkipLines(10), kNoErr);
    // 8 rows read and 10 skipped leave the reader at row 18 of 64, in the middle of a group of 8.
    EXPECT_EQ(reader->NextScanLine(), 18);
    reader.reset();   // aborts the partly read picture

    // Memory bytes the caller frees after the reader is gone.
    auto kept = std::make_unique<CImJpegFile>(bytes.data(), bytes.size(), 32);
    // The argument 1 asks for the header alone, which is why the null buffer and zero stride below
    // are accepted.
    ASSERT_EQ(kept->ReadHeader(1), kNoErr);
    EXPECT_EQ(kept->ReadLines(nullptr, 0), kNoErr);   // header only: nothing to do
}

TEST_F(JpegReadingTest, MissingFilesAreFoundInTheShowsMediaFolder)
{
    std::filesystem::create_directories(Path("TripMedia"));
    std::vector<uint8_t> bytes = testshow::MakeJpeg(10, 10, JpegKind::Baseline);
    testshow::Write(Path("TripMedia/1a.jpg"), bytes);
    // The show file is a single zero byte, so the media folder can only come from its path:
    // Trip.sas leads to TripMedia.
    testshow::Write(Path("Trip.sas"), {0});
    CFileSp show(Path("Trip.sas"));
    CImage *picture = nullptr;
    ASSERT_EQ(LoadJpegImage(picture, CFileSp("D:\\Gone\\1a.jpg"), &show), kNoErr);
    delete picture;
    // The pointer still holds the address of the deleted picture, so the null check that follows
    // proves the loader reset it.
    EXPECT_EQ(LoadJpegImage(picture, CFileSp("D:\\Gone\\2b.jpg"), &show), kErrFileNotFound);
    EXPECT_EQ(picture, nullptr);
    EXPECT_EQ(LoadJpegImage(picture, CFileSp("D:\\Gone\\1a.jpg"), nullptr), kErrFileNotFound);
}

TEST(JpegExtensionTest, EverythingFromTheFirstDotBecomesJpg)
{
    // The cut is at the first dot of the file name, so a.b.png loses both parts. A dot in a folder
    // name does not count, and a name without one gets the extension appended.
    const struct {
        const char *in, *out;
    } cases[] = {{"/tmp/a.b.png", "/tmp/a.jpg"}, {"/tmp/x", "/tmp/x.jpg"}, {"/t.d/name", "/t.d/name.jpg"}};
    for (const auto &c : cases) {
        CFileSp spec(c.in);
        SetJpegExtension(spec);
        EXPECT_STREQ(spec.Text(), c.out);
    }
}

}  // namespace
