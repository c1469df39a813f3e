// The image library reads show pages and movies through the registered readers: whole pictures, the line
// protocol's edges, and files that cannot be read.
#include "layout_support.h"

#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CShowMovieGrabber.h"
#include "engine/studio/CShowPageReader.h"
#include "movies_avi.h"
#include "pixwell/CImLink.h"
#include "pixwell/LoadPicture.h"
#include "kelvo/core/ByteOrder.h"

#include <fstream>
#include <vector>

using namespace layout_test;

namespace {

// Brings the image links up after the layout fixture and takes them down before it, so the links
// run inside the fixture's lifetime.
class Readers : public LayoutFixture {
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        ASSERT_EQ(InitImageLinks(), kNoErr);
    }
    void TearDown() override
    {
        EXPECT_EQ(TermImageLinks(), kNoErr);
        LayoutFixture::TearDown();
    }
    // Saves a 640 x 480 page with a dark blue background and one text element under the given leaf
    // name in the test folder.
    void Page(const std::string &leaf)
    {
        CLayoutPage page(0xFF000080u, 640, 480);
        page.AppendElement(Text("Fade", CiRect(100, 100, 200, 500), "Page"));
        SaveAs(page, leaf);
    }
};

TEST_F(Readers, ShowPageIsReadAsItsStillPicture)
{
    Page("page.shp");
    CImage picture;
    ASSERT_EQ(LoadPicture((dir / "page.shp").string(), picture), kNoErr);
    ASSERT_EQ(picture.Width(), 640);
    ASSERT_EQ(picture.Height(), 480);
    // The mask drops the top byte, so the background is compared by colour alone.
    EXPECT_EQ(picture.At(5, 5) & 0xFFFFFF, 0x000080u);
    // The page starts with background 0, so what DrawStatic paints has to come from the loaded
    // file.
    CLayoutPage page(0u, 640, 480);
    ASSERT_EQ(page.LoadFromFile(Spec("page.shp"), 1, "", 0.5f, 0, 1), kNoErr);
    CImage still(640, 480);
    ASSERT_EQ(page.DrawStatic(&still), kNoErr);
    EXPECT_EQ(Ink(picture, CiRect(100, 100, 200, 500)), Ink(still, CiRect(100, 100, 200, 500)));

    CImLink *link = nullptr;
    ASSERT_EQ(GetImLinkMgr()->AcquireOne(link, Spec("page.shp")), kNoErr);
    CImage *thumb = nullptr;
    ASSERT_EQ(link->Thumbnail(thumb), kNoErr);
    ASSERT_NE(thumb, nullptr);
    // 640 x 480 scaled to a width of 100 gives a height of 480 x 100 / 640 = 75.
    EXPECT_EQ(thumb->Width(), 100);
    EXPECT_EQ(thumb->Height(), 75);
    // The thumbnail is the caller's to delete.
    delete thumb;
}

// Whatever size the header records, the picture is 640 x 480; lines come in the library's counts.
TEST_F(Readers, PageReaderLineProtocol)
{
    Page("small.shp");
    {
        // The inner block ends the archive's life before the readers below open the same file.
        CImArchive a(Spec("small.shp"), 3);
        CMemBlock header(CMemPool::Data());
        ASSERT_EQ(a.ReadBlob(header, 0), kNoErr);
        // The blob starts with width and height as big-endian words; overwriting both with 320 x
        // 240 shows that the reader does not take its size from them.
        WriteBE32(header.Data(), 320);
        WriteBE32(header.Data() + 4, 240);
        ASSERT_EQ(a.WriteBlob(header, 0), kNoErr);
    }
    CShowPageReader reader(Spec("small.shp"), 0);
    EXPECT_EQ(reader.fileType, FourCC("Oshp"));
    reader.linesPerRead = 32;
    ASSERT_EQ(reader.ReadHeader(0), kNoErr);
    EXPECT_EQ(reader.width, 640);
    EXPECT_EQ(reader.height, 480);
    std::vector<uint32_t> rows(640 * 32);
    // A null buffer is refused without ending the reading: the calls below still go on from the
    // first line.
    EXPECT_EQ(reader.ReadLines(nullptr, 640 * 4), kErrState);
    ASSERT_EQ(reader.SkipLines(470), kNoErr);
    ASSERT_EQ(reader.ReadLines(reinterpret_cast<char *>(rows.data()), 640 * 4), kNoErr);
    EXPECT_EQ(reader.currentLine, 480) << "10 lines were left";
    EXPECT_EQ(rows[9 * 640], reader.picture->At(0, 479));
    // Skipping past the end is no error and leaves the position at 480.
    EXPECT_EQ(reader.SkipLines(5), kNoErr);
    EXPECT_EQ(reader.currentLine, 480);

    CShowPageReader headerOnly(Spec("small.shp"), 0);
    // With argument 1 the header alone is read: linesPerRead becomes the full height, and the line
    // calls are refused.
    ASSERT_EQ(headerOnly.ReadHeader(1), kNoErr);
    EXPECT_EQ(headerOnly.linesPerRead, 480);
    EXPECT_EQ(headerOnly.SkipLines(1), kErrState);
}

TEST_F(Readers, FilesThatCannotBeRead)
{
    CShowPageReader missing(Spec("missing.shp"), 0);
    EXPECT_EQ(missing.ReadHeader(0), kErrGeneric);
    EXPECT_EQ(missing.picture, nullptr);

    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the picture is loaded.
    std::ofstream((dir / "junk.shp").string()) << "not a page";
    CImage picture;
    EXPECT_NE(LoadPicture((dir / "junk.shp").string(), picture), kNoErr);

    CShowMovieGrabber noMovie(Spec("missing.avi"), 0);
    // A missing movie shows at construction and makes ReadHeader return kErrState, while a file
    // that exists but is no movie gives kErrBadData.
    EXPECT_EQ(noMovie.readerValid, 0);
    EXPECT_EQ(noMovie.ReadHeader(0), kErrState);
    std::ofstream((dir / "junk.avi").string()) << "not a movie";
    CShowMovieGrabber junk(Spec("junk.avi"), 0);
    EXPECT_EQ(junk.ReadHeader(0), kErrBadData);
}

TEST_F(Readers, MovieIsReadAsItsFirstFrame)
{
    const std::string path = (dir / "clip.avi").string();
    ASSERT_TRUE(movies::WriteAvi(path, AV_CODEC_ID_RAWVIDEO));
    CShowMovieGrabber reader(CFileSp(path), 0);
    ASSERT_EQ(reader.readerValid, 1);
    EXPECT_EQ(reader.fileType, FourCC("AVI "));
    ASSERT_EQ(reader.ReadHeader(0), kNoErr);
    EXPECT_EQ(reader.width, movies::kW);
    EXPECT_EQ(reader.height, movies::kH);

    CImage picture;
    ASSERT_EQ(LoadPicture(path, picture), kNoErr);
    ASSERT_EQ(picture.Width(), movies::kW);
    // A distance up to 4 is allowed instead of equality, and rows near both edges are compared.
    EXPECT_LE(movies::Distance(picture.At(1, 1), movies::Expected(0, 1)), 4);
    EXPECT_LE(movies::Distance(picture.At(1, movies::kH - 1), movies::Expected(0, movies::kH - 1)), 4);
    EXPECT_EQ(picture.At(1, 1) >> 24, 255u);
}

} // namespace
