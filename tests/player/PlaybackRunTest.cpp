// Whole runs of vornplayer playing a show on the offscreen back end: pages on time, keys, clicks, help,
// the end of a show, looping and the read-ahead trace.
#include "PlayerTestSupport.h"
#include "tools/showwriter/ShowWriter.h"

#include "../engine/movies_avi.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <thread>

namespace {

class PlaybackRunTest : public PlayerTest {
protected:
    // Pictures of distinct colours, then (optionally) a layout page and a movie, all in the media folder.
    std::string WriteShow(const std::string &name, int pictures, bool pageAndMovie, float delay, bool click,
                          bool loop, const char *transition = "Dissolve")
    {
        std::string stem = name.substr(0, name.rfind('.'));
        std::filesystem::create_directories(Path(stem + "Media"));
        testshow::Show show;
        show.click = click;
        show.loop = loop;
        auto add = [&](const std::string &leaf) {
            testshow::Slide s;
            s.hasPicture = s.hasArchived = true;
            s.picture.path = "C:\\Pictures\\" + leaf;
            s.archived.path = "C:\\Shows\\" + stem + "Media\\" + leaf;
            s.transition = transition;
            s.delay = delay;
            show.slides.push_back(s);
        };
        for (int i = 0; i < pictures; ++i) {
            std::string leaf = "p" + std::to_string(i) + ".jpg";
            uint32_t colour = 0x203040u + uint32_t(i) * 0x301008u;
            testshow::Write(Path(stem + "Media/" + leaf), testshow::SolidJpeg(320, 240, colour, colour));
            add(leaf);
        }
        if (pageAndMovie) {
            CImage background(640, 480);
            background.SetIVs(CImVector(255, 10, 200, 30));
            EXPECT_EQ(testshow::WriteLayoutPage(Path(stem + "Media/page.shp"), 0x102030u, &background), 0);
            add("page.shp");
            EXPECT_TRUE(movies::WriteAvi(Path(stem + "Media/clip.avi"), AV_CODEC_ID_MJPEG));
            add("clip.avi");
        }
        testshow::Write(Path(name), testshow::File(show));
        return Path(name);
    }

    using Run = ProgramRun;

    Run Play(const std::string &show, const std::string &script)
    {
        ProgramOptions o;
        o.argument = show;
        o.script = script;
        return RunPlayer(Dir(), o);
    }
};

// A run of the program on a real window (the SDL back end), with what it cost the processor.
struct WindowRun {
    int status = -1;
    double cpu = 0, wall = 0;
    std::string err;
};

double Seconds(const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; }

WindowRun RunOnDisplay(const std::string &dir, const std::string &show)
{
    const std::string program = std::string(VORN_BUILD_DIR) + "/vornplayer", err = dir + "/window-stderr.txt";
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, 2) < 0 || chdir(dir.c_str()) != 0) _exit(126);
        unsetenv("VORN_BACKEND");
        unsetenv("VORN_SCRIPT");
        setenv("VORN_DESKTOP", "640x480", 1);
        setenv("VORN_TRACE", "1", 1);
        setenv("VORN_CD_DEVICE", "", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(program.c_str(), program.c_str(), show.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    WindowRun run;
    rusage usage{};
    int status = 0;
    // A program that never ends is stopped: the run then fails on its status.
    for (int tries = 0; wait4(pid, &status, WNOHANG, &usage) == 0; ++tries) {
        if (tries == 3000) kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    std::ifstream in(err);
    std::stringstream ss;
    ss << in.rdbuf();
    run.err = ss.str();
    return run;
}

// The splash holds the first 3 s; each key waits for the page change before it.
std::string Keys(std::initializer_list<const char *> keys)
{
    std::string s = "wait 3200\n";
    for (const char *k : keys) s += std::string(k) + "\nwait 1500\n";
    return s;
}

TEST_F(PlaybackRunTest, KeysAndClicksStepJumpAndEndTheShow)
{
    // Click to advance: only keys and clicks change pages. The show does not loop: the click past the
    // last page ends the program.
    std::string show = WriteShow("Trip.sas", 4, true, 5.0f, true, false);
    Run run = Play(show, Keys({"key right", "key enter", "key space", "key pagedown", "key left", "key pageup",
                               "key home", "key home", "key end", "key left", "click 10 10", "click 10 10"}) +
                             "wait 5000\nquit\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.Shown(), (std::vector<int>{0, 1, 2, 3, 4, 3, 2, 0, 0, 5, 4, 5})) << run.err;
    // The layout page's text and the movie have no message; the movie opened.
    EXPECT_EQ(run.Count("vorn: notify:"), 0u) << run.err;
}

TEST_F(PlaybackRunTest, CharactersThatShareNavigationCodesDoNothing)
{
    // '!' and '%' have the codes of Page Up and Left; 'p' that of F1.
    std::string show = WriteShow("Trip.sas", 3, false, 5.0f, true, false);
    Run run = Play(show, Keys({"key right", "text !%p", "key right"}) + "quit\n");
    EXPECT_EQ(run.Shown(), (std::vector<int>{0, 1, 2})) << run.err;
}

TEST_F(PlaybackRunTest, PagesAdvanceOnTimeAndLoop)
{
    // Two pages of 1 s each, looping: fewer pages than cache slots.
    std::string show = WriteShow("Loop.sas", 2, false, 1.0f, false, true);
    Run run = Play(show, "wait 3200\nwait 9000\nquit\n");
    std::vector<int> shown = run.Shown();
    ASSERT_GE(shown.size(), 5u) << run.err;
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], int(i % 2)) << i;
    // The loader wraps over the two pages: every change finds its page read ahead.
    EXPECT_EQ(run.Count("vorn: trace: Found image "), shown.size() - 1) << run.err;
}

TEST_F(PlaybackRunTest, CommandSpaceTogglesClickToAdvanceAndMovesOn)
{
    std::string show = WriteShow("Trip.sas", 4, false, 1.0f, true, false);
    // Click to advance on: the page stays for 3 s; Command+Space turns it off and moves on; then the
    // pages run on time to the end of the show and the program ends by itself.
    Run run = Play(show, "wait 3200\nwait 3000\nkey space control\nwait 10000\nquit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.Shown(), (std::vector<int>{0, 1, 2, 3})) << run.err;
}

TEST_F(PlaybackRunTest, HelpCoversTheShowUntilAKeyOrClick)
{
    std::string show = WriteShow("Trip.sas", 3, false, 5.0f, true, false);
    // F1 opens help; Right only closes it. 'h' opens it; a click closes it and re-shows the page.
    // 'H' opens it; Esc closes it and ends the program.
    Run run = Play(show, Keys({"key f1", "key right", "key right", "key h", "click 5 5", "key h shift", "key esc"}) +
                             "quit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.Shown(), (std::vector<int>{0, 1, 1})) << run.err;
}

TEST_F(PlaybackRunTest, EndJumpsFarAndClearsTheFarthestSlot)
{
    std::string show = WriteShow("Long.sas", 12, false, 5.0f, true, false);
    Run run = Play(show, Keys({"key right", "key right", "key end"}) + "quit\n");
    EXPECT_EQ(run.Shown(), (std::vector<int>{0, 1, 2, 11})) << run.err;
    EXPECT_EQ(run.Count("vorn: trace: Found image 1 in "), 1u) << run.err;
    EXPECT_GE(run.Count("vorn: trace: Cleared "), 1u) << run.err;
    EXPECT_EQ(run.Count("vorn: trace: Loading image 11 into "), 1u) << run.err;
}

TEST_F(PlaybackRunTest, ThreeFramesOfAShowAreSavedAsPictures)
{
    const std::string out = Dir();
    std::string show = WriteShow("Trip.sas", 3, true, 1.5f, false, true);
    std::string script = "wait 3300\n";
    for (int i = 1; i <= 3; ++i) {
        script += "shot " + out + "/player-frame" + std::to_string(i) + ".png\nwait 2500\n";
    }
    Run run = Play(show, script + "quit\n");
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> frames;
    for (int i = 1; i <= 3; ++i) {
        std::ifstream in(out + "/player-frame" + std::to_string(i) + ".png", std::ios::binary);
        ASSERT_TRUE(in) << i;
        std::stringstream ss;
        ss << in.rdbuf();
        frames.push_back(ss.str());
    }
    // The show moved on between the frames.
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
}

// Each transition's frames, drawn straight on the screen and all of them, as the trace tells them.
std::vector<std::pair<int, int>> TransitionFrames(const std::string &err)
{
    std::vector<std::pair<int, int>> frames;
    std::regex line("vorn: trace: Frames drawn on the screen: (\\d+) of (\\d+)\\.");
    for (auto it = std::sregex_iterator(err.begin(), err.end(), line); it != std::sregex_iterator(); ++it)
        frames.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    return frames;
}

TEST_F(PlaybackRunTest, DissolveIsDrawnOnTheScreenAndRippleThroughThePage)
{
    for (const char *name : {"Dissolve", "Ripple"}) {
        SCOPED_TRACE(name);
        const bool onScreen = std::string(name) == "Dissolve";
        Run run = Play(WriteShow("Change.sas", 3, false, 5.0f, true, false, name),
                       Keys({"key right", "key right"}) + "quit\n");
        EXPECT_EQ(run.Shown(), (std::vector<int>{0, 1, 2})) << run.err;
        const auto frames = TransitionFrames(run.err);
        ASSERT_EQ(frames.size(), 2u) << run.err;
        for (const auto &[drawnOnScreen, all] : frames) {
            EXPECT_GT(all, 2);
            EXPECT_EQ(drawnOnScreen, onScreen ? all : 0) << run.err;
        }
    }
}

// The libraries a run mapped, as the program says them under VORN_START_TRACE.
std::vector<std::string> Loaded(const std::string &err)
{
    std::vector<std::string> paths;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("vorn: loaded: ", 0) == 0) paths.push_back(line.substr(14));
    return paths;
}

bool LoadedOne(const std::vector<std::string> &paths, const std::string &name)
{
    for (const std::string &p : paths)
        if (p.find("/" + name) != std::string::npos) return true;
    return false;
}

// What only a movie, a sound, a window or a file dialog needs: none of it is linked by the programs.
const char *const kLateSystemLibraries[] = {"libavformat.so", "libavcodec.so", "libswscale.so", "libavutil.so",
                                            "libgtk-3.so", "libcairo.so", "libSDL2-2.0.so", "libSDL2_mixer-2.0.so", "libsane.so"};

// The authoring program's own check is in its run tests (it is not built with the player's).
TEST(LateLibrariesTest, ThePlayerLinksNothingItLoadsLate)
{
    const std::string path = std::string(VORN_BUILD_DIR) + "/vornplayer";
    FILE *ldd = popen(("ldd '" + path + "'").c_str(), "r");
    ASSERT_NE(ldd, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, ldd)) out += buf;
    ASSERT_EQ(pclose(ldd), 0);
    // The program's own libraries are listed, so an empty answer does not pass.
    EXPECT_NE(out.find("libkelvo.so"), std::string::npos) << out;
    for (const char *late : kLateSystemLibraries)
        EXPECT_EQ(out.find(std::string("/") + late), std::string::npos) << "vornplayer links " << late;
}

// A show of pictures and a page runs without FFmpeg, GTK or SDL being mapped at all; the same show with a
// movie maps FFmpeg when the movie page comes, through the movies' late library.
TEST_F(PlaybackRunTest, FfmpegIsMappedOnlyWhenAMovieComes)
{
    const std::string stills = WriteShow("Stills.sas", 2, false, 1.0f, false, false);
    ProgramOptions o;
    o.argument = stills;
    o.script = "wait 6000\nquit\n";
    o.environment = "VORN_START_TRACE=1";
    const Run plain = RunPlayer(Dir(), o);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::vector<std::string> mapped = Loaded(plain.err);
    ASSERT_TRUE(LoadedOne(mapped, "libvorn_player_lib.so")) << plain.err;
    for (const char *late : kLateSystemLibraries) EXPECT_FALSE(LoadedOne(mapped, late)) << late << "\n" << plain.err;
    EXPECT_FALSE(LoadedOne(mapped, "libvornos_movies.so"));

    // Four pictures, the page and the movie, a click each: the movie page is the sixth.
    o.argument = WriteShow("Movie.sas", 4, true, 5.0f, true, false);
    o.script = Keys({"key right", "key right", "key right", "key right", "key right"}) + "wait 3000\nquit\n";
    const Run movie = RunPlayer(Dir(), o);
    ASSERT_EQ(movie.status, 0) << movie.err;
    EXPECT_EQ(movie.Shown().back(), 5) << movie.err;
    const std::vector<std::string> withMovie = Loaded(movie.err);
    EXPECT_TRUE(LoadedOne(withMovie, "libvornos_movies.so")) << movie.err;
    EXPECT_TRUE(LoadedOne(withMovie, "libavformat.so")) << movie.err;
    EXPECT_FALSE(LoadedOne(withMovie, "libgtk-3.so"));
}

TEST_F(PlaybackRunTest, TimedPagesOnARealWindowLeaveTheProcessorIdle)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    // Two pages of 2 s against one page without a delay: beyond start-up and the splash, which both
    // runs have, the timed run spends 4 s waiting, and the waits sleep rather than spin.
    const WindowRun brief = RunOnDisplay(Dir(), WriteShow("Brief.sas", 1, false, 0.0f, false, false, "Cut"));
    const WindowRun timed = RunOnDisplay(Dir(), WriteShow("Timed.sas", 2, false, 2.0f, false, false, "Cut"));
    ASSERT_EQ(brief.status, 0) << brief.err;
    ASSERT_EQ(timed.status, 0) << timed.err;
    EXPECT_NE(timed.err.find("vorn: trace: Showing page 1."), std::string::npos) << timed.err;
    EXPECT_GE(timed.wall, 3.0 + 3.9);   // the splash, then the pages' time
    EXPECT_LT(timed.cpu - brief.cpu, 1.0) << "CPU seconds: " << timed.cpu << " against " << brief.cpu;
}

}  // namespace
