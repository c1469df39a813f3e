#include "shell/CDropImport.h"
#include "shell/PendingServices.h"

#include <gtest/gtest.h>

namespace {

class DropImport : public ::testing::Test {
protected:
    void SetUp() override { PendingServices::Reset(); }
    void TearDown() override { PendingServices::Reset(); }
    int Calls(const char *name) { return PendingServices::Calls(name); }
    CDropImport drops_;
};

TEST_F(DropImport, AGroupCompletesWhateverBecameOfItsFiles)
{
    PendingServices::SetResult("LastDroppedGroupCount", 3);
    // The show cannot be opened: there is no sequence strip to open it into (9).
    EXPECT_EQ(drops_.OpenDroppedFile(CFileSp("/s/show.SHW"), 0, 0, 0), 0);
    PendingServices::SetResult("AcquireOne", -43);
    EXPECT_EQ(drops_.OpenDroppedFile(CFileSp("/s/a.jpg"), 0, 0, 0), 0);
    EXPECT_EQ(Calls("CreatePebblesForNewLinks"), 0);
    PendingServices::SetResult("AcquireOne", 0);
    // The last file finishes the group and reports its first failure.
    EXPECT_EQ(drops_.OpenDroppedFile(CFileSp("/s/b.jpg"), 0, 0, 0), 9);
    EXPECT_EQ(Calls("CreatePebblesForNewLinks"), 1);
    EXPECT_EQ(Calls("MarkImportStart"), 1);
    EXPECT_EQ(Calls("ClearLastDroppedGroup"), 1);
    EXPECT_EQ(drops_.FilesHandled(), 0);

    // The next drop starts from clean counters.
    PendingServices::SetResult("LastDroppedGroupCount", 0);
    PendingServices::SetResult("HoldLinkTable", 0);
    EXPECT_EQ(drops_.OpenDroppedFile(CFileSp("/s/c.jpg"), 0, 0, 0), 9);
    EXPECT_EQ(Calls("CreatePebblesForNewLinks"), 2);
}

TEST_F(DropImport, ScalingNeedsASelectionAndOnlyShrinks)
{
    struct { long side; int scaled; } cases[] = {{0, 0}, {100, 0}, {1000, 1}};
    int before = 0;
    for (const auto &c : cases) {
        PendingServices::SetResult("SelectionBounds", c.side);
        EXPECT_EQ(drops_.OpenDroppedFile(CFileSp("/s/a.png"), 0, 0, 0), 0);
        EXPECT_EQ(Calls("ScalePebbles") - before, c.scaled) << c.side;
        before = Calls("ScalePebbles");
    }
    EXPECT_EQ(Calls("RequestRoom"), 3);   // dropped files show the in room
}

TEST_F(DropImport, ShowFilesFromTheCommandLineWaitForADeferredOpen)
{
    EXPECT_TRUE(CDropImport::IsShowOrStandAloneFile(CFileSp("a.Sas")));
    EXPECT_FALSE(CDropImport::IsShowOrStandAloneFile(CFileSp("a.shw.jpg")));
    EXPECT_FALSE(CDropImport::IsShowOrStandAloneFile(CFileSp("my.shw/a")));
    EXPECT_EQ(drops_.OpenDroppedFile(CFileSp("/s/a.jpg"), 0, 0, CDropImport::kCommandLineTag), 0);
    EXPECT_EQ(Calls("RequestRoom"), 0);   // command-line files leave the room alone
}

} // namespace
