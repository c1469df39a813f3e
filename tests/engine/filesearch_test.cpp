// Listing a folder's files by extension and base name into a spooled table of file specs.
#include "engine/studio/CFileSearch.h"
#include "engine/studio/CTabCell.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/ResultCodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        dir_ = fs::temp_directory_path() / ("vorn_fsearch_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        fs::permissions(dir_ / "ro.wav", fs::perms::owner_all, fs::perm_options::add, ignore_);
        fs::remove_all(dir_);
        KelvoSysTerminate_(0);
    }
    void Touch(const std::string &name) { std::ofstream(dir_ / name) << "x"; }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        CHolder hold(&results_);
        for (size_t i = 0; i < results_.Count(); ++i) names.push_back(CFileSp::LeafOf(results_[i].path));
        return names;
    }

    fs::path dir_;
    std::error_code ignore_;
    CSpoolDynTable<CFileSp> results_{CAppl::SpoolEnv(), 4, 4, 1.0f};
};

TEST_F(FileSearch, TakesOnlyFilesWhoseLastFourCharactersAreAWantedExtension)
{
    for (const char *name : {"a.wav", "b.WAV", "c.wave", "d.wa", "e", "x.y.wav", ".wav", "g.wav.txt"}) Touch(name);
    fs::create_directories(dir_ / "f.wav");   // a folder named like a sound
    fs::create_directories(dir_ / "ro.wav");
    fs::permissions(dir_ / "ro.wav", fs::perms::owner_write, fs::perm_options::remove);   // read-only folder
    fs::create_directories(dir_ / "sub");
    std::ofstream(dir_ / "sub" / "inner.wav") << "x";
    CFileSp before("kept.wav");
    {
        CHolder hold(&results_);
        results_.Append(before);
    }
    CFileSearch search(&results_, ".wav");
    ASSERT_TRUE(search.IsValid());
    EXPECT_EQ(search.Search(CFileSp(dir_.string()), nullptr), 0);
    EXPECT_EQ(err_, 0);
    // Sorted by name after what the table held.
    EXPECT_EQ(Names(), (std::vector<std::string>{"kept.wav", ".wav", "a.wav", "b.WAV", "x.y.wav"}));
    CHolder hold(&results_);
    EXPECT_EQ(std::string(results_[2].path), (dir_ / "a.wav").string());
    EXPECT_EQ(results_[2].volume, 0);
}

TEST_F(FileSearch, AWantedNameMatchesTheBaseNameWithoutCase)
{
    for (const char *name : {"BELL.WAV", "bell.wav", "bells.wav", "bell.aif", "Bell.x.wav", "bel.wav"}) Touch(name);
    CFileSearch search(&results_, ".wav");
    EXPECT_EQ(search.AddExtension(".AIF"), 0);
    EXPECT_EQ(search.Search(CFileSp(dir_.string()), "Bell.wav"), 0);
    // Cut at the first dot on both sides, so "Bell.x.wav" has the base name BELL as well.
    EXPECT_EQ(Names(), (std::vector<std::string>{"BELL.WAV", "Bell.x.wav", "bell.aif", "bell.wav"}));
}

TEST_F(FileSearch, ExtensionCodesUseTheFirstFourCharactersUpperCased)
{
    CFileSearch search(&results_, ".wav");
    EXPECT_EQ(CFileSearch::ExtensionCode(".wav"), CFileSearch::ExtensionCode(".WaV"));
    EXPECT_EQ(CFileSearch::ExtensionCode(".wave"), CFileSearch::ExtensionCode(".WAV"));
    EXPECT_TRUE(search.HasExtension(".WAV"));
    EXPECT_TRUE(search.HasExtension(".wavefile"));
    EXPECT_FALSE(search.HasExtension("WAVE"));
    EXPECT_FALSE(search.HasExtension(".wa"));
}

TEST_F(FileSearch, FailuresAndCancel)
{
    Touch("a.wav");
    // A path a sound record could not keep is left out; the rest of the folder is still listed.
    fs::path deep = dir_ / std::string(200, 'd');
    fs::create_directories(deep);
    std::ofstream(deep / (std::string(60, 'n') + ".wav")) << "x";
    std::ofstream(deep / "s.wav") << "x";
    CFileSearch search(&results_, ".wav");
    EXPECT_EQ(search.Search(CFileSp(deep.string()), nullptr), 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"s.wav"});

    EXPECT_EQ(search.Search(CFileSp((dir_ / "missing").string()), nullptr), 6);
    EXPECT_EQ(err_, 6);
    EXPECT_EQ(search.Search(CFileSp((dir_ / "a.wav").string()), nullptr), 6);   // a file is not a folder
    EXPECT_EQ(Names().size(), 1u);

    COffscreenBackend::Running()->SetKeyHeld(27, true);   // Esc held: nothing listed, no error
    EXPECT_EQ(search.Search(CFileSp(dir_.string()), nullptr), 0);
    COffscreenBackend::Running()->SetKeyHeld(27, false);
    EXPECT_EQ(Names().size(), 1u);

    CFileSearch nowhere(nullptr, ".wav");   // a results table that cannot be held
    EXPECT_EQ(nowhere.Search(CFileSp(dir_.string()), nullptr), 9);
}

// The storage procedures of the extension table and the cell table accept only their own element size.
TEST_F(FileSearch, StorageProceduresKeepTheirHeader)
{
    struct Case {
        CStorageProc proc;
        size_t elementSize;
    };
    for (const Case &c : {Case{ExtensionTableStorage, sizeof(int32_t)}, Case{TabCellTableStorage, sizeof(CTabCell *)}}) {
        CSpoolTable table(CAppl::SpoolEnv(), c.elementSize, 4, 4, 1.0f, nullptr, 0x3fffffff, c.proc);
        uint32_t bytes = 0;
        EXPECT_EQ(table.Storage(kStorageHeaderSize, &bytes), 1);
        EXPECT_EQ(bytes, 32u);
        uint8_t header[32] = {};
        EXPECT_EQ(table.Storage(kStorageSave, header), 1);
        EXPECT_EQ(ReadBE32(header), c.elementSize);
        EXPECT_EQ(ReadBE32(header + 4), 4u);
        WriteBE32(header + 4, 10);
        EXPECT_EQ(table.Storage(kStorageRestore, header), 1);
        EXPECT_EQ(table.Capacity(), 10u);
        WriteBE32(header, uint32_t(c.elementSize + 1));
        EXPECT_EQ(table.Storage(kStorageRestore, header), 0);
        EXPECT_EQ(table.Status(), 16);
    }
}

} // namespace
