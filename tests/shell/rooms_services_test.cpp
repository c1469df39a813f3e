// The engine's services as the running program installs them: a relocated picture marks the show
// changed, a missing sound is asked for on the tablet and in the dialog, new page files take the strip's
// names, the benchmark and the missing-file question use the tablet, and playback problems reach the user.
#include "rooms_fixture.h"

#include "collect/CNanoFilmstrip.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CLayoutPage.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/gfx/CPngFile.h"
#include "os/CFileDialog.h"
#include "pixwell/CImLink.h"
#include "shell/kit/CAskTablet.h"
#include "shell/DocumentCommands.h"
#include "shell/RoomHelpers.h"

#include <deque>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Lets whole commands such as save, open and play run to their end with no user present. File
// dialogs are answered from a queue of paths, and a heartbeat subscriber presses keys when the ask
// tablet or the playing show needs one. What the program asked is then read back from the dialog
// titles and from the log of said texts. A test must therefore queue its replies and choose the
// tablet key before it calls the command.
class RoomServices : public RoomsFixture {
protected:
    void SetUp() override
    {
        RoomsFixture::SetUp();
        CFileDialog::SetResponder([this](const CFileDialogRequest &request) {
            // The title is noted before the queue is looked at, so titles also counts dialogs that
            // got no path. With an empty queue the dialog returns 24 and empty strings; otherwise
            // each dialog takes the next path in order.
            titles.push_back(request.title);
            if (replies.empty()) return CFileDialogResult{24, "", ""};
            std::string path = replies.front();
            replies.pop_front();
            return CFileDialogResult{0, path, fs::path(path).parent_path().string()};
        });
        CAppl::SubscribeToHCF(this, Answer);
    }
    void TearDown() override
    {
        // The subscription and the responder both hold this object, so they are removed before the
        // base class shuts the program down.
        CAppl::RemoveFromHCF(this);
        CFileDialog::SetResponder({});
        RoomsFixture::TearDown();
    }
    // On every heartbeat: Right while the show plays (pages go on, the end hold ends), Enter or Esc
    // while the ask tablet is up.
    static long Answer(void *id, CCFEntryParms *, CCFEntryData *)
    {
        auto *self = static_cast<RoomServices *>(id);
        CElement *tablet = AskTabletContainer();
        if (tablet && tablet->Visible()) {
            // The key has to come from a heartbeat: the test itself is still inside the call that
            // put the tablet up. Returning here gives the tablet its key first, even while a show
            // is playing.
            self->Off().InjectKey(self->tabletKey, 0, false, false, false);
            return 0;
        }
        CElement *root = MapRoomElement() ? MapRoomElement()->Root() : nullptr;
        CElement *blackout = root && root->Descendency() ? root->Descendency()->FindByName("blackout") : nullptr;
        if (blackout && blackout->Visible()) self->Off().InjectKey(kVkRight, 0, false, false, false);
        return 0;
    }
    std::string Picture(const fs::path &path)
    {
        fs::create_directories(path.parent_path());
        // One value for each of the 8 x 8 pixels.
        std::vector<uint32_t> px(64, 0xFF00C000u);
        EXPECT_EQ(SavePng(path.string(), px.data(), 8, 8, 32), 0);
        return path.string();
    }
    CImLink *Link(const std::string &path)
    {
        CImLink *link = nullptr;
        EXPECT_EQ(GetImLinkMgr()->AcquireOne(link, CFileSp(path)), 0);
        return link;
    }
    // The strip's show saved through Save As, then a new empty show.
    void SaveAndClear(const fs::path &show)
    {
        // The path is queued first because the dialog opens, and is answered, inside SaveShow.
        replies.push_back(show.string());
        NanoFilmstrip()->changed = 1;
        ASSERT_EQ(SaveShow(1), 0);
        ASSERT_EQ(NewShow(1), 0);
    }
    std::vector<std::string> Asked() const
    {
        // Keeps the order in which the questions were asked. The log runs on from the program's
        // start, so tests call ClearSaid to count from a later point.
        std::vector<std::string> out;
        for (const auto &[kind, text] : CAppl::Said())
            if (kind == "ask") out.push_back(text);
        return out;
    }

    std::deque<std::string> replies;
    std::vector<std::string> titles;
    int32_t tabletKey = kVkReturn;
};

TEST_F(RoomServices, ARelocatedPictureMarksTheShowChangedAndQuittingAsksToSave)
{
    const fs::path was = state_ / "before" / "pic.png", now = state_ / "after" / "pic.png";
    CNanoFilmstrip *strip = NanoFilmstrip();
    strip->SlideAt(0)->SetImageLink(Link(Picture(was)));
    SaveAndClear(state_ / "Moved.shw");
    fs::create_directories(now.parent_path());
    // Moved only after the save, so the show file still names the old place.
    fs::rename(was, now);

    // The order matters: the first path answers the open dialog, the second the question about the
    // picture.
    replies = {(state_ / "Moved.shw").string(), now.string()};
    titles.clear();
    ASSERT_EQ(OpenShow(nullptr), 0);
    ASSERT_EQ(titles.size(), 2u) << "the open dialog, then the question where the picture is";
    EXPECT_NE(titles[1].find("pic.png"), std::string::npos);
    EXPECT_EQ(strip->SlideAt(0)->ImageLink()->FileSpec().PosixPath(), now.string());
    EXPECT_EQ(strip->changed, 1) << "the relinked show differs from its file";

    // Quitting asks to save the change; Esc keeps the program running.
    tabletKey = kVkEscape;
    CAppl::ClearSaid();
    // Stop only asks to quit here: the tablet opens within the call and the heartbeat answers it
    // with Esc.
    app->Stop();
    ASSERT_FALSE(Asked().empty());
    EXPECT_NE(Asked().front().find("Moved.shw"), std::string::npos) << Asked().front();
    EXPECT_TRUE(app->IsRunning());
}

TEST_F(RoomServices, AMissingSoundIsAskedForOnTheTabletAndInTheDialog)
{
    const fs::path tune = state_ / "sounds" / "tune.wav", moved = state_ / "elsewhere" / "tune.wav";
    fs::create_directories(tune.parent_path());
    // The target folder must exist already, as rename does not create it.
    fs::create_directories(moved.parent_path());
    std::ofstream(tune) << "RIFF";
    CNanoFilmstrip *strip = NanoFilmstrip();
    strip->SlideAt(0)->SetImageLink(Link(Picture(state_ / "pic.png")));
    CSoundFxData &sound = strip->SlideAt(0)->sound;
    // Added with |= so that flags already set on the slide stay.
    sound.flags |= CSoundFxData::kSoundSet | CSoundFxData::kWaveFile;
    sound.category = 0;
    sound.SetFile(CFileSp(tune.string()));
    SaveAndClear(state_ / "Tune.shw");
    fs::rename(tune, moved);

    replies = {(state_ / "Tune.shw").string(), moved.string()};
    titles.clear();
    CAppl::ClearSaid();
    ASSERT_EQ(OpenShow(nullptr), 0);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0], "The file \"tune.wav\" cannot be found.  Please locate it in the next dialog.");
    EXPECT_EQ(titles.size(), 2u) << "after the tablet, the dialog";
    EXPECT_EQ(strip->SlideAt(0)->sound.file.PosixPath(), moved.string());
}

TEST_F(RoomServices, NewPageFilesTakeTheStripsNumberedNamesAndGoWhenTheProgramEnds)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    // Read before the file is made, because making it moves the counter on: with a counter of 4
    // the file is page4.shp and the counter becomes 5.
    const int32_t number = strip->pageCounter;
    CLayoutPage page(0u, 640, 480);
    ASSERT_EQ(page.CreatePageFile(), 0);
    const std::string made = page.pageFile.PosixPath();
    EXPECT_EQ(fs::path(made).filename().string(), "page" + std::to_string(number) + ".shp");
    EXPECT_EQ(strip->pageCounter, number + 1);
    ASSERT_TRUE(fs::exists(made));
    // Ends the program inside the test, since the file's removal can only be seen afterwards.
    Finish();
    EXPECT_FALSE(fs::exists(made)) << "listed in the temporary-file table";
}

TEST_F(RoomServices, TheDisplayBenchmarkReportsOnTheAskTablet)
{
    Off().SetPollStep(100000);   // a few steps in each one-second loop
    Key('B', 'b', true, true);
    Off().SetPollStep(COffscreenBackend::kDefaultPollStep);
    ASSERT_FALSE(Asked().empty());
    // A search backwards from position 0 can match only at the very start, so this tests the
    // prefix.
    EXPECT_EQ(Asked().back().rfind("Video: ", 0), 0u) << Asked().back();
}

TEST_F(RoomServices, PlayingAsksAboutAMissingPictureOnTheTablet)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    const std::string gone = Picture(state_ / "gone.png");
    strip->SlideAt(0)->SetImageLink(Link(Picture(state_ / "here.png")));
    strip->SlideAt(1)->SetImageLink(Link(gone));
    // Removed only after the link was made, so the slide holds a link to a file that is gone.
    fs::remove(gone);
    tabletKey = kVkEscape;   // give up: nothing is played
    CAppl::ClearSaid();
    EXPECT_EQ(DeferredPlayShow(nullptr), 0);
    ASSERT_EQ(Asked().size(), 1u);
    // The question counts slides from 1, so SlideAt(1) is slide 2.
    EXPECT_EQ(Asked()[0], "The picture of slide 2 cannot be found. Keep checking the other slides?");
}

// What a failing page tells the user once the rooms are back: a movie that cannot be opened, a page file
// that cannot be read.
TEST_F(RoomServices, PlaybackProblemsReachTheUserOnTheTablet)
{
    const fs::path clip = state_ / "clip.avi", page = state_ / "page.shp";
    std::ofstream(clip) << "not a movie at all";
    std::ofstream(page) << "not a page file";
    struct Case { const char *what; fs::path file; std::string told; } cases[] = {
        {"a movie that cannot be opened", clip, "There is no decoder for this movie: clip"},
        {"a page that cannot be read", page, "The page file cannot be opened."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty show, so the slides of the case before cannot add a
        // message.
        ASSERT_EQ(NewShow(1), 0);
        CNanoFilmstrip *strip = NanoFilmstrip();
        strip->SlideAt(0)->SetImageLink(Link(Picture(state_ / "first.png")));
        strip->SlideAt(1)->link = Link(c.file.string());
        strip->changed = 0;
        CAppl::ClearSaid();
        EXPECT_EQ(DeferredPlayShow(nullptr), 0);
        // The whole list is compared, so a second message or a repeated one fails too.
        EXPECT_EQ(Asked(), (std::vector<std::string>{c.told}));
        EXPECT_EQ(CurrentRoom(), kInRoom) << "the room is back";
    }
}

// A slide whose stored delay word is 7F C0 00 00 (not a number) plays as 0 s: the show ends at once
// instead of waiting for ever, and saving writes the word back as it was.
TEST_F(RoomServices, ADelayWordThatIsNotANumberPlaysAsNoDelay)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    const std::string picture = Picture(state_ / "pic.png");
    const uint32_t nan = 0x7FC00000u;
    for (long i = 0; i < 3; ++i) {
        CSeqElement *slide = strip->SlideAt(i);
        slide->SetImageLink(Link(picture));
        // The bits are copied as they are, with no conversion from integer to float.
        std::memcpy(&slide->displayDelay, &nan, 4);
        std::strcpy(slide->transitionName, "Cut");
    }
    strip->clickToAdvance = 0;
    const fs::path show = state_ / "Nan.shw";
    SaveAndClear(show);
    CFileSp spec(show.string());
    // Given a file, OpenShow needs no dialog; the reply queued for the save is already used up.
    ASSERT_EQ(OpenShow(&spec), 0);
    ASSERT_EQ(strip->CountUsedSlides(), 3);

    // Gives the length of a showing in seconds on the back end's clock, so 1500000 microseconds
    // count as 1.5.
    auto played = [&] {
        const uint64_t before = Off().PeekMicros();
        EXPECT_EQ(DeferredPlayShow(nullptr), 0);
        return double(Off().PeekMicros() - before) * 1e-6;
    };
    const double withNan = played();
    EXPECT_TRUE(Asked().empty());
    uint32_t kept = 0;
    // Compared as bits, because a float that is not a number is unequal even to itself.
    std::memcpy(&kept, &strip->SlideAt(1)->displayDelay, 4);
    EXPECT_EQ(kept, nan) << "the stored word is kept";

    for (long i = 0; i < 3; ++i) strip->SlideAt(i)->displayDelay = 0.0f;
    const double withZero = played();
    // Time that both showings spend on anything but the delays cancels out, so only the effect of
    // the delay word is left.
    EXPECT_NEAR(withNan, withZero, 0.2) << "the same show with delays of 0 s";
}

} // namespace
