// The player program: its string table, its command line, and whole runs of vornplayer on the offscreen
// back end, driven by a script and answered by the dialog responder.
#include "tools/showwriter/EngineShowSave.h"
#include "PlayerTestSupport.h"
#include "tools/showwriter/ShowWriter.h"

#include "kelvo/core/ResultCodes.h"
#include "player/CSideShow.h"
#include "player/PlayerStrings.h"

#include <array>
#include <cstdio>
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

// The help picture's text as its generator lays it out: on every line the keys end before what they do
// begins, and both lie inside the frame.
TEST(HelpPictureTest, BothColumnsFitTheirFrame)
{
    FILE *out = popen((std::string(VORN_BUILD_DIR) + "/tools/vorn_player_art --help-layout").c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::vector<std::array<int, 4>> rows;
    int inside[2] = {0, 0};
    char line[256];
    while (std::fgets(line, sizeof line, out)) {
        std::array<int, 4> r{};
        if (std::sscanf(line, "row %d %d %d %d", &r[0], &r[1], &r[2], &r[3]) == 4) rows.push_back(r);
        std::sscanf(line, "inside %d %d", &inside[0], &inside[1]);
    }
    ASSERT_EQ(pclose(out), 0);
    ASSERT_EQ(rows.size(), 8u);
    ASSERT_LT(inside[0], inside[1]);
    for (const auto &r : rows) {
        EXPECT_GT(r[0], inside[0]);
        EXPECT_LT(r[1] + 16, r[2]) << "the keys run into their meaning";
        EXPECT_LT(r[3], inside[1]);
    }
}

using PlayerRun = ProgramRun;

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
        ProgramOptions o;
        o.argument = argument;
        o.replies = replies;
        return Player(o);
    }
    PlayerRun Player(const ProgramOptions &o) { return RunPlayer(Dir(), o); }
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

// Shows as a user has them, written by the engine's save and then harmed in their media folder: what
// plays, in which order, and what is said.
TEST_F(PlayerRunTest, ShowsWithMissingOrUnreadablePictures)
{
    enum class Harm { Delete, Damage };
    struct Case {
        const char *name;
        int pictures;
        std::vector<int> harmed;   // pictures whose stored copy is harmed
        Harm harm;
        bool storeCopies;
        std::string keys;
        std::vector<int> shown;
        long corrupted, notStored;   // how often strings 8 and 6 are said
    };
    const std::string keys2 = "key right\nwait 1500\nkey right\nwait 1500\n";
    const std::vector<Case> cases = {
        {"one picture deleted", 4, {1}, Harm::Delete, true, keys2 + "key left\nwait 1500\nkey left\nwait 1500\n",
         {0, 2, 3, 2, 0}, 0, 0},
        {"the first picture unreadable", 3, {0}, Harm::Damage, true, keys2, {1, 2}, 0, 0},
        {"every picture unreadable", 2, {0, 1}, Harm::Damage, true, "", {0}, 1, 0},
        {"every picture deleted", 2, {0, 1}, Harm::Delete, true, "", {0}, 1, 0},
        {"no stored copies", 2, {}, Harm::Delete, false, "", {0}, 0, 1},
    };
    // What the open dialog is answered with when it comes: a good show of one page.
    const std::string good = WriteShow("Good.sas", true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = Path(std::string("case") + std::to_string(&c - &cases[0]));
        std::filesystem::create_directories(folder);
        std::vector<engineshow::Slide> slides;
        for (int i = 0; i < c.pictures; ++i) {
            const std::string picture = folder + "/p" + std::to_string(i) + ".jpg";
            ASSERT_EQ(engineshow::SaveJpeg(*engineshow::Bands(64, 48, i), picture), kNoErr);
            slides.push_back({picture, 5.0f, "Cut"});
        }
        const std::string show = folder + "/Trip.sas";
        ASSERT_EQ(engineshow::SaveStandAlone(show, slides, CShowSettings(), c.storeCopies), kNoErr);
        for (int i : c.harmed) {
            const std::string copy = CSavedFile::MediaFolderOf(show) + "/" +
                                     CSavedFile::MediaCandidate("p" + std::to_string(i) + ".jpg", 0, true);
            ASSERT_TRUE(std::filesystem::exists(copy)) << copy;
            if (c.harm == Harm::Delete)
                std::filesystem::remove(copy);
            else
                testshow::Write(copy, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
        }
        ProgramOptions o;
        o.argument = show;
        o.replies = good;
        o.script = "wait 3200\n" + c.keys + "quit\n";
        PlayerRun run = Player(o);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.Shown(), c.shown) << run.err;
        EXPECT_EQ(long(run.Count("vorn: notify: The filmstrip has been corrupted.")), c.corrupted) << run.err;
        EXPECT_EQ(long(run.Count("vorn: notify: " + PlayerString(kStrNotStandAlone))), c.notStored) << run.err;
        EXPECT_EQ(run.Count("vorn: notify:"), size_t(c.corrupted + c.notStored)) << run.err;
    }
}

TEST_F(PlayerRunTest, AFolderIsAMissingShowAndAJunkFileADamagedOne)
{
    const std::string good = WriteShow("Trip.sas", true);
    testshow::Write(Path("Junk.sas"), {1, 2, 3, 4, 5, 6, 7, 8});
    // A folder on the command line (no show file: told as a missing one), then a junk file chosen in the
    // dialog, then a good show.
    PlayerRun run = Player(Dir(), Path("Junk.sas") + ";" + good);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.Count(kMissing), 1u) << run.err;
    EXPECT_EQ(run.Count("vorn: notify: The filmstrip has been corrupted."), 1u) << run.err;
    EXPECT_EQ(run.Count("vorn: notify:"), 2u) << run.err;
    EXPECT_TRUE(run.Says(kLoaded)) << run.err;
}

}  // namespace
