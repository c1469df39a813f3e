// Layout page elements: the two stored records byte for byte, reading records without an out-animation,
// the element item's rectangle conversion, animators made by name and remade when stale, and the text
// access the animation plug-ins read.
#include "layout_support.h"

#include "engine/studio/AnimTextAccess.h"
#include "engine/common/CStack.h"
#include "kelvo/core/ByteOrder.h"

#include <vector>

using namespace layout_test;

namespace {

class LayoutElements : public LayoutFixture {};

std::vector<uint8_t> Image(const CStack &s) { return std::vector<uint8_t>(s.Image(), s.Image() + s.Size()); }

TEST_F(LayoutElements, RecordsKeepTheirByteLayout)
{
    CTxElem e("Fade", CiRect(30, 40, 150, 200), nullptr);
    e.inSettings.fade = 1;
    e.inSettings.parameter1 = 2.5f;
    e.inSettings.parameter2 = -1.0f;
    e.outSettings.SetSettings([] {
        SAnimSettings s;
        s.SetName("Fly Out");
        s.fade = 1;
        s.parameter1 = 0.25f;
        return s;
    }());
    CStack stack;
    ASSERT_EQ(e.Write(stack), kNoErr);
    const std::vector<uint8_t> b = Image(stack);
    ASSERT_EQ(b.size(), CAnimSpec::kRecordBytes + CElem::kRecordBytes);

    const uint8_t *out = b.data();
    EXPECT_STREQ(reinterpret_cast<const char *>(out), "Fly Out");
    EXPECT_EQ(ReadBE32(out + 64), 1u);
    EXPECT_EQ(ReadBE32(out + 68), 0u);   // an out-animation's in flag
    EXPECT_EQ(ReadBEFloat(out + 72), 0.25f);
    EXPECT_EQ(ReadBEFloat(out + 76), 0.0f);
    for (size_t i = 80; i < 144; ++i) ASSERT_EQ(out[i], 0) << i;

    const uint8_t *rec = b.data() + 144;
    EXPECT_STREQ(reinterpret_cast<const char *>(rec), "Fade");
    for (size_t i = 5; i < 64; ++i) ASSERT_EQ(rec[i], 0) << i;
    const uint32_t words[] = {30, 40, 150, 200, 1, 1};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(ReadBE32(rec + 64 + 4 * i), words[i]) << i;
    EXPECT_EQ(ReadBEFloat(rec + 88), 2.5f);
    EXPECT_EQ(ReadBEFloat(rec + 92), -1.0f);
    EXPECT_EQ(ReadBE32(rec + 96), 1u);
    for (size_t i = 100; i < 160; ++i) ASSERT_EQ(rec[i], 0) << i;

    CTxElem back;
    back.animatorsStale = 0;
    ASSERT_EQ(back.Read(stack), kNoErr);
    EXPECT_EQ(stack.Size(), 0u);
    EXPECT_EQ(back.rect, e.rect);
    EXPECT_STREQ(back.inSettings.name, "Fade");
    EXPECT_EQ(back.inSettings.parameter1, 2.5f);
    EXPECT_STREQ(back.outSettings.name, "Fly Out");
    EXPECT_EQ(back.outSettings.fade, 1);
    EXPECT_EQ(back.noOutRecord, 0);
    EXPECT_EQ(back.animatorsStale, 1);
}

TEST_F(LayoutElements, DefaultsAndNamesAreBounded)
{
    CTxElem plain("", CiRect(0, 0, 10, 10), nullptr);
    EXPECT_STREQ(plain.inSettings.name, "No Animation");
    EXPECT_STREQ(plain.outSettings.name, "No Animation");
    EXPECT_EQ(plain.inSettings.inFlag, 1);
    EXPECT_EQ(plain.outSettings.inFlag, 0);
    EXPECT_EQ(plain.animationsOn, 1);
    EXPECT_EQ(plain.animatorsStale, 1);

    // A record whose name fills all 64 bytes reads as 63 characters.
    CStack stack;
    uint8_t record[CElem::kRecordBytes] = {};
    std::memset(record, 'x', 64);
    ASSERT_EQ(stack.Push(record, sizeof record), kNoErr);
    CTxElem e;
    ASSERT_EQ(e.Read(stack), kNoErr);
    EXPECT_EQ(std::strlen(e.inSettings.name), 63u);
}

// A record without the out-animation's record before it: nothing more is popped, and the element never
// runs an out-animation (no animator is made for it).
TEST_F(LayoutElements, RecordWithoutOutAnimation)
{
    CStack stack;
    const uint32_t sentinel = 0xC0FFEE;
    ASSERT_EQ(stack.PushWord(sentinel), kNoErr);
    uint8_t record[CElem::kRecordBytes] = {};
    std::strcpy(reinterpret_cast<char *>(record), "Fade");
    WriteBE32(record + 96, 7);
    ASSERT_EQ(stack.Push(record, sizeof record), kNoErr);
    CTxElem *e = Text("No Animation", CiRect(0, 0, 60, 200), "Hi");
    ASSERT_EQ(e->Read(stack), kNoErr);
    uint32_t left = 0;
    ASSERT_EQ(stack.PopWord(left), kNoErr);
    EXPECT_EQ(left, sentinel);
    EXPECT_EQ(e->noOutRecord, 1);
    EXPECT_STREQ(e->outSettings.name, "No Animation");
    CImage out(200, 60);
    EXPECT_EQ(e->Animate(&out, 0.5f, nullptr, 0), kNoErr);
    EXPECT_EQ(e->outAnimator, nullptr);
    delete e;
}

// Animators come from the manager by name; a stale mark makes the next frame use the new settings; with
// animations off every element draws as "No Animation".
TEST_F(LayoutElements, AnimatorsByNameStaleAndOff)
{
    CTxElem *e = Text("Fade", CiRect(10, 10, 70, 300), "Hello");
    CImage out(320, 80);
    CDynTable<CiRect> dirty(nullptr, 8, 8, 1.0f);

    out.SetIVs(CImVector(255, 0, 0, 0));
    ASSERT_EQ(e->Animate(&out, 0.0f, &dirty, 1), kNoErr);
    CAnimator *fade = e->inAnimator;
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(Ink(out, out.TotalArea()), 0u) << "a fade in shows nothing at t = 0";
    ASSERT_EQ(e->Animate(&out, 0.5f, &dirty, 1), kNoErr);
    EXPECT_EQ(e->inAnimator, fade) << "kept between frames";
    EXPECT_GT(Ink(out, out.TotalArea()), 0u);
    EXPECT_FALSE(dirty.Count() == 0);

    e->inSettings.SetName("No Animation");
    e->animatorsStale = 1;
    out.SetIVs(CImVector(255, 0, 0, 0));
    ASSERT_EQ(e->Animate(&out, 0.0f, &dirty, 1), kNoErr);
    EXPECT_GT(Ink(out, out.TotalArea()), 0u) << "the still text shows at once";
    CImage still(320, 80);
    still.SetIVs(CImVector(255, 0, 0, 0));
    e->Animate(&still, 0.0f, &dirty, 1);

    e->inSettings.SetName("Fade");
    e->animationsOn = 0;
    e->animatorsStale = 1;
    CImage off(320, 80);
    off.SetIVs(CImVector(255, 0, 0, 0));
    ASSERT_EQ(e->Animate(&off, 0.0f, &dirty, 1), kNoErr);
    EXPECT_TRUE(SamePixels(off, still));

    e->inSettings.SetName("Nobody Has This");
    e->animationsOn = 1;
    e->animatorsStale = 1;
    EXPECT_EQ(e->Animate(&off, 0.0f, &dirty, 1), kErrNothing);
    delete e;
}

// Stored for 640 x 480: 40, 30, 200, 150 on a 320 x 240 page is stored as 80, 60, 400, 300, and reads
// back to either page size.
TEST_F(LayoutElements, ItemRectangleIsStoredForTheReferencePage)
{
    CImArchive archive(Spec("item.shp"), 1, "VORN", "Oshp");
    ASSERT_TRUE(archive.IsValid());
    CTxElem *e = Text("Fade", CiRect(30, 40, 150, 200), "Scaled", 20, 0.5f);
    long id = 0;
    ASSERT_EQ(e->WriteItem(id, archive, 320, 240), kNoErr);
    EXPECT_EQ(e->rect, CiRect(30, 40, 150, 200)) << "the element keeps its own rectangle";

    CStack raw;
    ASSERT_EQ(archive.ReadStackItem(raw, id, CImArchive::kKindData), kNoErr);
    ASSERT_EQ(raw.Size(), 64u + 144u + 160u + 4u);
    const uint8_t *rec = raw.Image() + 64 + 144;
    EXPECT_EQ(CiRect(int32_t(ReadBE32(rec + 64)), int32_t(ReadBE32(rec + 68)), int32_t(ReadBE32(rec + 72)),
                     int32_t(ReadBE32(rec + 76))),
              CiRect(60, 80, 300, 400));

    struct Case {
        float sx, sy;
        CiRect expected;
    } cases[] = {{1.0f, 1.0f, CiRect(60, 80, 300, 400)}, {0.5f, 0.5f, CiRect(30, 40, 150, 200)}};
    for (const Case &c : cases) {
        CTxElem back;
        ASSERT_EQ(back.ReadItem(archive, id, 0, 1, c.sx, c.sy), kNoErr);
        EXPECT_EQ(back.rect, c.expected);
        ASSERT_NE(back.text, nullptr);
        EXPECT_EQ(TextOf(&back), "Scaled");
        EXPECT_EQ(back.text->CharCount(), 6u);
    }
    delete e;
}

// What an animation plug-in reads of an element: its rectangle, its flag, and each glyph where the still
// drawing puts it.
TEST_F(LayoutElements, TextAccessDescribesTheElement)
{
    CTxElem *e = Text("Fade", CiRect(20, 30, 90, 300), "Ab");
    e->animationsOn = 0;
    const SAnimTextAccess &a = AnimTextAccess();
    CiRect r;
    a.ElementRect(e, &r);
    EXPECT_EQ(r, e->rect);
    EXPECT_EQ(a.AnimationsOn(e), 0);
    EXPECT_EQ(a.GlyphCount(e->text), 2);
    EXPECT_EQ(a.GlyphCount(nullptr), 0);
    SAnimGlyph g;
    EXPECT_FALSE(a.GlyphAt(e->text, 2, &g));
    EXPECT_FALSE(a.GlyphAt(e->text, -1, &g));

    // Drawing each glyph at the rectangle's corner plus its place gives the element's still drawing.
    CImage byAccess(320, 100), drawn(320, 100);
    byAccess.SetIVs(CImVector(255, 0, 0, 0));
    drawn.SetIVs(CImVector(255, 0, 0, 0));
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(a.GlyphAt(e->text, i, &g));
        ASSERT_NE(g.picture, nullptr);
        CImage copy(g.picture->Width(), g.picture->Height());
        std::memcpy(copy.Pixels(), g.picture->Pixels(), size_t(copy.Width()) * size_t(copy.Height()) * 4);
        copy.origin = {r.left + int32_t(g.x), r.top + int32_t(g.y)};
        byAccess.BlendIVs(copy);
    }
    drawn.origin = {-e->rect.left, -e->rect.top};
    EXPECT_EQ(e->Draw(&drawn), kNoErr);
    drawn.origin = {0, 0};
    EXPECT_GT(Ink(drawn, drawn.TotalArea()), 0u);
    EXPECT_TRUE(SamePixels(byAccess, drawn));
    delete e;
}

} // namespace
