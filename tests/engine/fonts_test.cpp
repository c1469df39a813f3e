// Text styles (the stored record, reading, font resolution) and the font scanner.
#include "engine/common/CFontScanner.h"
#include "engine/common/GlobalObjects.h"
#include "engine/common/CStack.h"
#include "engine/common/CTextInfo.h"
#include "engine/common/EngineMessages.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/ResultCodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Supplies the two fragments that the replacement message is built from; the old and new face
// names are put after them, as the missing-face test checks.
std::string Strings(long n, const char *)
{
    if (n == 138) return "The font";
    if (n == 139) return "is missing and was replaced by";
    return "";
}

// Gives the fields values that are easy to tell apart in the record. The extra integer must not be
// 0, since reading turns that into 128, and the negative shadow offset checks that the sign
// survives.
CTextInfo SampleStyle()
{
    CTextInfo s;
    s.SetFaceName("DejaVu Sans");
    s.bold = 1;
    s.italic = 1;
    s.size = 36;
    s.colour = 0x00123456;
    s.extraInt = 300;
    s.alignment = 2;
    s.letterSpacing = 1.25f;
    s.lineSpacing = 1.5f;
    s.extraFloat = 1.0f;
    s.shadowOffsetX = 3;
    s.shadowOffsetY = -2;
    s.shadowSoftness = 4;
    s.shadowOpacity = 0.5f;
    return s;
}

std::vector<uint8_t> RecordOf(const CTextInfo &s)
{
    CStack stack;
    // EXPECT is needed here because a fatal ASSERT returns without a value, which does not compile
    // in a function that returns one.
    EXPECT_EQ(s.Write(stack), kNoErr);
    return std::vector<uint8_t>(stack.Image(), stack.Image() + stack.Size());
}

// Puts the raw bytes on a fresh stack so that a test can damage them first. A nonzero resolve also
// makes the read look the face up in the installed scanner.
long ReadRecord(const std::vector<uint8_t> &r, CTextInfo &into, uint8_t resolve)
{
    CStack stack;
    stack.Push(r.data(), r.size());
    return into.Read(stack, resolve);
}

// One scan serves the whole suite, so a test that needs a different table must use a scanner of
// its own and undo what it changes on this one.
class FontsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scanner = new CFontScanner();
        ASSERT_EQ(scanner->ScanFonts(), kNoErr);
    }
    static void TearDownTestSuite()
    {
        delete scanner;
        scanner = nullptr;
    }
    void SetUp() override
    {
        SetFontScanner(scanner);
        EngineMessages::SetTextProc(Strings);
        CAppl::ClearSaid();
    }
    void TearDown() override
    {
        // Clears the global pointer after each test, so it does not outlive the scanner it names,
        // be that a test's local one or the suite's.
        SetFontScanner(nullptr);
        EngineMessages::SetTextProc(nullptr);
    }
    static CFontScanner *scanner;
};
CFontScanner *FontsTest::scanner = nullptr;

} // namespace

TEST_F(FontsTest, StyleRecordLayout)
{
    // The record is a 256-byte face name, four style bytes, eleven big-endian words from 260 to
    // 303, and 64 zero bytes: 368 in all. Floats are stored as their IEEE bit patterns and -2 as
    // two's complement.
    const std::vector<uint8_t> r = RecordOf(SampleStyle());
    ASSERT_EQ(r.size(), 368u);
    EXPECT_STREQ(reinterpret_cast<const char *>(r.data()), "DejaVu Sans");
    EXPECT_EQ(r[256], 1);
    EXPECT_EQ(r[257], 0);
    EXPECT_EQ(r[258], 1);
    EXPECT_EQ(r[259], 0);
    EXPECT_EQ(ReadBE32(&r[260]), 36u);
    EXPECT_EQ(ReadBE32(&r[264]), 0x00123456u);
    EXPECT_EQ(ReadBE32(&r[268]), 300u);
    EXPECT_EQ(ReadBE32(&r[272]), 2u);
    EXPECT_EQ(ReadBE32(&r[276]), 0x3FA00000u);   // 1.25
    EXPECT_EQ(ReadBE32(&r[280]), 0x3FC00000u);   // 1.5
    EXPECT_EQ(ReadBE32(&r[284]), 0x3F800000u);
    EXPECT_EQ(ReadBE32(&r[288]), 3u);
    EXPECT_EQ(ReadBE32(&r[292]), 0xFFFFFFFEu);
    EXPECT_EQ(ReadBE32(&r[296]), 4u);
    EXPECT_EQ(ReadBE32(&r[300]), 0x3F000000u);
    for (size_t i = 304; i < 368; ++i) EXPECT_EQ(r[i], 0) << i;

    CTextInfo back;
    ASSERT_EQ(ReadRecord(r, back, 0), kNoErr);
    // Writing the style again and comparing bytes covers the stored fields at once, without naming
    // them.
    EXPECT_EQ(RecordOf(back), r);
    EXPECT_EQ(back.fontIndex, 0);   // not stored: found again only when asked
}

TEST_F(FontsTest, ReadingChecksStyleBytesAndDefaultsTheExtraInteger)
{
    std::vector<uint8_t> r = RecordOf(SampleStyle());
    WriteBE32(&r[268], 0);
    CTextInfo s;
    ASSERT_EQ(ReadRecord(r, s, 0), kNoErr);
    EXPECT_EQ(s.extraInt, 128);
    for (size_t at : {256u, 257u, 258u, 259u}) {
        std::vector<uint8_t> bad = RecordOf(SampleStyle());
        // A style byte may only be 0 or 1. A bad one makes the read report an error without
        // stopping it, so the caller still gets the fields that follow.
        bad[at] = 2;
        CTextInfo t;
        EXPECT_EQ(ReadRecord(bad, t, 0), kErrBadData) << at;
        EXPECT_EQ(t.size, 36);   // values are set all the same
    }
    // An unterminated face name from a damaged file is cut inside its field.
    std::vector<uint8_t> long_ = RecordOf(SampleStyle());
    std::memset(long_.data(), 'x', 256);
    CTextInfo u;
    ASSERT_EQ(ReadRecord(long_, u, 0), kNoErr);
    // The name fills its 256-byte field with no terminator, so the last byte is given up for one.
    EXPECT_EQ(std::strlen(u.faceName), 255u);
    CTextInfo v;
    CStack shortStack;
    // Only 100 of the 368 bytes are there, so the read must fail.
    shortStack.Push(r.data(), 100);
    EXPECT_NE(v.Read(shortStack, 0), kNoErr);
}

TEST_F(FontsTest, ScannerListsInstalledFacesExactly)
{
    ASSERT_GT(scanner->Count(), 0u);
    const long sans = scanner->FindFace("DejaVu Sans");
    ASSERT_GE(sans, 0);
    EXPECT_EQ(scanner->FindFace("dejavu sans"), -1);
    EXPECT_EQ(scanner->FindFace("No Such Face"), -1);
    ASSERT_NE(scanner->FaceFor(sans, true, false), nullptr);
    // An index equal to the count is just past the last entry and gives null.
    EXPECT_EQ(scanner->FaceFor(long(scanner->Count()), false, false), nullptr);

    CTextInfo s = SampleStyle();
    // The index is not in the record, so 99 can only come from the object being read into.
    // Resolving moves it to prevFontIndex before the index that was found takes its place.
    s.fontIndex = 99;
    ASSERT_EQ(ReadRecord(RecordOf(s), s, 1), kNoErr);
    EXPECT_EQ(s.fontIndex, sans);
    EXPECT_EQ(s.prevFontIndex, 99);
    EXPECT_STREQ(s.faceName, "DejaVu Sans");
    EXPECT_TRUE(CAppl::Said().empty());

    CFontScanner none;
    EXPECT_EQ(none.FindFace("DejaVu Sans"), -1);
}

TEST_F(FontsTest, MissingFaceIsReplacedAndTheUserTold)
{
    // Arial present, Helvetica not: the Arial entry is taken. The record is added to this test's own table.
    CFontScanner local;
    ASSERT_EQ(local.ScanFonts(), kNoErr);
    tagLOGFONTA arial;
    std::strcpy(arial.faceName, "Arial");
    {
        // The table is held only while the entry is added; the block releases it before the count
        // is taken. The new entry is the last one, hence count less 1.
        CHolder hold(local.Table());
        ASSERT_TRUE(local.Table()->Append(arial));
    }
    const long arialIndex = long(local.Count()) - 1;
    SetFontScanner(&local);

    CTextInfo s = SampleStyle();
    s.SetFaceName("helvetica");   // letter case counts: not found
    ASSERT_EQ(ReadRecord(RecordOf(s), s, 1), kNoErr);
    EXPECT_EQ(s.fontIndex, arialIndex);
    EXPECT_STREQ(s.faceName, "Arial");
    ASSERT_FALSE(CAppl::Said().empty());
    EXPECT_EQ(CAppl::Said().back().second, "The font helvetica is missing and was replaced by Arial");
    // The second half needs the suite's table again, without the entry added above.
    SetFontScanner(scanner);

    // Without Helvetica or Arial, the metric twin of Arial stands in, else entry 0.
    CTextInfo t = SampleStyle();
    t.SetFaceName("Gone Face");
    ASSERT_EQ(t.ResolveMissingFont(), kNoErr);
    const long twin = scanner->FindFace("Liberation Sans");
    EXPECT_EQ(t.fontIndex, twin >= 0 ? twin : scanner->FindFace("DejaVu Sans"));
}

TEST_F(FontsTest, NoFontsGivesAnEmptyTableAndNoFailure)
{
    // The process id in the name keeps parallel runs apart.
    auto dir = std::filesystem::temp_directory_path() / ("vorn_p11_nofonts_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (dir / "none").string()
                                      << "</dir><cachedir>" << (dir / "cache").string() << "</cachedir></fontconfig>\n";
    const char *old = std::getenv("FONTCONFIG_FILE");
    // The value is copied because a later setenv may invalidate the pointer from getenv. After
    // that the old pointer only tells whether the variable was set at all.
    const std::string saved = old ? old : "";
    // Must come before the scanner is made and scans, so that fontconfig reads this file, whose
    // only font folder does not exist.
    setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);

    CFontScanner empty;
    EXPECT_EQ(empty.ScanFonts(), kNoErr);
    EXPECT_TRUE(empty.IsValid());
    EXPECT_EQ(empty.Count(), 0u);
    EXPECT_EQ(empty.FindFace("DejaVu Sans"), -1);
    SetFontScanner(&empty);
    CTextInfo s = SampleStyle();
    s.fontIndex = 4;
    // With no entry to fall back on, the index and the name stay as they were. The read below
    // still succeeds, so a style can be loaded on a machine without fonts.
    EXPECT_EQ(s.ResolveMissingFont(), kErrNothing);
    EXPECT_EQ(s.fontIndex, 4);
    EXPECT_STREQ(s.faceName, "DejaVu Sans");
    EXPECT_EQ(ReadRecord(RecordOf(s), s, 1), kNoErr);

    if (old) setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else unsetenv("FONTCONFIG_FILE");
    std::filesystem::remove_all(dir);
}

TEST_F(FontsTest, TableStorageRefusesForeignHeaders)
{
    CSpoolDynTable<tagLOGFONTA> *table = scanner->Table();
    uint8_t header[32] = {};
    table->Storage(kStorageSave, header);
    // The first word is the size of one element and the word at 12 is the element count.
    EXPECT_EQ(ReadBE32(header), 60u);
    EXPECT_EQ(ReadBE32(header + 12), uint32_t(scanner->Count()));
    uint8_t bad[32];
    std::memcpy(bad, header, 32);
    // A different element size marks the header as another table's, so the restore is refused and
    // the entries are kept.
    WriteBE32(bad, 56);
    const size_t count = table->Count();
    table->Storage(kStorageRestore, bad);
    EXPECT_EQ(table->Count(), count);
    EXPECT_EQ(table->Status(), kErrEmpty);
    // The error status stays on the table, which the whole suite shares, so it is cleared for the
    // tests that follow.
    table->SetStatus(0);
}
