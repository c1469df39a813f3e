// Plug-in libraries load by path, title or application-relative name, refuse bad files, and unload.
#include "kelvo/code/CFragment.h"
#include "kelvo/io/CFileSp.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>

namespace {
const std::string kTiny = VORN_BUILD_DIR "/tests/fragments/tiny.so";
}

class CFragmentTest : public ::testing::Test {
protected:
    void TearDown() override {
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
        EXPECT_EQ(f.GetProcedure("Constructor_", missing), 14);
        EXPECT_EQ(missing, nullptr);
        void *probe = dlopen(kTiny.c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(probe, nullptr);
        if (probe) dlclose(probe);   // the probe holds a reference of its own
    }
    EXPECT_EQ(dlopen(kTiny.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(CFragmentTest, NamesResolveByTitleApplicationFolderAndDllSuffix) {
    CFileSp::SetApplicationFolder(VORN_BUILD_DIR "/tests");
    CFragment::MapTitle("Ripple", kTiny);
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
    EXPECT_EQ(code, 2);
    EXPECT_FALSE(damaged.IsValid());
    EXPECT_FALSE(damaged.ErrorText().empty());
    std::filesystem::remove(bad);
}
