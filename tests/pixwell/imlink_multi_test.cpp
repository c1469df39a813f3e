// The multi-select open form of the image links: one link per chosen picture, in the order chosen.
#include "Fixtures.h"

#include "kelvo/core/ResultCodes.h"
#include "os/CFileDialog.h"
#include "pixwell/CImLink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class ImLinkMulti : public ::testing::Test {
protected:
    // The folder carries the test's name, so tests running side by side do not share files. Loaded
    // in SetUp are two JPEGs, one of them grey, and a PNG, so that both readers are involved.
    void SetUp() override
    {
        dir_ = fixtures::TempPath("imlink_multi_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir_);
        fixtures::WriteJpeg(dir_ + "/c.jpg", fixtures::Pattern(20, 10, 1), 3, 90, false);
        fixtures::WritePng(dir_ + "/a.png", fixtures::Pattern(12, 8, 2), 2);
        fixtures::WriteJpeg(dir_ + "/b.jpg", fixtures::Pattern(8, 8, 3), 1, 90, false);
    }
    void TearDown() override
    {
        CFileDialog::SetMultiResponder({});
        CFileDialog::SetResponder({});
        // The environment belongs to the whole process, so replies left here would answer dialogs
        // in later tests.
        unsetenv("VORN_DIALOG_REPLIES");
        // The table holds plain pointers, so each link is deleted before its entry is removed;
        // afterwards the pointers would be lost.
        for (size_t i = 0; i < table_.Count(); ++i) delete table_[i];
        table_.RemoveRange(0, table_.Count());
        fs::remove_all(dir_);
    }
    // Lists the linked paths in table order, so one comparison checks both which files were linked
    // and their order.
    std::vector<std::string> Linked() const
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < table_.Count(); ++i) out.push_back(table_[i]->FileSpec().Text());
        return out;
    }

    CSpoolDynTable<CImLink *> table_{CSdtCreation<CImLink *>(nullptr, sizeof(CImLink *), 4, 4, 1.0f)};
    std::string dir_;
};

TEST_F(ImLinkMulti, GivesOneLinkPerChosenPictureInOrderAndCancelGives24)
{
    // The order c, a, b is not alphabetical, so a table sorted by name would fail the comparison.
    const std::vector<std::string> chosen = {dir_ + "/c.jpg", dir_ + "/a.png", dir_ + "/b.jpg"};
    long answer = kNoErr;
    CFileDialog::SetMultiResponder([&](const CFileDialogRequest &r) {
        EXPECT_EQ(r.kind, CFileDialogRequest::Kind::Open);
        EXPECT_TRUE(r.multiple);
        // The result depends on answer at the time of the call, so the same responder later plays
        // the cancelled dialog, with no files.
        return CFileDialogChoices{answer, answer == kNoErr ? chosen : std::vector<std::string>{}, dir_};
    });
    ASSERT_EQ(CImLink::Acquire(&table_, 0, 1, nullptr), kNoErr);
    EXPECT_EQ(Linked(), chosen);
    for (size_t i = 0; i < table_.Count(); ++i) EXPECT_TRUE(table_[i]->IsValid());

    answer = kErrCancelled;
    EXPECT_EQ(CImLink::Acquire(&table_, 0, 1, nullptr), kErrCancelled);
    // A cancelled dialog adds nothing and leaves the links from the first call in place.
    EXPECT_EQ(table_.Count(), chosen.size());
}

TEST_F(ImLinkMulti, ScriptedRepliesNameSeveralFilesWithBars)
{
    // A bar joins the files of one reply and a semicolon ends the reply. The first Acquire
    // therefore gets b.jpg and c.jpg, and the second gets the cancel.
    const std::string replies = dir_ + "/b.jpg|" + dir_ + "/c.jpg;cancel";
    setenv("VORN_DIALOG_REPLIES", replies.c_str(), 1);
    ASSERT_EQ(CImLink::Acquire(&table_, 0, 1, nullptr), kNoErr);
    // Again the order is that of the reply, with b.jpg first.
    EXPECT_EQ(Linked(), (std::vector<std::string>{dir_ + "/b.jpg", dir_ + "/c.jpg"}));
    EXPECT_EQ(CImLink::Acquire(&table_, 0, 1, nullptr), kErrCancelled);
    EXPECT_EQ(table_.Count(), 2u);
}

} // namespace
