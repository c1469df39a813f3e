// The player program: its string table, its command line, and whole runs of vornplayer on the offscreen
// back end, driven by a script and answered by the dialog responder.
#include "tools/showwriter/EngineShowSave.h"
#include "PlayerTestSupport.h"
#include "tools/showwriter/ShowWriter.h"

#include "kelvo/core/ResultCodes.h"
#include "player/CSideShow.h"
#include "player/PlayerStrings.h"

#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <sstream>

using namespace player;

namespace {

TEST(PlayerStringsTest, TheTableHoldsEveryEntryWithTheFixedTexts)
{
    SetPlayerStringsPath(std::string(VORN_SOURCE_DIR) + "/player/playerstrings.dat");
    const std::pair<long, const char *> fixed[] = {
        {1, "VORN Player"},
        {2, "The animation manager could not be initialized.  Missing DLLs?"},
        {3, "The transition manager could not be initialized.  Missing DLLs?"},
        {4, "The sound manager could not be initialized."},
        {5, "Could not render text on this system."},
        {7, "The filmstrip is an incompatible version."},
        {8, "The filmstrip has been corrupted."},
        {9, "The player has run out of memory."},
        {10, "The CD Player could not be initialized."},
        {11, "The movie file could not be opened."},
        {12, "Helvetica"},
        {13, "Arial"},
        {14, "Untitled"},
    };
    for (auto [n, text] : fixed) EXPECT_EQ(PlayerString(n), text) << n;
    EXPECT_FALSE(PlayerString(6).empty());
    EXPECT_TRUE(PlayerString(15).empty());
    char small[6];
    EXPECT_EQ(LoadPlayerString(1, small, sizeof small), 5u);
    EXPECT_STREQ(small, "VORN ");

    // A table that cannot be read gives no text and no crash.
    SetPlayerStringsPath("/nonexistent/strings.dat");
    EXPECT_TRUE(PlayerString(8).empty());
    SetPlayerStringsPath("");
}

TEST(CommandLineTest, ThePathBetweenTheQuotes)
{
    const struct {
        std::string line;
        const char *path;   // null: no spec
    } cases[] = {
        {"a.sa", nullptr},
        {"", nullptr},
        {"/tmp/Show.sas", "/tmp/Show.sas"},
        {"\"/tmp/My Show.sas\" -extra", "/tmp/My Show.sas"},
        {"/tmp/odd\"name.sas", "/tmp/odd"},
        {"\"\"\"\"\"", nullptr},
        {std::string(2000, 'x'), nullptr},   // too long for a spec: treated as missing
    };
    for (const auto &c : cases) {
        std::unique_ptr<CFileSp> spec(ShowSpecFromCommandLine(c.line));
        if (!c.path) {
            EXPECT_EQ(spec, nullptr) << c.line;
        } else {
            ASSERT_NE(spec, nullptr) << c.line;
            EXPECT_STREQ(spec->Text(), c.path);
        }
    }
    // A relative path names a file in the working folder, quoted or not.
    const std::string cwd = std::filesystem::current_path().string();
    for (const std::string line : {"show/trip.sas", "\"show/trip.sas\""}) {
        std::unique_ptr<CFileSp> spec(ShowSpecFromCommandLine(line));
        ASSERT_NE(spec, nullptr) << line;
        EXPECT_EQ(spec->PosixPath(), cwd + "/show/trip.sas") << line;
    }
}

struct PlayerRun {
    int status = -1;
    std::string err;
    bool Says(const std::string &line) const { return err.find(line) != std::string::npos; }
    size_t Count(const std::string &line) const
    {
        size_t n = 0;
        for (size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1)) ++n;
        return n;
    }
};

class PlayerRunTest : public PlayerTest {
protected:
    // A stand-alone show of one picture written by the engine's save; the picture itself is gone
    // afterwards, so only the media folder's copy can play. Without the copy its media folder goes too.
    std::string WriteShow(const std::string &name, bool withCopy)
    {
        const std::string show = Path(name), picture = Path(name + ".jpg");
        EXPECT_EQ(engineshow::SaveJpeg(*engineshow::Bands(64, 48, int(name.size())), picture), kNoErr);
        EXPECT_EQ(engineshow::SaveStandAlone(show, {{picture, 3.0f, "Dissolve"}}, CShowSettings()), kNoErr);
        std::filesystem::remove(picture);
        const std::string media = CSavedFile::MediaFolderOf(show);
        EXPECT_FALSE(std::filesystem::is_empty(media));
        if (!withCopy) std::filesystem::remove_all(media);
        return show;
    }

    PlayerRun Player(const std::string &argument, const std::string &replies)
    {
        std::string script = Path("run.script"), err = Path("stderr.txt");
        // The splash holds the first 3 s of the driven clock.
        const std::string wait = "wait 3500\nquit\n";
        testshow::Write(script, std::vector<uint8_t>(wait.begin(), wait.end()));
        std::ostringstream cmd;
        cmd << "cd " << Dir() << " && VORN_BACKEND=offscreen VORN_TRACE=1 SDL_AUDIODRIVER=dummy VORN_SCRIPT=" << script;
        if (!replies.empty()) cmd << " VORN_DIALOG_REPLIES='" << replies << "'";
        cmd << " " << VORN_BUILD_DIR << "/vornplayer";
        if (!argument.empty()) cmd << " '" << argument << "'";
        cmd << " 2>" << err;
        PlayerRun run;
        int rc = std::system(cmd.str().c_str());
        run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        std::ifstream in(err);
        std::stringstream ss;
        ss << in.rdbuf();
        run.err = ss.str();
        return run;
    }
};

const char *kLoaded = "vorn: trace: Showing page 0.";
const char *kMissing = "vorn: notify: Could not open the dragged file.";

TEST_F(PlayerRunTest, AShowOnTheCommandLineLoads)
{
    std::string show = WriteShow("Trip.sas", true);
    for (const std::string &arg : {show, "\"" + show + "\" more", WriteShow("Other.show", true)}) {
        SCOPED_TRACE(arg);
        PlayerRun run = Player(arg, "cancel");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.Says(kLoaded)) << run.err;
        EXPECT_FALSE(run.Says("vorn: notify:")) << run.err;
    }
}

TEST_F(PlayerRunTest, ARelativePathIsTakenInTheWorkingFolder)
{
    std::filesystem::create_directories(Path("show"));
    std::string show = WriteShow("show/trip.sas", true);
    PlayerRun run = Player("show/trip.sas", "cancel");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.Says(kLoaded)) << run.err;
    EXPECT_FALSE(run.Says("vorn: notify:")) << run.err;
}

TEST_F(PlayerRunTest, AMissingFileIsToldOnceAndTheDialogFollows)
{
    std::string good = WriteShow("Trip.sas", true);
    PlayerRun run = Player(Path("Gone.sas"), good);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.Count(kMissing), 1u) << run.err;
    EXPECT_TRUE(run.Says(kLoaded)) << run.err;

    // Cancelling the dialog ends the program, with a failing status since nothing was played; a short
    // name opens the dialog without a word.
    run = Player("a.sa", "cancel");
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.Says("vorn: notify:")) << run.err;
    EXPECT_FALSE(run.Says(kLoaded));
}

TEST_F(PlayerRunTest, AShowWhosePictureIsNotInItsMediaFolderIsRefused)
{
    std::string bad = WriteShow("Bare.sas", false);
    std::string good = WriteShow("Trip.sas", true);
    // Refused, the dialog asks again, a corrupt choice is refused too, then a good show loads.
    testshow::Write(Path("Junk.sas"), {1, 2, 3, 4, 5, 6, 7, 8});
    PlayerRun run = Player(bad, Path("Junk.sas") + ";" + good);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.Count("vorn: notify: " + PlayerString(kStrNotStandAlone)), 1u) << run.err;
    EXPECT_EQ(run.Count("vorn: notify: The filmstrip has been corrupted."), 1u) << run.err;
    EXPECT_TRUE(run.Says(kLoaded)) << run.err;
}

}  // namespace
