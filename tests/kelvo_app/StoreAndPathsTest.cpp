// The persistent store behind PersAdd/PersAtom and application-relative paths.
#include "AppFixture.h"

#include "kelvo/core/CMemBlock.h"
#include "kelvo/io/CFileSp.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

// Checks that blocks put into the persistent store come back unchanged, and that
// application-relative texts become full paths. The fixture points the store at a file in a
// temporary folder named after the process id, so concurrent runs do not share one. The store path
// and the application folder are set through static calls and outlive a test, so TearDown clears
// both before it removes the folder and lets the base fixture finish.
class StoreAndPathsTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        dir = std::filesystem::temp_directory_path() / ("vorn_app_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        CAppl::SetPersistentPath((dir / "store.dat").string());
    }
    void TearDown() override {
        CAppl::SetPersistentPath("");
        CFileSp::SetApplicationFolder("");
        std::filesystem::remove_all(dir);
        AppFixture::TearDown();
    }
    std::filesystem::path dir;
};

TEST_F(StoreAndPathsTest, BlocksRoundTripAndMissingOnesGiveSix) {
    CMemBlock block(CMemPool::Data(), 352);
    // The cast wraps modulo 256, for example 37 * 7 = 259 is stored as 3, so neighbouring bytes
    // differ and a shifted copy would be noticed.
    for (size_t i = 0; i < block.Size(); ++i) block.Data()[i] = uint8_t(i * 7);
    ASSERT_EQ(CAppl::PersAdd("in room", "CStack", &block), 0);
    ASSERT_EQ(CAppl::PersAdd(nullptr, "sort room", "CStack", &block), 0);

    CMemBlock *out = nullptr;
    ASSERT_EQ(CAppl::PersAtom("in room", "CStack", out), 0);
    // The caller owns the block PersAtom hands out; the holder deletes it even if a later ASSERT
    // leaves the test.
    std::unique_ptr<CMemBlock> held(out);
    ASSERT_EQ(out->Size(), block.Size());
    EXPECT_EQ(std::memcmp(out->Data(), block.Data(), block.Size()), 0);

    // The pointer starts as a non-null dummy to prove that a failed lookup clears it.
    CMemBlock *none = reinterpret_cast<CMemBlock *>(1);
    EXPECT_EQ(CAppl::PersAtom(nullptr, "out room", "CStack", none), 6);
    EXPECT_EQ(none, nullptr);

    std::string path;
    ASSERT_EQ(CAppl::ResolvePersEnv_(path), 0);
    EXPECT_EQ(path, (dir / "store.dat").string());
    EXPECT_EQ(CAppl::EnvLocDirectory(), dir.string());
    EXPECT_FALSE(CAppl::EnvLocVolume().empty());
    std::remove(path.c_str());   // what Shift at start does
    // With the file gone, a block that was found earlier gives 6 too. Overwriting out loses
    // nothing, as held owns the first block.
    EXPECT_EQ(CAppl::PersAtom("in room", "CStack", out), 6);
}

TEST_F(StoreAndPathsTest, ApplicationRelativeTextsResolveUnderTheProgramFolder) {
    CFileSp::SetApplicationFolder("/opt/vorn");
    // Backslash and bar both act as folder separators, a leading one does not make the text
    // absolute, and a trailing one is kept as a slash.
    const struct { const char *text, *want; } cases[] = {
        {"", "/opt/vorn"},
        {"images", "/opt/vorn/images"},
        {"ornaos\\trans", "/opt/vorn/ornaos/trans"},
        {"|ornaos|fav0.shp", "/opt/vorn/ornaos/fav0.shp"},
        {"|ornaos|data|", "/opt/vorn/ornaos/data/"},
        {"\\help.jpg", "/opt/vorn/help.jpg"},
        {"ornaos/data/prompt.dat", "/opt/vorn/ornaos/data/prompt.dat"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::string path;
        EXPECT_EQ(CPlatform::ResolveApplRelative(c.text, path), 0);
        EXPECT_EQ(path, c.want);
        CFileSp spec;
        EXPECT_EQ(CPlatform::ResolveApplRelative(c.text, spec), 0);
        EXPECT_STREQ(spec.Text(), c.want);
    }
    std::string path;
    // A text with a drive letter is not application-relative and must give an error.
    EXPECT_NE(CPlatform::ResolveApplRelative("C:\\Windows\\x.dll", path), 0);
}

TEST_F(StoreAndPathsTest, DesktopComesFromTheBackEnd) {
    EXPECT_EQ(CPlatform::KelvoDesktop(), CiRect(0, 0, 600, 800));
    EXPECT_TRUE(CPlatform::IsFrontProcess());
    EXPECT_FALSE(CPlatform::Minimized());
    EXPECT_NE(CPlatform::AppInstance(), nullptr);
}
