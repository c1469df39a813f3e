// The drag-and-drop receiver: groups of dropped and command-line files, delivered one by one.
#include "Fixtures.h"

#include "kelvo/core/KelvoEvents.h"
#include "kelvo/core/ResultCodes.h"
#include "pixwell/CDragNDrop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One call of the file callback, kept for checking after the group is done. countSeen is read
// during the call, since the receiver may clear the count later.
struct Delivery {
    std::string path;
    uint8_t folder;
    unsigned long tag;
    long countSeen;
};

class DragDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fixtures::TempPath("dragdrop");
        fs::create_directories(dir_ + "/folder");
        fixtures::WriteAll(dir_ + "/a.jpg", {'x'});
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Builds a receiver whose three callbacks log into this fixture. The file callback reads the
    // group's count through receiver_, so a test must point receiver_ at the returned object
    // before it handles any files.
    CDragNDrop Make(const std::vector<std::string> &commandLine)
    {
        return CDragNDrop(
            commandLine, nullptr,
            [this](long n, unsigned long) { events_.push_back("before " + std::to_string(n)); return kNoErr; },
            [this](const CFileSp &spec, uint8_t folder, long, unsigned long tag) {
                deliveries_.push_back({spec.Text(), folder, tag, receiver_->GetInfoForLastDroppedGroupOfFiles().fileCount});
                events_.push_back("file");
                // Only the file whose leaf is failOn_ fails, which lets a test place an error in
                // the middle of a group.
                return failOn_ == spec.LeafName() ? kErrFileNotFound : failAll_;
            },
            [this](long n, unsigned long) { events_.push_back("after " + std::to_string(n)); return kNoErr; });
    }

    std::string dir_;
    std::vector<Delivery> deliveries_;
    std::vector<std::string> events_;
    std::string failOn_;
    long failAll_ = kNoErr;
    CDragNDrop *receiver_ = nullptr;
};

TEST_F(DragDrop, DropMessageDeliversEveryFileOfTheGroupWithTagZero)
{
    CDragNDrop dnd = Make({});
    receiver_ = &dnd;
    // The folder that fails is second of three, and the third path does not exist. Both the
    // failure and the missing file have to leave the number of deliveries at 3.
    CDropData data{{dir_ + "/a.jpg", dir_ + "/folder", dir_ + "/missing.jpg"}, {5, 6}};
    CWindowsMessage message;
    message.message = kMsgDropFiles;
    message.drop = &data;
    failOn_ = "folder";
    // The error from the second file is the result of the whole call, though the file after it
    // succeeded.
    EXPECT_EQ(dnd.HandleDroppedFiles_From_WindowsMessage(message, 0), kErrFileNotFound);
    ASSERT_EQ(deliveries_.size(), 3u);   // the failure does not cut the group short
    EXPECT_EQ(deliveries_[0].folder, 0);
    EXPECT_EQ(deliveries_[1].folder, 1);
    for (const Delivery &d : deliveries_) {
        EXPECT_EQ(d.tag, 0u);
        EXPECT_EQ(d.countSeen, 3);
    }
    // The before and after callbacks each run once around the group, and both are given the full
    // count of 3.
    EXPECT_EQ(events_, (std::vector<std::string>{"before 3", "file", "file", "file", "after 3"}));
    EXPECT_EQ(dnd.GetInfoForLastDroppedGroupOfFiles().isGroup, 1);

    // The receiver may clear the count; other messages are not drops.
    dnd.GetInfoForLastDroppedGroupOfFiles().fileCount = 0;
    CWindowsMessage other;
    other.message = 0x400;
    EXPECT_EQ(dnd.HandleDroppedFiles_From_WindowsMessage(other, 0), kNoErr);
    EXPECT_EQ(deliveries_.size(), 3u);
}

TEST_F(DragDrop, CommandLineFilesComeAsOneGroupWithTheGivenTag)
{
    const std::string cwd = fs::current_path().string();
    // The receiver is built while dir_ is the current folder, and the old folder is restored
    // before any file is handled. So "a.jpg" resolves properly only if the constructor makes it
    // absolute; resolving it at delivery would look in the wrong place.
    fs::current_path(dir_);
    CDragNDrop dnd = Make({"a.jpg", "", dir_ + "/folder"});
    fs::current_path(cwd);
    receiver_ = &dnd;
    // The empty argument is dropped, leaving two of the three.
    ASSERT_EQ(dnd.CommandLineFiles().size(), 2u);
    // A null list stands for the command-line files kept by the constructor.
    EXPECT_EQ(dnd.HandleDroppedFiles_From_StringOfPathnames(nullptr, 0x53544159), kNoErr);
    ASSERT_EQ(deliveries_.size(), 2u);
    EXPECT_EQ(deliveries_[0].path, dir_ + "/a.jpg");   // relative to where the program started
    EXPECT_EQ(deliveries_[0].tag, 0x53544159u);
    EXPECT_EQ(deliveries_[1].folder, 1);
}

TEST_F(DragDrop, PathsTooLongForASpecAreLeftOutOfTheCount)
{
    CDragNDrop dnd = Make({});
    receiver_ = &dnd;
    // The first path is 11 bytes longer than kPathBytes, counting its slash, so no spec can hold
    // it.
    std::vector<std::string> paths = {"/" + std::string(CFileSp::kPathBytes + 10, 'x'), dir_ + "/a.jpg"};
    // The call reports the path it left out, but still delivers the good one.
    EXPECT_EQ(dnd.HandleDroppedFiles_From_StringOfPathnames(&paths, 0), kErrBadData);
    ASSERT_EQ(deliveries_.size(), 1u);
    EXPECT_EQ(deliveries_[0].countSeen, 1);
    // One file remained after the long path was dropped, so this no longer counts as a group.
    EXPECT_EQ(dnd.GetInfoForLastDroppedGroupOfFiles().isGroup, 0);
}

} // namespace
