/*
 * Checks one slide from end to end: its stored record, its thumbnail, its turns and mirrors, the
 * rule for copying its picture unchanged, and the tint of a selected cell. Most tests write a
 * small PNG, take a link to it from the link table, push a slide on a stack and pop it into
 * another slide. A record is built upwards from a 328-byte block, through the optional picture and
 * sound data with their flag words, and is read from the top down. The fixture sets up the link
 * table before each of its tests and takes it down afterwards; the tint tests need neither.
 */
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CSeqElement.h"
#include "engine/common/CStack.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CPngFile.h"
#include "pixwell/CImLink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Copies the stack's bytes with the first pushed in front. The copy stays good when the stack is
// popped later.
std::vector<uint8_t> Image(const CStack &s) { return std::vector<uint8_t>(s.Image(), s.Image() + s.Size()); }

std::vector<uint8_t> Hex(std::initializer_list<int> bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }

// Does no range check: at + n must not pass the end of v, which is why callers assert the size
// first.
std::vector<uint8_t> Slice(const std::vector<uint8_t> &v, size_t at, size_t n)
{
    return std::vector<uint8_t>(v.begin() + long(at), v.begin() + long(at + n));
}

// Gives each test an empty directory of its own and a fresh link table. Slides are locals of the
// test bodies, so they are gone before TearDown ends the table that owns their links.
class SlideRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("vorn_slide_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ASSERT_EQ(InitImageLinks(), kNoErr);
    }
    void TearDown() override
    {
        TermImageLinks();
        fs::remove_all(dir_);
    }
    std::string WritePicture(const std::string &leaf, int32_t w, int32_t h, uint32_t pixel = 0xFFFF0000u)
    {
        // The sizes are widened before multiplying, so the product is not formed in 32 bits.
        // Pixels are ARGB with alpha in the top byte, opaque red unless told otherwise. Writing
        // the same leaf again replaces the picture, which several tests use to change a file
        // behind a slide's back.
        std::vector<uint32_t> pixels(size_t(w) * size_t(h), pixel);
        const std::string path = (dir_ / leaf).string();
        EXPECT_EQ(SavePng(path, pixels.data(), w, h, w * 4), kNoErr);
        return path;
    }
    // A link owned by the table.
    CImLink *TableLink(const std::string &path)
    {
        CImLink *link = nullptr;
        EXPECT_EQ(GetImLinkMgr()->AcquireOne(link, CFileSp(path)), kNoErr);
        return link;
    }
    fs::path dir_;
};

TEST_F(SlideRecord, DefaultSlideGoldenBytes)
{
    CSeqElement slide;
    CStack stack;
    ASSERT_EQ(slide.Push(stack, 0, 0), kNoErr);
    const std::vector<uint8_t> bytes = Image(stack);
    // Without picture or sound only the fixed block and three 4-byte words are stored.
    ASSERT_EQ(bytes.size(), 328u + 12u);
    EXPECT_EQ(Slice(bytes, 0, 256), std::vector<uint8_t>(256, 0));
    // Six big-endian floats: 0.5, the delay 5.0, then the identity matrix 1, 0, 0, 1.
    EXPECT_EQ(Slice(bytes, 256, 24), Hex({0x3F, 0x00, 0x00, 0x00, 0x40, 0xA0, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00}));
    EXPECT_EQ(Slice(bytes, 280, 48), std::vector<uint8_t>(48, 0));
    // All three words are zero because there is no picture and no sound to announce.
    EXPECT_EQ(Slice(bytes, 328, 12), std::vector<uint8_t>(12, 0));
}

TEST_F(SlideRecord, PictureAndSoundArePushedInOrder)
{
    CSeqElement slide;
    CImLink *link = TableLink(WritePicture("pic.png", 8, 6));
    ASSERT_NE(link, nullptr);
    slide.link = link;
    // The sound file is not created; only its description goes into the record.
    slide.sound = CSoundFxData(CSoundFxData::kCategoryMedia, "/tmp/x.wav");
    slide.sound.flags |= CSoundFxData::kSoundSet | CSoundFxData::kWaveFile;
    CStack stack;
    ASSERT_EQ(slide.Push(stack, 0, 0), kNoErr);
    const std::vector<uint8_t> bytes = Image(stack);

    // The expected parts come from the link's and the sound's own writers, so this test fixes
    // their order and place in the record, not their inner layout.
    uint8_t linkRecord[CImLink2::kRecordBytes];
    ASSERT_EQ(CImLink2::Flatten(*link, linkRecord), kNoErr);
    CStack soundStack;
    ASSERT_EQ(slide.sound.Write(soundStack), kNoErr);

    // The parts add up to 2012 bytes, with the sound's data between the second and third of the
    // 4-byte words.
    ASSERT_EQ(bytes.size(), 328u + 608u + 4u + 4u + 1064u + 4u);
    size_t at = 328;
    EXPECT_EQ(Slice(bytes, at, 608), std::vector<uint8_t>(linkRecord, linkRecord + 608));
    at += 608;
    // The flag follows the data it announces, because the reader comes from the top and must know
    // whether a picture is there before taking its 608 bytes. These words are little-endian,
    // unlike the floats in the block.
    EXPECT_EQ(Slice(bytes, at, 4), Hex({1, 0, 0, 0}));
    EXPECT_EQ(Slice(bytes, at + 4, 4), Hex({0, 0, 0, 0}));
    at += 8;
    EXPECT_EQ(Slice(bytes, at, 1064), Image(soundStack));
    EXPECT_EQ(Slice(bytes, at + 1064, 4), Hex({1, 0, 0, 0}));
}

TEST_F(SlideRecord, RoundTripReusesTheTablesLink)
{
    const std::string path = WritePicture("reused.png", 40, 20);
    CImLink *link = TableLink(path);
    CSeqElement slide;
    slide.link = link;
    slide.displayDelay = 7.25f;
    slide.transitionSpeed = 0.125f;
    // The matrix one quarter turn makes from the identity. Its two off-diagonal values differ in
    // sign, so swapping them on the way would be noticed.
    slide.matrix = C22Matrix{0, 1, -1, 0};
    // 63 characters is the longest name the reader keeps, so this one must come back whole.
    const std::string name(63, 'n');
    std::strcpy(slide.transitionName, name.c_str());
    CStack stack;
    ASSERT_EQ(slide.Push(stack, 0, 0), kNoErr);

    CSeqElement back;
    ASSERT_EQ(back.Pop(stack), kNoErr);
    // Pop has to take exactly what Push added; a byte left over or taken too many would shift
    // every record beneath.
    EXPECT_EQ(stack.Size(), 0u);
    EXPECT_EQ(back.link, link);
    EXPECT_EQ(back.ImageLink(), link);
    EXPECT_EQ(back.usesArchived, 0);
    EXPECT_EQ(std::string(back.transitionName), name);
    EXPECT_EQ(back.displayDelay, 7.25f);
    EXPECT_EQ(back.transitionSpeed, 0.125f);
    EXPECT_EQ(back.matrix.m01, 1.0f);
    EXPECT_EQ(back.matrix.m10, -1.0f);
    EXPECT_EQ(back.sound.flags & CSoundFxData::kSoundSet, 0u);
    // The picture exists, so the slide has its thumbnail, opaque.
    ASSERT_NE(back.CachedImage(), nullptr);
    EXPECT_EQ(back.CachedImage()->Width(), 40);
    EXPECT_EQ(back.CachedImage()->At(0, 0) >> 24, 0xFFu);
}

TEST_F(SlideRecord, SlidesReadWhileSharingShareOneThumbnail)
{
    const std::string path = WritePicture("shared.png", 40, 20);
    CImLink *link = TableLink(path);
    CSeqElement slide;
    slide.link = link;
    CStack stack;
    // Three equal records, one for each slide popped below.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(slide.Push(stack, 0, 0), kNoErr);

    // Held by pointer so that it can be freed while the second slide is still in use.
    auto first = std::make_unique<CSeqElement>();
    CSeqElement second;
    {
        // Sharing lasts as long as this object lives, so the braces cover just the two reads. The
        // shared picture must outlast it, since it is looked at only after the braces.
        CSeqElement::ThumbnailSharing share;
        ASSERT_EQ(first->Pop(stack), kNoErr);
        ASSERT_EQ(second.Pop(stack), kNoErr);
    }
    ASSERT_NE(second.CachedImage(), nullptr);
    EXPECT_EQ(first->CachedImage(), second.CachedImage());
    // Freeing one slide leaves the other's picture whole.
    first.reset();
    ASSERT_EQ(second.CachedImage()->Width(), 40);
    EXPECT_EQ(second.CachedImage()->At(0, 0), 0xFFFF0000u);

    // Once the sharing is over, the file is read again: a changed picture is seen.
    WritePicture("shared.png", 30, 20, 0xFF00FF00u);
    CSeqElement third;
    ASSERT_EQ(third.Pop(stack), kNoErr);
    ASSERT_NE(third.CachedImage(), nullptr);
    // The second slide keeps its 40-wide picture while the third gets the new 30-wide one, so a
    // reread must not alter an image already handed out.
    EXPECT_NE(third.CachedImage(), second.CachedImage());
    EXPECT_EQ(third.CachedImage()->Width(), 30);
    EXPECT_EQ(second.CachedImage()->Width(), 40);
}

TEST_F(SlideRecord, ALinkRepointedWhileSharingGetsItsOwnThumbnail)
{
    CImLink *link = TableLink(WritePicture("before.png", 40, 20));
    const std::string after = WritePicture("after.png", 30, 20);
    CSeqElement::ThumbnailSharing share;
    CSeqElement a, b;
    a.link = link;
    ASSERT_EQ(a.LoadImage(), kNoErr);
    // The link object stays the same and only its file changes. Sharing that went by the link's
    // address alone would hand b the picture of the old file.
    link->SetFileSpec(CFileSp(after));
    b.link = link;
    ASSERT_EQ(b.LoadImage(), kNoErr);
    ASSERT_NE(a.CachedImage(), nullptr);
    ASSERT_NE(b.CachedImage(), nullptr);
    EXPECT_NE(a.CachedImage(), b.CachedImage());
    EXPECT_EQ(b.CachedImage()->Width(), 30);
}

TEST_F(SlideRecord, NameFieldIsReadToSixtyThreeCharactersAtMost)
{
    uint8_t block[CSeqElement::kBlockBytes];
    // Starts from a valid block, so the name is the only damaged part.
    CSeqElement().WriteBlock(block);
    // No NUL anywhere in the name field, as in a damaged record.
    std::memset(block, 'x', 256);
    CSeqElement slide;
    slide.ReadBlock(block);
    EXPECT_EQ(std::string(slide.transitionName), std::string(63, 'x'));

    // A NUL inside the first 64 bytes ends the name; what follows the 64 bytes is never looked at.
    std::memset(block, 0, 256);
    std::memcpy(block, "Dissolve", 8);
    std::memset(block + 64, 'y', 192);
    // The same slide is read again: the 8-character name has to end properly over the 63
    // characters left from before.
    slide.ReadBlock(block);
    EXPECT_EQ(std::string(slide.transitionName), "Dissolve");
}

TEST_F(SlideRecord, RecordCutShortIsRefused)
{
    CSeqElement slide;
    CStack full;
    ASSERT_EQ(slide.Push(full, 0, 0), kNoErr);
    const std::vector<uint8_t> bytes = Image(full);
    // A plain record has 340 bytes. These lengths leave nothing, part of a word, two of the three
    // words, all three words with no block, and everything but one byte.
    for (size_t keep : {size_t(0), size_t(3), size_t(8), size_t(12), size_t(339)}) {
        CStack cut;
        // The top of the record (read first) survives; the bottom is missing.
        ASSERT_EQ(cut.Push(bytes.data() + bytes.size() - keep, keep), kNoErr);
        CSeqElement back;
        EXPECT_EQ(back.Pop(cut), kErrBadData) << keep;
    }
}

TEST_F(SlideRecord, FourQuarterTurnsAndMirrorsGiveTheIdentityBack)
{
    CSeqElement slide;
    // Each turn only moves and negates ones and zeros, so exact comparison holds; a negative zero
    // still equals zero.
    for (int i = 0; i < 4; ++i) slide.Rotate90();
    EXPECT_EQ(slide.matrix.m00, 1.0f);
    EXPECT_EQ(slide.matrix.m01, 0.0f);
    EXPECT_EQ(slide.matrix.m10, 0.0f);
    EXPECT_EQ(slide.matrix.m11, 1.0f);
    slide.Rotate90();
    EXPECT_EQ(slide.matrix.m01, 1.0f);
    EXPECT_EQ(slide.matrix.m10, -1.0f);
    // Undoes the fifth turn, so the mirrors below start from the identity again.
    slide.Rotate270();
    slide.FlipHorizontal();
    slide.FlipHorizontal();
    slide.FlipVertical();
    // Starting from the identity, one vertical mirror leaves -1 in m11, and the second brings back
    // 1.
    EXPECT_EQ(slide.matrix.m11, -1.0f);
    slide.FlipVertical();
    EXPECT_EQ(slide.matrix.m00, 1.0f);
    EXPECT_EQ(slide.matrix.m11, 1.0f);
}

TEST_F(SlideRecord, PictureLinkSurvivesAFailedArchivedCopy)
{
    CImLink *link = TableLink(WritePicture("kept.png", 30, 30));
    CSeqElement slide;
    // Set as though an earlier archived copy had failed. Giving the slide a new picture has to
    // clear the mark and still keep the link.
    slide.archivedFailed = 1;
    slide.SetImageLink(link);
    EXPECT_EQ(slide.link, link);
    EXPECT_EQ(slide.ImageLink(), link);
    EXPECT_EQ(slide.archivedFailed, 0);
    EXPECT_NE(slide.CachedImage(), nullptr);
}

TEST_F(SlideRecord, MissingFileIsKeptWithoutThumbnail)
{
    CImLink *link = TableLink(WritePicture("gone.png", 30, 30));
    // Removed after the link was made but before the slide gets it, so the link is valid while its
    // file is not there.
    fs::remove(dir_ / "gone.png");
    CSeqElement slide;
    slide.SetImageLink(link);
    EXPECT_EQ(slide.link, link);
    EXPECT_EQ(slide.CachedImage(), nullptr);
}

// Reading a slide decodes no picture: its thumbnail is made when the slide is first drawn, from the file
// as it is then. What goes wrong then is told once, after the drawing: a picture gone since the slide
// was read keeps its link; one that cannot be read any more loses it, as when found unreadable at once.
TEST_F(SlideRecord, TheThumbnailIsMadeWhenFirstDrawnAndAFailureToldOnce)
{
    // Static, so the service's lambda can reach it without a capture. It is emptied on entry
    // because its contents would otherwise carry over when the test is run again in the same
    // process.
    static std::vector<std::string> told;
    told.clear();
    CSeqElementServices services;
    services.askTablet = [](const std::string &text) { told.push_back(text); };
    SetSeqElementServices(services);
    struct Case {
        const char *name;
        int change;   // 0 new picture, 1 removed, 2 not a picture any more
        bool linkKept, drawn;
        uint32_t cell;   // what the cell shows
    };
    // A slide left without its picture leaves the cell alone; one without a link is an empty slot.
    for (const Case &c : {Case{"changed", 0, true, true, 0x00FF00u}, Case{"removed", 1, true, false, 0x010203u},
                          Case{"spoiled", 2, false, false, SlideEmptySlotColour() & 0xFFFFFFu}}) {
        SCOPED_TRACE(c.name);
        told.clear();
        const std::string path = WritePicture(std::string(c.name) + ".png", 40, 20);
        CSeqElement slide;
        slide.link = TableLink(path);
        CStack stack;
        ASSERT_EQ(slide.Push(stack, 0, 0), kNoErr);
        CSeqElement back;
        ASSERT_EQ(back.Pop(stack), kNoErr);
        // Popping has only noted that a thumbnail is needed, which leaves room to change the file
        // before the first drawing.
        ASSERT_TRUE(back.ThumbnailDue());
        if (c.change == 0) WritePicture(std::string(c.name) + ".png", 40, 20, 0xFF00FF00u);
        if (c.change == 1) fs::remove(path);
        if (c.change == 2) std::ofstream(path, std::ios::binary) << "no picture";

        CImage cell(40, 20);
        // Drawing three times shows that a failure is told once and not at each drawing. The cell
        // is refilled with 0x010203 every time, so the colour checked afterwards comes from the
        // last round alone.
        for (int round = 0; round < 3; ++round) {
            cell.SetIVs(CImVector(255, 1, 2, 3));
            ASSERT_EQ(back.RenderThumbnail(1, &cell, 1), kNoErr);
            CAppl::Heartbeat();   // the loop's pass after the drawing
        }
        EXPECT_FALSE(back.ThumbnailDue());
        EXPECT_EQ(back.link != nullptr, c.linkKept);
        EXPECT_EQ(back.CachedImage() != nullptr, c.drawn);
        // The picture as it was when drawn, not when read.
        EXPECT_EQ(cell.At(20, 10) & 0xFFFFFFu, c.cell);
        // A drawn picture gives no message. Either failure gives exactly one, and it has to name
        // the file.
        ASSERT_EQ(told.size(), c.drawn ? 0u : 1u);
        if (!c.drawn) {
            EXPECT_NE(told[0].find(std::string(c.name) + ".png"), std::string::npos) << told[0];
        }
    }
    // The services are shared by all slides, so the default set is put back for the tests that
    // follow.
    SetSeqElementServices(CSeqElementServices());
}

TEST_F(SlideRecord, StandAloneSaveCopiesOnlyTrueJpegsOfTheRightSize)
{
    // Writes just the given leading bytes, not a whole picture, since the choice does not need a
    // decodable file. Parent directories are made first because one case lies in a subdirectory.
    auto write = [&](const std::string &leaf, std::vector<uint8_t> head) {
        fs::create_directories((dir_ / leaf).parent_path());
        std::ofstream((dir_ / leaf).string(), std::ios::binary).write(reinterpret_cast<const char *>(head.data()),
                                                                      std::streamsize(head.size()));
        return CFileSp((dir_ / leaf).string());
    };
    const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10};
    const std::vector<uint8_t> pngHead = {0x89, 'P', 'N', 'G', 13, 10};
    const CFileSp a = write("a.jpg", jpeg), b = write("b.JPEG", jpeg), c = write("c.Jpg", jpeg);
    // At width 640 a height of 480 passes and 481 does not, while 480 x 900 passes, so that height
    // limit does not hold for width 480. The ending may be in either case but must close the leaf
    // name: trip.jpgs/a.png and a.jpg.bmp fail. The first bytes must be a JPEG's too, which rules
    // out the PNG header and the one-byte file.
    const struct { CFileSp spec; C2iVector size; bool copy; } cases[] = {
        {a, {640, 480}, true}, {a, {640, 300}, true}, {b, {480, 900}, true}, {c, {640, 1}, true},
        {a, {800, 600}, false}, {a, {320, 240}, false}, {a, {641, 480}, false}, {a, {640, 481}, false},
        {a, {0, 0}, false},
        {write("notjpeg.png", jpeg), {640, 480}, false},
        {write("trip.jpgs/a.png", jpeg), {640, 480}, false},
        {write("a.jpg.bmp", jpeg), {640, 480}, false},
        {write("fake.jpg", pngHead), {640, 480}, false},
        {write("short.jpg", {0xFF}), {640, 480}, false},
        {CFileSp((dir_ / "missing.jpg").string()), {640, 480}, false},
    };
    for (const auto &k : cases)
        EXPECT_EQ(CSeqElement::CopiesUnchanged(k.spec, k.size), k.copy)
            << k.spec.Text() << " " << k.size.x << "x" << k.size.y;
}

TEST(SlideTint, GammaTableSpotValues)
{
    const uint8_t *g = CSeqElement::SelectionGamma();
    // The ends stay fixed at 0 and 255 while everything sampled between is raised, 128 to 173 for
    // example, so dark pictures stay readable under the tint.
    const struct { int i, v; } spots[] = {{0, 0}, {1, 11}, {2, 17}, {3, 21}, {64, 118}, {128, 173}, {192, 217}, {255, 255}};
    for (const auto &s : spots) EXPECT_EQ(int(g[s.i]), s.v) << s.i;
    // The table never falls, so a brighter pixel cannot come out darker than a dimmer one.
    for (int i = 1; i < 256; ++i) ASSERT_GE(g[i], g[i - 1]);
}

TEST(SlideTint, CyanFromTheGreenByteAndOpaque)
{
    CImage cell(3, 1);
    // The three pixels start with different alpha values (0, 255 and 128), and all must end
    // opaque. Red and blue are set so that using either in place of green would give another
    // result.
    cell.At(0, 0) = 0x00123456u;   // green 0x34
    cell.At(1, 0) = 0xFFFF00FFu;   // green 0
    cell.At(2, 0) = 0x8000FF00u;   // green 255
    cell.SetActiveArea(CiRect(0, 0, 1, 1));   // the whole picture is tinted, whatever is active
    ASSERT_EQ(CSeqElement::TintSelected(&cell), kNoErr);
    const uint32_t t = CSeqElement::SelectionGamma()[0x34];
    // In whole numbers this gives t back for every byte: 0 gives 255 / 256 = 0, 118 gives 30345 /
    // 256 = 118, and 255 gives 255. The value then goes into green and blue with red at zero,
    // which makes the cyan.
    const uint32_t v = ((t + 1) * 255) / 256;
    EXPECT_EQ(cell.At(0, 0), 0xFF000000u | v << 8 | v);
    EXPECT_EQ(cell.At(1, 0), 0xFF000000u);
    EXPECT_EQ(cell.At(2, 0), 0xFF00FFFFu);
}

} // namespace
