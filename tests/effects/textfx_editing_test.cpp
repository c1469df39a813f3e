// The text effects dialog's element editing: delete and cut with undo and redo, invert, nudges and
// the held arrow's pace, the drag's undo, copy and paste with their undo, and a failing copy.
#include "textfx_fixture.h"

#include "collect/SequenceUndo.h"
#include "effects/KeyRepeat.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"

#include <algorithm>

namespace {

// Checks the dialog's commands on whole texts by comparing visibility, selection, position and
// record counts before and after each key. SetUp leaves three committed texts, unselected, with
// the editor suspended, since Ctrl letters and arrows act on elements only when the dialog gets
// the keys. A deleted or cut text is at first only hidden and keeps its record on the page, so
// that undo can show it again. The record goes when the undo step is discarded or replaced, so the
// tests watch the visible texts and the page's ElementCount separately.
class TextFxEditing : public TextFxFixture {
protected:
    void SetUp() override
    {
        TextFxFixture::SetUp();
        Current(0);
        ASSERT_EQ(Open(), 0);
        // Three committed texts, one below the other, none selected, keys to the dialog.
        for (const char *t : {"one", "two", "three"}) {
            Type(t);
            Press(kVkReturn);
        }
        ASSERT_EQ(TextElements().size(), 3u);
        // An empty list deselects all three and also suspends the editor, which Enter had started
        // afresh.
        SelectOnly({});
    }
    void TearDown() override
    {
        // This is a static member and outlives the dialog, so a limit left by one test could make
        // copies fail in the next.
        CTextFxDlg::copiesBeforeFailure = -1;
        TextFxFixture::TearDown();
    }
    void Suspend()
    {
        // Suspends only when the editor still has the keys, so it can be called at any point in a
        // test.
        if (!dialog->keysToDialog) dialog->editor->TeSuspend(0, kErrCancelled, 0);
        Beat();
        ASSERT_TRUE(dialog->keysToDialog);
    }
    // Exactly the elements of these indices selected, the editor suspended.
    void SelectOnly(std::initializer_list<int> which)
    {
        // Goes over all texts, so it clears an earlier selection as well as setting the new one.
        // Hidden texts are in TextElements too, so the indices do not shift after a delete.
        const auto e = TextElements();
        for (size_t i = 0; i < e.size(); ++i)
            dialog->SelectElement(e[i], std::find(which.begin(), which.end(), int(i)) != which.end());
        Suspend();
    }
    // Sends the upper-case key code with the lower-case character and Ctrl: 'z' becomes Press('Z',
    // 'z', false, true).
    void Command(char letter) { Press(std::toupper(letter), uint8_t(letter), false, true); }
    std::vector<bool> Shown() const
    {
        std::vector<bool> v;
        for (CElement *e : TextElements()) v.push_back(e->Visible());
        return v;
    }
    std::vector<int> Selected() const
    {
        std::vector<int> v;
        const auto e = TextElements();
        for (size_t i = 0; i < e.size(); ++i)
            if (e[i]->State0()) v.push_back(int(i));
        return v;
    }
    // Returns a copy of the position, so a value taken before a move can be compared with the one
    // after it.
    static C2iVector At(CElement *e) { return C2iVector{e->Location().left, e->Location().top}; }
};

TEST_F(TextFxEditing, DeleteUndoRedoUndoHidesAndShowsOnlyTheDeletedText)
{
    SelectOnly({1});
    Press(kVkDelete);
    // The states in order after the delete, the undo, the redo and the second undo.
    const std::vector<std::vector<bool>> expected = {
        {true, false, true}, {true, true, true}, {true, false, true}, {true, true, true}};
    EXPECT_EQ(Shown(), expected[0]);
    EXPECT_EQ(UndoRecord()->kind, kUndoDelete);
    for (size_t step = 1; step < expected.size(); ++step) {
        SCOPED_TRACE(step);
        // Undo, redo, undo; the unselected text is there throughout.
        Command(step == 2 ? 'y' : 'z');
        EXPECT_EQ(Shown(), expected[step]);
    }
    // Hiding and showing never took the record off the page.
    EXPECT_EQ(dialog->page->ElementCount(), 3);
}

TEST_F(TextFxEditing, ARedoHidesExactlyWhatTheStepHid)
{
    SelectOnly({0});
    Press(kVkDelete);
    Command('z');
    // Something else hidden meanwhile (another element) must not be taken by the redo's list.
    SelectOnly({0, 2});
    // Texts 0 and 2 are selected now, but the step recorded only text 0. A redo that went by the
    // current selection would hide text 2 as well.
    Command('y');
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, true}));
}

TEST_F(TextFxEditing, ADeleteFollowedByAnotherStepOrARoomSwitchDestroysTheTextForGood)
{
    struct Case {
        const char *then;
    } cases[] = {{"nudge"}, {"paste"}, {"room switch"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.then);
        // Counted in each round, because a round destroys one text and types another: 3 goes to 2
        // and back to 3.
        const long before = dialog->page->ElementCount();
        const size_t shown = TextElements().size();
        SelectOnly({0});
        Press(kVkDelete);
        // Right after the delete the record is still there, as an undo could yet need it.
        ASSERT_EQ(dialog->page->ElementCount(), before);
        if (std::string(c.then) == "nudge") Press(kVkRight);
        else if (std::string(c.then) == "paste") Command('v');
        else DiscardPendingUndo();
        // Nothing was copied in this test, so the paste adds no text, and the count drops by
        // exactly one in all three cases.
        EXPECT_EQ(dialog->page->ElementCount(), before - 1);
        EXPECT_EQ(TextElements().size(), shown - 1);
        for (CElement *e : TextElements()) EXPECT_TRUE(e->Visible());
        // Makes up for the destroyed text, so that the next round has as many to work on.
        Type("again");
        Press(kVkReturn);
    }
}

TEST_F(TextFxEditing, CutHidesAndCopiesAndItsDiscardDeletesTheRecords)
{
    SelectOnly({2});
    Command('x');
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(UndoRecord()->kind, kUndoCut);
    ASSERT_EQ(dialog->clipboard->Count(), 1u);
    Command('z');
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true}));
    Command('y');
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false}));
    // Discarded after the redo, while the cut text is hidden, so its record is destroyed and 3
    // become 2.
    ClearUndoStep(*UndoRecord());
    EXPECT_EQ(dialog->page->ElementCount(), 2);
    // The clipboard keeps its copy of the cut text.
    Command('v');
    // The paste works although the original is gone, and the new text comes last.
    ASSERT_EQ(TextElements().size(), 3u);
    EXPECT_EQ(TextOf(TextElements()[2]), "three");
}

TEST_F(TextFxEditing, InvertWithAllSelectedLeavesNoneAndWithNoneSelectsAll)
{
    struct Case {
        std::initializer_list<int> before;
        std::vector<int> after;
    } cases[] = {{{0, 1, 2}, {}}, {{}, {0, 1, 2}}, {{1}, {0, 2}}};
    for (const Case &c : cases) {
        SelectOnly(c.before);
        Command('i');
        EXPECT_EQ(Selected(), c.after);
    }
}

TEST_F(TextFxEditing, ANudgeMovesOnePixelAndFiveWithOption)
{
    struct Case {
        int32_t vk;
        bool option;
        C2iVector by;
    } cases[] = {{kVkLeft, false, {-1, 0}}, {kVkUp, false, {0, -1}}, {kVkRight, false, {1, 0}},
                 {kVkDown, false, {0, 1}},  {kVkRight, true, {5, 0}}, {kVkUp, true, {0, -5}}};
    SelectOnly({0, 2});
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.vk << (c.option ? " with Option" : ""));
        const auto e = TextElements();
        // Nudges add up from case to case, so each one is measured from where the texts stand now.
        const C2iVector was0 = At(e[0]), was1 = At(e[1]), was2 = At(e[2]);
        // Option is not an argument of Press, so the key is held in the backend around it. The
        // release below runs in every case, so the next starts without it.
        if (c.option) Off().SetKeyHeld(18, true);
        Press(c.vk);
        Off().SetKeyHeld(18, false);
        EXPECT_EQ(At(e[0]).x - was0.x, c.by.x);
        EXPECT_EQ(At(e[0]).y - was0.y, c.by.y);
        EXPECT_EQ(At(e[2]).x - was2.x, c.by.x);
        EXPECT_EQ(At(e[1]).x, was1.x) << "unselected text stays";
        EXPECT_EQ(At(e[1]).y, was1.y);
        EXPECT_EQ(UndoRecord()->kind, kUndoNudge);
    }
}

TEST_F(TextFxEditing, ANudgeUndoesAndRedoes)
{
    SelectOnly({1});
    CElement *e = TextElements()[1];
    const C2iVector was = At(e);
    Press(kVkDown);
    Press(kVkDown);   // each nudge is its own step
    const C2iVector moved = At(e);
    ASSERT_EQ(moved.y, was.y + 2);
    // Two nudges moved the text by 2; undo takes back only the last one, leaving 1, and redo makes
    // it 2 again.
    Command('z');
    EXPECT_EQ(At(e).y, was.y + 1);
    Command('y');
    EXPECT_EQ(At(e).y, moved.y);
}

TEST(TextFxKeyRepeat, AHeldArrowRepeatsAtOnceThenAfter300And225And168DownToTen)
{
    // There is no fixture here, so the test ends whatever backend is running and starts an
    // offscreen one itself, then shuts that down before checking.
    KelvoSysTerminate_(0);
    CBackend::Start(CBackend::Type::Offscreen);
    COffscreenBackend &off = *COffscreenBackend::Running();
    off.SetKeyHeld(kVkDown, true);
    std::vector<int64_t> at;
    const uint64_t start = off.PeekMicros();
    RepeatEasingWhileHeld(kVkDown, [&] {
        // Milliseconds on the backend's own clock since the start, so the machine's speed does not
        // matter.
        at.push_back(int64_t(off.PeekMicros() - start) / 1000);
        // The 31st repeat lets go of the key, which is what ends the loop.
        if (at.size() > 30) off.SetKeyHeld(kVkDown, false);
    });
    KelvoSysTerminate_(0);
    // The first repeat comes at once (with the key's own step that makes two), then the waits shorten.
    const std::vector<int64_t> gaps = {300, 225, 168, 126, 94, 71, 53, 40, 30, 22, 16, 12, 10, 10};
    // Reading 14 gaps takes 15 times, so this keeps the index i + 1 below inside the vector.
    ASSERT_GT(at.size(), gaps.size() + 1);
    EXPECT_EQ(at[0], 0);
    // Each wait is three quarters of the one before, cut to whole milliseconds and never under 10:
    // 300, 225, 168.75 as 168, 126.56 as 126. After 12 the next would be 9.5, so it stays at 10.
    for (size_t i = 0; i < gaps.size(); ++i) EXPECT_NEAR(at[i + 1] - at[i], gaps[i], 1) << i;
}

TEST_F(TextFxEditing, ADragsUndoMovesTheSelectionBackAndASecondUndoForwardAgain)
{
    SelectOnly({0});
    CElement *e = TextElements()[0];
    const C2iVector was = At(e);
    const CiRect r = e->LocalToKelvoDesktop(e->LocalLocation());
    const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    Move(x, y);
    Off().InjectButton(x, y, 1, true);
    Beat();
    Off().InjectMove(x + 20, y + 30);
    Beat();
    Off().InjectButton(x + 20, y + 30, 1, false);
    Beat();
    Beat();
    const C2iVector dropped = At(e);
    ASSERT_EQ(dropped.x, was.x + 20);
    ASSERT_EQ(dropped.y, was.y + 30);
    EXPECT_EQ(UndoRecord()->kind, kUndoElementDrag);
    // Ctrl+Z has to reach the dialog, not the editor.
    Suspend();
    Command('z');
    EXPECT_EQ(At(e).x, was.x);
    EXPECT_EQ(At(e).y, was.y);
    // Undo again rather than redo: the drag's step swaps the old and new places, so a second undo
    // returns the text to where it was dropped.
    Command('z');
    EXPECT_EQ(At(e).x, dropped.x);
    EXPECT_EQ(At(e).y, dropped.y);
    // A nudge after the drag starts from where it was dropped.
    Press(kVkLeft);
    EXPECT_EQ(At(e).x, dropped.x - 1);
}

TEST_F(TextFxEditing, PastingTwiceGivesTwoCopiesAtTheCopiedPlaceAndUndoHidesTheSecondOnly)
{
    SelectOnly({1});
    const C2iVector copied = At(TextElements()[1]);
    Command('c');
    Command('v');
    Command('v');
    auto e = TextElements();
    ASSERT_EQ(e.size(), 5u);
    // The copies follow the three originals, as elements 3 and 4, and lie exactly on the copied
    // text without an offset.
    for (size_t i : {3u, 4u}) {
        EXPECT_EQ(TextOf(e[i]), "two");
        EXPECT_EQ(At(e[i]).x, copied.x);
        EXPECT_EQ(At(e[i]).y, copied.y);
    }
    EXPECT_EQ(UndoRecord()->kind, kUndoPaste);
    Command('z');
    // The second paste took over the undo record, so the first copy can no longer be undone and
    // stays visible.
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, true, false}));
    Command('y');
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, true, true}));
    // An undone paste never reaches the page: its discard destroys the hidden copy with its record.
    Command('z');
    ClearUndoStep(*UndoRecord());
    EXPECT_EQ(TextElements().size(), 4u);
    EXPECT_EQ(dialog->page->ElementCount(), 4);
}

TEST_F(TextFxEditing, AFailingCopyEndsThePasteWithNineAndKeepsWhatWasPasted)
{
    SelectOnly({0, 1, 2});
    // The third copy into the clipboard fails: it is skipped.
    CTextFxDlg::copiesBeforeFailure = 2;
    // Copy still reports success when one text is skipped, so only the clipboard's count shows
    // that two of three arrived.
    EXPECT_EQ(dialog->Copy(), 0);
    ASSERT_EQ(dialog->clipboard->Count(), 2u);
    CTextFxDlg::copiesBeforeFailure = 1;
    // One copy is allowed and the clipboard holds two, so the first is pasted and the second
    // fails: 3 texts become 4.
    EXPECT_EQ(dialog->Paste(), kErrMemory);
    EXPECT_EQ(TextElements().size(), 4u);
    EXPECT_EQ(dialog->page->ElementCount(), 4);
    // The text that was pasted stays, but the failed paste leaves no step to undo.
    EXPECT_FALSE(UndoRecord()->canUndo);
}

} // namespace
