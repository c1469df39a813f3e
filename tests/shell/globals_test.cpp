// The program-wide objects and the open show file holder.
#include "engine/common/GlobalObjects.h"

#include "engine/common/CSavedFile.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CElement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(Globals, AccessorsGiveWhatWasStoredAndNullOtherwise)
{
    // These checks rely on nothing in this test process having stored the objects before.
    EXPECT_EQ(GetFontScanner(), nullptr);
    EXPECT_EQ(GetImTransMgr(), nullptr);
    EXPECT_EQ(GetAnimMgr(), nullptr);
    CElement border("top border");
    SetTopBorder(&border);
    EXPECT_EQ(GetTopBorder(), &border);
    // border lives on the stack, so the global pointer has to be cleared before the test returns.
    SetTopBorder(nullptr);
    EXPECT_EQ(GetTopBorder(), nullptr);
}

TEST(Globals, OpenShowFileIsReplacedAsAWhole)
{
    fs::path dir = fs::temp_directory_path() / ("vorn_globals_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    EXPECT_EQ(GetSavedFile(), nullptr);

    // The file doesn't exist yet; opening it this way creates it.
    ASSERT_EQ(OpenSavedFile(CFileSp((dir / "Trip.sas").string()), "QELT", "Osas"), kNoErr);
    CSavedFile *first = GetSavedFile();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Usable());
    EXPECT_TRUE(fs::exists(dir / "Trip.sas"));

    // A file that cannot be opened still serves to resolve references through its media folder.
    ASSERT_EQ(OpenSavedFileSpec(CFileSp((dir / "Missing.shw").string())), kNoErr);
    // Opening the second file replaced the first holder, so first must not be used from here on.
    // The media folder's name drops the extension: "Missing.shw" gives "MissingMedia".
    CSavedFile *second = GetSavedFile();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->IsOpen());
    EXPECT_TRUE(second->Usable());
    EXPECT_EQ(second->MediaFolder(), (dir / "MissingMedia").string());

    CloseSavedFile();
    EXPECT_EQ(GetSavedFile(), nullptr);
    // Closing again with nothing open must be allowed.
    CloseSavedFile();
    fs::remove_all(dir);
}
