// The program itself, run as a separate process on the offscreen back end (and under a display with SDL).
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

extern char **environ;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kStartAndQuit = {
    "CreateDragNDrop", "SeqPointerMode", "CSettingsDialog2", "CPlaybackShortcuts", "CPebbleSysOps", "CDesktop",
    "SetUpOutRoom", "SetUpInRoom", "CSSCWidget", "AVIFileInit", "EnterInRoom",
    "AVIFileExit", "SaveInRoomState", "SaveSeqRoomState", "SaveOutRoomState",
    "TearDownInRoom", "TearDownSeqRoom", "TearDownOutRoom", "DeleteDragNDrop"};

class VornStudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("vorn-studio-run-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "runtime");
        fs::create_directories(dir_ / "state");
        std::ofstream(dir_ / "quit.vs") << "wait 100\nquit\n";
        env_ = {{"VORN_BACKEND", "offscreen"}, {"VORN_SCRIPT", (dir_ / "quit.vs").string()},
                {"XDG_RUNTIME_DIR", (dir_ / "runtime").string()}, {"XDG_STATE_HOME", (dir_ / "state").string()},
                {"SDL_AUDIODRIVER", "dummy"}};
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Starts the program with the settings (an empty value removes one); its stderr goes to a file.
    pid_t Start(const std::vector<std::string> &args, const std::string &errName = "stderr.txt")
    {
        std::vector<std::string> envs;
        for (char **e = environ; *e; ++e) {
            std::string kv = *e;
            if (!env_.count(kv.substr(0, kv.find('='))))
                envs.push_back(kv);
        }
        for (const auto &[k, v] : env_)
            if (!v.empty())
                envs.push_back(k + "=" + v);
        std::string program = std::string(VORN_BUILD_DIR) + "/vornstudio";
        std::string err = (dir_ / errName).string();
        pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char *> argv{program.data()}, envp;
            std::vector<std::string> a = args;
            for (std::string &s : a)
                argv.push_back(s.data());
            argv.push_back(nullptr);
            for (std::string &s : envs)
                envp.push_back(s.data());
            envp.push_back(nullptr);
            if (!std::freopen(err.c_str(), "w", stderr))
                ::_exit(126);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        return pid;
    }
    int Wait(pid_t pid)
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string Err(const std::string &name = "stderr.txt")
    {
        std::ifstream f(dir_ / name);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The names of the seam lines, in order.
    static std::vector<std::string> Seams(const std::string &err)
    {
        std::vector<std::string> names;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("vorn: seam: ", 0) == 0)
                names.push_back(line.substr(12));
        return names;
    }
    // Waits, without a time limit of its own (CTest has one), until the text appears in the stderr file.
    void AwaitLine(const std::string &text, const std::string &name = "stderr.txt")
    {
        while (Err(name).find(text) == std::string::npos)
            ::usleep(2000);
    }

    fs::path dir_;
    std::map<std::string, std::string> env_;
};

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
    AwaitLine("vorn: seam: AVIFileInit");   // the last start-up step: the loop runs next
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
                                            "libavcodec.so", "libgtk-3.so", "libcairo.so"};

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

// Offscreen, through the four rooms: the window system, the movie codecs, cairo and GTK are never loaded,
// since nothing asked for them.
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
        EXPECT_EQ(Wait(Start({})), c.status) << c.bytes;
        std::string err = Err();
        EXPECT_EQ(err.find("vorn: fatal: Not enough physical memory to run this application.") != std::string::npos,
                  !c.started) << err;
        EXPECT_EQ(Seams(err).empty(), !c.started) << err;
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
    AwaitLine("vorn: seam: AVIFileInit", "first.txt");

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
    EXPECT_NE(err.find("vorn: seam: ShowMaximizedInFront"), std::string::npos);
}

// The splash, then the in room; each label click switches rooms, a picture of each is saved, and the
// next start finds the "map room" block the first one stored.
TEST_F(VornStudio, ShowsTheRoomsAndKeepsTheMapRoomBlock)
{
    std::ofstream(dir_ / "rooms.vs") << "wait 300\nshot " << (dir_ / "in.png").string()
                                     << "\nclick 514 24\nwait 300\nshot " << (dir_ / "seq.png").string()
                                     << "\nclick 624 24\nwait 300\nshot " << (dir_ / "animate.png").string()
                                     << "\nclick 734 24\nwait 300\nshot " << (dir_ / "out.png").string()
                                     << "\nclick 404 24\nwait 300\nquit\n";
    env_["VORN_SCRIPT"] = (dir_ / "rooms.vs").string();
    EXPECT_EQ(Wait(Start({})), 0);
    std::string err = Err();
    // The animate room sets itself up; only the big filmstrip it would make is still to come.
    for (const char *seam : {"EnterInRoom", "LeaveInRoom", "EnterSeqRoom", "CreateBigFilmstrip", "EnterOutRoom"})
        EXPECT_NE(err.find(std::string("vorn: seam: ") + seam + "\n"), std::string::npos) << seam;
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
    env_["VORN_SCRIPT"] = (dir_ / "quit.vs").string();
    EXPECT_EQ(Wait(Start({}, "again.txt")), 0);
    // A block of the right version is restored: the show starts anew (the new show's steps run), which
    // the first start, with no block, never did.
    const std::string newShow = "vorn: seam: CPebbleSysOps::MarkPebblesInShow";
    EXPECT_EQ(err.find(newShow), std::string::npos);
    EXPECT_NE(Err("again.txt").find(newShow), std::string::npos) << Err("again.txt");
}

} // namespace
