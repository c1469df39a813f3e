// The program itself, run as a separate process on the offscreen back end (and under a display with SDL).
#include "studio_process.h"

#include "kelvo/gfx/CPngFile.h"
#include "kelvo/io/CPersistentStore.h"
#include "os/CSingleInstance.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every step of the start-up and the quit is the real one now: no seam is said.
const std::vector<std::string> kStartAndQuit = {};

using VornStudio = studio::StudioProcess;

TEST_F(VornStudio, StartsAndQuitsRunningEveryStepInOrder)
{
    EXPECT_EQ(Wait(Start({})), 0);
    EXPECT_EQ(Seams(Err()), kStartAndQuit) << Err();
}

// What the run mapped, as the program says it at its end under VORN_START_TRACE.
bool Mapped(const std::string &err, const std::string &library)
{
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("vorn: loaded: ", 0) == 0 && line.find("/" + library) != std::string::npos)
            return true;
    return false;
}

TEST_F(VornStudio, StartsAndQuitsUnderADisplayWithSdl)
{
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no display";
    env_["VORN_BACKEND"] = "";
    env_["VORN_SCRIPT"] = "";
    env_["VORN_START_TRACE"] = "1";
    pid_t pid = Start({});
    // The instance channel in the runtime folder is made after the back end, whose quit event the
    // signal becomes; the loop takes it whenever it starts.
    while (fs::is_empty(dir_ / "runtime")) ::usleep(2000);
    ::kill(pid, SIGTERM);   // the window system's quit: the application's Stop, then RunEnd
    EXPECT_EQ(Wait(pid), 0);
    EXPECT_EQ(Seams(Err()), kStartAndQuit) << Err();
    // The window came through the SDL back end's late library; no movie and no dialog came.
    EXPECT_TRUE(Mapped(Err(), "libkelvo_sdl.so")) << Err();
    EXPECT_TRUE(Mapped(Err(), "libSDL2-2.0.so")) << Err();
    EXPECT_FALSE(Mapped(Err(), "libavcodec.so"));
    EXPECT_FALSE(Mapped(Err(), "libgtk-3.so"));
}

const char *const kLateSystemLibraries[] = {"libSDL2-2.0.so", "libSDL2_mixer-2.0.so", "libavformat.so",
                                            "libavcodec.so", "libgtk-3.so", "libcairo.so", "libsane.so"};

TEST_F(VornStudio, LinksNothingItLoadsLate)
{
    const std::string path = std::string(VORN_BUILD_DIR) + "/vornstudio";
    FILE *ldd = ::popen(("ldd '" + path + "'").c_str(), "r");
    ASSERT_NE(ldd, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, ldd))
        out += buf;
    ASSERT_EQ(::pclose(ldd), 0);
    EXPECT_NE(out.find("libvorn_shell.so"), std::string::npos) << out;
    for (const char *late : kLateSystemLibraries)
        EXPECT_EQ(out.find(std::string("/") + late), std::string::npos) << "vornstudio links " << late;
}

// Offscreen, through the four rooms: the window system, the movie codecs, cairo, GTK and SANE are never
// loaded, since nothing asked for them.
TEST_F(VornStudio, VisitsTheRoomsWithoutLoadingWhatNothingAskedFor)
{
    std::ofstream(dir_ / "rooms.vs") << "wait 300\nclick 514 24\nwait 300\nclick 624 24\nwait 300\nclick 734 24\n"
                                     << "wait 300\nclick 404 24\nwait 300\nquit\n";
    env_["VORN_SCRIPT"] = (dir_ / "rooms.vs").string();
    env_["VORN_START_TRACE"] = "1";
    EXPECT_EQ(Wait(Start({})), 0);
    const std::string err = Err();
    ASSERT_TRUE(Mapped(err, "libvorn_shell.so")) << err;
    for (const char *late : kLateSystemLibraries)
        EXPECT_FALSE(Mapped(err, late)) << late;
    for (const char *ours : {"libkelvo_sdl.so", "libvornos_movies.so", "libvornos_gtk.so", "libvornos_cairo.so"})
        EXPECT_FALSE(Mapped(err, ours)) << ours;
}

TEST_F(VornStudio, StopsAtOnceBelowEightMegabytes)
{
    struct { const char *bytes; int status; bool started; } cases[] = {
        {"8388607", 1, false}, {"8388608", 0, true}, {"8388609", 0, true}};
    for (const auto &c : cases) {
        env_["VORN_PHYSICAL_MEMORY"] = c.bytes;
        // A run that started stores its rooms' state when it ends.
        const fs::path store = dir_ / "state" / "vornstudio" / "store.dat";
        fs::remove(store);
        EXPECT_EQ(Wait(Start({})), c.status) << c.bytes;
        std::string err = Err();
        EXPECT_EQ(err.find("vorn: fatal: Not enough physical memory to run this application.") != std::string::npos,
                  !c.started) << err;
        EXPECT_EQ(fs::exists(store), c.started) << err;
    }
}

TEST_F(VornStudio, ShiftAtStartForgetsTheStoredState)
{
    fs::path store = dir_ / "state" / "vornstudio" / "store.dat";
    fs::create_directories(store.parent_path());
    std::ofstream(store) << "old";
    EXPECT_EQ(Wait(Start({})), 0);
    EXPECT_TRUE(fs::exists(store));
    env_["VORN_START_KEYS"] = "Shift";
    EXPECT_EQ(Wait(Start({})), 0);
    // Shut-down stores the room state afresh; the old file is gone.
    std::ifstream again(store);
    std::string content((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_NE(content, "old");
}

TEST_F(VornStudio, ASecondStartHandsItsFilesToTheFirstAndEnds)
{
    env_["VORN_SCRIPT"] = "";   // the first runs until it is told to end
    pid_t first = Start({}, "first.txt");
    while (fs::is_empty(dir_ / "runtime")) ::usleep(2000);   // the first is listening

    pid_t second = Start({"/pictures/one.jpg", "two.jpg", "/shows/three.shw"}, "second.txt");
    EXPECT_EQ(Wait(second), 0);
    EXPECT_TRUE(Seams(Err("second.txt")).empty()) << "the second start made an application object";

    AwaitLine("vorn: handover: /shows/three.shw", "first.txt");
    ::kill(first, SIGKILL);
    Wait(first);
    std::string err = Err("first.txt");
    size_t one = err.find("vorn: handover: /pictures/one.jpg\n");
    size_t two = err.find("vorn: handover: " + fs::current_path().string() + "/two.jpg\n");
    size_t three = err.find("vorn: handover: /shows/three.shw\n");
    ASSERT_NE(one, std::string::npos) << err;
    ASSERT_NE(two, std::string::npos) << err;
    EXPECT_LT(one, two);
    EXPECT_LT(two, three);
    EXPECT_NE(err.find("vorn: backend: window raised"), std::string::npos);
}

// The splash, then the in room; each label click switches rooms, a picture of each is saved, and the
// next start finds the "map room" block the first one stored.
TEST_F(VornStudio, ShowsTheRoomsAndKeepsTheMapRoomBlock)
{
    // One picture dropped first: the block then holds one pebble.
    std::vector<uint32_t> px(40 * 30, 0xFF3060A0u);
    ASSERT_EQ(SavePng((dir_ / "one.png").string(), px.data(), 40, 30, 40 * 4), 0);
    std::ofstream(dir_ / "rooms.vs") << "wait 300\ndrop " << (dir_ / "one.png").string()
                                     << "\nwait 200\nshot " << (dir_ / "in.png").string()
                                     << "\nclick 514 24\nwait 300\nshot " << (dir_ / "seq.png").string()
                                     << "\nclick 624 24\nwait 300\nshot " << (dir_ / "animate.png").string()
                                     << "\nclick 734 24\nwait 300\nshot " << (dir_ / "out.png").string()
                                     << "\nclick 404 24\nwait 300\nquit\n";
    env_["VORN_SCRIPT"] = (dir_ / "rooms.vs").string();
    EXPECT_EQ(Wait(Start({})), 0);
    std::string err = Err();
    // Every room sets itself up for real, the seq room makes the big filmstrip: the walk says no seam.
    EXPECT_EQ(Seams(err), std::vector<std::string>{}) << err;
    std::vector<uintmax_t> sizes;
    for (const char *shot : {"in.png", "seq.png", "animate.png", "out.png"}) {
        ASSERT_TRUE(fs::exists(dir_ / shot)) << shot;
        sizes.push_back(fs::file_size(dir_ / shot));
    }
    EXPECT_NE(sizes[0], sizes[1]);
    EXPECT_NE(sizes[1], sizes[3]);

    // The stored block ends with its version text.
    fs::path store = dir_ / "state" / "vornstudio" / "store.dat";
    std::ifstream in(store, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("version 0.19"), std::string::npos);
    auto pebbles = [&] {
        CPersistentStore kept(store.string());
        std::vector<uint8_t> block;
        // The count is the big-endian word under the 64-byte version text.
        if (kept.Get("map room", "CStack", block) != 0 || block.size() < 68) return -1L;
        const uint8_t *c = &block[block.size() - 68];
        return long(uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | c[3]);
    };
    EXPECT_EQ(pebbles(), 1);
    env_["VORN_SCRIPT"] = (dir_ / "quit.vs").string();
    EXPECT_EQ(Wait(Start({}, "again.txt")), 0);
    // A block of the right version is restored: the next start had the pebble, and stored it again.
    EXPECT_EQ(pebbles(), 1) << Err("again.txt");
}

} // namespace
