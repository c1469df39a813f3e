// The text effects dialog's text elements: fitting by alignment, style properties with their one-step
// undo, effect names, the effect preview and the default style with its font fallback.
#include "textfx_fixture.h"

#include "effects/CFiveFavs.h"
#include "engine/common/CFontScanner.h"
#include "engine/common/CTextInfo.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CAnimMgr.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>

namespace {

// Every value of a style with its previous value, for comparing styles whole.
auto Values(const CTextInfo &s)
{
    // Copies the values, so a tuple taken earlier still holds the old state after the style is
    // written to. The two face names go in as std::string because the bare arrays would decay to
    // pointers into the style, and two tuples of one style would then agree on the names whatever
    // had changed.
    return std::make_tuple(s.fontIndex, s.prevFontIndex, std::string(s.faceName), std::string(s.prevFaceName), s.bold,
                           s.prevBold, s.styleFlag2, s.prevStyleFlag2, s.italic, s.prevItalic, s.underline,
                           s.prevUnderline, s.size, s.prevSize, s.colour, s.prevColour, s.extraInt, s.prevExtraInt,
                           s.letterSpacing, s.prevLetterSpacing, s.lineSpacing, s.prevLineSpacing, s.alignment,
                           s.prevAlignment, s.extraFloat, s.prevExtraFloat, s.shadowOffsetX, s.shadowOffsetY,
                           s.shadowSoftness, s.shadowOpacity);
}

// A style whose every property has a current value unlike its previous one and unlike Other's.
void Fill(CTextInfo &s, int k)
{
    // Fill(s, 1) gives size 21 over a previous 91, bold 1 over 0 and the font "Face 1" at index 2;
    // Fill(s, 2) gives 22 over 92, bold 0 over 1 and "Face 2" at 3. The flags follow the parity of
    // k, so two styles differ in them only when one k is odd and the other even.
    s.fontIndex = 1 + k;
    s.prevFontIndex = 10 + k;
    std::snprintf(s.faceName, sizeof s.faceName, "Face %d", k);
    std::snprintf(s.prevFaceName, sizeof s.prevFaceName, "Old face %d", k);
    s.bold = uint8_t(k & 1);
    s.prevBold = uint8_t(!(k & 1));
    s.styleFlag2 = uint8_t(k & 1);
    s.prevStyleFlag2 = uint8_t(!(k & 1));
    s.italic = uint8_t(k & 1);
    s.prevItalic = uint8_t(!(k & 1));
    s.underline = uint8_t(k & 1);
    s.prevUnderline = uint8_t(!(k & 1));
    s.size = 20 + k;
    s.prevSize = 90 + k;
    s.colour = 0xFF000010u + uint32_t(k);
    s.prevColour = 0xFF100000u + uint32_t(k);
    s.shadowOpacity = 0.1f + 0.1f * float(k);
    s.prevShadowOpacity = 0.9f;
    // The remainder keeps both values within 0 to 2, and the step of one keeps them apart: k = 2
    // gives 2 over a previous 0.
    s.alignment = k % 3;
    s.prevAlignment = (k + 1) % 3;
    s.letterSpacing = 1.1f + float(k);
    s.prevLetterSpacing = 3.5f;
    s.lineSpacing = 1.3f + float(k);
    s.prevLineSpacing = 4.5f;
    s.extraFloat = 0.7f + float(k);
    s.prevExtraFloat = 5.5f;
}

class TextFxElements : public TextFxFixture {
protected:
    void SetUp() override
    {
        // The base fixture makes the dialog, and the slide is made current before Open because the
        // dialog opens over the current slide.
        TextFxFixture::SetUp();
        Current(0);
        ASSERT_EQ(Open(), 0);
    }
    // Types without a closing return, so the text is still being edited when the record comes
    // back. The newest element is last in layer order. Null means that typing made no element, so
    // callers assert before they use the record.
    CTxElem *TypedRecord(const char *text)
    {
        Type(text);
        const auto e = TextElements();
        return e.empty() ? nullptr : CTextFxDlg::RecordOf(e.back());
    }
    // Preview samples share the page's layer with real text and are told apart by the sample flag
    // in their record; elements without a record are passed over.
    std::vector<CElement *> Samples()
    {
        std::vector<CElement *> s;
        for (CElement *e : TextElements())
            if (CTextFxDlg::RecordOf(e) && CTextFxDlg::RecordOf(e)->sample) s.push_back(e);
        return s;
    }
};

TEST_F(TextFxElements, ShorteningTextKeepsTheEdgeItsAlignmentNames)
{
    struct Case {
        int32_t alignment;
        const char *keeps;
    } cases[] = {{0, "left"}, {1, "centre"}, {2, "right"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keeps);
        // The alignment goes into the dialog's current style before typing, since new text starts
        // from that style.
        dialog->style->alignment = c.alignment;
        Type("a long line of text");
        CElement *e = TextElements().back();
        const CiRect before = e->Location();
        // Eight backspaces cut the 19 characters to "a long line", enough to make the box clearly
        // narrower.
        for (int i = 0; i < 8; ++i) Press(kVkBack);
        const CiRect after = e->Location();
        // Without a real loss of width the edge checks below would pass on a box that had never
        // been fitted again.
        ASSERT_LT(after.Width(), before.Width() - 10);
        const double centreBefore = (before.left + before.right) / 2.0, centreAfter = (after.left + after.right) / 2.0;
        switch (c.alignment) {
        case 0: EXPECT_EQ(after.left, before.left); break;
        case 1: EXPECT_NEAR(centreAfter, centreBefore, 1.0); break;
        case 2: EXPECT_NEAR(after.right, before.right, 1); break;
        }
        // Return ends the editing, so the next alignment is typed into an element of its own and
        // back() finds that one.
        Press(kVkReturn);
    }
}

TEST_F(TextFxElements, UndoPropertyTwiceIsTheIdentity)
{
    CTxElem *record = TypedRecord("style");
    ASSERT_NE(record, nullptr);
    CTextInfo &s = *record->text->style;
    // The swap can only be seen if current and previous differ, which Fill sees to. Code 1, for
    // example, turns size 21 over 91 into 91 over 21, and the second call turns it back.
    Fill(s, 1);
    for (long code = 1; code <= 12; ++code) {
        SCOPED_TRACE(code);
        const auto before = Values(s);
        dialog->UndoProperty(record, code);
        EXPECT_NE(Values(s), before) << "the property swapped";
        dialog->UndoProperty(record, code);
        EXPECT_EQ(Values(s), before);
    }
}

TEST_F(TextFxElements, SetPropertyTakesTheDialogsValueAndKeepsTheOldOneAsPrevious)
{
    CTxElem *record = TypedRecord("prop");
    ASSERT_NE(record, nullptr);
    CTextInfo &s = *record->text->style;
    Fill(s, 1);
    // The record holds the values for 1 and the dialog those for 2, so the source of a result can
    // be read from its number. After code 1 the size is 22, from the dialog, and the previous size
    // is 21, the record's own last value and not the 91 that stood there before.
    Fill(*dialog->style, 2);
    struct Case {
        long code;
        std::function<bool(const CTextInfo &)> took;
    } cases[] = {
        {1, [](const CTextInfo &t) { return t.size == 22 && t.prevSize == 21; }},
        {2, [](const CTextInfo &t) { return t.colour == 0xFF000012u && t.prevColour == 0xFF000011u; }},
        {3, [](const CTextInfo &t) { return std::abs(t.shadowOpacity - 0.3f) < 1e-6f && std::abs(t.prevShadowOpacity - 0.2f) < 1e-6f; }},
        {4, [](const CTextInfo &t) { return t.alignment == 2 && t.prevAlignment == 1; }},
        {5, [](const CTextInfo &t) { return t.letterSpacing == 3.1f && t.prevLetterSpacing == 2.1f; }},
        {6, [](const CTextInfo &t) { return t.lineSpacing == 3.3f && t.prevLineSpacing == 2.3f; }},
        {7, [](const CTextInfo &t) { return t.extraFloat == 2.7f && t.prevExtraFloat == 1.7f; }},
        {8, [](const CTextInfo &t) {
             // The font's index and its face name move together under one code, in the current and
             // in the previous value alike.
             return t.fontIndex == 3 && t.prevFontIndex == 2 && std::string(t.faceName) == "Face 2" &&
                    std::string(t.prevFaceName) == "Face 1";
         }},
        {9, [](const CTextInfo &t) { return t.bold == 0 && t.prevBold == 1; }},
        {10, [](const CTextInfo &t) { return t.styleFlag2 == 0 && t.prevStyleFlag2 == 1; }},
        {11, [](const CTextInfo &t) { return t.italic == 0 && t.prevItalic == 1; }},
        {12, [](const CTextInfo &t) { return t.underline == 0 && t.prevUnderline == 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Filled again for each code, so that a case starts from the same values and not from what
        // the one before it left.
        Fill(s, 1);
        EXPECT_EQ(dialog->SetProperty(record, c.code), kNoErr);
        EXPECT_TRUE(c.took(s));
    }
    // Codes outside 1 to 12 change no value; every code, those too, leaves no favourite dot current.
    CFiveFavs dots;
    ASSERT_EQ(dots.Setup("text fx"), kNoErr);
    // The dialog is only lent this local object; the pointer is cleared again at the end of the
    // test, before the object goes and the fixture deletes the dialog.
    dialog->textDots = &dots;
    for (long code : {0L, 13L}) {
        Fill(s, 1);
        // A dot is made current first, otherwise the -1 expected below could simply be the state
        // it started in.
        dots.SetCurrent(2);
        const auto before = Values(s);
        EXPECT_EQ(dialog->SetProperty(record, code), kNoErr);
        EXPECT_EQ(Values(s), before) << code;
        EXPECT_EQ(dots.current, -1) << code;
        EXPECT_EQ(dots.DotState(2), CFiveFavs::kPlain) << code;
    }
    dialog->textDots = nullptr;
}

TEST_F(TextFxElements, EitherEffectNameMarksTheAnimatorsStale)
{
    CTxElem *record = TypedRecord("effect");
    ASSERT_NE(record, nullptr);
    // The effect is set on the selection, so the checks below mean something only while the new
    // text is selected.
    ASSERT_NE(TextElements().back()->State0(), 0) << "new text is selected";
    for (uint8_t in : {uint8_t(1), uint8_t(0)}) {
        // Cleared in each round, so that the mark seen after the second name cannot be left over
        // from the first.
        record->animatorsStale = 0;
        dialog->SetEffectOnSelected("Fade", in);
        EXPECT_EQ(record->animatorsStale, 1) << int(in);
        EXPECT_STREQ(in ? record->inSettings.name : record->outSettings.name, "Fade");
    }
    // An empty name is stored as "No Animation", so the settings never keep an empty string from
    // this call.
    dialog->SetEffectOnSelected("", 1);
    EXPECT_STREQ(record->inSettings.name, "No Animation");
}

TEST_F(TextFxElements, NoAnimationPreviewsAbcdefgInTheMiddleAndOnePreviewReplacesTheLast)
{
    const auto before = Values(*dialog->style);
    for (const char *name : {"No Animation", ""}) {
        SCOPED_TRACE(name);
        CElement *shown = nullptr;
        ASSERT_EQ(dialog->PreviewEffect(&shown, name, 1, 1), kNoErr);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(TextOf(shown), "abcdefg");
        const CiRect r = shown->Location();
        // The centre may be off by a pixel, because a box of odd width cannot sit exactly in the
        // middle of an even page.
        EXPECT_NEAR((r.left + r.right) / 2.0, dialog->page->width * 0.5, 1.0);
        EXPECT_NEAR((r.top + r.bottom) / 2.0, dialog->page->height * 0.5, 1.0);
        EXPECT_EQ(Values(*dialog->style), before);
        // The first round's sample is not removed here, so a count of one in the second round
        // shows that the new preview took its place.
        EXPECT_EQ(Samples().size(), 1u);
    }
}

TEST_F(TextFxElements, ANamedEffectLeavesItsSizeAndSpacingsInTheStyle)
{
    CAnimMgr *manager = GetAnimMgr();
    ASSERT_NE(manager, nullptr);
    const long index = long(manager->IndexFromName("Fly In"));
    if (index < 0) GTEST_SKIP() << "no \"Fly In\" animation";
    CAnimator *probe = nullptr;
    // The probe animator is made only to read the values that the effect brings with it. Comparing
    // with these instead of fixed numbers lets the test follow whatever "Fly In" is installed.
    ASSERT_EQ(manager->CreateAnimator(&probe, nullptr, nullptr, "Fly In", 1, 0, 1.0f, 0.0f, 0), kNoErr);
    const int32_t size = int32_t(probe->size);
    const float letter = probe->letterSpacing, line = probe->lineSpacing;
    DeleteAndClear(&probe);
    // Read before the preview, which overwrites the current size and keeps this one as the
    // previous.
    const int32_t oldSize = dialog->style->size;
    CElement *shown = nullptr;
    ASSERT_EQ(dialog->PreviewEffect(&shown, "Fly In", 1, 1), kNoErr);
    EXPECT_EQ(dialog->style->size, size);
    EXPECT_EQ(dialog->style->prevSize, oldSize);
    EXPECT_EQ(dialog->style->letterSpacing, letter);
    EXPECT_EQ(dialog->style->lineSpacing, line);
    // The sample is one of the quotes, the same one each time for the same effect.
    const std::string first = TextOf(shown);
    // The last argument but one now asks for the other direction, and the quote must still be the
    // same. Its text was copied before this call because the call replaces the sample that shown
    // points to.
    ASSERT_EQ(dialog->PreviewEffect(&shown, "Fly In", 0, 1), kNoErr);
    EXPECT_EQ(TextOf(shown), first);
    EXPECT_EQ(Samples().size(), 1u);
}

TEST_F(TextFxElements, TheDefaultStyleAndItsFontFallback)
{
    CFontScanner local;
    ASSERT_EQ(local.ScanFonts(), kNoErr);
    CFontScanner *program = GetFontScanner();
    struct Case {
        std::vector<const char *> faces;
        long index;
        const char *face;
    } cases[] = {
        {{"Zeta", "Arial", "Helvetica"}, 2, "Helvetica"},
        {{"Zeta", "Arial"}, 1, "Arial"},
        {{"Zeta", "Liberation Sans", "DejaVu Sans"}, 1, "Liberation Sans"},
        {{"Zeta", "Yota"}, 0, "Zeta"},
        {{"Zeta"}, 0, "Zeta"},
        {{}, 0, ""},
    };
    // The faces are tried by preference, not by their place in the table: Helvetica at 2 wins over
    // Arial at 1. With no known face the first entry is taken, and an empty table gives index 0
    // with an empty name.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.face);
        {
            // The inner block ends the hold on the table before ResetStyle looks for its font
            // there.
            CHolder hold(local.Table());
            local.Table()->RemoveRange(0, local.Table()->Count());
            for (const char *name : c.faces) {
                tagLOGFONTA record;
                std::snprintf(record.faceName, sizeof record.faceName, "%s", name);
                ASSERT_TRUE(local.Table()->Append(record));
            }
        }
        SetFontScanner(&local);
        const long code = dialog->ResetStyle();
        // The program's own scanner is put back before the result is asserted, since a failed
        // assertion returns at once and would leave the program pointing at a local that is gone.
        SetFontScanner(program);
        ASSERT_EQ(code, kNoErr);
        EXPECT_EQ(dialog->style->fontIndex, c.index);
        EXPECT_STREQ(dialog->style->faceName, c.face);
    }
    const CTextInfo &s = *dialog->style;
    EXPECT_EQ(s.size, 40);
    EXPECT_EQ(s.colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(s.shadowOpacity, 0.6f);
    EXPECT_EQ(s.alignment, 1);
    EXPECT_FLOAT_EQ(s.letterSpacing, 1.0f);
    EXPECT_FLOAT_EQ(s.lineSpacing, 1.2f);
    EXPECT_FLOAT_EQ(s.extraFloat, 1.0f);
    EXPECT_EQ(s.extraInt, 256);
    EXPECT_EQ(std::make_tuple(s.shadowOffsetX, s.shadowOffsetY, s.shadowSoftness), std::make_tuple(4, 4, 5));
    // The flags are unsigned, so a sum of zero means that none of the four is set.
    EXPECT_EQ(s.bold + s.styleFlag2 + s.italic + s.underline, 0);
}

} // namespace
