// Links made otherwise than from a picture file. Scanning for real from SANE's "test" device, with a
// private SANE configuration that knows only it: the picture kept as a JPEG file and linked, the device
// each acquisition type takes, and what a cancel, a device error and a folder that cannot be written leave
// behind. A presentation document's link and its fixed picture.
#include "kelvo/app/CProgress.h"
#include "kelvo/core/ResultCodes.h"
#include "os/CScanner.h"
#include "pixwell/CImDocumentReader.h"
#include "pixwell/CImLink.h"
#include "pixwell/CImScan.h"
#include "SaneTestBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace {

class ImScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SANE keeps the configuration folder it first saw for the life of the process: one for all tests.
        dir_ = fs::temp_directory_path() / ("vorn_imscan_" + std::to_string(getpid()));
        fs::create_directories(dir_ / "sane");
        std::ofstream(dir_ / "sane" / "dll.conf") << "test\n";
        Configure("");
        setenv("SANE_CONFIG_DIR", (dir_ / "sane").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        unsetenv("VORN_SANE_DEVICE");
        CProgress::InitializeDefaultThread(4, 0, 0, 0);
        KeepSaneTestBackendLoaded();
    }
    void TearDown() override
    {
        CProgress::RemoveFromTLCF(this);
        CProgress::TerminateDefaultThread();
        unsetenv("SANE_CONFIG_DIR");
        unsetenv("XDG_DATA_HOME");
        unsetenv("VORN_SANE_DEVICE");
        fs::remove_all(dir_);
    }
    // The test device draws its colour pattern on 80 x 100 mm at 50 dots an inch; the device reads every
    // setting from here. A further line may change one.
    void Configure(const std::string &more)
    {
        std::ofstream(dir_ / "sane" / "test.conf")
            << "number_of_devices 1\nmode Gray\ndepth 8\nhand-scanner false\nthree-pass false\n"
               "three-pass-order RGB\nresolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\n"
               "resolution 50.0\ntest-picture \"Color pattern\"\ninvert-endianess false\nread-limit false\n"
               "read-limit-size 1\nread-delay false\nread-delay-duration 1000\nfuzzy-parameters false\n"
               "ppl-loss 0\nnon-blocking false\nselect-fd false\nenable-test-options false\ngeometry_min 0.0\n"
               "geometry_max 200.0\ngeometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n"
            << (more.empty() ? "read-status-code \"Default\"" : more) << "\n";
    }
    std::vector<std::string> Acquired() const
    {
        std::vector<std::string> out;
        const fs::path folder = dir_ / "data" / "vornstudio" / "acquired";
        if (fs::exists(folder))
            for (const auto &e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir_;
};

uint8_t Channel(uint32_t pixel, int shift) { return uint8_t(pixel >> shift); }

} // namespace

TEST_F(ImScan, AScanBecomesAJpegFileWithTheTestPatternAndALinkToIt)
{
    CImage *direct = nullptr;
    ASSERT_EQ(CScanner::Scan("test:0", direct, nullptr, nullptr), kNoErr);
    std::unique_ptr<CImage> reference(direct);
    // 80 x 100 mm at the device's 50 dots an inch.
    EXPECT_EQ(reference->Width(), 157);
    EXPECT_EQ(reference->Height(), 196);

    CImLink *link = nullptr;
    ASSERT_EQ(CImLink::Acquire(link, nullptr, 1, nullptr, 0), kNoErr);
    std::unique_ptr<CImLink> owned(link);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(Acquired(), std::vector<std::string>{"scan-0001.jpg"});
    EXPECT_EQ(link->FileSpec().PosixPath(), (dir_ / "data/vornstudio/acquired/scan-0001.jpg").string());
    CImage *loaded = nullptr;
    ASSERT_EQ(link->LoadImage(loaded), kNoErr);
    std::unique_ptr<CImage> picture(loaded);
    ASSERT_EQ(picture->Width(), 157);
    ASSERT_EQ(picture->Height(), 196);
    // The pattern's colours, block by block: its squares are only a few pixels wide, finer than what JPEG
    // keeps of colour, so each 12 x 12 block's mean is compared.
    int differing = 0;
    for (int32_t by = 0; by + 12 <= 196; by += 12)
        for (int32_t bx = 0; bx + 12 <= 157; bx += 12)
            for (int shift : {16, 8, 0}) {
                long got = 0, want = 0;
                for (int32_t y = by; y < by + 12; ++y)
                    for (int32_t x = bx; x < bx + 12; ++x) {
                        got += Channel(picture->At(x, y), shift);
                        want += Channel(reference->At(x, y), shift);
                    }
                differing += std::abs(got - want) / 144 > 8;
            }
    EXPECT_EQ(differing, 0);
    std::set<uint32_t> colours;
    for (int32_t y = 0; y < 196; ++y)
        for (int32_t x = 0; x < 157; ++x) colours.insert(reference->At(x, y));
    EXPECT_GT(colours.size(), 100u) << "a pattern, not a plain picture";

    // The next scan takes the next free name and leaves the first alone.
    CImLink *second = nullptr;
    ASSERT_EQ(CImLink::Acquire(second, nullptr, 1, nullptr, 0), kNoErr);
    delete second;
    EXPECT_EQ(Acquired(), (std::vector<std::string>{"scan-0001.jpg", "scan-0002.jpg"}));
}

TEST_F(ImScan, EachTypeTakesItsKindOfDeviceAndANamedOneForEither)
{
    EXPECT_EQ(CImScan::DeviceFor(1), "test:0");
    EXPECT_EQ(CImScan::DeviceFor(2), "") << "the test device is no camera";
    CImLink *link = nullptr;
    EXPECT_EQ(CImLink::Acquire(link, nullptr, 2, nullptr, 0), kErrCancelled);
    EXPECT_EQ(link, nullptr);
    EXPECT_TRUE(Acquired().empty());

    setenv("VORN_SANE_DEVICE", "test:0", 1);
    ASSERT_EQ(CImLink::Acquire(link, nullptr, 2, nullptr, 0), kNoErr);
    delete link;
    EXPECT_EQ(Acquired(), std::vector<std::string>{"camera-0001.jpg"});

    // No device at all.
    std::ofstream(dir_ / "sane" / "dll.conf") << "\n";
    unsetenv("VORN_SANE_DEVICE");
    EXPECT_EQ(CImScan::DeviceFor(1), "");
    EXPECT_EQ(CImLink::Acquire(link, nullptr, 1, nullptr, 0), kErrCancelled);
}

TEST_F(ImScan, ACancelADeviceErrorOrAnUnwritableFolderLeaveNoFileAndNoLink)
{
    // Esc on the progress display: its subscriber asks to cancel.
    CProgress::SubscribeToTLCF(this, [](void *, CCFEntryParms *parms, CCFEntryData *) -> long {
        return parms->Word(2) == CProgress::kAdvance ? kErrCancelled : kNoErr;
    });
    CImLink *link = nullptr;
    EXPECT_EQ(CImLink::Acquire(link, nullptr, 1, nullptr, 0), kErrCancelled);
    EXPECT_EQ(link, nullptr);
    CProgress::RemoveFromTLCF(this);

    Configure("read-status-code \"SANE_STATUS_IO_ERROR\"");
    EXPECT_EQ(CImLink::Acquire(link, nullptr, 1, nullptr, 0), kErrRead);
    EXPECT_EQ(link, nullptr);
    Configure("");
    setenv("VORN_SANE_DEVICE", "test:9", 1);
    EXPECT_EQ(CImLink::Acquire(link, nullptr, 1, nullptr, 0), kErrNothing);
    EXPECT_TRUE(Acquired().empty());

    unsetenv("VORN_SANE_DEVICE");
    std::ofstream(dir_ / "data") << "a file where the folder would be";
    EXPECT_NE(CImLink::Acquire(link, nullptr, 1, nullptr, 0), kNoErr);
    EXPECT_EQ(link, nullptr);
}

// A presentation document links, and shows our own document picture in place of its pages.
TEST(DocumentLink, APresentationDocumentLinksWithTheDocumentPicture)
{
    const fs::path dir = fs::temp_directory_path() / ("vorn_doclink_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "talk.PPT") << "not a picture of any kind";
    CImLink *link = nullptr;
    ASSERT_EQ(CImLink::Acquire(link, CFileSp((dir / "talk.PPT").string())), kNoErr);
    std::unique_ptr<CImLink> owned(link);
    EXPECT_EQ(link->ImageSize().x, 96);
    EXPECT_EQ(link->ImageSize().y, 72);
    CImage *thumb = nullptr;
    ASSERT_EQ(link->Thumbnail(thumb), kNoErr);
    std::unique_ptr<CImage> picture(thumb);
    CImage drawn;
    CImDocumentReader::Draw(drawn);
    ASSERT_EQ(picture->Width(), drawn.Width());
    EXPECT_EQ(std::memcmp(picture->Pixels(), drawn.Pixels(), size_t(drawn.Width() * drawn.Height()) * 4), 0);
    fs::remove(dir / "talk.PPT");
    CImage *gone = nullptr;
    EXPECT_NE(link->LoadImage(gone), kNoErr);
    EXPECT_EQ(gone, nullptr);
    fs::remove_all(dir);
}
