// The image library's own picture save: JPEG at quality 85 or PNG, by the chosen ending or filter, written
// through a temporary file; a cancel writes nothing.
#include "Fixtures.h"

#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/CPngFile.h"
#include "os/CFileDialog.h"
#include "pixwell/CImLink.h"
#include "pixwell/CPixwell_SaveImage.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Answers the save dialog through a responder and then inspects the folder. Save sets the answer,
// the responder hands it over during the call and keeps the request, so asked describes the latest
// dialog only.
class SaveImageCommon : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(fixtures::TempPath("save-common"));
        fs::remove_all(dir);
        fs::create_directories(dir);
        picture = std::make_unique<CImage>(64, 48);
        // Red grows with x and green with y, so no two pixels are alike and a shifted or mirrored
        // picture would be noticed. Pixel 10, 20 is 0xFF286440.
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) picture->At(x, y) = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | 0x40;
        // No such file is made. The link only lends its name and folder to what the dialog
        // proposes.
        link.SetFileSpec(CFileSp((dir / "holiday.png").string()));
        CFileDialog::SetResponder([this](const CFileDialogRequest &r) {
            asked = r;
            CFileDialogResult out;
            // An empty reply leaves the result as built, which the save treats as a cancel.
            if (!reply.empty()) {
                out.code = 0;
                out.path = (dir / reply).string();
                out.filterIndex = filter;
            }
            return out;
        });
    }
    void TearDown() override
    {
        CFileDialog::SetResponder(nullptr);
        fs::remove_all(dir);
    }
    long Save(const std::string &chosen, int chosenFilter = -1)
    {
        reply = chosen;
        filter = chosenFilter;
        return CImLink2::SaveImageCommon(&link, picture.get(), 0, 0.0f, 0.0f, 0, nullptr, nullptr, 0, 0, 0, nullptr);
    }

    fs::path dir;
    std::unique_ptr<CImage> picture;
    CImLink link;
    CFileDialogRequest asked;
    std::string reply;
    int filter = -1;
};

TEST_F(SaveImageCommon, TheEndingOrElseTheFilterChoosesTheFormat)
{
    // The JPEG the library writes at quality 85, to compare with.
    const std::string reference = (dir / "reference.jpg").string();
    ASSERT_EQ(CPixwell_SaveImage::Save_CImageOrCMrImage_NoDialog(picture.get(), CFileSp(reference), 3), 0);
    struct Case { const char *chosen; int filter; const char *written; bool png; } cases[] = {
        {"a.jpg", -1, "a.jpg", false}, {"b.JPEG", 1, "b.JPEG", false}, {"c.png", 0, "c.png", true},
        {"d", 1, "d.png", true},       {"e", -1, "e.jpg", false},      {"f.bmp", 0, "f.bmp.jpg", false}};
    for (const Case &c : cases) {
        ASSERT_EQ(Save(c.chosen, c.filter), 0) << c.chosen;
        const fs::path written = dir / c.written;
        ASSERT_TRUE(fs::is_regular_file(written)) << c.written;
        EXPECT_FALSE(fs::exists(written.string() + ".tmp"));
        if (c.png) {
            CImage back;
            ASSERT_EQ(LoadPng(written.string(), back), 0) << c.written;
            EXPECT_EQ(back.At(10, 20), picture->At(10, 20)) << c.written;
        } else {
            // JPEG loses detail, so the pixels cannot be compared with the source. The same
            // picture at the same quality gives the same bytes, and those are compared instead.
            EXPECT_EQ(fixtures::ReadAll(written.string()), fixtures::ReadAll(reference)) << c.written;
        }
    }
    // The proposal takes the link's name but ends in .jpg, whatever the source file's own ending
    // was.
    EXPECT_EQ(asked.initialName, "holiday.jpg");
    EXPECT_EQ(asked.initialFolder, dir.string());
    ASSERT_EQ(asked.filters.size(), 2u);
}

TEST_F(SaveImageCommon, ACancelWritesNothingAndAFailedWriteKeepsTheOldFile)
{
    EXPECT_EQ(Save(""), 24);
    // This has to come first, while the folder is still empty, so that even a stray temporary file
    // would be noticed.
    EXPECT_TRUE(fs::is_empty(dir));

    fixtures::WriteAll((dir / "old.jpg").string(), {1, 2, 3});
    // A folder that already bears the temporary file's name makes the write fail before the old
    // file is touched.
    fs::create_directories(dir / "old.jpg.tmp");   // the temporary file cannot be made
    EXPECT_NE(Save("old.jpg"), 0);
    EXPECT_EQ(fixtures::ReadAll((dir / "old.jpg").string()), (std::vector<uint8_t>{1, 2, 3}));

    // A picture with see-through pixels is written opaque, as the program shows it.
    picture->SetIVsA(0);
    ASSERT_EQ(Save("clear.png"), 0);
    CImage back;
    ASSERT_EQ(LoadPng((dir / "clear.png").string(), back), 0);
    EXPECT_EQ(back.At(3, 3) >> 24, 255u);
    // Without a picture the call returns 2, which is neither success nor the 24 of a cancel.
    EXPECT_EQ(CImLink2::SaveImageCommon(&link, nullptr), 2);
}

} // namespace
