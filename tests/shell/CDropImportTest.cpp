// Dropped files as the program meets them: each group becomes pebbles once, after its last file, piled,
// selected and shrunk to fit; files that are not pictures are left out without a word.
#include "drop_files.h"
#include "rooms_fixture.h"

#include "collect/CPebbleInfo.h"
#include "collect/CPebbleNet.h"
#include "collect/CPebbleSysOps.h"
#include "collect/PebbleGlobals.h"
#include "kelvo/app/CWindowsMessage.h"
#include "kelvo/core/CMath.h"
#include "shell/kit/AppString.h"
#include "shell/CDropImport.h"
#include "shell/kit/MenuServices.h"
#include "shell/PendingServices.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Gives each test a folder for its dropped files under the base fixture's state folder, which is
// why the base is set up first.
class DropImport : public RoomsFixture {
protected:
    void SetUp() override
    {
        RoomsFixture::SetUp();
        files_ = state_ / "files";
        fs::create_directories(files_);
    }
    // Sends the paths as one drop message, so they form one group. The message points at the local
    // data, which stays alive until after Beat. The result is taken before Beat and is therefore
    // the receiver's own answer.
    long Drop(const std::vector<std::string> &paths)
    {
        CDropData data;
        data.files = paths;
        CWindowsMessage m;
        m.message = kMsgDropFiles;
        m.drop = &data;
        long rc = app->DispatchWindowsMessage(m);
        Beat();
        return rc;
    }
    // Keeps the order of the surface's children and leaves out those that AsPebble does not
    // recognise. The tests below rely on a later drop coming last.
    std::vector<CImElement *> Pebbles()
    {
        std::vector<CImElement *> out;
        for (CElement *e : PebbleSurfaceElement()->Children())
            if (CImElement *p = AsPebble(e)) out.push_back(p);
        return out;
    }
    // The surface element keeps the number of selected pebbles in its user data; the tests compare
    // it with the State0 of the pebbles themselves.
    static intptr_t Selected() { return PebbleSurfaceElement()->UserData(3); }
    std::string Copy(const std::string &from, const std::string &name)
    {
        fs::copy_file(from, files_ / name, fs::copy_options::overwrite_existing);
        return (files_ / name).string();
    }
    // Writes the bytes unchanged and closes the file before returning. A name with a folder in it
    // needs that folder to exist already.
    std::string Write(const std::string &name, const std::string &bytes)
    {
        std::ofstream(files_ / name, std::ios::binary) << bytes;
        return (files_ / name).string();
    }
    fs::path files_;
};

TEST_F(DropImport, FiveKindsBecomeOnePiledSelectedClusterAndTheInRoomIsShown)
{
    std::vector<std::string> five = dropfiles::WriteFive(files_ / "five");
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(Drop(five), 0);
    std::vector<CImElement *> pebbles = Pebbles();
    ASSERT_EQ(pebbles.size(), 5u);
    std::vector<int32_t> kinds;
    for (CImElement *p : pebbles) {
        kinds.push_back(GetPebbleInfo(p)->kind);
        EXPECT_EQ(p->State0(), 1);
    }
    // Sorted so that the check depends on which kinds arrived and not on the order of the pebbles.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int32_t>{1, 1, 1, 2, 4}));
    EXPECT_EQ(Selected(), 5);
    // Piled: every pebble lies within a few pebble sizes of the first, and the anchor is on top.
    CiRect bounds;
    // Five pebbles side by side at 32 pixels would span 160, so a box under 160 both ways shows
    // that they overlap or lie close.
    PebbleOps()->SelectionBounds(bounds, 1, 0);
    EXPECT_LT(bounds.Width(), 5 * 32);
    EXPECT_LT(bounds.Height(), 5 * 32);
    CImElement *top = pebbles[0];
    // The highest priority is the pebble on top, which must be the first file of the drop,
    // beach.jpg.
    for (CImElement *p : pebbles)
        if (p->Priority() > top->Priority()) top = p;
    EXPECT_EQ(GetPebbleInfo(top)->link->ImageName(), "beach.jpg");
    EXPECT_EQ(CurrentRoom(), kInRoom);
    EXPECT_EQ(Count("notify", ""), 0);
}

TEST_F(DropImport, ABigDropShrinksToA256PixelDiagonalAndASmallOneKeepsItsSize)
{
    std::vector<std::string> five = dropfiles::WriteFive(files_ / "five");
    ASSERT_EQ(five.size(), 5u);
    // 100 copies of one picture pile up wider than 256 pixels.
    std::vector<std::string> many;
    // The copies get names of their own, copy0.jpg to copy99.jpg, so the group really holds 100
    // files.
    for (int i = 0; i < 100; ++i) many.push_back(Copy(five[0], "copy" + std::to_string(i) + ".jpg"));
    EXPECT_EQ(Drop(many), 0);
    ASSERT_EQ(Pebbles().size(), 100u);
    // The first pebble stands for the group here; the bounds below measure the selection as a
    // whole.
    float scale = GetPebbleInfo(Pebbles()[0])->scale;
    EXPECT_LT(scale, 1.0f);
    CiRect bounds;
    PebbleOps()->SelectionBounds(bounds, 1, 0);
    double diagonal = std::hypot(bounds.Width(), bounds.Height());
    // With the tolerance the diagonal may lie between 204.8 and 281.6 pixels. The lower limit
    // catches a group that was shrunk too far.
    EXPECT_LE(diagonal, 256.0 * 1.1);
    EXPECT_GT(diagonal, 256.0 * 0.8);

    // The next drop is a cluster of its own; its one pebble is not scaled and only it is selected.
    EXPECT_EQ(Drop({five[1]}), 0);
    // The new pebble comes last with scale 1 and State0 1, while the first of the old hundred has
    // lost its selection.
    std::vector<CImElement *> after = Pebbles();
    ASSERT_EQ(after.size(), 101u);
    EXPECT_EQ(GetPebbleInfo(after.back())->scale, 1.0f);
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(after.back()->State0(), 1);
    EXPECT_EQ(after.front()->State0(), 0);
}

TEST_F(DropImport, NonPicturesAreSkippedQuietlyAndAWideMovieIsRefusedWithItsString)
{
    std::vector<std::string> five = dropfiles::WriteFive(files_ / "five");
    ASSERT_EQ(five.size(), 5u);
    fs::create_directories(files_ / "folder");
    // The folder gets one unreadable and one good picture. It is dropped as a single path, so
    // good.png can arrive only if the folder's contents are read.
    Write("folder/broken.jpg", std::string(300, 'x'));
    fs::copy_file(five[1], files_ / "folder" / "good.png");
    // The two movies differ by one pixel in width and share their height, so they mark the limit:
    // 640 is taken and 641 refused.
    ASSERT_TRUE(movies::WriteAvi((files_ / "wide.avi").string(), AV_CODEC_ID_RAWVIDEO, 2, 641, 480));
    ASSERT_TRUE(movies::WriteAvi((files_ / "full.avi").string(), AV_CODEC_ID_RAWVIDEO, 2, 640, 480));
    std::vector<std::string> group = {
        five[0], Write("random.jpg", "\x01\x02 not a picture at all"), Write("empty.jpg", ""),
        Write("notes.txt", "a text file"), (files_ / "folder").string(), (files_ / "wide.avi").string(),
        (files_ / "full.avi").string()};
    // Seven paths go in and three pebbles come out: the first picture, the one from the folder and
    // the 640-pixel movie.
    long rc = Drop(group);
    std::vector<std::string> names;
    for (CImElement *p : Pebbles()) names.push_back(GetPebbleInfo(p)->link->ImageName());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"beach.jpg", "full.avi", "good.png"}));
    // Only the movie said anything, and only once.
    std::string wide = AppString(155) ? AppString(155) : "";
    // If string 155 were missing, wide would be empty and the count below would no longer be about
    // the movie's message, so the test stops here.
    ASSERT_FALSE(wide.empty());
    EXPECT_EQ(Count("notify", wide), 1);
    int told = 0;
    // Counts notices and questions whatever their text. Together with the check above, a total of
    // 1 means that the other skipped files said nothing.
    for (const auto &[kind, text] : CAppl::Said()) told += kind == "notify" || kind == "ask";
    EXPECT_EQ(told, 1);
    // The group's first failure goes back to the receiver.
    EXPECT_NE(rc, 0);
}

TEST_F(DropImport, TheMenusSelectAllCommandGoesThroughThePebbleOperations)
{
    std::vector<std::string> five = dropfiles::WriteFive(files_ / "five");
    ASSERT_EQ(Drop(five), 0);
    // Deselecting one pebble first gives the command something to change: the count goes from 5 to
    // 4 and back to 5.
    PebbleOps()->SetPebbleSelected(Pebbles()[2], 0);
    ASSERT_EQ(Selected(), 4);
    MenuCalls::SelectAllPebbles(1);
    EXPECT_EQ(Selected(), 5);
    for (CImElement *p : Pebbles()) EXPECT_EQ(p->State0(), 1);
    MenuCalls::SelectAllPebbles(0);
    EXPECT_EQ(Selected(), 0);
}

// Uses no fixture, so no program is running, and resets the recorded calls so that the count of
// room requests starts at zero.
TEST(DropGroups, ShowFilesFromTheCommandLineWaitForADeferredOpen)
{
    PendingServices::Reset();
    CDropImport drops;
    // The extension is matched in any case and must be the file's last one: "a.shw.jpg" is a
    // picture by its name, and the dot in "my.shw/a" belongs to a folder.
    EXPECT_TRUE(CDropImport::IsShowOrStandAloneFile(CFileSp("a.Sas")));
    EXPECT_FALSE(CDropImport::IsShowOrStandAloneFile(CFileSp("a.shw.jpg")));
    EXPECT_FALSE(CDropImport::IsShowOrStandAloneFile(CFileSp("my.shw/a")));
    // No link table outside a running program: the file fails, and the room is left alone.
    EXPECT_NE(drops.OpenDroppedFile(CFileSp("/s/a.jpg"), 0, 0, CDropImport::kCommandLineTag), 0);
    EXPECT_EQ(drops.FilesHandled(), 0);
    EXPECT_EQ(PendingServices::Calls("RequestRoom"), 0);
}

} // namespace
