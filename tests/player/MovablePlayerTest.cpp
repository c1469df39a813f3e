// The movable player: the files the build lists for a copy of the player, copied with a stand-alone show
// into a fresh folder outside the build tree, play the show there with LD_LIBRARY_PATH unset.
#include "tools/showwriter/EngineShowSave.h"
#include "PlayerTestSupport.h"

#include "kelvo/gfx/CImage.h"
#include "pixwell/LoadPicture.h"

#include <fstream>

namespace {

namespace fs = std::filesystem;

// Copies what playerfiles.txt lists from the build folder into the folder: files, and folders whole.
void CopyPlayer(const fs::path &to)
{
    const fs::path build(VORN_BUILD_DIR);
    std::ifstream list(build / "ornaos/data/playerfiles.txt");
    ASSERT_TRUE(list) << "the build lists the player's files";
    std::string entry;
    size_t copied = 0;
    while (std::getline(list, entry)) {
        if (entry.empty()) continue;
        const fs::path from = build / entry, into = to / entry;
        fs::create_directories(into.parent_path());
        if (entry.back() == '/')
            fs::copy(from, into, fs::copy_options::recursive);
        else
            fs::copy_file(from, into);
        ++copied;
    }
    EXPECT_GT(copied, 1u);
}

class MovablePlayerTest : public PlayerTest {};

TEST_F(MovablePlayerTest, ACopyBesideAShowPlaysItWithItsTransitionAndText)
{
    const fs::path folder = fs::path(Dir()) / "Holiday";
    fs::create_directories(folder);
    CopyPlayer(folder);
    ASSERT_FALSE(HasFailure());

    // The show is written elsewhere and then moved in beside the player, media folder and all.
    const fs::path elsewhere = fs::path(Dir()) / "made";
    fs::create_directories(elsewhere);
    const std::string picture = (elsewhere / "sea.jpg").string(), page = (elsewhere / "hello.shp").string();
    ASSERT_EQ(engineshow::SaveJpeg(*engineshow::Bands(640, 480, 2), picture), kNoErr);
    engineshow::TextElement hello;
    hello.text = "HELLO";
    hello.rect = CiRect(150, 100, 300, 560);
    hello.size = 90;
    hello.colour = 0xFFFFFF00u;
    hello.in = "Fade";
    ASSERT_EQ(engineshow::SaveTextPage(page, 0xFF102040u, {hello}), kNoErr);
    CShowSettings settings;
    settings.clickToAdvance = 1;
    const std::string made = (elsewhere / "Holiday.sas").string();
    ASSERT_EQ(engineshow::SaveStandAlone(made, {{picture, 5.0f, "Dissolve"}, {page, 5.0f, "Cut"}}, settings),
              kNoErr);
    fs::rename(made, folder / "Holiday.sas");
    fs::rename(CSavedFile::MediaFolderOf(made), CSavedFile::MediaFolderOf((folder / "Holiday.sas").string()));
    fs::remove_all(elsewhere);

    // Every library the copy loads is its own, found beside it.
    const std::string program = (folder / "vornplayer").string();
    std::string libraries;
    {
        const std::string cmd = "cd '" + folder.string() + "' && env -u LD_LIBRARY_PATH LD_TRACE_LOADED_OBJECTS=1 '" +
                                program + "'";
        FILE *out = popen(cmd.c_str(), "r");
        ASSERT_NE(out, nullptr);
        char line[512];
        while (std::fgets(line, sizeof line, out)) libraries += line;
        pclose(out);
    }
    EXPECT_EQ(libraries.find("not found"), std::string::npos) << libraries;
    for (const char *own : {"libvorn_player_lib.so => ", "libkelvo.so => "})
        EXPECT_NE(libraries.find(std::string(own) + folder.string() + "/lib/"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find(VORN_BUILD_DIR), std::string::npos) << libraries;

    // The show, played from its folder: the first picture, the Dissolve made by its plug-in, the page once
    // its text has faded in.
    ProgramOptions o;
    o.program = program;
    o.argument = (folder / "Holiday.sas").string();
    o.withoutLibraryPath = true;
    const std::string shots = folder.string() + "/";
    o.script = "wait 3200\nshot " + shots + "first.png\nkey right\nwait 8000\nshot " + shots + "text.png\nquit\n";
    ProgramRun run = RunPlayer(folder.string(), o);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.Shown(), (std::vector<int>{0, 1})) << run.err;
    EXPECT_FALSE(run.Says("vorn: notify:")) << run.err;
    EXPECT_EQ(run.Count("vorn: trace: Transition Dissolve."), 1u) << run.err;

    CImage first, text;
    ASSERT_EQ(LoadPicture(shots + "first.png", first), kNoErr);
    ASSERT_EQ(LoadPicture(shots + "text.png", text), kNoErr);
    const int32_t dx = (first.Width() - 640) / 2, dy = (first.Height() - 480) / 2;
    // The first picture's colour bands are on screen.
    const auto bands = engineshow::Bands(640, 480, 2);
    size_t close = 0;
    for (int32_t y = 0; y < 480; y += 8)
        for (int32_t x = 0; x < 640; x += 8) {
            const uint32_t a = first.At(x + dx, y + dy), b = bands->At(x, y);
            bool near = true;
            for (int shift : {0, 8, 16})
                near = near && std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) < 24;
            close += near;
        }
    EXPECT_GT(close, size_t(80 * 60 * 3 / 4));
    // The page's text has faded in.
    size_t yellow = 0;
    for (int32_t y = 150; y < 300; ++y)
        for (int32_t x = 100; x < 560; ++x) {
            const uint32_t v = text.At(x + dx, y + dy);
            yellow += ((v >> 16) & 255) > 150 && ((v >> 8) & 255) > 150 && (v & 255) < 110;
        }
    EXPECT_GT(yellow, 2000u);
}

}  // namespace
