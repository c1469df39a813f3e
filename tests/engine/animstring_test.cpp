// Animated strings: layout (lines, spacing, alignment), drawing against a stored picture, typing with
// shared glyphs, interruption, and the three kinds of stored item.
#include "archive_support.h"

#include "engine/common/CAnimString.h"
#include "engine/common/CFontScanner.h"
#include "engine/common/GlobalObjects.h"
#include "engine/common/CImArchive.h"
#include "engine/common/CStack.h"
#include "engine/common/CTextInfo.h"

#include "kelvo/app/CPlatform.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/CPngFile.h"
#include "kelvo/gfx/CRefImage.h"
#include "kelvo/gfx/CSgStSaver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

using namespace archive_test;

namespace {

constexpr C2Vector kScale1{1.0f, 1.0f};

// The block includes the closing NUL, so its size is the text's length plus one; TextOf relies on
// that NUL to find the end.
CMemBlock TextBlock(const std::string &s)
{
    CMemBlock b(CMemPool::Data(), s.size() + 1);
    std::memcpy(b.Data(), s.c_str(), s.size() + 1);
    return b;
}

std::string TextOf(const CAnimString &a) { return reinterpret_cast<const char *>(a.text->Data()); }

// Rounds halves away from zero, because the cast cuts towards it: 2.5 becomes 3 and -2.5 becomes
// -3. Expected positions must round this way to match the layout exactly.
float Nearest(float v) { return v > 0 ? float(int32_t(v + 0.5f)) : float(int32_t(v - 0.5f)); }

// Compares one run of width x height x 4 bytes, so the rows must follow each other without
// padding. Alpha counts too.
bool SamePixels(const CImage &a, const CImage &b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::memcmp(a.Pixels(), b.Pixels(), size_t(a.Width()) * size_t(a.Height()) * 4) == 0;
}

// The fonts are scanned once for the whole suite, and the tests share that scanner. Each test
// installs it as the global one and takes it out again, so the global pointer is not left on a
// scanner the suite then deletes.
class AnimStringTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scanner = new CFontScanner();
        ASSERT_EQ(scanner->ScanFonts(), kNoErr);
    }
    static void TearDownTestSuite() { delete scanner; }
    void SetUp() override
    {
        SetFontScanner(scanner);
        // Named after the running test, so tests do not share stored files.
        dir = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        SetFontScanner(nullptr);
        std::filesystem::remove_all(dir);
    }
    CTextInfo Style(int32_t size, int32_t alignment = 0)
    {
        CTextInfo s;
        s.SetFaceName("DejaVu Sans");
        // The index is only meaningful for the scanner it came from, which is the one SetUp
        // installs.
        s.fontIndex = int32_t(scanner->FindFace("DejaVu Sans"));
        s.size = size;
        s.alignment = alignment;
        s.colour = 0x00c02010;
        return s;
    }
    // Failures are recorded with EXPECT, since ASSERT cannot be used in a function that returns a
    // value. The string therefore comes back even when Build failed.
    std::unique_ptr<CAnimString> Built(const CTextInfo &style, const std::string &text, C2Vector scale = kScale1)
    {
        auto a = std::make_unique<CAnimString>(style, TextBlock(text));
        EXPECT_TRUE(a->IsValid());
        EXPECT_EQ(a->Build(scale, 1), kNoErr);
        return a;
    }
    std::filesystem::path dir;
    static CFontScanner *scanner;
};
CFontScanner *AnimStringTest::scanner = nullptr;

} // namespace

TEST_F(AnimStringTest, EmptyTextLaysOutToNothing)
{
    auto a = Built(Style(30), "");
    EXPECT_EQ(a->CharCount(), 0u);
    // The width list keeps one entry of 0 even for an empty text, while lineCount says 0.
    ASSERT_EQ(a->lineWidths.Count(), 1u);
    EXPECT_EQ(a->lineWidths[0], 0.0f);
    EXPECT_EQ(a->lineCount, 0);
    EXPECT_EQ(a->width, 0);
    EXPECT_EQ(a->height, 0);
    EXPECT_EQ(a->glyphBounds, CiRect());
    EXPECT_EQ(a->shadowBounds, CiRect());
}

TEST_F(AnimStringTest, LinesSpacingAndScale)
{
    CTextInfo style = Style(30);
    style.lineSpacing = 1.5f;
    auto a = Built(style, "A\r\nB");
    // CR LF is a single break and neither half becomes a character, so 'B' has index 1.
    ASSERT_EQ(a->CharCount(), 2u);
    EXPECT_EQ(a->Char(0)->code, uint32_t('A'));
    EXPECT_EQ(a->Char(1)->code, uint32_t('B'));
    EXPECT_GE(a->lineHeight, 30);
    EXPECT_EQ(a->Char(0)->y, 0.0f);
    EXPECT_EQ(a->Char(1)->y, float(a->lineHeight) * 1.5f);
    EXPECT_EQ(a->Char(1)->x, 0.0f);
    ASSERT_EQ(a->lineCount, 2);
    EXPECT_EQ(a->lineWidths[0], a->Char(0)->advance);
    EXPECT_EQ(a->lineWidths[1], a->Char(1)->advance);
    // The height is the top of the last line, cut to a whole number; that line's own cell is not
    // counted.
    EXPECT_EQ(a->height, int32_t(a->Char(1)->y));
    // Each glyph is its advance plus a third of its height wide (at least 4), the cell tall.
    const CRefImage *g = a->Char(0)->glyph;
    // For example, an advance of 20.5 and a height of 36 give 20 + 12 = 32 pixels.
    EXPECT_EQ(g->Width(), std::max(int32_t(a->Char(0)->advance) + g->Height() / 3, 4));
    // The count holds the users beyond the first, so a glyph used by one character has 0.
    EXPECT_EQ(g->refCount, 0);
    EXPECT_EQ(g->At(0, 0) & 0xffffffu, 0xc02010u);

    // A text ending with CR has one more line, of width 0; letter spacing adds after every character.
    CTextInfo spaced = Style(30);
    spaced.letterSpacing = 1.5f;
    auto b = Built(spaced, "AB\r");
    ASSERT_EQ(b->lineCount, 2);
    EXPECT_EQ(b->lineWidths[1], 0.0f);
    const float extra = 0.5f * float(b->lineHeight) * 0.8f;
    EXPECT_FLOAT_EQ(b->lineWidths[0], b->Char(0)->advance + b->Char(1)->advance + 2 * extra);
    EXPECT_EQ(b->Char(1)->x, Nearest(b->Char(0)->advance + extra));

    // Layout uses the horizontal scale: half the page width, half the size.
    auto half = Built(Style(60), "A", C2Vector{0.5f, 0.25f});
    auto full = Built(Style(30), "A");
    EXPECT_EQ(half->lineHeight, full->lineHeight);
}

TEST_F(AnimStringTest, AlignmentShiftsEachLineByItsOwnWidth)
{
    struct Case { int32_t alignment; float share; };
    // share is the part of a line's free space that goes in front of it: none, half or all.
    for (const Case c : {Case{0, 0.0f}, Case{1, 0.5f}, Case{2, 1.0f}}) {
        auto a = Built(Style(24, c.alignment), "Wide line\r\nab\r\nmiddle");
        ASSERT_EQ(a->lineCount, 3);
        const float widest = std::max({a->lineWidths[0], a->lineWidths[1], a->lineWidths[2]});
        // Breaks take no index: "Wide line" fills 0 to 8, "ab" 9 and 10, and "middle" starts at
        // 11.
        const size_t firsts[3] = {0, 9, 11};
        // The free space is rounded before it is shared out, so a centred line may start on a half
        // pixel: 7.4 free becomes 7, and the line starts at 3.5.
        for (size_t line = 0; line < 3; ++line)
            EXPECT_EQ(a->Char(firsts[line])->x, Nearest(widest - a->lineWidths[line]) * c.share)
                << "alignment " << c.alignment << " line " << line;
    }
}

TEST_F(AnimStringTest, JustifyingManyLinesWithAFractionalAdvanceKeepsEachLineItsWidth)
{
    CTextInfo style = Style(12, 2);
    style.lineSpacing = 1.03f;
    std::string text;
    for (int i = 0; i < 60; ++i) text += (i % 2 ? "i" : "WWW") + std::string("\r");
    auto a = Built(style, text);
    // Sixty texts each end with CR, so an empty line follows the last of them.
    ASSERT_EQ(a->lineCount, 61);
    const float widest = a->lineWidths[0];
    // k jumps to the first character of each line: 0, 3, 4, 7 and so on, three for an even line
    // and one for an odd. The empty last line has no character, so the loop ends before it.
    for (size_t k = 0, line = 0; k < a->CharCount(); ++line) {
        EXPECT_EQ(a->Char(k)->x, Nearest(widest - a->lineWidths[line])) << "line " << line;
        k += line % 2 ? 1 : 3;
    }
}

TEST_F(AnimStringTest, DrawsTwoLinesAsTheStoredPicture)
{
    CTextInfo style = Style(28, 1);
    style.shadowOffsetX = 2;
    style.shadowOffsetY = 2;
    style.shadowSoftness = 1;
    style.shadowOpacity = 0.6f;
    style.letterSpacing = 1.1f;
    style.lineSpacing = 1.2f;
    auto a = Built(style, "Vorn shows\r\nyour pictures");
    CImage picture(320, 100);
    picture.SetIVs(CImVector(255, 240, 240, 230));
    {
        CImStSaver keep(picture);
        ASSERT_EQ(a->DrawGlyphs(picture), kNoErr);
    }
    const std::string fixture = std::string(VORN_SOURCE_DIR) + "/tests/fixtures/animstring_two_lines.png";
    // Written only when asked: a checked picture that has gone missing is a failure, never a new fixture.
    if (std::getenv("VORN_UPDATE_FIXTURES")) {
        // With the variable set, the comparison below reads back the picture just written, so such
        // a run says nothing about whether the drawing has changed.
        ASSERT_EQ(SavePng(fixture, picture.Pixels(), picture.Width(), picture.Height(), picture.StrideBytes()), kNoErr);
    }
    ASSERT_TRUE(std::filesystem::exists(fixture)) << fixture << " is missing; VORN_UPDATE_FIXTURES=1 writes it";
    CImage stored;
    ASSERT_EQ(LoadPng(fixture, stored), kNoErr);
    ASSERT_EQ(stored.Width(), 320);
    ASSERT_EQ(stored.Height(), 100);
    int differing = 0;
    // Alpha is forced to full on both sides, so only the colours are compared, and those must
    // match exactly.
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 320; ++x)
            differing += (stored.At(x, y) | 0xff000000u) != (picture.At(x, y) | 0xff000000u);
    EXPECT_EQ(differing, 0);
}

TEST_F(AnimStringTest, WritesAndReadsItsItemsUnchanged)
{
    CTextInfo style = Style(26, 2);
    style.shadowOffsetX = 1;
    style.shadowOffsetY = 2;
    style.letterSpacing = 1.2f;
    auto a = Built(style, "Two\rlines");   // a lone CR comes back as CR LF
    const CFileSp spec((dir / "page.shp").string());
    long id = 0;
    {
        CImArchive archive(spec, 1, "VORN", "Oshp");
        ASSERT_EQ(a->Write(archive, id), kNoErr);
        EXPECT_EQ(id, 5);   // text item, the two lists and the glyph item come first

        CMemBlock item;
        // The string's own item is just two big-endian ids of four bytes: the text item, then the
        // glyph item.
        ASSERT_EQ(archive.ReadItem(item, id, 5), kNoErr);
        ASSERT_EQ(item.Size(), 8u);
        const long textId = long(ReadBE32(item.Data())), glyphId = long(ReadBE32(item.Data() + 4));
        EXPECT_EQ(textId, 1);
        EXPECT_EQ(glyphId, 4);
        ASSERT_EQ(archive.ReadItem(item, textId, 5), kNoErr);
        EXPECT_EQ(ReadBE32(item.Data()), uint32_t(a->width));
        EXPECT_EQ(ReadBE32(item.Data() + 8), uint32_t(a->lineHeight));
        EXPECT_EQ(ReadBE32(item.Data() + 12), 2u);
        EXPECT_EQ(item.Size(), 80u + 12u + 4u + 368u);   // "Two\rlines" and its NUL pad to 12
        ASSERT_EQ(archive.ReadItem(item, glyphId, 5), kNoErr);
        // The glyph item ends in a trailer of 12 bytes: the character count, then the ids of the
        // two picture lists. The count is 8, three for "Two" and five for "lines", with a record
        // of 36 bytes for each.
        const uint8_t *end = item.Data() + item.Size();
        EXPECT_EQ(item.Size(), 8u * 36u + 12u);
        EXPECT_EQ(ReadBE32(end - 12), 8u);
        EXPECT_EQ(ReadBE32(end - 8), 2u);
        EXPECT_EQ(ReadBE32(end - 4), 3u);
        // The first record pushed is the last character's.
        EXPECT_EQ(ReadBE32(item.Data()), uint32_t('s'));
        EXPECT_EQ(ReadBEFloat(item.Data() + 8), a->Char(7)->y);
    }
    // The archive that wrote the items is gone with the block above, so this one has to get them
    // from the file.
    CImArchive archive(spec, 1);
    CAnimString stored;
    ASSERT_EQ(stored.Read(archive, id, 0, 1, kScale1), kNoErr);
    EXPECT_EQ(TextOf(stored), "Two\r\nlines");
    EXPECT_EQ(stored.width, a->width);
    EXPECT_EQ(stored.height, a->height);
    EXPECT_EQ(stored.lineHeight, a->lineHeight);
    EXPECT_EQ(stored.lineCount, a->lineCount);
    EXPECT_EQ(stored.style->alignment, 2);
    EXPECT_EQ(stored.style->letterSpacing, 1.2f);
    EXPECT_EQ(stored.glyphBounds, a->glyphBounds);
    EXPECT_EQ(stored.shadowBounds, a->shadowBounds);
    ASSERT_EQ(stored.CharCount(), a->CharCount());
    for (size_t i = 0; i < a->CharCount(); ++i) {
        EXPECT_EQ(stored.Char(i)->code, a->Char(i)->code);
        EXPECT_EQ(stored.Char(i)->x, a->Char(i)->x);
        EXPECT_EQ(stored.Char(i)->y, a->Char(i)->y);
        // Advances are not stored, which is why they are 0 here and why measuring again below
        // gives other places.
        EXPECT_EQ(stored.Char(i)->advance, 0.0f);
        EXPECT_TRUE(SamePixels(*stored.Char(i)->glyph, *a->Char(i)->glyph)) << i;
        EXPECT_TRUE(SamePixels(*stored.Char(i)->shadow, *a->Char(i)->shadow)) << i;
    }
    // Read for editing lays the text out again, to the same places.
    CAnimString relaid;
    ASSERT_EQ(relaid.Read(archive, id, 1, 0, kScale1), kNoErr);
    ASSERT_EQ(relaid.CharCount(), a->CharCount());
    for (size_t i = 0; i < a->CharCount(); ++i) EXPECT_EQ(relaid.Char(i)->x, a->Char(i)->x);

    // Read glyphs have no advances: measuring again stacks a line's characters on the extra advance.
    ASSERT_EQ(stored.MeasureLines(kScale1), kNoErr);
    const float extra = 0.2f * float(stored.lineHeight) * 0.8f;
    EXPECT_EQ(stored.Char(2)->x, Nearest(2 * extra));
    // Index 3 starts the second line. MeasureLines does not align, so it stands at 0 although the
    // style's alignment is 2.
    EXPECT_EQ(stored.Char(3)->x, 0.0f);
}

TEST_F(AnimStringTest, CharactersWithoutShadowsAndEmptyStringsRoundTrip)
{
    auto a = Built(Style(20), "ab");
    delete a->Char(1)->shadow;   // as typed with the Option key down
    // Cleared so that nothing uses the deleted image again; a null shadow is a valid state, which
    // the item has to record.
    a->Char(1)->shadow = nullptr;
    auto empty = Built(Style(20), "");
    const CFileSp spec((dir / "page.shp").string());
    long id = 0, emptyId = 0;
    {
        CImArchive archive(spec, 1, "VORN", "Oshp");
        ASSERT_EQ(a->Write(archive, id), kNoErr);
        // Both strings go into one archive, and each is found again by its own id.
        ASSERT_EQ(empty->Write(archive, emptyId), kNoErr);
    }
    CImArchive archive(spec, 1);
    CAnimString back;
    ASSERT_EQ(back.Read(archive, id, 0, 1, kScale1), kNoErr);
    ASSERT_EQ(back.CharCount(), 2u);
    EXPECT_NE(back.Char(0)->shadow, nullptr);
    EXPECT_EQ(back.Char(1)->shadow, nullptr);
    EXPECT_TRUE(SamePixels(*back.Char(1)->glyph, *a->Char(1)->glyph));
    CAnimString none;
    ASSERT_EQ(none.Read(archive, emptyId, 0, 1, kScale1), kNoErr);
    EXPECT_EQ(none.CharCount(), 0u);
}

TEST_F(AnimStringTest, StoredCountBeyondThePictureListsIsDamage)
{
    auto a = Built(Style(20), "abc");
    const CFileSp spec((dir / "page.shp").string());
    CImArchive archive(spec, 1, "VORN", "Oshp");
    long id = 0;
    ASSERT_EQ(a->Write(archive, id), kNoErr);
    CMemBlock item;
    ASSERT_EQ(archive.ReadItem(item, id, 5), kNoErr);
    const long glyphId = long(ReadBE32(item.Data() + 4));
    CMemBlock glyphs;
    ASSERT_EQ(archive.ReadItem(glyphs, glyphId, 5), kNoErr);
    // Three characters are stored, so 4 is the first count too many, and the largest 32-bit value
    // catches size sums that wrap round. 1 is too few, which is allowed.
    for (uint32_t count : {4u, 0xffffffffu, 1u}) {
        // The count is the first word of the 12-byte trailer. The changed glyph item is added
        // under a new id, and a copy of the string item is pointed at it through its second word,
        // so the items written first stay whole.
        WriteBE32(glyphs.Data() + glyphs.Size() - 12, count);
        long forged = 0, forgedString = 0;
        ASSERT_EQ(archive.AddItem(glyphs, forged, 5), kNoErr);
        WriteBE32(item.Data() + 4, uint32_t(forged));
        ASSERT_EQ(archive.AddItem(item, forgedString, 5), kNoErr);
        CAnimString back;
        if (count > 3) {
            EXPECT_EQ(back.Read(archive, forgedString, 0, 1, kScale1), kErrBadData) << count;
            continue;
        }
        // Fewer characters than the text has: measuring places only those there are.
        ASSERT_EQ(back.Read(archive, forgedString, 0, 1, kScale1), kNoErr);
        // The text still reads "abc" while one character exists, so measuring and justifying must
        // stop at the characters rather than at the text.
        ASSERT_EQ(back.CharCount(), 1u);
        EXPECT_EQ(back.MeasureLines(kScale1), kNoErr);
        EXPECT_EQ(back.JustifyLines(), kNoErr);
    }
    CAnimString wrongKind;
    long picture = 0;
    ASSERT_EQ(archive.AddPicture(CImage(8, 8), picture), kNoErr);
    // An id that exists but belongs to a picture counts as not found, unlike the damaged count
    // above.
    EXPECT_EQ(wrongKind.Read(archive, picture, 0, 1, kScale1), kErrNotFound);
}

TEST_F(AnimStringTest, TypingReusesGlyphsOfThePreviousLayout)
{
    auto a = std::make_unique<CAnimString>(Style(24), TextBlock(""));
    ASSERT_EQ(a->SetText(kScale1, TextBlock("a"), 0), kNoErr);   // no renderer yet: nothing happens
    EXPECT_EQ(a->CharCount(), 0u);
    ASSERT_EQ(a->PrepareOffscreen(kScale1, TextBlock("a")), kNoErr);
    // Each pass takes its glyphs from the one before, so "aa" and "aaa" share the image of the
    // first 'a'.
    for (const char *typed : {"a", "aa", "aaa"}) ASSERT_EQ(a->SetText(kScale1, TextBlock(typed), 1), kNoErr);
    ASSERT_EQ(a->CharCount(), 3u);
    EXPECT_EQ(a->Char(0)->glyph, a->Char(2)->glyph);
    // Three characters on one image make a count of 2, the users beyond the first.
    EXPECT_EQ(a->Char(0)->glyph->refCount, 2);
    EXPECT_EQ(a->Char(1)->x, Nearest(a->Char(0)->advance));

    // Three new letters in one pass are each drawn anew: only the previous layout is searched.
    auto b = std::make_unique<CAnimString>(Style(24), TextBlock(""));
    // Preparing with "x" must not count as a layout to borrow from, or the glyphs below would be
    // shared.
    ASSERT_EQ(b->PrepareOffscreen(kScale1, TextBlock("x")), kNoErr);
    ASSERT_EQ(b->SetText(kScale1, TextBlock("xxx"), 0), kNoErr);
    EXPECT_NE(b->Char(0)->glyph, b->Char(1)->glyph);
    EXPECT_EQ(b->Char(0)->glyph->refCount, 0);
    ASSERT_EQ(b->SetText(kScale1, TextBlock(""), 0), kNoErr);
    EXPECT_EQ(b->CharCount(), 0u);
    EXPECT_EQ(b->lineWidths.Count(), 1u);
}

TEST_F(AnimStringTest, AnInterruptedPassKeepsTheWholePreviousLayout)
{
    KelvoSysTerminate_(0);
    CBackend::Start(CBackend::Type::Offscreen);
    // A key still waiting would interrupt the first SetText, which has to finish to give a layout
    // worth keeping.
    CPlatform::Queue_().clear();
    auto a = std::make_unique<CAnimString>(Style(24), TextBlock(""));
    ASSERT_EQ(a->PrepareOffscreen(kScale1, TextBlock("a")), kNoErr);
    ASSERT_EQ(a->SetText(kScale1, TextBlock("ab\rc"), 1), kNoErr);
    // Copied out by value, because the string's own table is what the interrupted pass might
    // change.
    const std::vector<float> widths(a->lineWidths.Elements(), a->lineWidths.Elements() + a->lineWidths.Count());
    const int32_t width = a->width, height = a->height;

    // The waiting key is what makes the next pass give up with kErrCancelled. Nothing of the new
    // text may remain then: neither its widths nor its size nor its characters.
    COffscreenBackend::Running()->InjectKey('Q', 'q');
    EXPECT_EQ(a->SetText(kScale1, TextBlock("a longer text\rwith\rthree lines"), 1), kErrCancelled);
    EXPECT_EQ(TextOf(*a), "ab\rc");
    EXPECT_EQ(std::vector<float>(a->lineWidths.Elements(), a->lineWidths.Elements() + a->lineWidths.Count()), widths);
    EXPECT_EQ(a->width, width);
    EXPECT_EQ(a->height, height);
    ASSERT_EQ(a->CharCount(), 3u);
    // The kept layout still measures against its own text.
    EXPECT_EQ(a->MeasureLines(kScale1), kNoErr);
    // Index 2 is 'c', the first character after the break in "ab\rc", so it returns to the left
    // edge only if the old text is still the one measured.
    EXPECT_EQ(a->Char(2)->x, 0.0f);
    // The injected key may still be waiting, so the queue is emptied before the next test.
    CPlatform::Queue_().clear();
    KelvoSysTerminate_(0);
}

TEST_F(AnimStringTest, TintedDrawingAndOffsets)
{
    CTextInfo style = Style(24);
    style.shadowOffsetX = 3;
    style.shadowOffsetY = 3;
    auto a = Built(style, "T");
    CImage target(64, 64);
    target.SetIVs(CImVector(255, 255, 255, 255));
    ASSERT_EQ(a->DrawGlyphsTinted(target, 0x0000ff), kNoErr);
    // One pixel of the exact tint is enough, since the edges of a letter blend with the white
    // page. The style's own colour has no such blue, so the tint must have replaced it.
    bool blue = false;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) blue = blue || (target.At(x, y) & 0xffffffu) == 0x0000ffu;
    EXPECT_TRUE(blue);
    C2Vector lead, over;
    a->GetLeadingOffset(lead);
    a->GetShadowOverhang(over);
    // A shadow that falls to the right and down needs no room before the text, so the leading
    // offset is 0 both ways.
    EXPECT_EQ(lead.x, 0.0f);
    EXPECT_EQ(lead.y, 0.0f);
    EXPECT_GE(over.x, 0.0f);
}

TEST(AnimStringText, LoneCarriageReturnsGainLineFeeds)
{
    struct Case { std::string in, out; };
    // A CR already followed by LF stays as it is, and in "\r\r" each of the two gains its own LF.
    for (const Case &c : {Case{"a\rb", "a\r\nb"}, Case{"a\r\nb", "a\r\nb"}, Case{"\r\r", "\r\n\r\n"}, Case{"", ""}}) {
        CMemBlock b = TextBlock(c.in);
        ASSERT_EQ(ExpandLoneCarriageReturns(b), kNoErr);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(b.Data())), c.out);
        // The size must grow with the text and still count the NUL: "\r\r" goes from 3 bytes to 5.
        EXPECT_EQ(b.Size(), c.out.size() + 1);
    }
}
