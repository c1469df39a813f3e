// The show settings dialog in the running rooms: the presets and what OK stores, click to advance, the
// jog on the driven clock, one speed for every slide, Cancel putting everything back, and the dialog mode
// and the main menu's Undo item around it.
#include "outroom_fixture.h"

#include "collect/CMainMenu.h"
#include "effects/CSettingsDialog2.h"
#include "engine/common/CRandSeed.h"
#include "shell/CRoomData.h"
#include "shell/kit/DialogPanel.h"

#include <cmath>

namespace {

using D = CSettingsDialog2;

// Works the show settings dialog by scripted clicks and drags and compares its controls with the
// values that reach the strip. Open puts a state on the strip, loads the dialog from it and shows
// it; Ok or a click on Cancel then closes it. Strip and dialog live on between two opens inside a
// test, so a toggle left on still counts at the next Open. Some tests write to the strip while the
// dialog shows, to tell what OK overwrites from what it leaves.
class SettingsDialog : public OutRoomFixture {
protected:
    void SetUp() override
    {
        OutRoomFixture::SetUp();
        dialog = ::SettingsDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->Ready());
        // The tests read and write slides 0 to 2, so these slots get pictures before a test body
        // runs.
        for (long slot : {0, 1, 2}) PutPicture(slot, 0x305070);
    }
    void Open(uint8_t clickToAdvance, float delay, uint8_t loop = 0)
    {
        // The strip is filled first, since LoadFromShow takes the dialog's values from it.
        strip->clickToAdvance = clickToAdvance;
        strip->delay = delay;
        strip->loop = loop;
        dialog->LoadFromShow(strip);
        dialog->Open();
        Beat();
        // A failed ASSERT here leaves only this helper, so the calling test would go on with a
        // dialog that is not shown.
        ASSERT_TRUE(dialog->IsShown());
    }
    void Ok() { Click(dialog->okButton); }
    // Holds the knob pressed and moved by dx for the time, then lets go.
    void Drag(CImElement *knob, int dx, int holdMs)
    {
        // The script moves the knob and then holds it still at the offset point; the jog repeats
        // on that held time, so holdMs sets the number of its steps.
        const C2iVector at = Centre(knob);
        const std::string y = " " + std::to_string(at.y);
        Script("press " + std::to_string(at.x) + y + "\nwait 10\nmove " + std::to_string(at.x + dx) + y + "\nwait " +
               std::to_string(holdMs) + "\nrelease " + std::to_string(at.x + dx) + y);
        Beat();
    }
    std::string Shown() const { return dialog->timeDisplay->TxText(); }
    bool UndoItemEnabled() const
    {
        CMenuItemData *data = CPopUpMenu::GetItemData(TheMainMenu->ItemElement(TheMainMenu->Item(CMainMenu::kUndo)));
        return data && data->enabled;
    }

    CSettingsDialog2 *dialog = nullptr;
};

TEST_F(SettingsDialog, APresetStoresItsSecondsAndTurnsClickToAdvanceOff)
{
    // The -1 marks the random preset, whose seconds are worked out from the generator after the
    // click; the last case keeps the 7 that Open loaded.
    struct Case { int mode; int seconds; } cases[] = {
        {D::kWithLongDelays, 20}, {D::kAsFastAsPossible, 0}, {D::kWithShortDelays, 5}, {D::kWithMediumDelays, 12},
        {D::kRandomDelays, -1}, {D::kDelayPerSlide, 7}};
    for (const Case &c : cases) {
        Open(1, 7.0f);
        Click(dialog->delayModes[c.mode]);
        int expected = c.seconds;
        if (expected < 0) {
            // The draw is the shared generator's new state: its low 23 bits as a fraction of 1 to 10 s.
            const uint32_t bits = GlobalRandSeed().State() & 0x7FFFFFu;
            // Half of the 23-bit range gives trunc(10 * 0.5 + 1) = 6; the fraction stays below 1,
            // so the result cannot reach 11.
            expected = int(std::trunc(10.0 * (double(bits) / double(1u << 23)) + 1.0));
            EXPECT_GE(expected, 1);
            EXPECT_LE(expected, 10);
        }
        EXPECT_EQ(Shown(), std::to_string(expected) + " seconds") << D::kDelayModeNames[c.mode];
        for (int m = 0; m < D::kDelayModes; ++m) EXPECT_EQ(dialog->DelayState(m), m == c.mode ? 1 : 0);
        Ok();
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_FLOAT_EQ(strip->delay, float(expected)) << D::kDelayModeNames[c.mode];
        EXPECT_EQ(strip->clickToAdvance, 0);
        // The seconds chosen are every slide's own time, which playback goes by.
        EXPECT_FLOAT_EQ(strip->SlideAt(1)->displayDelay, float(expected));
    }
}

TEST_F(SettingsDialog, ClickToAdvanceStaysOnAndTheShownSecondsAreStored)
{
    Open(1, 9.0f);
    EXPECT_EQ(dialog->DelayState(D::kClickToAdvance), 1);
    EXPECT_EQ(dialog->DelayState(D::kDelayPerSlide), 0);
    EXPECT_FLOAT_EQ(dialog->jogKnob->ImOpacity(), 0.5f) << "the jog is dimmed";
    // Cleared after opening, so the 1 expected below comes from OK.
    strip->changed = 0;
    strip->SlideAt(0)->displayDelay = 4.0f;
    Ok();
    EXPECT_EQ(strip->clickToAdvance, 1);
    EXPECT_FLOAT_EQ(strip->delay, 9.0f);
    EXPECT_EQ(strip->changed, 1) << "OK always marks the show changed";
    EXPECT_EQ(strip->settingsKnown, 1);
    EXPECT_FLOAT_EQ(strip->SlideAt(0)->displayDelay, 4.0f) << "a delay not chosen leaves the slides' own";
}

TEST_F(SettingsDialog, TheJogAddsFiveSecondsAQuarterAtItsEndsWithinTheLimitsAndOnlyForADelayPerSlide)
{
    // A hold of 1100 ms passes four quarter seconds, so 10 goes to 30; 3598 passes the limit with
    // one step and stops at 3600, and 10 moved down stops at 0. An offset of 2 is not the end of
    // the track and adds nothing.
    struct Case { uint8_t click; float from; int dx; int holdMs; int to; } cases[] = {
        {0, 10, 200, 1100, 30}, {0, 10, -200, 1100, 0}, {0, 3598, 200, 600, 3600}, {0, 10, 2, 1100, 10},
        {1, 10, 200, 1100, 10}};
    for (const Case &c : cases) {
        Open(c.click, c.from);
        const int32_t middle = dialog->jogKnob->Location().left;
        Drag(dialog->jogKnob, c.dx, c.holdMs);
        EXPECT_EQ(dialog->seconds, c.to) << c.from << " moved " << c.dx << (c.click ? " (jog dead)" : "");
        EXPECT_EQ(Shown(), std::to_string(c.to) + " seconds");
        EXPECT_EQ(dialog->jogKnob->Location().left, middle) << "the knob springs back to the middle";
        Click(dialog->cancelButton);
    }
}

TEST_F(SettingsDialog, OneSpeedForEverySlideIsTheFirstSlotsUnlessDragged)
{
    strip->SlideAt(0)->transitionSpeed = 0.8f;
    strip->SlideAt(2)->transitionSpeed = 0.1f;
    Open(1, 2.0f);
    const int32_t b = dialog->speedTrack->Location().left;
    // 71 * 0.8 is 56.8, cut to 56 pixels from the track's left edge.
    EXPECT_EQ(dialog->speedKnob->Location().left, b + int32_t(std::trunc(71 * 0.8f)));
    Click(dialog->toggles[D::kIgnoreSpeed]);
    Ok();
    for (long slot : {0, 1, 2}) EXPECT_FLOAT_EQ(strip->SlideAt(slot)->transitionSpeed, 0.8f) << slot;

    // Dragged to the slow end, OK gives every slide 0; without the toggle nothing changes.
    Open(1, 2.0f);
    // The toggle is still on from the first OK, so this drag reaches all three slides; -200 runs
    // far past the 71-pixel range and is held at its end.
    Drag(dialog->speedKnob, -200, 50);
    EXPECT_FLOAT_EQ(dialog->speed, 0.0f);
    EXPECT_NEAR(dialog->rabbit->ImOpacity() + dialog->turtle->ImOpacity(), 1.2f, 1e-5);
    Ok();
    for (long slot : {0, 1, 2}) EXPECT_FLOAT_EQ(strip->SlideAt(slot)->transitionSpeed, 0.0f) << slot;
    Open(1, 2.0f);
    // This click turns the toggle off again. Slide 1 then gets 0.6 while the dialog shows, which
    // OK would replace with the knob's speed if the toggle still counted.
    Click(dialog->toggles[D::kIgnoreSpeed]);
    strip->SlideAt(1)->transitionSpeed = 0.6f;
    Ok();
    EXPECT_FLOAT_EQ(strip->SlideAt(1)->transitionSpeed, 0.6f);
}

TEST_F(SettingsDialog, CancelPutsBackEveryControlAndValueAndWritesNothing)
{
    strip->SlideAt(0)->transitionSpeed = 0.25f;
    const CiRect speedKnob = dialog->speedKnob->Location();
    // Taken before Open, because Cancel brings back the speed and knob place from before the load,
    // not the 0.25 the load puts in; the seconds go back to the loaded 6.
    const float savedSpeed = dialog->speed;
    Open(0, 6.0f, 1);
    EXPECT_FLOAT_EQ(dialog->speed, 0.25f) << "the first slot's speed, as the knob shows it";
    uint8_t modes[D::kDelayModes], toggles[D::kToggles];
    for (int m = 0; m < D::kDelayModes; ++m) modes[m] = dialog->DelayState(m);
    for (int t = 0; t < D::kToggles; ++t) toggles[t] = dialog->ToggleState(t);
    const CiRect jogKnob = dialog->jogKnob->Location();

    Click(dialog->delayModes[D::kWithLongDelays]);
    for (int t = 0; t < D::kToggles; ++t) Click(dialog->toggles[t]);
    Drag(dialog->speedKnob, 30, 50);
    Drag(dialog->jogKnob, 200, 600);
    // Cleared after the clicks and drags, so the check below covers Cancel alone.
    strip->changed = 0;
    Click(dialog->cancelButton);
    EXPECT_EQ(dialog->cancelled, 1);
    EXPECT_FALSE(dialog->IsShown());
    for (int m = 0; m < D::kDelayModes; ++m) {
        EXPECT_EQ(dialog->DelayState(m), modes[m]) << D::kDelayModeNames[m];
        EXPECT_EQ(dialog->delayModes[m]->ImageIndex(), modes[m]) << D::kDelayModeNames[m];
    }
    for (int t = 0; t < D::kToggles; ++t) {
        EXPECT_EQ(dialog->ToggleState(t), toggles[t]) << D::kToggleNames[t];
        EXPECT_EQ(dialog->toggles[t]->ImageIndex(), toggles[t]) << D::kToggleNames[t];
    }
    EXPECT_EQ(dialog->seconds, 6);
    EXPECT_EQ(Shown(), "6 seconds");
    EXPECT_FLOAT_EQ(dialog->speed, savedSpeed);
    EXPECT_EQ(dialog->speedKnob->Location(), speedKnob);
    EXPECT_EQ(dialog->jogKnob->Location(), jogKnob);
    // The pair sums to 1 here, while the drag in the speed test leaves a sum of 1.2, so the two
    // paths set different opacities.
    EXPECT_NEAR(dialog->rabbit->ImOpacity(), 0.3f + 0.4f * savedSpeed, 1e-5);
    EXPECT_NEAR(dialog->turtle->ImOpacity(), 0.7f - 0.4f * savedSpeed, 1e-5);
    EXPECT_EQ(strip->changed, 0);
    EXPECT_EQ(strip->loop, 1);
    EXPECT_EQ(strip->clickToAdvance, 0);
    EXPECT_FLOAT_EQ(strip->delay, 6.0f);
    EXPECT_FLOAT_EQ(strip->SlideAt(1)->transitionSpeed, 0.5f);
}

TEST_F(SettingsDialog, TheDialogModeItFoundComesBackAndUndoIsOffWhileItShows)
{
    // Two starting modes show that closing puts back the mode it found, not a fixed 0; OK and
    // Cancel are both tried.
    for (long found : {0L, 16L}) {
        SetDialogMode(found);
        Open(1, 2.0f);
        EXPECT_EQ(DialogMode(), 1);
        ASSERT_NE(TheMainMenu, nullptr);
        EXPECT_FALSE(UndoItemEnabled());
        Ok();
        EXPECT_EQ(DialogMode(), found);
        EXPECT_TRUE(UndoItemEnabled());
        Open(1, 2.0f);
        Click(dialog->cancelButton);
        EXPECT_EQ(DialogMode(), found);
    }
    // Leaves mode 0 behind, since the last round ended on 16.
    SetDialogMode(0);
}

} // namespace
