// The out room's road as a user takes it: the program itself opens a show written by the engine's save,
// scrubs the mini TV to the last slide and saves a stand-alone show through the settings dialog with the
// player copy on (docs/rooms/out-road.vs). The folder is then moved elsewhere and played by the copied
// player on the offscreen back end.
#include "web_fixture.h"
#include "web_show.h"

#include <regex>
#include <sys/stat.h>

using namespace webtest;

namespace {

// The mean colour of a desktop rectangle of a shot, as (r, g, b).
std::array<double, 3> MeanOf(const CImage &shot, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    std::array<double, 3> sum{};
    long n = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x, ++n) {
            const uint32_t p = shot.At(x, y);
            sum[0] += (p >> 16) & 255;
            sum[1] += (p >> 8) & 255;
            sum[2] += p & 255;
        }
    for (double &c : sum) c /= double(n ? n : 1);
    return sum;
}

TEST(OutRoomRoad, AStandAloneSaveMovedElsewherePlaysEverySlideInItsCopiedPlayer)
{
    const fs::path dir = ScratchFolder("outroad");
    std::vector<std::string> slots;
    const struct { const char *name; uint32_t tint; int32_t w, h; } scenes[] = {
        {"summer lake.jpg", 0xF2C14E, 1024, 768}, {"hills.jpg", 0xE56B6F, 960, 640}, {"morning.jpg", 0x6FA8DC, 800, 600}};
    int seed = 0;
    for (const auto &s : scenes) {
        const fs::path p = dir / "pictures" / s.name;
        fs::create_directories(p.parent_path());
        ASSERT_EQ(webshow::SaveJpeg(webshow::Scene(s.w, s.h, s.tint, seed++), p.string()), 0);
        if (!slots.empty()) slots.push_back("");
        slots.push_back(p.string());
    }
    const fs::path show = dir / "trip.shw", made = dir / "made";
    ASSERT_EQ(webshow::WriteShow(show.string(), slots), 0);
    fs::create_directories(made);

    const std::string script = std::string(VORN_SOURCE_DIR) + "/docs/rooms/out-road.vs";
    ASSERT_EQ(RunStudio(dir, script, show.string() + ";" + (made / "Trip.sas").string()), 0)
        << ReadText(dir / "stderr.txt");
    const std::string err = ReadText(dir / "stderr.txt");
    EXPECT_EQ(err.find("vorn: notify:"), std::string::npos) << err;

    // The mini TV showed the first slide's warm sky, and after the scrub the last slide's blue one.
    CImage first, scrubbed;
    ASSERT_EQ(LoadPng((dir / "first-slide.png").string(), first), 0);
    ASSERT_EQ(LoadPng((dir / "out-room.png").string(), scrubbed), 0);
    const auto warm = MeanOf(first, 100, 150, 140, 160), blue = MeanOf(scrubbed, 100, 150, 140, 160);
    EXPECT_GT(warm[0], warm[2]) << "slide 1 on the screen";
    EXPECT_GT(blue[2], blue[0] + 40) << "slide 3 on the screen";
    EXPECT_TRUE(fs::is_regular_file(dir / "show-settings.png"));

    // The show, its pictures, and every file a copy of the player needs, beside it.
    EXPECT_TRUE(fs::is_regular_file(made / "Trip.sas"));
    EXPECT_EQ(Listing(made / "TripMedia").size(), 3u);
    std::ifstream list(std::string(VORN_BUILD_DIR) + "/ornaos/data/playerfiles.txt");
    std::string entry;
    size_t entries = 0;
    while (std::getline(list, entry))
        if (!entry.empty()) {
            ++entries;
            EXPECT_TRUE(fs::exists(made / entry)) << entry;
        }
    EXPECT_GT(entries, 1u);
    struct stat st {};
    ASSERT_EQ(::stat((made / "vornplayer").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR) << "the copied player can be run";

    // Moved elsewhere, the folder plays in its own player: click to advance off, 2 s a slide, no loop,
    // so within 12 s every slide shows once (5 s a slide would not reach the third; a loop would start
    // again; click to advance would stay on the first).
    const fs::path moved = dir / "elsewhere" / "Trip show";
    fs::create_directories(moved.parent_path());
    fs::rename(made, moved);
    std::ofstream(moved / "play.vs") << "wait 12000\nquit\n";
    const std::string command = "cd '" + moved.string() + "' && env -u LD_LIBRARY_PATH VORN_BACKEND=offscreen " +
                                "VORN_TRACE=1 SDL_AUDIODRIVER=dummy VORN_CD_DEVICE= VORN_SCRIPT=play.vs ./vornplayer '" +
                                (moved / "Trip.sas").string() + "' 2> player.txt";
    const int status = std::system(command.c_str());
    const std::string played = ReadText(moved / "player.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << played;
    std::vector<int> shown;
    const std::regex page("vorn: trace: Showing page (\\d+)\\.");
    for (auto it = std::sregex_iterator(played.begin(), played.end(), page); it != std::sregex_iterator(); ++it)
        shown.push_back(std::stoi((*it)[1]));
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2})) << played;
    EXPECT_EQ(played.find("vorn: notify:"), std::string::npos) << played;
    if (!HasFailure()) fs::remove_all(dir);
}

} // namespace
