// Finding a moved file: favourite folders by leaf name, then the open dialog.
#include "Fixtures.h"

#include "kelvo/core/ResultCodes.h"
#include "os/CFileDialog.h"
#include "pixwell/CPixwell_Utilities_File.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using Util = CPixwell_Utilities_File;

namespace {

class FindFile : public ::testing::Test {
protected:
    // The favourites list is static and outlives each test, so it is cleared both here and in
    // TearDown. Removing the folder first gets rid of files left by an interrupted run, which a
    // search could otherwise find.
    void SetUp() override
    {
        root_ = fixtures::TempPath("findfile");
        fs::remove_all(root_);
        for (const char *d : {"/old", "/fav1", "/fav2", "/picked"}) fs::create_directories(root_ + d);
        Util::ClearListOfFavoriteFolders();
    }
    void TearDown() override
    {
        CFileDialog::SetResponder({});
        Util::ClearListOfFavoriteFolders();
        fs::remove_all(root_);
    }
    void Touch(const std::string &rel) { fixtures::WriteAll(root_ + rel, {'x'}); }
    std::string root_;
};

TEST_F(FindFile, SearchesFavouritesMostRecentFirstThenAsks)
{
    Touch("/fav1/a.jpg");
    Touch("/fav2/a.jpg");
    Util::AddFolderToListOfFavoriteFolders(CFileSp(root_ + "/fav1"));
    Util::AddFolderToListOfFavoriteFolders(CFileSp(root_ + "/fav2/a.jpg"));   // a file's folder counts
    // The trailing slash must not make this a second entry: the list goes from fav1, to fav2 and
    // fav1, to fav1 and fav2, still two long.
    Util::AddFolderToListOfFavoriteFolders(CFileSp(root_ + "/fav1/"));       // again: moves to the front
    ASSERT_EQ(Util::ListOfFavoriteFolders().size(), 2u);
    EXPECT_EQ(Util::ListOfFavoriteFolders().front(), root_ + "/fav1");

    // The leaf is taken from a Windows path, so backslashes must count as separators here too.
    // Both favourites hold an a.jpg, and the front one wins.
    CFileSp moved("C:\\Photos\\a.jpg");
    EXPECT_STREQ(Util::FileExists_IfNot_FindIt(moved).Text(), (root_ + "/fav1/a.jpg").c_str());

    int asked = 0;
    long answer = kNoErr;
    // The responder reads answer by reference, so the test can switch to a cancelled dialog later
    // without setting a new one.
    CFileDialog::SetResponder([&](const CFileDialogRequest &r) {
        ++asked;
        EXPECT_NE(r.title.find("\"b.jpg\""), std::string::npos);
        return CFileDialogResult{answer, root_ + "/picked/b2.jpg", root_ + "/picked"};
    });
    Touch("/picked/b2.jpg");
    CFileSp other(root_ + "/old/b.jpg");
    // No favourite holds b.jpg, so the dialog is asked. The chosen file may have another name, and
    // its folder goes to the front of the favourites.
    EXPECT_STREQ(Util::FileExists_IfNot_FindIt(other).Text(), (root_ + "/picked/b2.jpg").c_str());
    EXPECT_EQ(Util::ListOfFavoriteFolders().front(), root_ + "/picked");

    answer = kErrCancelled;
    // The folder picked before holds only b2.jpg, so the search fails again and the dialog is
    // asked a second time. Cancelling gives back the spec unchanged.
    EXPECT_STREQ(Util::FileExists_IfNot_FindIt(other).Text(), other.Text());
    EXPECT_EQ(Util::FileExists_IfNot_FindIt(other, 1, 0, 1).Text(), std::string(other.Text()));
    // The third lookup, with its explicit arguments, came back without a dialog, so the count
    // stays at 2.
    EXPECT_EQ(asked, 2);
}

TEST_F(FindFile, AnExistingFileIsKeptAndFolderLeavesAreNeverLookedFor)
{
    Touch("/old/here.jpg");
    CFileSp here(root_ + "/old/here.jpg");
    EXPECT_STREQ(Util::FileExists_IfNot_FindIt(here, 1, 0, 0).Text(), here.Text());

    Util::AddFolderToListOfFavoriteFolders(CFileSp(root_ + "/fav1"));
    // ".." in fav1 is the root itself, which exists: it must not be taken for the file.
    for (const char *stored : {"C:\\x\\..", "D:\\.", "E:\\"}) {
        CFileSp s(stored);
        EXPECT_STREQ(Util::FileExists_IfNot_FindIt(s, 1, 0, 0).Text(), stored);
    }
}

} // namespace
