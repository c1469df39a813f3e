/*
 * Checks the list of installed fonts and the drawing of text into one-bit bitmaps, using whatever
 * fonts the machine has. Installed() scans once and shares the list, and Sans() picks the face
 * that the raster tests load with MakeFont(), which must succeed before text is measured or drawn.
 * Since glyph shapes depend on the font, widths and ink are mostly compared with each other or
 * within a tolerance. Drawn text is judged by counting set bits and by finding the rows that hold
 * ink.
 */
#include "kelvo/core/ResultCodes.h"
#include "os/CFontList.h"
#include "os/CMonoBitmap.h"
#include "os/CTextRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using vornos::CFontFace;
using vornos::CFontList;
using vornos::CMonoBitmap;
using vornos::CTextRaster;

namespace {

// The static list lives until the program ends, so references into its faces stay valid between
// tests. The lambda uses EXPECT_EQ because gtest's ASSERT macros need a function that returns
// void.
const CFontList &Installed()
{
    static CFontList list = [] {
        CFontList l;
        EXPECT_EQ(l.Scan(), kNoErr);
        return l;
    }();
    return list;
}

// Falls back to the first installed face when DejaVu Sans is missing. That needs a list with at
// least one face, as front() on an empty vector is undefined.
const CFontFace &Sans(bool bold = false, bool italic = false)
{
    const CFontFace *f = Installed().FindFace("DejaVu Sans", bold, italic);
    if (!f) f = &Installed().Faces().front();
    return *f;
}

TEST(FontList, InstalledFacesAreSortedAndFound)
{
    const CFontList &list = Installed();
    ASSERT_FALSE(list.Faces().empty());
    EXPECT_TRUE(std::is_sorted(list.Families().begin(), list.Families().end()));
    // Equal names are neighbours in a sorted list, so finding no equal pair proves that no family
    // is listed twice.
    EXPECT_EQ(std::adjacent_find(list.Families().begin(), list.Families().end()), list.Families().end());
    for (const CFontFace &f : list.Faces()) {
        EXPECT_TRUE(std::filesystem::exists(f.file)) << f.file;
        EXPECT_GE(list.FindFamily(f.family), 0) << f.family;
    }

    int32_t i = list.FindFamily("DejaVu Sans");
    ASSERT_GE(i, 0);
    EXPECT_EQ(list.Families()[size_t(i)], "DejaVu Sans");
    EXPECT_EQ(list.FindFamily("dejavu sans"), -1);   // case matters
    EXPECT_EQ(list.FindFamily("No Such Face"), -1);
    EXPECT_EQ(list.FindFace("No Such Face", false, false), nullptr);

    const CFontFace *bold = list.FindFace("DejaVu Sans", true, false);
    ASSERT_NE(bold, nullptr);
    EXPECT_GE(bold->weight, 600);
    EXPECT_FALSE(bold->italic);
    const CFontFace *regular = list.FindFace("DejaVu Sans", false, false);
    ASSERT_NE(regular, nullptr);
    EXPECT_EQ(regular->weight, 400);

    // The records run parallel to Families(), so index i from FindFamily() serves both.
    std::vector<vornos::CLogFont> records = list.FamilyRecords();
    ASSERT_EQ(records.size(), list.Families().size());
    EXPECT_STREQ(records[size_t(i)].faceName, "DejaVu Sans");
}

TEST(FontList, NoFontsGivesAnEmptyList)
{
    auto dir = std::filesystem::temp_directory_path() / "font_test_empty";
    std::filesystem::create_directories(dir);
    // The font folder named here is not created, so fontconfig finds nothing. The cache folder
    // sits in the same temporary folder and is removed with it.
    std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (dir / "none").string()
                                      << "</dir><cachedir>" << (dir / "cache").string() << "</cachedir></fontconfig>\n";
    const char *old = std::getenv("FONTCONFIG_FILE");
    // Copied because setenv() may invalidate the pointer getenv() returned. Afterwards "old"
    // serves only to tell an unset variable from one that was set, perhaps to empty text.
    std::string saved = old ? old : "";
    setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
    // A new list, not Installed(), so that its scan runs under the replaced setting. Finding no
    // fonts is a success with an empty list.
    CFontList list;
    EXPECT_EQ(list.Scan(), kNoErr);
    EXPECT_TRUE(list.Faces().empty());
    EXPECT_EQ(list.FindFamily("DejaVu Sans"), -1);
    if (old) setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else unsetenv("FONTCONFIG_FILE");
    std::filesystem::remove_all(dir);
}

TEST(TextRaster, MeasuresGrowWithTextAndHeight)
{
    CTextRaster r;
    ASSERT_TRUE(r.IsValid());
    int32_t cx = -1, cy = -1;
    EXPECT_EQ(r.MeasureByte('A', cx, cy), kErrMemory);   // no font yet
    ASSERT_EQ(r.MakeFont(Sans(), 48, false, false, false), kNoErr);
    EXPECT_GT(r.Ascent(), r.Descent());
    EXPECT_GT(r.Descent(), 0);
    EXPECT_GE(r.CellHeight(), 48);

    // Empty text measures 0 by 0, whereas other text has the full cell height even if its glyphs
    // are lower.
    ASSERT_EQ(r.MeasureText("", cx, cy), kNoErr);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
    int32_t w1, w2, w3, h, wi, wm;
    ASSERT_EQ(r.MeasureText("V", w1, h), kNoErr);
    ASSERT_EQ(r.MeasureText("VO", w2, h), kNoErr);
    ASSERT_EQ(r.MeasureText("VORN", w3, h), kNoErr);
    EXPECT_GT(w1, 0);
    EXPECT_LT(w1, w2);
    EXPECT_LT(w2, w3);
    EXPECT_EQ(h, r.CellHeight());
    ASSERT_EQ(r.MeasureByte('i', wi, h), kNoErr);
    ASSERT_EQ(r.MeasureByte('M', wm, h), kNoErr);
    EXPECT_LT(wi, wm);
    int32_t sum = 0;
    for (char c : std::string("VORN")) {
        ASSERT_EQ(r.MeasureByte(uint8_t(c), cx, cy), kNoErr);
        sum += cx;
    }
    EXPECT_EQ(sum, w3);   // no kerning: the text is its bytes side by side

    int32_t big;
    ASSERT_EQ(r.MakeFont(Sans(), 96, false, false, false), kNoErr);
    ASSERT_EQ(r.MeasureText("VORN", big, h), kNoErr);
    // Widths are whole pixels, so doubling the height doubles the width only roughly; the
    // tolerance allows for rounding.
    EXPECT_NEAR(double(big) / w3, 2.0, 0.15);

    // Back to height 48, because w3 was measured at that height and the 96 font would be wider
    // anyway.
    ASSERT_EQ(r.MakeFont(Sans(), 48, true, false, false), kNoErr);   // a real bold face
    int32_t bold;
    ASSERT_EQ(r.MeasureText("VORN", bold, h), kNoErr);
    EXPECT_GT(bold, w3);

    EXPECT_EQ(r.MakeFont(Sans(), 0, false, false, false), kErrMemory);
    CFontFace missing = Sans();
    missing.file = "/no/such/font.ttf";
    EXPECT_EQ(r.MakeFont(missing, 20, false, false, false), kErrMemory);
    // The bold font had loaded, yet none is left now: a failed MakeFont() does not keep the
    // earlier font.
    EXPECT_FALSE(r.HasFont());
}

// Rows of the bitmap that hold any set bit.
std::pair<int32_t, int32_t> InkRows(const CMonoBitmap &b)
{
    // A bitmap without ink gives {-1, -1}. One set bit settles a row, hence the break.
    int32_t first = -1, last = -1;
    for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x)
            if (b.Bit(x, y)) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return {first, last};
}

TEST(TextRaster, DrawsBitsWhereAligned)
{
    CTextRaster r;
    ASSERT_EQ(r.MakeFont(Sans(), 40, false, false, false), kNoErr);
    CMonoBitmap b(200, 120);
    ASSERT_TRUE(b.IsValid());
    // 200 pixels take 25 bytes, and rows are padded to a multiple of 4, which gives 28.
    EXPECT_EQ(b.Stride(), 28);

    ASSERT_EQ(r.DrawText(b, "", 10, 60, CTextRaster::Align::Baseline), kNoErr);
    EXPECT_EQ(b.CountSetBits(), 0u);

    ASSERT_EQ(r.DrawText(b, "H", 10, 60, CTextRaster::Align::Baseline), kNoErr);
    size_t one = b.CountSetBits();
    EXPECT_GT(one, 50u);
    auto [top, bottom] = InkRows(b);
    // The baseline y is the first row below the letter, so with y = 60 the last ink row is 59 and
    // 60 - top is the letter's height in rows.
    EXPECT_EQ(bottom, 59);                   // "H" sits on the baseline
    EXPECT_NEAR(60 - top, 29, 3);            // and is about cap height tall
    for (int32_t x = 0; x < 10; ++x)
        for (int32_t y = 0; y < b.Height(); ++y) EXPECT_FALSE(b.Bit(x, y));

    // Bottom alignment puts baseline plus descent on y.
    b.Clear();
    // Adding the descent to y cancels the change of alignment, so the same bits must land on the
    // same rows.
    ASSERT_EQ(r.DrawText(b, "H", 10, 60 + r.Descent(), CTextRaster::Align::Bottom), kNoErr);
    EXPECT_EQ(b.CountSetBits(), one);
    EXPECT_EQ(InkRows(b).second, 59);

    b.Clear();
    ASSERT_EQ(r.DrawText(b, "HH", 10, 60, CTextRaster::Align::Baseline), kNoErr);
    // Exactly twice the ink, since the two letters do not overlap and both are drawn with the same
    // shape. The Clear() before it matters because the count covers the whole bitmap.
    EXPECT_EQ(b.CountSetBits(), 2 * one);

    // Underline adds a line below the baseline; synthesised italic leans the same ink.
    ASSERT_EQ(r.MakeFont(Sans(), 40, false, false, true), kNoErr);
    b.Clear();
    ASSERT_EQ(r.DrawText(b, "H", 10, 60, CTextRaster::Align::Baseline), kNoErr);
    EXPECT_GT(b.CountSetBits(), one);
    EXPECT_GT(InkRows(b).second, 60);

    // Clipped at every side: nothing outside the bitmap, no crash.
    CMonoBitmap small(8, 8);
    ASSERT_EQ(r.DrawText(small, "WWW", -20, 30, CTextRaster::Align::Baseline), kNoErr);
    ASSERT_EQ(r.DrawText(small, "W", 4, -10, CTextRaster::Align::Top), kNoErr);
    // Text that lies wholly outside the bitmap is still a success, even at an x this far out.
    ASSERT_EQ(r.DrawText(small, "W", 2000000000, 4, CTextRaster::Align::Top), kNoErr);
}

TEST(TextRaster, Windows1252Bytes)
{
    EXPECT_EQ(CTextRaster::Cp1252ToUnicode('A'), U'A');
    EXPECT_EQ(CTextRaster::Cp1252ToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(CTextRaster::Cp1252ToUnicode(0x9F), U'\u0178');
    EXPECT_EQ(CTextRaster::Cp1252ToUnicode(0xE9), U'\u00E9');
    // Windows-1252 differs from Latin-1 only in 0x80 to 0x9F. 0x81 has no character there and maps
    // to its own value, while 0xE9 is the same in both.
    EXPECT_EQ(CTextRaster::Cp1252ToUnicode(0x81), char32_t(0x81));

    CTextRaster r;
    ASSERT_EQ(r.MakeFont(Sans(), 40, false, false, false), kNoErr);
    CMonoBitmap b(100, 80);
    // A lone 0x80 is not valid UTF-8, so ink here shows that the text is read byte by byte as
    // Windows-1252.
    ASSERT_EQ(r.DrawText(b, "\x80", 10, 60, CTextRaster::Align::Baseline), kNoErr);   // the euro sign
    EXPECT_GT(b.CountSetBits(), 30u);
}

TEST(MonoSurface, ScreenSizedAndZeroed)
{
    vornos::CMonoSurface s;
    ASSERT_TRUE(s.IsValid());
    EXPECT_EQ(s.Width(), 2560);
    EXPECT_EQ(s.Height(), 1920);
    // 2560 pixels are 320 bytes, already a multiple of 4, so these rows have no padding.
    EXPECT_EQ(s.Stride(), 320);
    ASSERT_EQ(s.ByteSize(), 320u * 1920u);
    EXPECT_TRUE(std::all_of(s.Bits(), s.Bits() + s.ByteSize(), [](uint8_t v) { return v == 0; }));

    CMonoBitmap huge(CMonoBitmap::kMaxSide + 1, 10);
    EXPECT_FALSE(huge.IsValid());
    CMonoBitmap b(10, 2);
    // A refused size returns a code and leaves the bitmap at its old size.
    EXPECT_EQ(b.Resize(-1, 5), kErrMemory);
    EXPECT_EQ(b.Width(), 10);   // kept
}

} // namespace
