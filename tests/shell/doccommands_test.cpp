// New, Open, Save and Save As on the sequence strip, with the dialog responder and scripted prompts.
#include "../collect/strip_fixture.h"

#include "engine/common/CSavedFile.h"
#include "engine/common/EngineMessages.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/ShowStream.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/io/CFile.h"
#include "os/CFileDialog.h"
#include "shell/kit/AppString.h"
#include "shell/CGetPutFile.h"
#include "kelvo/ui/CResourceEnv.h"
#include "shell/DocumentCommands.h"
#include "shell/FileSpecHelpers.h"
#include "shell/kit/ResourceHelpers.h"
#include "shell/SequenceFile.h"

#include <sys/stat.h>

#include <deque>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace {

// The services and hooks below are lambdas without captures and plain functions, so what they
// record and what they answer is kept here. SetUp resets it before each test.
std::vector<std::string> g_told;
std::vector<std::string> g_asked;
// What the save question answers: 24 cancels and 26 goes on without saving.
long g_choice = 24;
long g_dialogMode = 0;
// Paths the file dialog gives back, first in first out. When the queue is empty the dialog counts
// as cancelled, so a test that expects no dialog need not prepare one.
std::deque<std::string> g_replies;
int g_dialogs = 0;
std::vector<std::string> g_startFolders;
std::string g_failRename;

std::vector<uint8_t> ReadBytes(const fs::path &p)
{
    // A file that cannot be opened gives an empty vector, so callers check the size before they
    // read words out of it.
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path &p, const std::vector<uint8_t> &bytes)
{
    // The temporary stream is flushed and closed at the end of the statement, so the bytes are on
    // disk when the next call opens the file.
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char *>(bytes.data()),
                                                               std::streamsize(bytes.size()));
}

std::set<std::string> Listing(const fs::path &folder)
{
    std::set<std::string> names;
    std::error_code ec;
    // The error code form does not throw: a missing folder gives an empty set, which compares like
    // any other listing.
    for (const auto &e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
    return names;
}

class DocCommands : public striptest::StripTest {
protected:
    void SetUp() override
    {
        StripTest::SetUp();
        ASSERT_EQ(OpenResourceEnv("ornaos\\data\\", "prompt.dat", env_), 0);
        strings_ = NewPromptStrings(env_, "Ask Strings");
        ASSERT_NE(strings_, nullptr);
        // The string source is set before the engine's text procedure, because that procedure
        // looks its texts up through AppStringCopy.
        SetAppStringSource(strings_);
        EngineMessages::SetTextProc([](long n, const char *fallback) { return AppStringCopy(n, fallback); });
        DocumentCommands::InstallShowFileServices();
        DocumentCommands::CServices services;
        services.askTablet = [](const char *text, unsigned char) -> long {
            g_told.push_back(text);
            return 0;
        };
        services.askTabletChoice = [](const char *text, const char *, const char *, const char *) {
            g_asked.push_back(text);
            return g_choice;
        };
        services.dialogMode = [] { return g_dialogMode; };
        DocumentCommands::SetServices(services);
        // Messages from the stream reader go into the same list as the tablet's, so a test that
        // expects one message counts both sources.
        ShowStream::SetServices({[](const std::string &text) { g_told.push_back(text); }});
        g_told.clear();
        g_asked.clear();
        g_choice = 24;
        g_dialogMode = 0;
        g_replies.clear();
        g_dialogs = 0;
        g_failRename.clear();
        g_startFolders.clear();
        CFileDialog::SetResponder([](const CFileDialogRequest &request) {
            ++g_dialogs;
            g_startFolders.push_back(request.initialFolder);
            // The start folder was noted just above, so cancelled dialogs appear in g_startFolders
            // too.
            if (g_replies.empty()) return CFileDialogResult{24, "", ""};
            std::string path = g_replies.front();
            g_replies.pop_front();
            // An empty reply comes back with result 0 and an empty path, and the save treats that
            // as a cancel as well.
            return CFileDialogResult{0, path, fs::path(path).parent_path().string()};
        });
        strip = Create();
        ASSERT_NE(strip, nullptr);
        // The strip starts as an untitled show bound to no file, whatever an earlier test left
        // open.
        SequenceFile::ResetShowFile(*strip);
    }
    void TearDown() override
    {
        // The fault hook goes first: a test stopped by a failed assertion may have left it set,
        // and the clean-up below works with files.
        CFile::SetFaultHook(nullptr);
        CFileDialog::SetResponder({});
        DocumentCommands::SetServices({});
        ShowStream::SetServices({});
        CloseSavedFile();
        // The source is unhooked before the strings are deleted, and the strings before the
        // environment they were made from.
        SetAppStringSource(nullptr);
        DeletePromptStrings(strings_);
        delete env_;
        EngineMessages::SetTextProc(nullptr);
        StripTest::TearDown();
    }

    CImLink *PictureLink(const std::string &leaf, int w = 8, int h = 6)
    {
        std::vector<uint32_t> px(size_t(w * h), 0xFF3060A0u);
        // A real PNG is written because saving a stand-alone show reads the picture again to fill
        // the media folder. Rows are packed, four bytes a pixel: 32 bytes for the default width of
        // 8.
        std::string path = (dir / leaf).string();
        EXPECT_EQ(SavePng(path, px.data(), w, h, w * 4), 0);
        CImLink *l = nullptr;
        EXPECT_EQ(GetImLinkMgr()->AcquireOne(l, CFileSp(path)), 0);
        return l;
    }

    // Slides in slots 0 and 2, the strip marked changed.
    void TwoSlides()
    {
        // Slot 1 stays empty on purpose. The show then has 2 used slides but a last used index of
        // 2, so a mix-up between the count and the extent shows up.
        strip->SlideAt(0)->link = PictureLink("a.png");
        strip->SlideAt(2)->link = PictureLink("b.png");
        strip->SlideAt(2)->displayDelay = 7.0f;
        // Filling the slides directly does not mark the strip, so the flag that makes the save
        // question appear is set by hand.
        strip->changed = 1;
    }

    long SaveAs(const fs::path &path, uint8_t saveAs = 1)
    {
        // The reply is used only if the dialog comes up. With saveAs 0 that happens for an
        // untitled show; for a titled one the path would stay queued for the next dialog.
        g_replies.push_back(path.string());
        return SaveShow(saveAs);
    }

    std::string Text(long n) { return AppStringCopy(n); }

    CNanoFilmstrip *strip = nullptr;
    CResourceEnv *env_ = nullptr;
    CIxText *strings_ = nullptr;
};

long FailRename(CFile::EOp op, const std::string &path, size_t &)
{
    // The hook sees a rename under its target's name, so comparing with the show's final path is
    // enough. The error code matters only in not being kNoErr.
    return op == CFile::EOp::kRename && path == g_failRename ? kErrRead : kNoErr;
}

TEST_F(DocCommands, SaveThenOpenGivesTheSameShow)
{
    TwoSlides();
    const fs::path show = dir / "Trip.shw";
    ASSERT_EQ(SaveAs(show, 0), kNoErr);   // untitled: the dialog is shown
    EXPECT_EQ(g_dialogs, 1);
    EXPECT_EQ(strip->changed, 0);
    EXPECT_EQ(strip->untitled, 0);
    EXPECT_STREQ(ShowFileName(), "Trip.shw");
    std::vector<uint8_t> file = ReadBytes(show);
    ASSERT_GE(file.size(), 4u);
    // The first four bytes hold the checksum in little-endian order. It does not depend on those
    // four bytes themselves, which is why other tests can alter a file and write a fresh checksum
    // over the old one.
    EXPECT_EQ(ReadLE32(file.data()), ShowChecksum(file.data(), file.size()));
    // The header is at the end of the file and starts with the slot count in big-endian order. It
    // is 3 here, slots 0 to 2 with the empty one counted, not the 2 used slides.
    EXPECT_EQ(ReadBE32(file.data() + file.size() - ShowStream::kHeaderBytes), 3u);

    // A titled show is written straight to its file.
    strip->changed = 1;
    ASSERT_EQ(SaveShow(0), kNoErr);
    EXPECT_EQ(g_dialogs, 1);
    // Saving an unchanged show again gives the same bytes, so nothing that varies from run to run
    // goes into the file.
    EXPECT_EQ(ReadBytes(show), file);

    ASSERT_EQ(NewShow(1), kNoErr);
    EXPECT_EQ(strip->CountUsedSlides(), 0);
    EXPECT_EQ(strip->changed, 1);
    EXPECT_EQ(AskSaveChanges(), kNoErr);   // nothing used: never offered for saving
    EXPECT_TRUE(g_asked.empty());

    CFileSp spec(show.string());
    ASSERT_EQ(OpenShow(&spec), kNoErr);
    EXPECT_EQ(strip->CountUsedSlides(), 2);
    EXPECT_EQ(strip->LastUsedIndex(), 2);
    EXPECT_EQ(strip->SlideAt(2)->displayDelay, 7.0f);
    EXPECT_EQ(strip->changed, 0);
    EXPECT_EQ(strip->settingsKnown, 1);
    EXPECT_TRUE(SameFileSpec(strip->showFile, spec));
}

TEST_F(DocCommands, ChangedShowIsAskedAboutAndCancelKeepsIt)
{
    TwoSlides();
    ASSERT_EQ(SaveAs(dir / "Trip.shw"), kNoErr);
    const fs::path other = dir / "Other.shw";
    // The copy holds the two saved slides while the strip gets a third, so the slide count tells
    // which show is in the strip.
    fs::copy_file(dir / "Trip.shw", other);
    strip->SlideAt(1)->link = PictureLink("c.png");
    strip->changed = 1;

    CFileSp spec(other.string());
    g_choice = 24;
    EXPECT_EQ(OpenShow(&spec), kErrCancelled);
    ASSERT_EQ(g_asked.size(), 1u);
    // The question names the show about to be lost, not the one being opened.
    EXPECT_NE(g_asked[0].find("Trip.shw"), std::string::npos);
    EXPECT_EQ(strip->CountUsedSlides(), 3);
    EXPECT_STREQ(ShowFileName(), "Trip.shw");

    g_choice = 26;   // don't save: the other show replaces it
    EXPECT_EQ(OpenShow(&spec), kNoErr);
    EXPECT_EQ(strip->CountUsedSlides(), 2);
    EXPECT_STREQ(ShowFileName(), "Other.shw");
}

TEST_F(DocCommands, NewAndOpenAreRefusedWhileADialogPanelIsOpen)
{
    TwoSlides();
    g_dialogMode = 16;
    long beeps = KelvoBeepCount_();
    EXPECT_EQ(NewCommand(), kErrState);
    EXPECT_EQ(OpenCommand(), kErrState);
    // Each of the two refusals beeps once, and neither gets as far as a dialog or a question.
    EXPECT_EQ(KelvoBeepCount_(), beeps + 2);
    EXPECT_EQ(strip->CountUsedSlides(), 2);
    EXPECT_EQ(g_dialogs, 0);
    g_dialogMode = 0;
    // The two slides were never saved, so New asks about them; 26 lets them go.
    g_choice = 26;
    ASSERT_EQ(NewCommand(), kNoErr);
    EXPECT_EQ(SaveCommand(0), kErrNothing);   // nothing to save
}

TEST_F(DocCommands, ANameWhoseTwinOfTheOtherKindExistsIsRefused)
{
    TwoSlides();
    std::ofstream(dir / "Trip.sas") << "x";
    // The first name is refused because Trip.sas is there. The user is told once and the dialog
    // comes up again, taking the second reply.
    g_replies = {(dir / "Trip.shw").string(), (dir / "Trip2.shw").string()};
    ASSERT_EQ(SaveShow(1), kNoErr);
    EXPECT_EQ(g_dialogs, 2);
    ASSERT_EQ(g_told.size(), 1u);
    EXPECT_EQ(g_told[0], DocumentCommands::kConflictText);
    EXPECT_FALSE(fs::exists(dir / "Trip.shw"));
    EXPECT_TRUE(fs::exists(dir / "Trip2.shw"));
    // Cancelling the dialog saves nothing.
    strip->changed = 1;
    // The reply queue is empty by now, so the dialog is cancelled and the show keeps its changed
    // mark.
    EXPECT_EQ(SaveShow(1), kErrCancelled);
    EXPECT_EQ(strip->changed, 1);
}

TEST_F(DocCommands, SaveAsOntoTheShowsOwnFileIsNeverRefusedAsItsOwnTwin)
{
    TwoSlides();
    strip->standAlone = 1;
    ASSERT_EQ(SaveAs(dir / "Trip.sas"), kNoErr);
    // Stand-alone turned off, the show is saved as itself: the file with the other kind's extension is
    // the very file chosen.
    strip->standAlone = 0;
    strip->changed = 1;
    g_dialogs = 0;
    g_told.clear();
    EXPECT_EQ(SaveAs(dir / "Trip.sas"), kNoErr);
    // One dialog and no message: a conflict would have brought the dialog up a second time.
    EXPECT_EQ(g_dialogs, 1);
    EXPECT_TRUE(g_told.empty());
    EXPECT_EQ(strip->changed, 0);
}

TEST_F(DocCommands, TheFirstSaveAndOpenStartInTheUsersHomeOrTheLastFolder)
{
    const char *oldHome = std::getenv("HOME");
    // The value is copied because the pointer from getenv may no longer hold once setenv has
    // changed the variable.
    const std::string keptHome = oldHome ? oldHome : "";
    const fs::path home = dir / "home", work = dir / "work";
    fs::create_directories(home);
    fs::create_directories(work);
    ::setenv("HOME", home.c_str(), 1);
    // The last folder is remembered for the whole process, so what earlier tests chose is
    // forgotten before the test and what this one chose after it.
    CGetPutFile::ForgetFolders();
    SequenceFile::ResetShowFile(*strip);
    TwoSlides();
    EXPECT_EQ(OpenShow(nullptr), kErrCancelled);
    EXPECT_EQ(SaveAs(work / "Trip.shw", 0), kNoErr);
    ASSERT_EQ(NewShow(1), kNoErr);
    strip->SlideAt(0)->link = PictureLink("c.png");
    g_replies.push_back("");   // cancelled
    EXPECT_EQ(SaveShow(0), kErrCancelled);
    // The cancelled Open leaves no folder behind, so the first save starts in the home folder
    // again. After that save the dialog starts in work.
    EXPECT_EQ(g_startFolders, (std::vector<std::string>{home.string(), home.string(), work.string()}));
    if (oldHome) ::setenv("HOME", keptHome.c_str(), 1);
    else ::unsetenv("HOME");
    CGetPutFile::ForgetFolders();
}

TEST_F(DocCommands, AShowInAFolderPathOf300CharactersSavesAndReopensWithItsSounds)
{
    fs::path deep = dir;
    while (deep.string().size() < 300) deep /= std::string(40, 'd');
    // Each pass of the loop above adds a separator and 40 letters, so the path passes 300
    // characters while each single name stays far below the usual limit of 255.
    fs::create_directories(deep);
    const fs::path wave = deep / "tune.wav";
    // Four bytes are enough, since the sound is stored and looked up here and not played.
    std::ofstream(wave) << "RIFF";
    for (bool standAlone : {false, true}) {
        SCOPED_TRACE(standAlone ? "stand-alone" : "show sequence");
        ASSERT_EQ(NewShow(1), kNoErr);
        strip->SlideAt(0)->link = PictureLink("a.png");
        CSoundFxData &sound = strip->SlideAt(0)->sound;
        sound.flags |= CSoundFxData::kSoundSet | CSoundFxData::kWaveFile;
        sound.category = 0;
        ASSERT_EQ(sound.SetFile(CFileSp(wave.string())), kNoErr);
        strip->standAlone = standAlone ? 1 : 0;
        strip->changed = 1;
        const fs::path show = deep / (standAlone ? "Away.sas" : "Trip.shw");
        ASSERT_EQ(SaveAs(show), kNoErr);
        g_choice = 26;
        ASSERT_EQ(NewShow(1), kNoErr);
        CFileSp spec(show.string());
        ASSERT_EQ(OpenShow(&spec), kNoErr);
        const CSoundFxData &back = strip->SlideAt(0)->sound;
        ASSERT_TRUE(back.flags & CSoundFxData::kSoundSet);
        CFileSp played;
        back.GetFile(&played, GetSavedFile());
        EXPECT_TRUE(fs::exists(played.PosixPath())) << played.Text();
        if (standAlone) {
            // The stand-alone show plays its own copy, in a folder named after the show: Away.sas
            // gives AwayMedia. The plain show goes on naming the original wave file.
            EXPECT_EQ(fs::path(played.PosixPath()).parent_path(), deep / "AwayMedia");
        } else {
            EXPECT_EQ(fs::path(played.PosixPath()), wave);
        }
    }
}

TEST_F(DocCommands, AStandAloneSaveFillsTheMediaFolder)
{
    TwoSlides();
    strip->standAlone = 1;
    ASSERT_EQ(SaveAs(dir / "Trip.sas"), kNoErr);
    EXPECT_EQ(strip->standAloneSaved, 1);
    std::set<std::string> media = Listing(dir / "TripMedia");
    EXPECT_EQ(media.size(), 2u);
    // The pictures were PNG files, so the archive holds newly written JPEG files and not plain
    // copies.
    for (const std::string &name : media) EXPECT_EQ(fs::path(name).extension(), ".jpg") << name;
    EXPECT_EQ(strip->SlideAt(0)->usesArchived, 1);
}

TEST_F(DocCommands, AFailedSaveLeavesTheOldFileAndTheMediaFolderAsTheyWere)
{
    strip->SlideAt(0)->link = PictureLink("a.png");
    strip->standAlone = 1;
    strip->changed = 1;
    const fs::path show = dir / "Trip.sas";
    ASSERT_EQ(SaveAs(show), kNoErr);
    const std::vector<uint8_t> before = ReadBytes(show);
    const std::set<std::string> media = Listing(dir / "TripMedia");

    CSeqElement *added = strip->SlideAt(1);
    added->link = PictureLink("b.png");
    strip->changed = 1;
    // The rename onto the show's name is the last step that can still lose the save; the new
    // slide's picture has already been put in the media folder by then, so there is something to
    // undo.
    g_failRename = show.string();
    CFile::SetFaultHook(FailRename);
    EXPECT_NE(SaveShow(0), kNoErr);
    // The hook comes off before the checks, so that they read the disk without interference.
    CFile::SetFaultHook(nullptr);
    EXPECT_EQ(ReadBytes(show), before);
    EXPECT_EQ(Listing(dir / "TripMedia"), media);
    // The new slide must go back to its own picture: an archived link would name a media file that
    // the failed save has removed.
    EXPECT_EQ(added->usesArchived, 0);
    EXPECT_EQ(added->archivedLink, nullptr);
    EXPECT_EQ(strip->changed, 1);
    EXPECT_STREQ(ShowFileName(), "Trip.sas");
    ASSERT_FALSE(g_told.empty());
    EXPECT_EQ(g_told.back(), Text(DocumentCommands::kStrCannotWrite));

    // A failed Save As to a new name leaves no file behind.
    g_failRename = (dir / "New.sas").string();
    CFile::SetFaultHook(FailRename);
    EXPECT_NE(SaveAs(dir / "New.sas"), kNoErr);
    CFile::SetFaultHook(nullptr);
    EXPECT_FALSE(fs::exists(dir / "New.sas"));
    EXPECT_FALSE(fs::exists(dir / "NewMedia"));
    // The binding moves to a new name only when a save succeeds, so the next plain save still goes
    // to Trip.sas.
    EXPECT_STREQ(ShowFileName(), "Trip.sas");
}

TEST_F(DocCommands, SavingKeepsTheFilesModeAndLinkAndClearsAKilledSavesTemporary)
{
    TwoSlides();
    const fs::path show = dir / "Trip.shw";
    ASSERT_EQ(SaveAs(show), kNoErr);
    fs::permissions(show, fs::perms::owner_read | fs::perms::owner_write);
    // What a save killed before its rename leaves beside the show.
    const fs::path stale = dir / "Trip.shw.vorn-save-Ab3dE9";
    WriteBytes(stale, {1, 2, 3});
    strip->changed = 1;
    ASSERT_EQ(SaveShow(0), kNoErr);
    // A save writes a new file and renames it into place, so the owner-only mode has to be carried
    // over from the old file.
    EXPECT_EQ(fs::status(show).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(stale));

    // Opened and saved through a link: the link stays and the file it names is the one written.
    const fs::path link = dir / "Link.shw";
    fs::create_symlink(show, link);
    CFileSp spec(link.string());
    ASSERT_EQ(OpenShow(&spec), kNoErr);
    strip->SlideAt(3)->link = PictureLink("d.png");
    strip->changed = 1;
    ASSERT_EQ(SaveShow(0), kNoErr);
    // Renaming onto the link's own name would replace the link with a file and leave Trip.shw as
    // it was.
    EXPECT_TRUE(fs::is_symlink(link));
    std::vector<uint8_t> file = ReadBytes(show);
    ASSERT_GE(file.size(), ShowStream::kHeaderBytes);
    // Slot 3 is now the last one used, so the stored count is 4 although three slides hold a
    // picture.
    EXPECT_EQ(ReadBE32(file.data() + file.size() - ShowStream::kHeaderBytes), 4u);
}

TEST_F(DocCommands, AFolderOrFifoGivenAsAShowIsAMissingFile)
{
    TwoSlides();
    ASSERT_EQ(SaveAs(dir / "Trip.shw"), kNoErr);
    fs::create_directory(dir / "Folder.shw");
    // Opening a FIFO for reading waits until somebody writes to it, so a show path must be found
    // not to be a regular file before it is opened, or this test would hang.
    ASSERT_EQ(mkfifo((dir / "Fifo.shw").c_str(), 0600), 0);
    for (const char *leaf : {"Folder.shw", "Fifo.shw", "Gone.shw"}) {
        SCOPED_TRACE(leaf);
        g_told.clear();
        CFileSp spec((dir / leaf).string());
        EXPECT_EQ(OpenShow(&spec), kErrFileNotFound);
        // With a path passed in, the result code is the whole report; the message comes when the
        // user picked the file in the dialog.
        EXPECT_TRUE(g_told.empty());
        // Chosen in the dialog, each is told as the missing file it is.
        g_replies.push_back((dir / leaf).string());
        EXPECT_EQ(OpenShow(nullptr), kErrFileNotFound);
        EXPECT_EQ(g_told, std::vector<std::string>{Text(DocumentCommands::kStrFileMissing)});
        EXPECT_STREQ(ShowFileName(), "Trip.shw");
    }
}

TEST_F(DocCommands, AStandAloneSaveThatCannotCopyItsMediaSaysSo)
{
    TwoSlides();
    strip->standAlone = 1;
    // The slide's sound is copied into the media folder, and the disk is full.
    WriteBytes(dir / "boom.wav", std::vector<uint8_t>(64, 7));
    CSoundFxData &sound = strip->SlideAt(0)->sound;
    sound.flags |= CSoundFxData::kSoundSet | CSoundFxData::kWaveFile;
    sound.file = CFileSp((dir / "boom.wav").string());
    CFile::SetFaultHook([](CFile::EOp op, const std::string &path, size_t &) -> long {
        // Only writes below the media folder are refused, so the failure comes from copying the
        // sound and not from the show file.
        return op == CFile::EOp::kWrite && path.find("TripMedia") != std::string::npos ? kErrDiskFull : kNoErr;
    });
    // The caller gets the exact error, while the user is told the general text that the show
    // cannot be written.
    EXPECT_EQ(SaveAs(dir / "Trip.sas"), kErrDiskFull);
    CFile::SetFaultHook(nullptr);
    EXPECT_EQ(g_told, std::vector<std::string>{Text(DocumentCommands::kStrCannotWrite)});
    EXPECT_FALSE(fs::exists(dir / "Trip.sas"));
}

// One refusal of the file layer during a save: the op, on which path (or every path it begins), and
// whether only once the new show file has been renamed into place.
struct SaveFault {
    CFile::EOp op;
    std::string path;
    bool prefix;
    bool afterRename;
    std::string show;
    bool renamed = false;
    int hits = 0;
} g_fault;

long FailAsTold(CFile::EOp op, const std::string &path, size_t &)
{
    // The rename is noted before the match is tested, so a fault marked afterRename lets the same
    // call through earlier in the save and refuses it from then on.
    if (op == CFile::EOp::kRename && path == g_fault.show) g_fault.renamed = true;
    // With prefix set, TripMedia/ matches the files in the folder but not the folder itself, and
    // Trip.sas. matches the temporary beside the show but not the show.
    const bool match = g_fault.prefix ? path.rfind(g_fault.path, 0) == 0 : path == g_fault.path;
    if (op != g_fault.op || !match || (g_fault.afterRename && !g_fault.renamed)) return kNoErr;
    ++g_fault.hits;
    return kErrRead;
}

// Every step of a save from the media copies on: before the rename the old show stays, after it the new
// one is saved; either way the file on disk opens and every media file it names is there.
TEST_F(DocCommands, ASaveRefusedAtAnyStepNeverStrandsTheShowOnDisk)
{
    const fs::path show = dir / "Trip.sas";
    const std::string media = (dir / "TripMedia").string();
    using Op = CFile::EOp;
    // The rename decides the saved column: the four faults up to and including it fail the save,
    // and the two after it must not, since the new file is already in place.
    struct Case { const char *what; Op op; std::string path; bool prefix, afterRename, saved; } cases[] = {
        {"a media copy's flush refused", Op::kSync, media + "/", true, false, false},
        {"the media folder's flush refused", Op::kSync, media, false, false, false},
        {"the new show file's flush refused", Op::kSync, show.string() + ".", true, false, false},
        {"the rename refused", Op::kRename, show.string(), false, false, false},
        {"the folder's flush after the rename refused", Op::kSync, dir.string(), false, true, true},
        {"every reopening after the rename refused", Op::kOpen, show.string(), false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "TripMedia");
        fs::remove(show);
        ASSERT_EQ(NewShow(1), kNoErr);
        strip->SlideAt(0)->link = PictureLink("a.png");
        strip->standAlone = 1;
        strip->changed = 1;
        ASSERT_EQ(SaveAs(show), kNoErr);
        strip->SlideAt(1)->link = PictureLink("b.png");
        strip->changed = 1;
        // The two members left out, renamed and hits, return to their defaults here, so the
        // previous case does not count towards this one.
        g_fault = {c.op, c.path, c.prefix, c.afterRename, show.string()};
        CFile::SetFaultHook(FailAsTold);
        const long rc = SaveShow(0);
        CFile::SetFaultHook(nullptr);
        // If a path or step in the table no longer matched what the save does, the fault would not
        // occur and the case would prove nothing; the count catches that.
        EXPECT_GT(g_fault.hits, 0) << "the fault was met";
        EXPECT_EQ(rc == kNoErr, c.saved) << rc;
        EXPECT_EQ(strip->changed, c.saved ? 0 : 1);

        // The show on disk, opened afresh: every slide there, every media file found where it is named.
        g_choice = 26;
        g_replies.clear();
        g_dialogs = 0;
        ASSERT_EQ(NewShow(1), kNoErr);
        CFileSp spec(show.string());
        ASSERT_EQ(OpenShow(&spec), kNoErr);
        // A media file missing from its place would bring up a dialog to look for it.
        EXPECT_EQ(g_dialogs, 0) << "no file had to be looked for";
        EXPECT_EQ(strip->changed, 0);
        // Two slides if the second save took effect, otherwise the one from the first save.
        EXPECT_EQ(strip->CountUsedSlides(), c.saved ? 2 : 1);
        for (long i = 0; i <= strip->LastUsedIndex(); ++i) {
            CSeqElement *slide = strip->SlideAt(i);
            ASSERT_TRUE(slide->usesArchived) << i;
            CFileSp found;
            EXPECT_EQ(GetSavedFile()->ResolveReference(found, slide->ImageLink()->FileSpec()), kNoErr) << i;
            EXPECT_EQ(fs::path(found.PosixPath()).parent_path(), dir / "TripMedia") << i;
        }
    }
}

TEST_F(DocCommands, ADamagedFileIsRefusedAndTheShowStaysAsItWas)
{
    TwoSlides();
    const fs::path show = dir / "Trip.shw";
    ASSERT_EQ(SaveAs(show), kNoErr);
    const std::vector<uint8_t> good = ReadBytes(show);
    strip->SlideAt(1)->link = PictureLink("c.png");
    strip->changed = 1;
    // The strip has unsaved changes, and the question is answered with don't save. The show must
    // stay all the same, because the file to replace it cannot be read.
    g_choice = 26;

    struct Case { const char *what; std::vector<uint8_t> bytes; long result; long told; } cases[] = {
        {"one bit of the checksum", good, kErrBadData, DocumentCommands::kStrBadFile},
        {"two bytes", {1, 2}, kErrBadData, DocumentCommands::kStrBadFile},
        {"version changed", good, kErrBadData, ShowStream::kStrBadVersion},
        // A checksum that holds over a stream with no slide to read: nothing opens, and the user hears why.
        {"the header alone", {}, kErrBadData, DocumentCommands::kStrDamagedSlide},
        {"the header cut", {}, kErrBadData, DocumentCommands::kStrDamagedSlide},
    };
    // The first case damages the checksum itself; everything it covers is intact.
    cases[0].bytes[0] ^= 1;
    cases[2].bytes[cases[2].bytes.size() - 64 + 8] = '1';
    // Four zero bytes hold the place of the checksum, followed by the end of a good file: the
    // complete header here, and in the next case its last 40 bytes.
    cases[3].bytes.assign(4, 0);
    cases[3].bytes.insert(cases[3].bytes.end(), good.end() - long(ShowStream::kHeaderBytes), good.end());
    cases[4].bytes.assign(4, 0);
    cases[4].bytes.insert(cases[4].bytes.end(), good.end() - 40, good.end());
    // The last three cases get a checksum that fits their bytes, so they pass that test and reach
    // the check they are meant for. The first two must fail on it, and two bytes could not even
    // hold one.
    for (size_t i = 2; i < 5; ++i) WriteLE32(cases[i].bytes.data(), ShowChecksum(cases[i].bytes.data(), cases[i].bytes.size()));

    const fs::path damaged = dir / "Damaged.shw";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(damaged, c.bytes);
        g_told.clear();
        CFileSp spec(damaged.string());
        EXPECT_EQ(OpenShow(&spec), c.result);
        if (c.told >= 0) {
            ASSERT_EQ(g_told.size(), 1u);
            EXPECT_EQ(g_told[0], Text(c.told));
        }
        // Three slides include the unsaved c.png, which a reload of Trip.shw would have lost.
        EXPECT_EQ(strip->CountUsedSlides(), 3);
        EXPECT_EQ(strip->changed, 1);
        EXPECT_STREQ(ShowFileName(), "Trip.shw");
        ASSERT_NE(GetSavedFile(), nullptr);
        EXPECT_TRUE(SameFileSpec(GetSavedFile()->Spec(), CFileSp(show.string())));
    }
}

// A damaged record ends the reading; the slides read before it are kept (opened as a show of its own,
// bound to no file, so the damaged file is never written over unasked; or inserted), and the user is told.
TEST_F(DocCommands, ADamagedRecordKeepsTheSlidesReadBeforeIt)
{
    TwoSlides();   // slots 0 and 2; slot 2's record is read last
    const fs::path show = dir / "Trip.shw";
    ASSERT_EQ(SaveAs(show), kNoErr);
    std::vector<uint8_t> cut = ReadBytes(show);
    // The stream is read from the end towards the start, so taking 196 bytes from just after the
    // checksum damages the record read last. Slot 0 is read before the damage is met.
    cut.erase(cut.begin() + 4, cut.begin() + 200);
    WriteLE32(cut.data(), ShowChecksum(cut.data(), cut.size()));
    const fs::path damaged = dir / "Damaged.shw";
    WriteBytes(damaged, cut);

    g_choice = 26;
    g_told.clear();
    CFileSp spec(damaged.string());
    EXPECT_EQ(OpenShow(&spec), kErrBadData);
    ASSERT_EQ(g_told.size(), 1u);
    EXPECT_EQ(g_told[0], Text(DocumentCommands::kStrBadFile));
    EXPECT_EQ(strip->CountUsedSlides(), 1);
    EXPECT_EQ(strip->LastUsedIndex(), 0);
    // The kept slides belong to no file, so a plain save has to ask for a name instead of writing
    // a shortened show over the damaged one.
    EXPECT_EQ(strip->untitled, 1);
    EXPECT_EQ(strip->changed, 1);
    EXPECT_EQ(ReadBytes(damaged), cut) << "the file itself is left alone";

    // Inserted, the same slides join the show at the index.
    ASSERT_EQ(NewShow(1), kNoErr);
    strip->SlideAt(0)->link = PictureLink("x.png");
    // The mark is cleared so that the last check shows the insertion setting it, even though the
    // call returns an error.
    strip->changed = 0;
    EXPECT_EQ(SequenceFile::InsertShowFile(*strip, spec, 1), kErrBadData);
    EXPECT_EQ(strip->CountUsedSlides(), 2);
    EXPECT_EQ(strip->changed, 1);
}

TEST_F(DocCommands, InsertingAShowAddsItsSlidesAndAFailedOneAddsNone)
{
    TwoSlides();
    const fs::path show = dir / "Trip.shw";
    ASSERT_EQ(SaveAs(show), kNoErr);
    const long slots = strip->SlotCount();
    ASSERT_EQ(SequenceFile::InsertShowFile(*strip, CFileSp(show.string()), 1), kNoErr);
    // The three slots of the saved show go in, its empty one included, so the slots grow by 3 and
    // the used slides from 2 to 4.
    EXPECT_EQ(strip->SlotCount(), slots + 3);
    EXPECT_EQ(strip->CountUsedSlides(), 4);
    EXPECT_EQ(strip->changed, 1);

    std::vector<uint8_t> cut = ReadBytes(show);
    // The header is found by counting back from the end, so one missing byte shifts all of it. No
    // slide can be read, and unlike a damaged record this leaves the strip's slots as they were.
    cut.resize(cut.size() - 1);
    WriteLE32(cut.data(), ShowChecksum(cut.data(), cut.size()));
    WriteBytes(dir / "Cut.shw", cut);
    EXPECT_EQ(SequenceFile::InsertShowFile(*strip, CFileSp((dir / "Cut.shw").string()), 0), kErrBadData);
    EXPECT_EQ(strip->SlotCount(), slots + 3);
    EXPECT_EQ(SequenceFile::InsertShowFile(*strip, CFileSp((dir / "none.shw").string()), 0), kErrFileNotFound);
}

} // namespace
