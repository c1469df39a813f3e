// The in- and out-transition dialogs in the running program: the speed slider, which slides an apply
// writes, the name a slide shows, the favourite dots, the list's keys, and undo and redo.
#include "animate_fixture.h"

#include "effects/CTransFav.h"
#include "os/ProgramRand.h"
#include "kelvo/ui/CImElement.h"

#include <cmath>

using namespace animtest;

namespace {

// Every test starts in the animate room with four slides of one plain colour each. An in
// transition is stored on the slide before the one it leads into, so tests with slide 1 current
// look at slide 0.
class Dialog : public AnimateFixture {
protected:
    void SetUp() override
    {
        AnimateFixture::SetUp();
        Slides({0xFF2060A0u, 0xFFA06020u, 0xFF20A060u, 0xFF6020A0u});
        Enter();
    }
    // Presses the room's own button instead of calling the dialog, and checks that the mode
    // followed. The result can be null when the dialog did not open.
    CInTransDlg *OpenIn()
    {
        Button("in transition");
        EXPECT_EQ(DialogMode(), 1);
        return AnimateInDialog();
    }
    COutTransDlg *OpenOut()
    {
        Button("out transition");
        EXPECT_EQ(DialogMode(), 2);
        return AnimateOutDialog();
    }
    void Current(long i)
    {
        Strip()->SetCurrentIndex(i);
        RefreshAnimatePanels(1);
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (long i = 0; i < 4; ++i) out.push_back(Name(Slide(i)));
        return out;
    }
    // Writes straight into the slides, past the dialog and its undo. Slides beyond the given names
    // keep theirs, and a name is cut to 63 characters.
    void SetNames(const std::vector<std::string> &names)
    {
        for (size_t i = 0; i < names.size(); ++i) std::snprintf(Slide(long(i))->transitionName, 64, "%s", names[i].c_str());
    }
};

// Moves the pointer right by 10 pixels on each pass while the button is held, then lets go.
struct Drag {
    int32_t x, y, steps;
    int pass = 0;
    // Called once on each pass of the program. With 4 steps, passes 0 to 3 move the pointer to x +
    // 10 up to x + 40, pass 4 lets go at x + 40, and later passes do nothing.
    static long Step(void *id, CCFEntryParms *, CCFEntryData *)
    {
        auto *d = static_cast<Drag *>(id);
        if (d->pass > d->steps) return 0;
        COffscreenBackend &off = *COffscreenBackend::Running();
        if (d->pass == d->steps) off.InjectButton(d->x + 10 * d->pass, d->y, 1, false);
        else off.InjectMove(d->x + 10 * (d->pass + 1), d->y);
        ++d->pass;
        return 0;
    }
};

TEST_F(Dialog, TheSliderPlacesTheKnobBySpeedAndAPressOnItsBaseWritesNothing)
{
    // The knob's left edge is speed * 104 - 2, so 0.25 gives 26 - 2 = 24, and the way back is
    // (knob + 2) / 104.
    const struct { float speed; int32_t knob; } table[] = {{0.0f, -2}, {0.5f, 50}, {1.0f, 102}, {0.25f, 24}};
    for (const auto &row : table) {
        EXPECT_EQ(CInTransDlg::KnobForSpeed(row.speed), row.knob) << row.speed;
        EXPECT_FLOAT_EQ(CInTransDlg::SpeedForKnob(row.knob), row.speed) << row.knob;
    }
    // A speed that is not a number has no place on the slider and gets the middle.
    EXPECT_EQ(CInTransDlg::KnobForSpeed(std::nanf("")), 50);
    Current(1);
    CInTransDlg *in = OpenIn();
    ASSERT_NE(in, nullptr);
    for (const auto &row : table) {
        in->PlaceKnob(row.speed);
        EXPECT_EQ(in->sliderKnob->Location().left, row.knob);
        EXPECT_FLOAT_EQ(in->SliderSpeed(), row.speed);
    }
    // A press on the base (away from the knob) moves the knob only: speed (x - 5) / 104.
    in->PlaceKnob(1.0f);
    const std::vector<std::string> before = Names();
    const float speed0 = Slide(0)->transitionSpeed;
    // A press at x = 31 gives (31 - 5) / 104 = 0.25, which puts the knob at 24. It started at the
    // far end, so the move shows.
    Click(in->sliderBase, {5 + 26, 8});
    EXPECT_EQ(in->sliderKnob->Location().left, 24);
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(Slide(0)->transitionSpeed, speed0);
    EXPECT_EQ(UndoRecord()->perform, nullptr);
}

TEST_F(Dialog, AControlPressPutsTheSpeedAtAHalfAndADragSetsTheOpacities)
{
    Current(1);
    CInTransDlg *in = OpenIn();
    in->PlaceKnob(0.9f);
    Off().SetKeyHeld(17, true);
    Click(in->sliderKnob, {8, 8});
    // The key is released straight after the click, so the drag below is a plain one.
    Off().SetKeyHeld(17, false);
    EXPECT_EQ(in->sliderKnob->Location().left, 50);
    EXPECT_EQ(Name(Slide(0)), "Dissolve");
    EXPECT_EQ(Slide(0)->transitionSpeed, 0.5f);
    EXPECT_EQ(UndoRecord()->kind, 2);
    EXPECT_EQ(UndoRecord()->canUndo, 1);
    // Four passes of 10 pixels to the right: p 50 -> 90.
    C2iVector at = in->sliderKnob->LocalToKelvoDesktop(C2iVector{8, 8});
    Drag drag{at.x, at.y, 4};
    // The steps are hooked in before the press, because the drag runs inside the beat and nothing
    // else would move or release the pointer. The hook must come off afterwards, as it points at a
    // local.
    CAppl::SubscribeToHCF(&drag, Drag::Step);
    Off().InjectButton(at.x, at.y, 1, true);
    Beat();
    CAppl::RemoveFromHCF(&drag);
    EXPECT_EQ(in->sliderKnob->Location().left, 90);
    const float s = in->SliderSpeed();
    // At knob 90 the speed is 92 / 104, about 0.885, so the hare's opacity is about 0.654 and the
    // turtle gets the rest of 1.
    EXPECT_NEAR(in->hare->ImOpacity(), 0.3f + 0.4f * s, 1e-5);
    EXPECT_NEAR(in->hare->ImOpacity() + in->turtle->ImOpacity(), 1.0f, 1e-5);
    EXPECT_NEAR(Slide(0)->transitionSpeed, s, 1e-6);
}

TEST_F(Dialog, InWritesTheSlideBeforeEachSelectedAndOutTheSelectedThemselves)
{
    CInTransDlg *in = OpenIn();
    // Slides 2 and 3 write to slides 1 and 2. Slide 0 has none before it, so its selection writes
    // nothing.
    Select({0, 2, 3});
    Strip()->changed = 0;
    Click(Row(in, "Ripple"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"", "Ripple", "Ripple", ""}));
    EXPECT_EQ(Strip()->changed, 1);
    COutTransDlg *out = OpenOut();
    ASSERT_NE(out, nullptr);
    Select({0, 2});
    Click(Row(out, "Cut"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Cut", "Ripple", "Cut", ""}));
}

TEST_F(Dialog, WithOnlyTheFirstSlotUsedAnApplyLeavesTheShowUnchanged)
{
    // Without links the other three slots count as empty. The name is still written to slide 0,
    // but the show is not marked as changed.
    for (long i = 1; i < 4; ++i) Slide(i)->link = nullptr;
    COutTransDlg *out = OpenOut();
    Select({0});
    Strip()->changed = 0;
    Click(Row(out, "Ripple"));
    EXPECT_EQ(Name(Slide(0)), "Ripple");
    EXPECT_EQ(Strip()->changed, 0);
}

TEST_F(Dialog, AnEmptyNameShowsTheDefaultTransitionOrItsFallback)
{
    Current(1);
    CInTransDlg *in = OpenIn();
    ASSERT_NE(in->list->SelectedElement(), nullptr);
    EXPECT_STREQ(in->list->SelectedElement(), "Dissolve");
    EXPECT_EQ(Name(Slide(0)), "");
    // The default name belongs to the whole program, so it is saved in full and put back right
    // after the refresh, before an assertion could end the test.
    char keep[CImTransMgr::kNameBytes];
    std::memcpy(keep, GetImTransMgr()->defaultName, sizeof keep);
    std::snprintf(GetImTransMgr()->defaultName, sizeof keep, "%s", "Not Installed");
    in->RefreshFromSlide();
    std::memcpy(GetImTransMgr()->defaultName, keep, sizeof keep);
    ASSERT_NE(in->list->SelectedElement(), nullptr);
    EXPECT_STREQ(in->list->SelectedElement(), "Cut");
    // Showing a default or its fallback is display only: the slide's own name stays empty.
    EXPECT_EQ(Name(Slide(0)), "");
    // The first slide has nothing before it: no row shows.
    Current(0);
    in->RefreshFromSlide();
    EXPECT_EQ(in->list->SelectedElement(), nullptr);
}

TEST_F(Dialog, AFavouriteDotAppliesWithoutUndoAndTheCurrentDotOnlyPreviews)
{
    Current(1);
    CInTransDlg *in = OpenIn();
    CFiveFavs *row = FavouriteRow(1);
    ASSERT_NE(row, nullptr);
    TransitionFavourite(2).SetName("Ripple");
    TransitionFavourite(2).speed = 0.75f;
    Click(row->Dot(2));
    EXPECT_EQ(Name(Slide(0)), "Ripple");
    EXPECT_EQ(Slide(0)->transitionSpeed, 0.75f);
    EXPECT_EQ(UndoRecord()->perform, nullptr);
    EXPECT_EQ(row->current, 2);
    EXPECT_EQ(row->DotState(2), CFiveFavs::kMarked);
    EXPECT_STREQ(in->list->SelectedElement(), "Ripple");
    // The favourite's speed moves the slider as well: 0.75 * 104 - 2 = 76.
    EXPECT_EQ(in->sliderKnob->Location().left, 76);
    // The current dot again: a preview, nothing written.
    SetNames({"Cut"});
    Click(row->Dot(2));
    EXPECT_EQ(Name(Slide(0)), "Cut");
    // Option empties the dot's picture only; the next press stores the dialog's choice there.
    Off().SetKeyHeld(18, true);
    Click(row->Dot(3));
    Off().SetKeyHeld(18, false);
    EXPECT_EQ(row->DotState(3), CFiveFavs::kEmpty);
    // The favourite keeps its stored name while its dot looks empty. Only the next press replaces
    // it, with the name and speed the dialog shows.
    EXPECT_STREQ(TransitionFavourite(3).name, "Dissolve");
    Click(row->Dot(3));
    EXPECT_STREQ(TransitionFavourite(3).name, "Ripple");
    EXPECT_NEAR(TransitionFavourite(3).speed, in->SliderSpeed(), 1e-6);
    EXPECT_EQ(row->current, 3);
    EXPECT_EQ(row->DotState(2), CFiveFavs::kPlain);
    // A dot of another kind beeps while this dialog is open.
    const int beeps = Off().BeepCount();
    Click(FavouriteRow(2)->Dot(0));
    EXPECT_EQ(Off().BeepCount(), beeps + 1);
    EXPECT_EQ(Name(Slide(1)), "");
}

TEST_F(Dialog, UndoAndRedoRestoreAndRewriteEveryRecordedSlide)
{
    SetNames({"Cut", "Dissolve", "Cut", ""});
    Current(1);
    CInTransDlg *in = OpenIn();
    // The current slide (1) is recorded although it is not selected; the apply writes only before slide 3.
    Select({3});
    Click(Row(in, "Ripple"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Cut", "Dissolve", "Ripple", ""}));
    CUndoData *record = UndoRecord();
    ASSERT_NE(record->perform, nullptr);
    record->perform(record);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Cut", "Dissolve", "Cut", ""}));
    EXPECT_EQ(record->canUndo, 0);
    EXPECT_EQ(record->canRedo, 1);
    // The redo writes the chosen name to every recorded slide. Slide 0, recorded through the
    // current slide, therefore becomes "Ripple" too, although the first apply left it alone.
    record->perform(record);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ripple", "Dissolve", "Ripple", ""}));
    EXPECT_EQ(record->canUndo, 1);
    // A recorded slide that has left the table is not written.
    CSeqElement *gone = Slide(2);
    // The slide leaves the table before it is deleted, while the record still refers to it. The
    // undo has to look it up in the table first, or it would write to freed memory.
    Strip()->Slides()->Remove(2);
    delete gone;
    record->perform(record);
    EXPECT_EQ(Name(Slide(0)), "Cut");
    // Index 2 now holds the former slide 3, whose name must still be empty.
    EXPECT_EQ(Strip()->SlotCount() > 2 ? Name(Slide(2)) : "", "");
}

TEST_F(Dialog, TheListsKeysChooseWriteAndClose)
{
    Current(1);
    CInTransDlg *in = OpenIn();
    auto key = [&](int32_t vk, uint8_t ch, bool control = false) { Key(vk, ch, control); };
    key('R', 'r');
    EXPECT_EQ(Name(Slide(0)), "Ripple");
    // The rows are Cut, Dissolve, Ripple and Table, so one up from Ripple is Dissolve. Each move
    // writes at once and is an undo step of its own.
    key(kVkUp, 0);
    EXPECT_EQ(Name(Slide(0)), "Dissolve");
    key(kVkDown, 0);
    EXPECT_EQ(Name(Slide(0)), "Ripple");
    key('Z', 'z', true);
    EXPECT_EQ(Name(Slide(0)), "Dissolve");
    key('Y', 'y', true);
    EXPECT_EQ(Name(Slide(0)), "Ripple");
    // Moving on makes slide 2 current, so the list shows what slide 1 has: no name, hence the
    // default. Return then writes that default to slide 1 and closes the dialog.
    key(kVkRight, 0);
    EXPECT_EQ(Strip()->CurrentIndex(), 2);
    EXPECT_STREQ(in->list->SelectedElement(), "Dissolve");
    key(kVkReturn, '\r');
    EXPECT_EQ(Name(Slide(1)), "Dissolve");
    EXPECT_EQ(DialogMode(), 0);
    EXPECT_FALSE(in->dialogElement->Visible());
}

TEST_F(Dialog, TheDiceDrawFromTheProgramsRandUntilAKeyComes)
{
    Current(1);
    CInTransDlg *in = OpenIn();
    // Cut, Dissolve, Ripple, Table: a draw of 6 is the third row.
    SetRandSource([] { return 6; });
    C2iVector at = in->diceButton->LocalToKelvoDesktop(C2iVector{20, 20});
    // The press, the release and the space are queued together before the beat, since the dice
    // keep rolling until a key comes and the beat would not return without one.
    Off().InjectButton(at.x, at.y, 1, true);
    Off().InjectButton(at.x, at.y, 1, false);
    Off().InjectKey(kVkSpace, ' ');
    Beat();
    // The program's own source is put back before the checks, so later tests do not draw 6 each
    // time.
    SetRandSource(nullptr);
    EXPECT_EQ(in->list->RowCount(), 4);
    EXPECT_EQ(Name(Slide(0)), "Ripple");
    EXPECT_EQ(UndoRecord()->canUndo, 1);
}

} // namespace
