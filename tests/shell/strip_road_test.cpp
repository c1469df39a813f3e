// The in and seq rooms' road as a user takes it, run as the program itself under docs/rooms/strip-road.vs
// on a 1024 x 768 desktop: "one picture" imports a picture the file dialog names, "scan" scans from SANE's
// test device, the info panel names the pebble under the pointer; "open show" opens a show of ten slides
// in the seq room, whose big filmstrip takes slide 2 dragged between slides 6 and 7 and a Shift-click
// range from slide 3 to slide 6, and the picture's pebble dragged onto it joins the sequence.
#include "studio_process.h"

#include "kelvo/core/ByteOrder.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/CPngFile.h"
#include "kelvo/io/CPersistentStore.h"

#include <algorithm>
#include <cstdlib>

namespace {

namespace fs = std::filesystem;

class StripRoad : public studio::StudioProcess {
protected:
    void SetUp() override
    {
        StudioProcess::SetUp();
        fs::create_directories(dir_ / "sane");
        std::ofstream(dir_ / "sane" / "dll.conf") << "test\n";
        std::ofstream(dir_ / "sane" / "test.conf") << "number_of_devices 1\nmode Color\ndepth 8\nresolution 50.0\n"
                                                      "test-picture \"Color pattern\"\nbr_x 80.0\nbr_y 100.0\n";
        const std::string maker = std::string(VORN_BUILD_DIR) + "/tools/make_road_show " + (dir_ / "files").string();
        ASSERT_EQ(std::system((maker + " 2>/dev/null").c_str()), 0);
        env_["VORN_DESKTOP"] = "1024x768";
        env_["SANE_CONFIG_DIR"] = (dir_ / "sane").string();
#ifdef VORN_SANE_TEST_BACKEND
        // The test device stays loaded through the program's run, as in the in-process tests, so the
        // leak checker can name what it keeps of a scan after SANE lets it go.
        env_["LD_PRELOAD"] = VORN_SANE_TEST_BACKEND;
        if (const char *asan = std::getenv("ASAN_OPTIONS"))
            env_["ASAN_OPTIONS"] = std::string(asan) + ":verify_asan_link_order=0";
#endif
        env_["XDG_DATA_HOME"] = (dir_ / "data").string();
        const fs::path files = dir_ / "files";
        env_["VORN_DIALOG_REPLIES"] = (files / "lake.jpg").string() + ";" + (files / "trip.shw").string();
        env_["VORN_SCRIPT"] = std::string(VORN_SOURCE_DIR) + "/docs/rooms/strip-road.vs";
        cwd_ = dir_;
    }
    CImage Shot(const char *name)
    {
        CImage shot;
        EXPECT_EQ(LoadPng((dir_ / name).string(), shot), 0) << name;
        return shot;
    }
    // The number of pebbles the stored "map room" block holds.
    uint32_t StoredPebbles()
    {
        CPersistentStore store((dir_ / "state" / "vornstudio" / "store.dat").string());
        std::vector<uint8_t> b;
        if (store.Get("map room", "CStack", b) != 0 || b.size() < 72) return 0;
        return ReadBE32(&b[b.size() - 68]);
    }
};

// The big filmstrip's frame f (1 to 9): its thumbnail's left edge and the row through its light bars.
constexpr int32_t kThumbWidth = 80, kBarRow = 600;
int32_t ThumbLeft(int f) { return 163 + 96 * (f - 2) + 5; }

// Which slide frame f shows: each slide of the show has its light bar at its index in tenths of the width.
int SlideIn(const CImage &shot, int f, int32_t row = kBarRow)
{
    int32_t light[kThumbWidth], best = 0;
    for (int32_t x = 0; x < kThumbWidth; ++x) {
        const uint32_t p = shot.At(ThumbLeft(f) + x, row);
        light[x] = int32_t((p >> 16) & 255) + int32_t((p >> 8) & 255) + int32_t(p & 255);
        best = std::max(best, light[x]);
    }
    // The bar's middle: the mean place of its light pixels.
    int32_t sum = 0, n = 0;
    for (int32_t x = 0; x < kThumbWidth; ++x)
        if (light[x] >= best - 60) sum += x, ++n;
    return n ? (sum / n) * 10 / kThumbWidth : -1;
}

// A selected slide is drawn tinted, without red.
bool Tinted(const CImage &shot, int f)
{
    const int32_t x = ThumbLeft(f) + (SlideIn(shot, f) < 5 ? kThumbWidth - 10 : 10);
    return ((shot.At(x, kBarRow) >> 16) & 255) < 20;
}

} // namespace

TEST_F(StripRoad, ImportsScanAndTheBigFilmstripsDragAndRange)
{
    ASSERT_EQ(Wait(Start({})), 0) << Err();
    const std::string err = Err();
    EXPECT_EQ(err.find("vorn: notify:"), std::string::npos) << err;
    EXPECT_EQ(err.find("vorn: ask:"), std::string::npos) << "the show was saved before the quit: " << err;

    // The scan is kept, and both imports are pebbles of the stored desktop.
    EXPECT_TRUE(fs::is_regular_file(dir_ / "data" / "vornstudio" / "acquired" / "scan-0001.jpg"));
    EXPECT_EQ(StoredPebbles(), 2u);

    // The info panel's lines, empty before, name the pebble under the pointer.
    const CImage before = Shot("before.png"), info = Shot("in-room-info.png");
    long changed = 0;
    for (int32_t y = 655; y < 725; ++y)
        for (int32_t x = 712; x < 960; ++x) changed += (before.At(x, y) & 0xFFFFFF) != (info.At(x, y) & 0xFFFFFF);
    EXPECT_GT(changed, 200) << "text in the info panel";

    // Slide 2 now follows slide 6; slides 3 to 6 of the strip are selected, the others not.
    const CImage seq = Shot("seq-room.png");
    const int want[9] = {0, 2, 3, 4, 5, 1, 6, 7, 8};
    for (int f = 1; f <= 9; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        EXPECT_EQ(SlideIn(seq, f), want[f - 1]);
        EXPECT_EQ(Tinted(seq, f), f >= 3 && f <= 6);
    }

    // The picture's pebble dropped on the big filmstrip is the slide after the current one (slide 3). The
    // pebble lies where it was dropped, over frame 5: the bars are read below it.
    const CImage dropped = Shot("seq-dropped.png");
    const int after[9] = {0, 2, 3, -1, 4, 5, 1, 6, 7};
    for (int f = 1; f <= 9; ++f) {
        SCOPED_TRACE("after the drop, frame " + std::to_string(f));
        if (after[f - 1] >= 0) {
            EXPECT_EQ(SlideIn(dropped, f, kBarRow + 16), after[f - 1]);
        }
    }
    long moved = 0;
    for (int32_t y = 575; y < 630; ++y)
        for (int32_t x = ThumbLeft(4); x < ThumbLeft(4) + kThumbWidth; ++x)
            moved += (seq.At(x, y) & 0xFFFFFF) != (dropped.At(x, y) & 0xFFFFFF);
    EXPECT_GT(moved, 1000) << "frame 4 shows the new slide";
}

// Files named on the command line are pebbles of the in room from the start; a second run finds them kept.
TEST_F(StripRoad, FilesOnTheCommandLineArePebblesFromTheStart)
{
    env_["VORN_SCRIPT"] = (dir_ / "quit.vs").string();
    const fs::path files = dir_ / "files";
    ASSERT_EQ(Wait(Start({(files / "lake.jpg").string(), (files / "trip pictures" / "slide 1.jpg").string()})), 0)
        << Err();
    EXPECT_EQ(StoredPebbles(), 2u) << Err();
    EXPECT_EQ(Err().find("vorn: notify:"), std::string::npos) << Err();
}
