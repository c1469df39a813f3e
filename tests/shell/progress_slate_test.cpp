// The progress framework's notifications and the slate that shows them.
#include "popupmenu_fixture.h"

#include "kelvo/app/CProgress.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/CProgressSlate.h"

#include <string>
#include <vector>

namespace {

// Collects the kind of each notice. Its address also serves as the subscriber's key, which
// SubscribeToTLCF and RemoveFromTLCF match on.
std::vector<intptr_t> gKinds;
long gAnswer = 0;

// Word 2 of the parameters is the kind of notice. Returning gAnswer lets a test play a subscriber
// that asks for cancellation.
long Record(void *, CCFEntryParms *parms, CCFEntryData *data)
{
    gKinds.push_back(parms->Word(2));
    ++data->Word(1);  // the record is the subscriber's own, kept between calls
    return gAnswer;
}

class ProgressFramework : public ::testing::Test {
protected:
    void SetUp() override
    {
        CProgress::InitializeDefaultThread(64, 4, 4, 1.0f);
        gKinds.clear();
        gAnswer = 0;
        ASSERT_EQ(CProgress::SubscribeToTLCF(&gKinds, Record), kNoErr);
    }
    void TearDown() override { CProgress::TerminateDefaultThread(); }
};

}  // namespace

TEST_F(ProgressFramework, OutermostBeginsAndEndsNestedOnlyAdvance)
{
    // The key is already subscribed in SetUp, so a second subscription is refused instead of
    // doubling every notice.
    EXPECT_EQ(CProgress::SubscribeToTLCF(&gKinds, Record), kErrState);
    {
        CProgress outer(4, "outer");
        outer.Advance(1);
        {
            CProgress inner(2);
            inner.Advance(1);
            // One of four steps done, and half of the open one.
            EXPECT_FLOAT_EQ(CProgress::Get(0), 1.5f / 4.0f);
            EXPECT_FLOAT_EQ(CProgress::Get(1), 0.5f);
            inner.SetMessage("font 1");
        }
    }
    // In order: 0 as outer begins, 2 for each of the two advances, 3 for the message and 7 as
    // outer ends. The inner work's own start and end add nothing.
    EXPECT_EQ(gKinds, (std::vector<intptr_t>{0, 2, 2, 3, 7}));
    EXPECT_FLOAT_EQ(CProgress::Get(0), 0.0f);
    EXPECT_EQ(CProgress::RemoveFromTLCF(&gKinds), kNoErr);
    EXPECT_EQ(CProgress::RemoveFromTLCF(&gKinds), kErrState);
}

TEST_F(ProgressFramework, CancelReachesOnlyWorkThatAllowsIt)
{
    gAnswer = kErrCancelled;
    CProgress locked(3, nullptr, 0);
    EXPECT_EQ(locked.Advance(1), kNoErr);
    // The subscriber asks for cancellation both times; only this flag decides whether Advance
    // passes it on.
    locked.mayCancel = 1;
    EXPECT_EQ(locked.Advance(1), kErrCancelled);
    gAnswer = 0;
    EXPECT_EQ(locked.Advance(1), kErrCancelled) << "a cancelled work stays cancelled";
}

TEST_F(ProgressFramework, DisableNestsAndNeverStrandsABegunWork)
{
    // On the heap so that its end can be timed by hand, while notices are switched off.
    auto *begun = new CProgress(2);
    GlobalProgressDisable(1);
    GlobalProgressDisable(1);
    // Two switch-offs and one switch-on leave one outstanding, so progress stays disabled.
    GlobalProgressDisable(0);
    EXPECT_FALSE(GlobalProgressEnabled());
    begun->Advance(1);
    { CProgress quiet(1); quiet.Advance(1); }
    delete begun;  // its end still goes out, so a shown slate is hidden
    GlobalProgressDisable(0);
    // The count must stop at zero. If it fell to -1, the next switch-off would only bring it back
    // to 0 and progress would stay enabled.
    GlobalProgressDisable(0);  // one too many does not hide a later switch-off
    EXPECT_TRUE(GlobalProgressEnabled());
    GlobalProgressDisable(1);
    EXPECT_FALSE(GlobalProgressEnabled());
    GlobalProgressDisable(0);
    // Only the first work's begin and end arrive; its advance and the whole quiet work fell into
    // the disabled stretch.
    EXPECT_EQ(gKinds, (std::vector<intptr_t>{0, 7}));
}

namespace {

// Builds by hand the small element tree that the slate code works on, with a solid colour for each
// bar piece so that screen pixels show which one lies there.
class SlateTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        CProgress::InitializeDefaultThread(64, 4, 4, 1.0f);
        bar = new CCoElement("progress bar", CiRect(300, 100, 360, 400));
        room->AddDescendent(bar, 10);
        slate = new CCoElement("progress slate", CiRect(0, 0, 60, 300));
        slate->SetFillColor(CImVector(255, 0, 0, 40));
        slate->Hide(0);
        bar->AddDescendent(slate, 0);
        message = new CTxElement("pr message", CiRect(0, 0, 20, 300));
        slate->AddDescendent(message, 0);
        auto *indicator = new CCoElement("pr indicator", CiRect(30, 20, 40, 280));
        slate->AddDescendent(indicator, 0);
        left = Piece("pr ind left", 4, 0xFF0000FF, 0);
        mid = Piece("pr ind mid", 200, 0xFFFF0000, 4);
        right = Piece("pr ind right", 4, 0xFF00FF00, 204);
        for (CImElement *e : {left, mid, right}) indicator->AddDescendent(e, 0);
        // Subscribed last, when every named element is in place.
        SubscribeProgressSlate(bar);
    }
    void TearDown() override
    {
        // Unsubscribed while the progress thread data and the bar still exist.
        UnsubscribeProgressSlate(bar);
        CProgress::TerminateDefaultThread();
        KitFixture::TearDown();
    }
    static CImElement *Piece(const char *name, int32_t w, uint32_t argb, int32_t x)
    {
        // The rectangle is top, left, bottom, right: 10 high and w wide, starting at x.
        auto *e = new CImElement(name, CiRect(0, x, 10, x + w));
        auto *pic = new CImage(w, 10);
        pic->SetIVs(CImVector(uint8_t(argb >> 24), uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)));
        e->SetImage(pic, 0, 1, 1, 1, 0);
        return e;
    }
    // Desktop x of the bar's left end.
    int32_t BarLeft() const { return 100 + 20 + 4; }

    CCoElement *bar = nullptr, *slate = nullptr;
    CTxElement *message = nullptr;
    CImElement *left = nullptr, *mid = nullptr, *right = nullptr;
};

}  // namespace

TEST_F(SlateTest, AppearsOnlyAfterItsDelayAndTheBarGrowsOnScreen)
{
    CProgress work(4);
    // The middle piece was built 200 wide, its full length; starting a work collapses it to 0 and
    // pulls the right end in.
    EXPECT_EQ(mid->Location().Width(), 0);
    EXPECT_EQ(right->Location().left, left->Location().right);
    EXPECT_EQ(message->TxText(), "processing, please wait...");
    Off().AdvanceClock(1000 * 1000);  // 60 ticks: not yet
    work.Advance(1);
    EXPECT_FALSE(slate->Visible());
    // The delay must be exceeded, not just reached: 1.017 s at 60 ticks a second is 61.
    Off().AdvanceClock(17 * 1000);    // 61 ticks
    work.Advance(1);
    ASSERT_TRUE(slate->Visible());
    // Two of four steps are done, so half of the full 200.
    EXPECT_EQ(mid->Location().Width(), 100);
    EXPECT_EQ(right->Location().left, left->Location().right + 100);
    // Row 335 runs through the pieces: 300 for the bar, 30 for the indicator and 5 into their
    // height of 10.
    EXPECT_EQ(Screen(BarLeft() + 50, 335), 0xFF0000u) << "the grown piece is on the screen";
    EXPECT_EQ(Screen(BarLeft() + 101, 335), 0x00FF00u) << "the right end moved along";
    EXPECT_EQ(Screen(BarLeft() + 150, 335), 0x000028u) << "the rest is still the slate";
}

TEST_F(SlateTest, ABarNeverShrinks)
{
    CProgress work(2);
    work.Advance(1);
    ASSERT_EQ(mid->Location().Width(), 100);
    // A later phase reporting less than is drawn leaves the bar alone.
    CCFEntryParms parms;
    parms.Word(2) = CProgress::kAdvance;
    parms.Word(3) = reinterpret_cast<intptr_t>(&work);
    CCFEntryData data;
    // Word 2 holds the width already drawn. The work stands at 1 of 2, which would give 100, less
    // than 150, so neither the piece nor the stored width may change.
    data.Word(2) = 150;
    EXPECT_EQ(OnProgress(bar, &parms, &data), kNoErr);
    EXPECT_EQ(mid->Location().Width(), 100);
    EXPECT_EQ(data.Word(2), 150);
}

TEST_F(SlateTest, EscCancelsOnlyCancellableWork)
{
    struct Case { uint8_t mayCancel; bool esc; long expected; } cases[] = {
        {1, true, kErrCancelled}, {0, true, kNoErr}, {1, false, kNoErr}};
    for (const Case &c : cases) {
        // Held on the back end, not on the work, so each case sets it anew and the test lets go of
        // the key at the end.
        Off().SetKeyHeld(kVkEscape, c.esc);
        CProgress work(3, nullptr, c.mayCancel);
        EXPECT_EQ(work.Advance(1), c.expected) << int(c.mayCancel) << " " << c.esc;
    }
    Off().SetKeyHeld(kVkEscape, false);
}

TEST_F(SlateTest, MessagesAreCutAndAMessageBeforeAnyWorkIsHarmless)
{
    CCFEntryParms parms;
    parms.Word(2) = CProgress::kMessage;
    // An untouched record, as if no work had begun: the message must be ignored and the text stay
    // as it was.
    CCFEntryData fresh;
    message->SetText("as the resources set it");
    EXPECT_EQ(OnProgress(bar, &parms, &fresh), kNoErr);
    EXPECT_EQ(message->TxText(), "as the resources set it");

    {
        CProgress work(1);
        work.SetMessage(std::string(100, 'm').c_str());
        // Of 100 characters the first 63 are kept.
        EXPECT_EQ(message->TxText(), std::string(63, 'm'));
        work.Advance(1);
    }
    EXPECT_FALSE(slate->Visible());
    // Work after work reuses the element's block rather than keeping every old one.
    CProgress again(1);
    // A new work puts the default text back, so the previous work's message does not show again.
    EXPECT_EQ(message->TxText(), "processing, please wait...");
}

TEST_F(SlateTest, MissingSlateGives14)
{
    CCFEntryParms parms;
    CCFEntryData data;
    // It has no descendants, so the lookup of the slate fails and must end in an error code rather
    // than a null access.
    CCoElement lone("lone");
    EXPECT_EQ(OnProgress(&lone, &parms, &data), kErrNotFound);
}
