/*
 * Tests the open and save dialogs without showing one: a responder takes the place of the system
 * dialog, hands out scripted replies in order and records what was asked. A test queues its
 * replies first, then calls GetFile or PutFile, and checks both the request that went out and the
 * spec, flags and remembered folders that came back. Those folders are shared by all CGetPutFile
 * objects, one for opening and one for saving, so the fixture forgets them before each test. The
 * filter strings and their name matching are tested on their own at the end.
 */
#include "os/CFileDialog.h"
#include "shell/kit/AppString.h"
#include "shell/CGetPutFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Answers each dialog with the next scripted reply and keeps the requests it saw.
class GetPutFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CGetPutFile::ForgetFolders();
        root_ = fs::temp_directory_path() / ("vorn-getput-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "shows");
        fs::create_directories(root_ / "pictures");
        // The lambda holds this, so TearDown has to remove it before the fixture is destroyed.
        // With no reply left it returns a default result, so a test should queue one for each
        // dialog it opens.
        CFileDialog::SetResponder([this](const CFileDialogRequest &r) {
            requests_.push_back(r);
            CFileDialogResult result;
            if (!replies_.empty()) {
                result = replies_.front();
                replies_.erase(replies_.begin());
            }
            return result;
        });
    }
    void TearDown() override
    {
        CFileDialog::SetResponder(nullptr);
        fs::remove_all(root_);
    }
    // A reply is a result code, the chosen path and its folder; code 0 means that a file was
    // chosen.
    void Reply(const fs::path &chosen)
    {
        replies_.push_back({0, chosen.string(), chosen.parent_path().string()});
    }
    // Code 24 is a cancel. GetFile and PutFile turn it into a result of 0 with the cancelled flag
    // set, so callers must look at the flag as well.
    void ReplyCancel() { replies_.push_back({24, "", ""}); }

    fs::path root_;
    std::vector<CFileDialogRequest> requests_;
    std::vector<CFileDialogResult> replies_;
};

TEST_F(GetPutFileTest, OpenRemembersItsFolderAndCancelLeavesIt)
{
    CGetPutFile dialog;
    CFileSp spec;
    // 9 is neither of the flag's two values, so a 0 or 1 afterwards proves that the call wrote it.
    uint8_t cancelled = 9;
    Reply(root_ / "shows" / "a.shw");
    // The filter is a run of zero-terminated pairs, name then patterns, closed by an empty string.
    // The semicolon splits this one pair into the two patterns checked below.
    ASSERT_EQ(dialog.GetFile(spec, cancelled, 0, nullptr, "Show Sequence (*.SHW *.SAS)\0*.shw;*.sas\0\0"), 0);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(std::string(spec.Text()), (root_ / "shows" / "a.shw").string());
    EXPECT_EQ(CGetPutFile::LastOpenFolder(), (root_ / "shows").string());
    EXPECT_EQ(CGetPutFile::LastSaveFolder(), "");
    ASSERT_EQ(requests_.back().filters.size(), 1u);
    EXPECT_EQ(requests_.back().filters[0].patterns, (std::vector<std::string>{"*.shw", "*.sas"}));

    // An untitled open starts in the remembered folder; cancelling it keeps folder and spec.
    CFileSp untitled;
    ReplyCancel();
    // A new object is used on purpose: the folder remembered by the first dialog must outlive it.
    ASSERT_EQ(CGetPutFile().GetFile(untitled, cancelled, 0, nullptr, nullptr), 0);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(untitled.IsEmpty());
    EXPECT_EQ(requests_.back().initialFolder, (root_ / "shows").string());
    EXPECT_EQ(CGetPutFile::LastOpenFolder(), (root_ / "shows").string());
}

TEST_F(GetPutFileTest, SaveStartsInTheSpecsFolderWithItsNameAndSetsExists)
{
    std::ofstream(root_ / "pictures" / "there.shw") << "x";
    CFileSp spec((root_ / "pictures" / "Trip.sas").string());
    uint8_t cancelled = 9, exists = 9;
    Reply(root_ / "pictures" / "there.shw");
    // The spec's folder and its name without the extension become the dialog's starting point, so
    // "Trip.sas" is offered as "Trip", and the default extension is passed separately. The chosen
    // file was written above, so exists becomes 1.
    ASSERT_EQ(CGetPutFile().PutFile(spec, cancelled, exists, "Save as:", "shw", nullptr), 0);
    const CFileDialogRequest &r = requests_.back();
    EXPECT_EQ(r.kind, CFileDialogRequest::Kind::Save);
    EXPECT_EQ(r.initialFolder, (root_ / "pictures").string());
    EXPECT_EQ(r.initialName, "Trip");
    EXPECT_TRUE(r.overwritePrompt);
    EXPECT_EQ(r.defaultExtension, "shw");
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(CGetPutFile::LastSaveFolder(), (root_ / "pictures").string());
    EXPECT_EQ(CGetPutFile::LastOpenFolder(), "");

    // Nothing has been written at this path, so exists has to go back from 1 to 0.
    Reply(root_ / "shows" / "new.shw");
    CFileSp fresh((root_ / "shows" / "x.shw").string());
    ASSERT_EQ(CGetPutFile().PutFile(fresh, cancelled, exists, nullptr, "shw", nullptr), 0);
    EXPECT_EQ(exists, 0);
    EXPECT_EQ(CGetPutFile::LastSaveFolder(), (root_ / "shows").string());
}

TEST_F(GetPutFileTest, UntitledSaveStartsInTheLastSaveFolderWithTheDefaultName)
{
    uint8_t cancelled = 0, exists = 0;
    CFileSp first((root_ / "pictures" / "x.shw").string());
    // This first save is here for its side effect: it leaves "pictures" as the last save folder
    // for the untitled show that follows.
    Reply(root_ / "pictures" / "x.shw");
    ASSERT_EQ(CGetPutFile().PutFile(first, cancelled, exists, nullptr, "shw", nullptr), 0);

    CFileSp untitled;
    ReplyCancel();
    ASSERT_EQ(CGetPutFile().PutFile(untitled, cancelled, exists, nullptr, "shw", nullptr), 0);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(requests_.back().initialFolder, (root_ / "pictures").string());
    EXPECT_EQ(requests_.back().initialName, CGetPutFile::DefaultSaveName());
    EXPECT_STRNE(CGetPutFile::DefaultSaveName(), "");
    // The cancelled dialog leaves the remembered folder as it was.
    EXPECT_EQ(CGetPutFile::LastSaveFolder(), (root_ / "pictures").string());
}

TEST_F(GetPutFileTest, AFailureIsReturnedAndChangesNothing)
{
    CFileSp spec("keep.shw");
    uint8_t cancelled = 9;
    // A code other than 0 and 24 is a failure. It goes back to the caller unchanged, cancelled is
    // written as 0, and the spec and the remembered folder keep their values.
    replies_.push_back({-36, "", ""});
    EXPECT_EQ(CGetPutFile().GetFile(spec, cancelled, 0, nullptr, nullptr), -36);
    EXPECT_EQ(cancelled, 0);
    EXPECT_STREQ(spec.Text(), "keep.shw");
    EXPECT_EQ(CGetPutFile::LastOpenFolder(), "");
}

TEST(FileDialogFilters, ParseAndMatchWithoutCase)
{
    // The second pair gives a bare extension, "wav", which becomes the pattern "*.wav".
    std::vector<CFileFilter> f = CFileDialog::ParseFilter(
        "Show Sequence (*.SHW *.SAS)\0*.shw;*.sas\0Sound Files (*.WAV)\0wav\0Show Page (*.SHP)\0*.shp\0\0");
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].name, "Show Sequence (*.SHW *.SAS)");
    EXPECT_EQ(f[1].patterns, std::vector<std::string>{"*.wav"});
    EXPECT_EQ(f[2].patterns, std::vector<std::string>{"*.shp"});
    EXPECT_TRUE(CFileDialog::ParseFilter(nullptr).empty());

    // A pattern must cover the whole name, so "*.shw" does not take "trip.shw.bak". A star may
    // stand for nothing, while a question mark needs one character: "a?c.*" takes "abc.x" but not
    // "ac.x".
    struct { const char *pattern, *name; bool match; } cases[] = {
        {"*.shw", "trip.shw", true}, {"*.shw", "TRIP.SHW", true}, {"*.SHW", "trip.Shw", true},
        {"*.shw", "trip.shw.bak", false}, {"*.shw", "trip.sh", false}, {"*", "", true},
        {"a?c.*", "abc.x", true}, {"a?c.*", "ac.x", false}, {"*.tar.*", "x.tar.gz", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CFileDialog::Matches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

} // namespace
