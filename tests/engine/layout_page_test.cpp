// Layout pages and show page files: saving and reading back (order, header, glyphs), damaged files, writes
// that fail half way, backgrounds, and the page drawn still, at a time and animated.
#include "layout_support.h"

#include "engine/common/CStack.h"
#include "engine/common/ShowPageFile.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/io/CFile.h"
#include "kelvo/app/KelvoSys.h"
#include "archive_support.h"

#include <atomic>
#include <vector>

using namespace layout_test;

namespace {

class LayoutPage : public LayoutFixture {
protected:
    // A page of three elements A, B, C on a grey background picture.
    std::unique_ptr<CLayoutPage> ThreeElements()
    {
        auto page = std::make_unique<CLayoutPage>(0xFF102030u, 640, 480);
        page->AppendElement(Text("Fade", CiRect(20, 20, 80, 300), "A"));
        page->AppendElement(Text("No Animation", CiRect(120, 20, 180, 300), "B"));
        page->AppendElement(Text("Typewriter", CiRect(220, 20, 280, 300), "C"));
        CImage grey(640, 480);
        grey.SetIVs(CImVector(255, 90, 90, 90));
        EXPECT_EQ(page->SetBackgroundImage(&grey), kNoErr);
        return page;
    }
    static std::string Order(CLayoutPage &page)
    {
        std::string s;
        for (long i = 0; i < page.ElementCount(); ++i) s += TextOf(page.GetElement(i));
        return s;
    }
    std::unique_ptr<CLayoutPage> Read(const std::string &leaf, long *code = nullptr)
    {
        auto page = std::make_unique<CLayoutPage>(0u, 640, 480);
        page->SetQuiet(true);
        long c = page->LoadFromFile(Spec(leaf), 1, "", 0.5f, 0, 1);
        if (code) *code = c;
        else EXPECT_EQ(c, kNoErr);
        return page;
    }
    // Rewrites a reserved slot of a saved page.
    void Poke(const std::string &leaf, unsigned long slot, const std::vector<uint8_t> &bytes)
    {
        CImArchive a(Spec(leaf), 3);
        ASSERT_TRUE(a.IsValid());
        CMemBlock b(CMemPool::Data(), bytes.size());
        if (!bytes.empty()) std::memcpy(b.Data(), bytes.data(), bytes.size());
        ASSERT_EQ(a.WriteBlob(b, slot), kNoErr);
    }
    std::vector<uint8_t> Slot(const std::string &leaf, unsigned long slot)
    {
        CImArchive a(Spec(leaf), 1);
        CMemBlock b(CMemPool::Data());
        EXPECT_EQ(a.ReadBlob(b, slot), kNoErr);
        return std::vector<uint8_t>(b.Data(), b.Data() + b.Size());
    }
};

TEST_F(LayoutPage, SavesAndReadsBackInTheSameOrderWithHeaderAndGlyphs)
{
    auto page = ThreeElements();
    SaveAs(*page, "abc.shp");
    EXPECT_EQ(page->newBackground, nullptr) << "stored, then let go";
    EXPECT_GT(page->backgroundId, 0);

    const std::vector<uint8_t> header = Slot("abc.shp", 0);
    ASSERT_EQ(header.size(), kShowPageHeaderBytes);
    EXPECT_EQ(ReadBE32(&header[0]), 640u);
    EXPECT_EQ(ReadBE32(&header[4]), 480u);
    EXPECT_EQ(ReadBE32(&header[8]), 0xFF102030u);
    EXPECT_EQ(int32_t(ReadBE32(&header[12])), page->backgroundId);
    for (size_t i = 16; i < 80; ++i) ASSERT_EQ(header[i], 0) << i;

    auto back = Read("abc.shp");
    EXPECT_EQ(Order(*back), "ABC");
    EXPECT_EQ(back->width, 640);
    EXPECT_EQ(back->height, 480);
    EXPECT_EQ(back->backgroundColour.Word(), 0xFF102030u);
    EXPECT_EQ(back->backgroundId, page->backgroundId);
    EXPECT_EQ(back->elementsLoaded, 1);
    EXPECT_EQ(back->CountInAnimations(), 2);
    EXPECT_EQ(back->CountOutAnimations(), 0);
    for (long i = 0; i < 3; ++i) {
        auto *a = dynamic_cast<CTxElem *>(page->GetElement(i));
        auto *b = dynamic_cast<CTxElem *>(back->GetElement(i));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->rect, b->rect);
        EXPECT_STREQ(a->inSettings.name, b->inSettings.name);
        ASSERT_EQ(a->text->CharCount(), b->text->CharCount());
        for (size_t c = 0; c < a->text->CharCount(); ++c)
            EXPECT_TRUE(SamePixels(*a->text->Char(c)->glyph, *b->text->Char(c)->glyph));
    }

    // Saved again from what was read, the order still holds.
    back->pageFile = Spec("abc.shp");
    ASSERT_EQ(back->Save(), kNoErr);
    EXPECT_EQ(Order(*Read("abc.shp")), "ABC");
}

// The still page: the background picture, then each element's text at its rectangle.
TEST_F(LayoutPage, DrawStaticAndRenderShowTheStoredPage)
{
    auto page = ThreeElements();
    SaveAs(*page, "still.shp");
    auto back = Read("still.shp");
    CImage still(640, 480);
    ASSERT_EQ(back->DrawStatic(&still), kNoErr);
    EXPECT_EQ(still.At(600, 400), 0xFF5A5A5Au) << "the background picture";
    for (long i = 0; i < 3; ++i) EXPECT_GT(Ink(still, back->GetElement(i)->rect), Ink(still, CiRect(0, 0, 1, 1)));

    // Rendering reads the bound file itself; a fade in is dark at the start and full at the end.
    CLayoutPage bound(0u, 640, 480);
    bound.SetPageFile(Spec("still.shp"), 1, "Dissolve", 0.5f, 0, 1);
    EXPECT_STREQ(bound.transitionName, "Dissolve");
    CImage early(640, 480), late(640, 480);
    ASSERT_EQ(bound.Render(&early, 0.1f, true), kNoErr);
    ASSERT_EQ(bound.Render(&late, 0.9f, true), kNoErr);
    const CiRect a = back->GetElement(0)->rect, b = back->GetElement(1)->rect;
    EXPECT_LT(Ink(early, a), Ink(late, a));
    EXPECT_EQ(Ink(early, b), Ink(late, b)) << "\"No Animation\" does not change";
    EXPECT_EQ(bound.Progress(), 0.0f) << "rendering leaves the animation state alone";
    ASSERT_EQ(bound.Release(), kNoErr);
    EXPECT_EQ(bound.ElementCount(), 0);
    CImage again(640, 480);
    ASSERT_EQ(bound.Render(&again, 0.9f, true), kNoErr);
    EXPECT_TRUE(SamePixels(again, late)) << "a released page renders again";
}

TEST_F(LayoutPage, ElementCountLimit)
{
    auto page = ThreeElements();
    SaveAs(*page, "count.shp");
    const std::vector<uint8_t> list = Slot("count.shp", 1);
    struct Case {
        uint32_t count;
        long code;
    } cases[] = {{1000, 2 /* the list holds 3 ids, not 1000 */}, {1001, 2}};
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes = list;
        WriteBE32(&bytes[bytes.size() - 4], c.count);
        Poke("count.shp", 1, bytes);
        long code = 0;
        auto back = Read("count.shp", &code);
        EXPECT_EQ(code, c.code) << c.count;
        EXPECT_EQ(back->ElementCount(), c.count <= 1000 ? 3 : 0) << c.count;
    }
    // 1000 listed elements that all exist read (each id names one element item).
    {
        CStack ids;
        std::vector<uint8_t> first(list.begin(), list.begin() + 4);
        for (int i = 0; i < 1000; ++i) ids.Push(first.data(), 4);
        ids.PushWord(1000);
        CImArchive a(Spec("count.shp"), 3);
        ASSERT_EQ(a.WriteStack(ids, 1), kNoErr);
    }
    long code = 1;
    auto many = Read("count.shp", &code);
    EXPECT_EQ(code, kNoErr);
    EXPECT_EQ(many->ElementCount(), 1000);
}

// A page bound to a file whose element list is damaged keeps what it could read, once: preparing it
// again (every playback turn does) never appends the same elements a second time.
TEST_F(LayoutPage, ADamagedElementListIsNeverReadTwice)
{
    auto page = ThreeElements();
    SaveAs(*page, "short.shp");
    std::vector<uint8_t> list = Slot("short.shp", 1);
    Poke("short.shp", 1, std::vector<uint8_t>(list.begin() + 4, list.end()));   // first id gone, count 3
    CLayoutPage bound(0u, 640, 480);
    bound.SetQuiet(true);
    ASSERT_EQ(bound.SetPageFile(Spec("short.shp"), 1, "", 0.5f, 0, 1), kNoErr);
    EXPECT_EQ(bound.Prepare(), kErrBadData);
    EXPECT_EQ(Order(bound), "BC");
    bound.Prepare();
    CImage picture(640, 480);
    bound.Render(&picture, 0.5f, true);
    EXPECT_EQ(Order(bound), "BC");
}

// The background item is a whole 640 x 480 page; a stored picture of any other size is refused, and
// never decoded at its stored size.
TEST_F(LayoutPage, ABackgroundItemNotOfThePageSizeIsRefused)
{
    auto page = ThreeElements();
    SaveAs(*page, "bg.shp");
    {
        CImArchive a(Spec("bg.shp"), 3);
        ASSERT_TRUE(a.IsValid());
        CImage huge(4000, 3000);
        huge.SetIVs(CImVector(255, 200, 0, 0));
        ASSERT_EQ(a.ReplacePicture(huge, page->backgroundId, 1), kNoErr);
        CImage read;
        EXPECT_EQ(a.ReadPicture(read, page->backgroundId, 640, 480), kErrBadData);
        EXPECT_EQ(read.Width() * read.Height(), 0) << "nothing was decoded";
        EXPECT_EQ(a.ReadPicture(read, page->backgroundId), kNoErr) << "the item itself is a good JPEG";
    }
    auto back = Read("bg.shp");
    CImage picture(640, 480);
    EXPECT_EQ(back->Render(&picture, 1.0f, true), kErrBadData);
}

// Damaged files give a code and read nothing beyond their ends.
TEST_F(LayoutPage, DamagedFiles)
{
    auto page = ThreeElements();
    SaveAs(*page, "good.shp");
    const std::vector<uint8_t> header = Slot("good.shp", 0);
    auto withSize = [&](uint32_t w, uint32_t h) {
        std::vector<uint8_t> b = header;
        WriteBE32(&b[0], w);
        WriteBE32(&b[4], h);
        return b;
    };
    struct Case {
        const char *what;
        unsigned long slot;
        std::vector<uint8_t> bytes;
        long code;
    } cases[] = {
        {"short header", 0, std::vector<uint8_t>(header.begin(), header.begin() + 12), 2},
        {"zero width", 0, withSize(0, 480), 2},
        {"negative height", 0, withSize(640, 0xFFFFFFFFu), 2},
        {"huge width", 0, withSize(0x7FFFFFFF, 480), 2},
        {"list of two bytes", 1, {0, 3}, 2},
        {"empty list", 1, {}, -36},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::copy_file(dir / "good.shp", dir / "bad.shp", fs::copy_options::overwrite_existing);
        Poke("bad.shp", c.slot, c.bytes);
        long code = 0;
        auto back = Read("bad.shp", &code);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(back->elementsLoaded, 0);
    }
    // A list shorter than its count: the ids it does hold are read, and the shortfall is reported.
    {
        fs::copy_file(dir / "good.shp", dir / "bad.shp", fs::copy_options::overwrite_existing);
        std::vector<uint8_t> list = Slot("bad.shp", 1);
        std::vector<uint8_t> shortList(list.begin() + 4, list.end());   // first id gone, count still 3
        Poke("bad.shp", 1, shortList);
        long code = 0;
        auto back = Read("bad.shp", &code);
        EXPECT_EQ(code, 2);
        EXPECT_EQ(Order(*back), "BC");
    }
    // A whole file cut short, and one that is not a page archive at all.
    const std::vector<uint8_t> whole = archive_test::Slurp(dir / "good.shp");
    for (size_t keep : {size_t(0), size_t(40), whole.size() / 2}) {
        archive_test::Spit(dir / "cut.shp", std::vector<uint8_t>(whole.begin(), whole.begin() + long(keep)));
        long code = 0;
        auto back = Read("cut.shp", &code);
        EXPECT_NE(code, kNoErr) << keep;
        EXPECT_EQ(back->ElementCount(), 0) << keep;
    }
    long code = 0;
    Read("missing.shp", &code);
    EXPECT_EQ(code, 1);
}

// A write that fails part way keeps the old elements readable, and a failed write leaves the page as it was.
// Memory runs out at the n-th block made during the save.
std::atomic<int> g_blocksLeft{-1};
bool FailBlocksAfter(size_t)
{
    if (g_blocksLeft < 0) return false;
    return g_blocksLeft-- == 0;
}

TEST_F(LayoutPage, FailedWriteLeavesThePageAsItWas)
{
    auto page = ThreeElements();
    SaveAs(*page, "keep.shp");
    page->DeleteElement(page->GetElement(0));
    page->AppendElement(Text("Fade", CiRect(300, 20, 360, 300), "D"));
    bool failedOnce = false;
    int oldKept = 0;
    for (int after = 0; after < 400; ++after) {
        SCOPED_TRACE(after);
        fs::copy_file(dir / "keep.shp", dir / "try.shp", fs::copy_options::overwrite_existing);
        page->pageFile = Spec("try.shp");
        g_blocksLeft = after;
        CMemBlock::SetFaultHook(FailBlocksAfter);
        const long code = page->Save();
        CMemBlock::SetFaultHook(nullptr);
        g_blocksLeft = -1;
        long readCode = 0;
        auto back = Read("try.shp", &readCode);
        if (code == kNoErr) {
            EXPECT_EQ(Order(*back), "BCD");
            break;
        }
        failedOnce = true;
        // Either the old page or the new one, never a page without its text.
        if (readCode == kNoErr) {
            EXPECT_TRUE(Order(*back) == "ABC" || Order(*back) == "BCD") << Order(*back);
            oldKept += Order(*back) == "ABC";
        }
    }
    EXPECT_TRUE(failedOnce);
    EXPECT_GT(oldKept, 0) << "no failure came after new items were written";
}

TEST_F(LayoutPage, Backgrounds)
{
    // A new background that is not 640 x 480 is not stored.
    auto page = std::make_unique<CLayoutPage>(0xFF000000u, 640, 480);
    page->AppendElement(Text("Fade", CiRect(20, 20, 80, 300), "X"));
    CImage big(800, 600);
    EXPECT_EQ(page->SetBackgroundImage(nullptr), kErrGeneric);
    ASSERT_EQ(page->SetBackgroundImage(&big), kNoErr);
    SaveAs(*page, "big.shp");
    EXPECT_EQ(page->backgroundId, 0);

    // Copying from a page without a file keeps the background and says 1.
    auto grey = ThreeElements();
    SaveAs(*grey, "grey.shp");
    const int32_t greyId = grey->backgroundId;
    CLayoutPage fileless(0u, 640, 480);
    EXPECT_EQ(grey->CopyBackgroundFrom(fileless), kErrGeneric);
    EXPECT_EQ(grey->backgroundId, greyId);
    CLayoutPage gone(0u, 640, 480);
    gone.SetQuiet(true);
    gone.pageFile = Spec("nowhere.shp");
    gone.hasFile = 1;
    EXPECT_EQ(grey->CopyBackgroundFrom(gone), kErrGeneric);
    EXPECT_EQ(grey->backgroundId, greyId);
    CImage *kept = nullptr;
    ASSERT_EQ(grey->ReadBackgroundImage(kept), kNoErr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->At(1, 1), 0xFF5A5A5Au);
    delete kept;

    // Copied into the other file, the picture comes along under a new id.
    ASSERT_EQ(page->CopyBackgroundFrom(*grey), kNoErr);
    EXPECT_GT(page->backgroundId, 0);
    CImage *copied = nullptr;
    ASSERT_EQ(page->ReadBackgroundImage(copied), kNoErr);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->At(1, 1), 0xFF5A5A5Au);
    delete copied;

    // Removing with the entries kept leaves the picture item in the file.
    const int32_t id = grey->backgroundId;
    ASSERT_EQ(grey->RemoveBackground(1), kNoErr);
    EXPECT_EQ(grey->backgroundId, -1);
    {
        CImArchive a(Spec("grey.shp"), 1);
        CImage p;
        EXPECT_EQ(a.ReadPicture(p, id), kNoErr);
    }
    ASSERT_EQ(page->RemoveBackground(0), kNoErr);
    CImage blank(640, 480);
    ASSERT_EQ(page->DrawStatic(&blank), kNoErr);
    EXPECT_EQ(blank.At(600, 400), 0xFF000000u) << "the colour where the picture was";
}

// A page stored from 320 x 240 still records 640 x 480, with its rectangles doubled.
TEST_F(LayoutPage, SmallPageIsStoredForTheReferencePage)
{
    CLayoutPage small(0u, 320, 240);
    small.AppendElement(Text("Fade", CiRect(30, 40, 150, 200), "Half", 20, 0.5f));
    SaveAs(small, "small.shp");
    const std::vector<uint8_t> header = Slot("small.shp", 0);
    EXPECT_EQ(ReadBE32(&header[0]), 640u);
    EXPECT_EQ(ReadBE32(&header[4]), 480u);
    auto full = Read("small.shp");
    ASSERT_EQ(full->ElementCount(), 1);
    EXPECT_EQ(full->GetElement(0)->rect, CiRect(60, 80, 300, 400));
    CLayoutPage again(0u, 320, 240);
    again.SetQuiet(true);
    ASSERT_EQ(again.LoadFromFile(Spec("small.shp"), 1, "", 0.5f, 0, 1), kNoErr);
    EXPECT_EQ(again.width, 320);
    EXPECT_EQ(again.GetElement(0)->rect, CiRect(30, 40, 150, 200));
}

TEST_F(LayoutPage, ShpExtensionAndMarks)
{
    struct Case {
        const char *in, *out;
    } cases[] = {{"/tmp/a/page", "/tmp/a/page.shp"}, {"/tmp/a/page.tmp.x", "/tmp/a/page.shp"},
                 {"/tmp/a.b/page.shp", "/tmp/a.b/page.shp"}};
    for (const Case &c : cases) {
        CFileSp s(c.in);
        ForceShpExtension(s);
        EXPECT_STREQ(s.Text(), c.out);
    }
    auto page = ThreeElements();
    page->SetElementMarks();
    page->GetElement(1)->mark = 0;
    page->ToggleElementMarks();
    EXPECT_EQ(page->GetElement(0)->mark, 0);
    EXPECT_EQ(page->GetElement(1)->mark, 1);
    EXPECT_EQ(page->GetElement(5), nullptr);
    EXPECT_EQ(page->GetElement(-1), nullptr);

    ASSERT_EQ(page->CreatePageFile(), kNoErr);
    EXPECT_EQ(fs::path(page->pageFile.Text()).extension(), ".shp");
    ASSERT_EQ(page->Save(), kNoErr);
    CLayoutPage back(0u, 640, 480);
    ASSERT_EQ(back.LoadFromFile(page->pageFile, 1, "", 0.5f, 0, 1), kNoErr);
    EXPECT_EQ(Order(back), "ABC");
}

// The full-screen animation on the driven clock: it runs its five seconds, or ends on a press; a page
// without animations returns at once.
class LayoutAnimation : public LayoutPage {
protected:
    void SetUp() override
    {
        LayoutPage::SetUp();
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        COffscreenBackend::Running()->SetPollStep(2000);
    }
    void TearDown() override
    {
        KelvoSysTerminate_(0);
        LayoutPage::TearDown();
    }
    uint64_t Now() { return COffscreenBackend::Running()->PeekMicros(); }
};

TEST_F(LayoutAnimation, RunsItsTimeThenShowsTheEnd)
{
    auto page = ThreeElements();
    SaveAs(*page, "anim.shp");
    auto back = Read("anim.shp");
    CImage screen(640, 480);
    const uint64_t start = Now();
    ASSERT_EQ(back->Animate(&screen, nullptr, nullptr, true), kNoErr);
    const double seconds = double(Now() - start) * 1e-6;
    EXPECT_GE(seconds, 5.0);
    EXPECT_LT(seconds, 5.5);
    EXPECT_EQ(back->Progress(), 1.0f);
    CImage end(640, 480);
    ASSERT_EQ(back->Render(&end, 1.0f, true), kNoErr);
    EXPECT_TRUE(SamePixels(screen, end)) << "the last frame is the page at t = 1";

    // No animations in either direction: nothing is drawn.
    CLayoutPage still(0u, 640, 480);
    still.AppendElement(Text("No Animation", CiRect(0, 0, 60, 300), "S"));
    CImage untouched(640, 480);
    untouched.SetIVs(CImVector(255, 1, 2, 3));
    const uint64_t before = Now();
    ASSERT_EQ(still.Animate(&untouched, nullptr, nullptr, true), kNoErr);
    EXPECT_LT(Now() - before, 100000u);
    EXPECT_EQ(untouched.At(5, 5), 0xFF010203u);
}

} // namespace
