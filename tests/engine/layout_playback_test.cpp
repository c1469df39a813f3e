// A layout page playing in a show on the offscreen back end with the driven clock: its in-animation runs
// after it is shown and its out-animation before it leaves, frames saved at two times differ as the fade
// says, and a damaged page file stops the show with its code.
#include "layout_support.h"
#include "playback_fixture.h"

#include "pixwell/LoadPicture.h"

#include <fstream>

using namespace layout_test;

namespace {

class LayoutPlayback : public PlaybackFixture {
protected:
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        Off().SetPollStep(4000);   // fewer frames for the ten seconds of animation
        if (!scanner) {
            scanner = new CFontScanner();
            ASSERT_EQ(scanner->ScanFonts(), kNoErr);
            animations = new CAnimMgr();
            ASSERT_EQ(animations->LoadPlugInsFrom(std::string(VORN_BUILD_DIR) + "/ornaos/anim"), 0);
        }
        SetFontScanner(scanner);
        SetAnimMgr(animations);
        dir = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        PlaybackFixture::TearDown();
        SetFontScanner(nullptr);
        SetAnimMgr(nullptr);
        fs::remove_all(dir);
    }
    // White text that fades in and out, and text that stands still, on a black page.
    CFileSp WritePage()
    {
        CLayoutPage page(0xFF000000u, 640, 480);
        CMemBlock bytes(CMemPool::Data(), 6);
        auto text = [&](const char *in, const char *out, CiRect r, const char *s) {
            std::memcpy(bytes.Data(), s, std::strlen(s) + 1);
            CTextInfo style;
            style.SetFaceName("DejaVu Sans");
            style.fontIndex = int32_t(scanner->FindFace("DejaVu Sans"));
            style.size = 60;
            style.colour = 0xFFFFFFFFu;
            auto *string = new CAnimString(style, bytes);
            EXPECT_EQ(string->Build(C2Vector{1, 1}, 1), kNoErr);
            auto *e = new CTxElem(in, r, string);
            e->outSettings.SetSettings([&] {
                SAnimSettings o;
                o.SetName(out);
                return o;
            }());
            page.AppendElement(e);
        };
        text("Fade", "Fade", kFading, "Fade");
        text("No Animation", "No Animation", kStill, "Still");
        CFileSp spec((dir / "play.shp").string());
        { CImArchive create(spec, 1, "VORN", "Oshp"); }
        page.pageFile = spec;
        page.hasFile = 1;
        EXPECT_EQ(page.Save(), kNoErr);
        return spec;
    }
    CLayoutPage *Bound(const CFileSp &spec, float seconds)
    {
        auto *page = new CLayoutPage(0u, 640, 480);
        page->SetPageFile(spec, 1, "Cut", 0.5f, 0, 1);
        page->displayTime = seconds;
        return page;
    }
    uint64_t InkAt(const std::string &png, const CiRect &r)
    {
        CImage p;
        EXPECT_EQ(LoadPicture(png, p), kNoErr);
        return Ink(p, r);
    }

    static constexpr CiRect kFading{50, 40, 140, 400}, kStill{250, 40, 340, 400};
    static inline CFontScanner *scanner = nullptr;
    static inline CAnimMgr *animations = nullptr;
    fs::path dir;
};

TEST_F(LayoutPlayback, InAndOutAnimationsRunInTheShow)
{
    const CFileSp spec = WritePage();
    show = std::make_unique<CShow>(nullptr, "", 640, 480);
    CLayoutPage *page = Bound(spec, 1.0f);
    show->pages.Append(page);
    auto *after = new LogPage(log, 1, kColours[1], 1.0f);
    show->pages.Append(after);

    ASSERT_EQ(page->Prepare(), kNoErr);
    EXPECT_EQ(page->CountInAnimations(), 1);
    EXPECT_EQ(page->CountOutAnimations(), 1);

    const std::string early = (dir / "early.png").string(), late = (dir / "late.png").string();
    const std::string shots = (dir / "shots.txt").string();
    std::ofstream(shots) << "wait 1500\nshot " << early << "\nwait 2500\nshot " << late << "\nwait 600000\n";
    std::string error;
    ASSERT_EQ(Off().LoadScript(shots, error), kNoErr) << error;
    Off().LoopStarted();

    // Esc ends the hold on the last page.
    script = [&] { if (player->Paused()) Esc(); };
    EXPECT_EQ(Play(0, 0), kNoErr);
    EXPECT_EQ(player->ErrorCode(), kErrCancelled);
    // 5 s in, the display time, 5 s out, then the next page's time.
    EXPECT_GE(Seconds(endMicros - startMicros), 12.0);
    EXPECT_EQ(page->Progress(), 1.0f);
    EXPECT_EQ(seen.back(), 1);

    const uint64_t fadingEarly = InkAt(early, kFading), fadingLate = InkAt(late, kFading);
    EXPECT_GT(fadingEarly, 0u);
    EXPECT_LT(fadingEarly * 3 / 2, fadingLate) << "the fade has come further at the later time";
    EXPECT_EQ(InkAt(early, kStill), InkAt(late, kStill)) << "\"No Animation\" stands still";
}

// A damaged page rendered ahead stops the show with the reader's code; the first page's own failure is
// Play's result. Nothing is shown to the user.
TEST_F(LayoutPlayback, DamagedPageFileStopsTheShowWithItsCode)
{
    const CFileSp good = WritePage();
    const CFileSp bad((dir / "bad.shp").string());
    fs::copy_file(good.Text(), bad.Text());
    {
        CImArchive a(bad, 3);
        CMemBlock header(CMemPool::Data(), 8);
        std::memset(header.Data(), 0, 8);
        ASSERT_EQ(a.WriteBlob(header, 0), kNoErr);
    }
    show = std::make_unique<CShow>(nullptr, "", 640, 480);
    show->pages.Append(new LogPage(log, 0, kColours[0], 1.0f));
    show->pages.Append(Bound(bad, 1.0f));
    script = [&] { if (player->Paused()) Esc(); };
    EXPECT_EQ(Play(0, 0), kNoErr);
    EXPECT_EQ(player->ErrorCode(), kErrBadData);

    show = std::make_unique<CShow>(nullptr, "", 640, 480);
    show->pages.Append(Bound(bad, 1.0f));
    EXPECT_EQ(Play(0, 0), kErrBadData);
}

} // namespace
