// The filmstrip edit menu on a strip of test slides: enabling, selection, copy and paste, flips, delays,
// the delay slider and deleting the selection with one undo step.
#include "mainmenu_fixture.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/app/KelvoSys.h"
#include "collect/CEditMenu.h"
#include "collect/CMainMenu.h"
#include "shell/kit/CUndoData.h"
#include "shell/kit/DialogPanel.h"

namespace {

// Each test gets its own menu and a strip of four used slides with empty slots after them. A test
// sets the selection, drives the menu through its items or its methods, then reads the result from
// the strip's slides and settings. Pastes that are queued and deletions are deferred, so their
// results can be checked only after Settle.
class EditMenuTest : public MenuStripFixture {
protected:
    void SetUp() override
    {
        MenuStripFixture::SetUp();
        // The menu is handed the raw env pointer, so the base SetUp has to run first.
        menu = std::make_unique<CEditMenu>(env.get(), room, 0x5002000);
        ASSERT_TRUE(menu->IsValid());
        strip = MakeStrip(4);
        ASSERT_NE(strip, nullptr);
    }
    void TearDown() override
    {
        // The menu goes before the base TearDown, while the env it was built on is still there.
        menu.reset();
        MenuStripFixture::TearDown();
    }
    // Also reaches empty slots: SlideAt(4) and the slot at SlotCount() - 1 are read below.
    CSeqElement *At(long i) { return strip->SlideAt(i); }
    void Settle() { Beat(10); }

    std::unique_ptr<CEditMenu> menu;
    CNanoFilmstrip *strip = nullptr;
};

TEST_F(EditMenuTest, OpeningEnablesFromTheSelection)
{
    // Slide 1 is a movie for the whole table, so the row {1} differs from {0} only in the kind of
    // slide.
    At(1)->link = Movie();
    // selected slots -> copy, paste, flip/rotate, copy sound, delete
    struct Case { std::vector<long> sel; bool copy, flip, copySound, del; };
    // Copy needs exactly one selected slide, while delete needs at least one. That is why {0, 2}
    // loses copy but keeps flip and delete.
    const Case cases[] = {
        {{}, false, false, false, false},
        {{0}, true, true, true, true},
        {{1}, true, false, false, true},   // a movie: its sound cannot be copied, nor is it flipped
        {{0, 2}, false, true, false, true},
    };
    for (const Case &c : cases) {
        // The rows share one strip, so every slot is cleared before the next selection is set.
        for (long i = 0; i < strip->SlotCount(); ++i) At(i)->selectionState = 0;
        for (long i : c.sel) At(i)->selectionState = CSeqElement::kSelected;
        // The selection is set while the menu is closed, and the enabled states are read after
        // opening. The close at the end of the loop makes the next row a fresh opening.
        menu->SetOpen(1, 0);
        EXPECT_TRUE(Enabled(menu.get(), CEditMenu::kSelectItem));
        EXPECT_EQ(Enabled(menu.get(), CEditMenu::kCopyItem), c.copy) << c.sel.size();
        EXPECT_EQ(Enabled(menu.get(), CEditMenu::kFlipItem), c.flip) << c.sel.size();
        EXPECT_EQ(Enabled(menu.get(), CEditMenu::kRotateItem), c.flip);
        EXPECT_EQ(Enabled(menu->copyMenu, 1), c.copySound);
        // This entry stays enabled even with an empty selection; choosing it then only beeps, as
        // the copy test shows.
        EXPECT_EQ(Enabled(menu->copyMenu, 0), true);
        EXPECT_EQ(Enabled(menu->selectMenu, 2), c.del);
        EXPECT_FALSE(Enabled(menu.get(), CEditMenu::kPasteItem)) << "nothing copied yet";
        menu->SetOpen(0, 1);
    }
    // A dialog panel refuses the user's open and close with a beep; a forced close goes through.
    menu->SetOpen(1, 0);
    SetDialogMode(4);
    long beeps = KelvoBeepCount_();
    menu->UserSetOpen(0);
    EXPECT_TRUE(menu->MenuElement()->Visible());
    EXPECT_EQ(KelvoBeepCount_(), beeps + 1);
    menu->SetOpen(0, 1);
    EXPECT_FALSE(menu->MenuElement()->Visible());
    EXPECT_EQ(KelvoBeepCount_(), beeps + 1);
}

TEST_F(EditMenuTest, SelectAllAndInvertKeepTheCurrentSlide)
{
    menu->SelectAll();
    for (long i = 0; i < 4; ++i) EXPECT_EQ(At(i)->selectionState, 2) << i;
    EXPECT_EQ(At(4)->selectionState, 0) << "empty slots past the last used one stay";
    // With only the current slide selected, a plain inversion would turn it off. It stays at 2, so
    // all four slides end up selected.
    Select(strip, {strip->CurrentIndex()});
    menu->InvertSelection();
    for (long i = 0; i < 4; ++i) EXPECT_EQ(At(i)->selectionState, 2) << i;
    // Here the inversion swaps the two halves: slides 1 and 2 go to 0, slides 0 and 3 to 2.
    Select(strip, {1, 2});
    menu->InvertSelection();
    std::vector<int> states;
    for (long i = 0; i < 4; ++i) states.push_back(At(i)->selectionState);
    EXPECT_EQ(states, (std::vector<int>{2, 0, 0, 2}));
    EXPECT_EQ(strip->CurrentIndex(), 0);
}

// pasteMode tells what is held: 3 after copying a transition, 2 after a sound. Paste writes only
// that part to the selected slides.
TEST_F(EditMenuTest, CopyAndPasteSoundAndTransitionFromAHeldCopy)
{
    std::snprintf(At(0)->transitionName, 64, "%s", "Ripple");
    At(0)->transitionSpeed = 0.9f;
    At(0)->sound.cdTrack = 5;
    Select(strip, {0});
    Choose(menu->copyMenu, 2);          // its transition
    EXPECT_EQ(menu->pasteMode, 3);
    std::snprintf(At(0)->transitionName, 64, "%s", "Changed");   // the copy does not follow its slide
    Select(strip, {0, 2, 3});
    // A delay unlike the source's shows that pasting a transition leaves the target's delay and
    // picture alone.
    At(2)->displayDelay = 7.0f;
    ASSERT_EQ(menu->Paste(), 0);
    EXPECT_STREQ(At(0)->transitionName, "Ripple") << "the source itself among the targets";
    EXPECT_STREQ(At(2)->transitionName, "Ripple");
    EXPECT_FLOAT_EQ(At(3)->transitionSpeed, 0.9f);
    EXPECT_FLOAT_EQ(At(2)->displayDelay, 7.0f);
    EXPECT_EQ(At(2)->link, Picture());
    EXPECT_STREQ(At(1)->transitionName, "") << "not selected";
    EXPECT_TRUE(strip->changed);

    // Cleared so that the sound paste has to set the flag itself.
    strip->changed = 0;
    Select(strip, {0});
    Choose(menu->copyMenu, 1);          // its sound
    Select(strip, {1, 3});
    menu->SetOpen(1, 0);
    EXPECT_TRUE(Enabled(menu.get(), CEditMenu::kPasteItem));
    menu->SetOpen(0, 1);
    // The queued paste runs during the beats, so the sounds are checked after Settle.
    menu->QueuePaste();
    Settle();
    EXPECT_EQ(At(1)->sound.cdTrack, 5);
    EXPECT_EQ(At(3)->sound.cdTrack, 5);
    EXPECT_TRUE(strip->changed);

    // Copying with nothing selected beeps; the copy key wants exactly one.
    Select(strip, {});
    long beeps = KelvoBeepCount_();
    Choose(menu->copyMenu, 0);
    Select(strip, {0, 1});
    menu->CopySingleSelection();
    // One beep for the empty selection and one for the two selected slides. Both refusals leave
    // the sound copied earlier in place, so pasteMode is still 2.
    EXPECT_EQ(KelvoBeepCount_(), beeps + 2);
    EXPECT_EQ(menu->pasteMode, 2);
}

TEST_F(EditMenuTest, PasteSlideInsertsOneCopyAtTheCurrentPosition)
{
    At(0)->transitionSpeed = 0.25f;
    Select(strip, {0});
    ASSERT_EQ(menu->CopySingleSelection(), 0);
    long used = strip->CountUsedSlides();
    // Three slides are selected, yet a held slide is inserted once, not once per selected slide:
    // the count goes from 4 to 5.
    Select(strip, {0, 1, 2});
    ASSERT_EQ(menu->Paste(), 0);
    EXPECT_EQ(strip->CountUsedSlides(), used + 1);
    EXPECT_FLOAT_EQ(At(0)->transitionSpeed, 0.25f);
    EXPECT_NE(At(0)->link, nullptr);
    EXPECT_TRUE(strip->changed);
}

TEST_F(EditMenuTest, FlipsRotationsAndSettingsMarkTheShowChanged)
{
    At(2)->link = Movie();
    Select(strip, {0, 2});
    // Taken from slide 2 but compared with slide 0 as well, so the test relies on both starting
    // with the same m00.
    C22Matrix before = At(2)->matrix;
    Choose(menu->flipMenu, 0);
    EXPECT_FLOAT_EQ(At(0)->matrix.m00, -before.m00);
    EXPECT_FLOAT_EQ(At(2)->matrix.m00, before.m00) << "movies are left as they are";
    EXPECT_TRUE(strip->changed);
    // The two rotations have to cancel each other; then the second flip negates -m00 back to the
    // starting value.
    Choose(menu->rotateMenu, 0);
    Choose(menu->rotateMenu, 1);
    Choose(menu->flipMenu, 0);
    EXPECT_FLOAT_EQ(At(0)->matrix.m00, before.m00);

    struct Case { long item; float delay; uint8_t click; uint8_t loop; };
    // The rows run in order on one strip and build on each other. The loop item toggles, so loop
    // stays 1 from the first row until the last. Choosing a delay turns clickToAdvance off, and
    // the click item turns it on again and sets the delay to 0.
    const Case cases[] = {
        {CEditMenu::kLoopItem, 2.0f, 1, 1}, {5, 5.0f, 0, 1}, {3, 0.0f, 0, 1},
        {CEditMenu::kClickItem, 0.0f, 1, 1}, {6, 10.0f, 0, 1}, {CEditMenu::kLoopItem, 10.0f, 0, 0},
    };
    for (const Case &c : cases) {
        strip->changed = 0;
        Choose(menu->settingsMenu, c.item);
        EXPECT_TRUE(strip->changed) << c.item;
        EXPECT_FLOAT_EQ(strip->delay, c.delay) << c.item;
        EXPECT_EQ(strip->clickToAdvance, c.click) << c.item;
        EXPECT_EQ(strip->loop, c.loop) << c.item;
    }
    EXPECT_FLOAT_EQ(At(strip->SlotCount() - 1)->displayDelay, 10.0f) << "empty slots get the delay too";
    menu->SetOpen(1, 0);
    // Item 6 set the 10 seconds still in force, so it carries the check mark and item 5 does not.
    EXPECT_TRUE(CPopUpMenu::GetItemData(menu->settingsMenu->ItemElement(6))->checked);
    EXPECT_FALSE(CPopUpMenu::GetItemData(menu->settingsMenu->ItemElement(5))->checked);
    EXPECT_FALSE(CPopUpMenu::GetItemData(menu->settingsMenu->ItemElement(0))->checked);
}

TEST_F(EditMenuTest, TheSliderGivesWholeSecondsOverItsTravel)
{
    // The knob's left edge runs from 0 to the row's width less the knob's own, which keeps the
    // whole knob inside the row.
    int32_t travel = menu->sliderRect.Width() - menu->sliderKnob->Location().Width();
    ASSERT_GT(travel, 0);
    EXPECT_FLOAT_EQ(menu->pixelsPerSecond, float(travel) / 60.0f);
    // Whole seconds, truncated: between two whole-second positions gives the lower one.
    for (int32_t x = 0; x <= travel; ++x) {
        menu->sliderKnob->SetLocation(C2iVector{x, menu->sliderKnob->Location().top}, 0);
        // Multiplying before the integer division matters: dividing first would give 0 everywhere
        // short of the end. With a travel of 150, x = 4 gives 240 / 150 = 1 second.
        long want = long(x) * 60 / travel;
        ASSERT_EQ(menu->KnobSeconds(), want) << x;
        if (x == travel) {
            EXPECT_EQ(want, 60);
        }
    }
    menu->sliderKnob->SetLocation(C2iVector{0, menu->sliderKnob->Location().top}, 0);
    // Dragging from a press on the row: the knob follows, kept inside the travel, and the release applies it.
    menu->SetOpen(1, 0);
    menu->settingsMenu->SetOpen(1, 0);
    C2iVector start = menu->delaySlider->LocalToKelvoDesktop(C2iVector{4, 4});
    Move(start.x, start.y);
    Press(start.x, start.y, true);
    EXPECT_EQ(menu->sliderKnob->Location().left, 0);
    // 200 pixels beyond the end, so the knob has to stop at travel, which stands for 60 seconds.
    C2iVector far = menu->delaySlider->LocalToKelvoDesktop(C2iVector{travel + 200, 4});
    Move(far.x, far.y + 40);   // off the row: the drag goes on
    EXPECT_EQ(menu->sliderKnob->Location().left, travel);
    EXPECT_EQ(menu->labelledKnobPosition, travel) << "the label shows where the knob is";
    Press(far.x, far.y + 40, false);
    EXPECT_FLOAT_EQ(strip->delay, 60.0f);
    EXPECT_EQ(strip->clickToAdvance, 0);
    EXPECT_TRUE(strip->changed);
    EXPECT_EQ(menu->delayChoice, CEditMenu::kDelayLabelItem);
}

TEST_F(EditMenuTest, DeletingTheSelectionIsOneUndoStepAndForgetsTheCopy)
{
    CUndoData *record = UndoRecord();
    // Slide 1 is both the copied slide and one of those deleted, so the held copy has to be
    // dropped with it.
    Select(strip, {1});
    menu->CopySingleSelection();
    Select(strip, {1, 2});
    Choose(menu->selectMenu, 2);
    EXPECT_EQ(strip->CountUsedSlides(), 4) << "deferred";
    Settle();
    EXPECT_EQ(strip->CountUsedSlides(), 2);
    EXPECT_EQ(menu->pasteMode, 0);
    EXPECT_EQ(menu->PasteSource(), nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, 0);
    EXPECT_TRUE(record->canUndo);
    ASSERT_NE(record->perform, nullptr);
    // Undo is run straight through the record's own callback; one call brings both slides back,
    // from 2 to 4.
    record->perform(record);
    EXPECT_EQ(strip->CountUsedSlides(), 4);

    // Nothing selected: nothing posted. A dialog panel: a beep.
    Select(strip, {});
    Choose(menu->selectMenu, 2);
    Select(strip, {0});
    SetDialogMode(1);
    // Counted after the choice with nothing selected, so the one beep expected below comes from
    // the dialog panel's refusal.
    long beeps = KelvoBeepCount_();
    Choose(menu->selectMenu, 2);
    // Gives a deletion time to run if one had been posted, so the count of 4 shows that neither
    // choice deleted anything.
    Settle();
    EXPECT_EQ(KelvoBeepCount_(), beeps + 1);
    EXPECT_EQ(strip->CountUsedSlides(), 4);
}

} // namespace
