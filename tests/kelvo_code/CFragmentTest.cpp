// Plug-in libraries load by path, title or application-relative name, refuse bad files, and unload.
#include "kelvo/code/CFragment.h"
#include "kelvo/io/CFileSp.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>

namespace {
// Loads a small shared library through CFragment and checks its result codes, entry lookup and
// unloading. The constructor reports through its code argument, and GetProcedure then looks up
// entries by name. Names given to the constructor go through title and folder mapping, whereas
// LoadFile takes a path literally.
const std::string kTiny = VORN_BUILD_DIR "/tests/fragments/tiny.so";
}

class CFragmentTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Titles and the application folder are set through static calls, so they would carry over
        // into the next test.
        CFragment::ClearTitles();
        CFileSp::SetApplicationFolder("");
    }
};

TEST_F(CFragmentTest, LoadsFindsEntriesAndUnloads) {
    {
        long code = -1;
        CFragment f(code, kTiny.c_str(), "");
        ASSERT_EQ(code, 0) << f.ErrorText();
        EXPECT_TRUE(f.IsValid());
        int (*answer)() = nullptr;
        ASSERT_EQ(f.GetProcedure("Answer_", answer), 0);
        EXPECT_EQ(answer(), 42);
        void *missing = reinterpret_cast<void *>(1);
        // A loaded library without the entry gives 14, and the dummy pointer is cleared; 15 is the
        // answer when no library was loaded.
        EXPECT_EQ(f.GetProcedure("Constructor_", missing), 14);
        EXPECT_EQ(missing, nullptr);
        // RTLD_NOLOAD returns a handle only if the library is already in the process, so the probe
        // does not load it itself.
        void *probe = dlopen(kTiny.c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(probe, nullptr);
        if (probe) dlclose(probe);   // the probe holds a reference of its own
    }
    // A null handle shows that the destructor of f dropped the last reference; an unclosed probe
    // would make this fail.
    EXPECT_EQ(dlopen(kTiny.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(CFragmentTest, NamesResolveByTitleApplicationFolderAndDllSuffix) {
    CFileSp::SetApplicationFolder(VORN_BUILD_DIR "/tests");
    CFragment::MapTitle("Ripple", kTiny);
    // The first three names lead to fragments/tiny.so under the application folder, with the
    // suffix added or .dll replaced where needed. The last two match the mapped title, even behind
    // a folder.
    const char *names[] = {"fragments\\tiny", "|fragments|tiny.so", "fragments\\tiny.dll", "Ripple",
                           "ornaos\\trans\\Ripple"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        long code = -1;
        CFragment f(code, name, "");
        EXPECT_EQ(code, 0) << f.ErrorText();
        const char *(*list)() = nullptr;
        EXPECT_EQ(f.GetProcedure("TransList_", list), 0);
        if (list) {
            EXPECT_STREQ(list(), "Cut;Dissolve");
        }
    }
}

TEST_F(CFragmentTest, RefusesMissingAndDamagedLibraries) {
    long code = 0;
    CFragment missing(code, "/nonexistent/none.so", "");
    EXPECT_EQ(code, -43);
    EXPECT_FALSE(missing.IsValid());
    void *entry = nullptr;
    EXPECT_EQ(missing.GetProcedure("Answer_", entry), 15);

    std::string bad = testing::TempDir() + "damaged.so";
    std::ofstream(bad) << "not a library";
    CFragment damaged(code, bad.c_str(), "");
    // A file that exists but cannot be loaded gives 2, as opposed to -43 for one that is not
    // there.
    EXPECT_EQ(code, 2);
    EXPECT_FALSE(damaged.IsValid());
    EXPECT_FALSE(damaged.ErrorText().empty());
    std::filesystem::remove(bad);
}

TEST_F(CFragmentTest, LoadFileTakesThePathAsAWalkFoundIt) {
    // Backslashes and bars are plain name characters here, where a mapped name would read them as folders.
    const std::string dir = testing::TempDir() + "vorn-loadfile";
    std::filesystem::create_directories(dir);
    const std::string odd = dir + "/odd\\name|x.so", damaged = dir + "/damaged.so";
    std::filesystem::copy_file(kTiny, odd, std::filesystem::copy_options::overwrite_existing);
    std::ofstream(damaged) << "not a library";
    struct { std::string path; long code; } cases[] = {{odd, 0}, {dir + "/none.so", -43}, {damaged, 2}, {"", -43}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        long code = -1;
        std::unique_ptr<CFragment> f = CFragment::LoadFile(code, c.path);
        // LoadFile returns an object on failure too, so callers must look at the code or IsValid,
        // not at the pointer.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(code, c.code) << f->ErrorText();
        EXPECT_EQ(f->IsValid(), c.code == 0);
        int (*answer)() = nullptr;
        EXPECT_EQ(f->GetProcedure("Answer_", answer), c.code == 0 ? 0 : 15);
        if (answer) {
            EXPECT_EQ(answer(), 42);
        }
    }
    long mapped = -1;
    // The same existing file fails when given as a mapped name, because its backslash and bar are
    // read as folder separators and lead to a path that does not exist.
    CFragment viaName(mapped, odd.c_str(), "");
    EXPECT_EQ(mapped, -43);
    std::filesystem::remove_all(dir);
}
