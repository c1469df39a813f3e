// The text effects dialog's binding and buttons, and typing: new text at the caret, the caret after Enter,
// removing an emptied text, double clicks and which keys the dialog sees.
#include "textfx_fixture.h"

#include "engine/common/CTextInfo.h"
#include "kelvo/app/CTimer.h"

namespace {

// Drives the open text effects dialog with injected keys and clicks, then reads the dialog's
// fields and the page's text elements to see what came of them. SetUp leaves the editor running,
// so typed keys go to the editor; a test that needs the dialog itself to see them calls Suspend
// first. Input and button states take effect on heartbeats, so checks come after one has run.
// Texts stay on the page within a test, with the newest last in TextElements, which is how the
// tests find the one just made.
class TextFxDialog : public TextFxFixture {
protected:
    // Slide 0 is an empty slot; the dialog opens on it with the editor running.
    void SetUp() override
    {
        TextFxFixture::SetUp();
        // The slide must be current before Open, because the dialog opens on the current slide. A
        // failed ASSERT in SetUp keeps the test body from running without a dialog.
        Current(0);
        ASSERT_EQ(Open(), 0);
    }
    // The editor suspended, so that keys reach the dialog.
    void Suspend()
    {
        // The heartbeat comes between the suspend and the check of keysToDialog. The ASSERT leaves
        // only this helper, so a test goes on after a failure here.
        dialog->editor->TeSuspend(0, kErrCancelled, 0);
        Beat();
        ASSERT_TRUE(dialog->keysToDialog);
    }
    // Returns a value, so it can use EXPECT but not ASSERT, which needs a void function. With no
    // text it gives null, and with several the first, besides failing the test.
    CElement *Only()
    {
        const auto e = TextElements();
        EXPECT_EQ(e.size(), 1u);
        return e.empty() ? nullptr : e[0];
    }
    // The element's Location with its deltas added edge by edge: a left of 100 with an upper delta
    // of -3 gives 97. Caret positions are compared with these edges, not with Location.
    static CiRect Physical(CElement *e)
    {
        CiRect r = e->Location();
        r.top += e->PhysicalDeltaUpper().y;
        r.left += e->PhysicalDeltaUpper().x;
        r.bottom += e->PhysicalDeltaLower().y;
        r.right += e->PhysicalDeltaLower().x;
        return r;
    }
    // Press inside the button, move off it and let go there.
    void PressAndLeave(CElement *button)
    {
        // The script works in desktop coordinates, so the button's local rectangle is converted
        // first. A button at left 100, right 140, top 200, bottom 220 is pressed at (120, 210) and
        // let go at (120, 260), 40 below its edge.
        const CiRect r = button->LocalToKelvoDesktop(button->LocalLocation());
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        Script("press " + std::to_string(x) + " " + std::to_string(y) + "\nwait 30\nmove " + std::to_string(x) + " " +
               std::to_string(r.bottom + 40) + "\nwait 30\nrelease " + std::to_string(x) + " " +
               std::to_string(r.bottom + 40));
    }
};

TEST_F(TextFxDialog, EveryNamedElementIsNeededAtBinding)
{
    // One dialog a run: the fixture's goes before each trial one is bound.
    delete dialog;
    // Cleared so that an ASSERT leaving the loop early does not leave a dangling pointer behind.
    dialog = nullptr;
    CElement *room = MapRoomElement()->FindByPathName("animate room");
    ASSERT_NE(room, nullptr);
    for (const char *path : {"text fx dialog|projector", "text fx dialog|right control panel|current align",
                             "text fx dialog|bottom control panel|apply button", "text fx dialog|cancel",
                             "central panel|central imel|central imel overlay", "full res imel"}) {
        SCOPED_TRACE(path);
        CElement *e = room->FindByPathName(path);
        ASSERT_NE(e, nullptr);
        const std::string name = e->Name();
        // Init looks elements up by name, so a rename makes exactly this one missing. The name is
        // put back at the end of the pass; otherwise the next path would fail because of this one.
        e->SetName("renamed");
        auto *trial = new CTextFxDlg();
        EXPECT_EQ(trial->Init(nullptr, nullptr), kErrNotFound);
        delete trial;
        e->SetName(name);
    }
    // With every name restored the same Init succeeds, which shows that the failures came from the
    // renames. It also gives the fixture a bound dialog again.
    dialog = new CTextFxDlg();
    EXPECT_EQ(dialog->Init(nullptr, nullptr), kNoErr);
}

TEST_F(TextFxDialog, DoneAndCancelReleasedOutsideDoNothing)
{
    // There has to be a text on the page, so that a button acting by mistake would have something
    // to commit or throw away.
    Type("kept");
    for (CElement *button : {dialog->done, dialog->cancel}) {
        SCOPED_TRACE(button->Name());
        PressAndLeave(button);
        EXPECT_TRUE(dialog->root->Visible());
        EXPECT_NE(dialog->page, nullptr);
        // Done would make the slide a page, so a missing image link and an undo record of another
        // kind show that nothing was committed.
        EXPECT_EQ(Slide(0)->ImageLink(), nullptr);
        EXPECT_EQ(UndoRecord()->kind == kUndoPageCommit, false);
    }
    ASSERT_EQ(TextElements().size(), 1u);
    EXPECT_EQ(TextOf(TextElements()[0]), "kept");
    // A click that ends inside does close.
    Click(dialog->cancel);
    EXPECT_FALSE(dialog->root->Visible());
    EXPECT_EQ(dialog->page, nullptr);
}

TEST_F(TextFxDialog, ApplyButtonFollowsTheEditingStateOnTheNextHeartbeat)
{
    CImElement *apply = dialog->applyButton;
    CTxElement *label = nullptr;
    // A cast that fails on the last child leaves label null, so the ASSERT below also covers a
    // button without a text child.
    for (CElement *c : apply->Children())
        if ((label = dynamic_cast<CTxElement *>(c))) break;
    ASSERT_NE(label, nullptr);
    Beat();
    EXPECT_FLOAT_EQ(apply->ImOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(label->TxOpacity(), 0.2f);
    Off().InjectText("x");
    Beat();   // the editor hears the key; the typing starts on this heartbeat
    ASSERT_NE(TextFx().edited, nullptr);
    // The edited text was set during the previous heartbeat; the button and its label take their
    // bright values on this one.
    Beat();
    EXPECT_FLOAT_EQ(apply->ImOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(label->TxOpacity(), 0.4f);
    // Apply commits and starts afresh: dim again on the next beat.
    Click(apply);
    // The commit and the fresh editor are there straight after the click; only the opacities wait
    // for the next heartbeat.
    EXPECT_EQ(TextFx().edited, nullptr);
    EXPECT_TRUE(dialog->editor->TeActive());
    Beat();
    EXPECT_FLOAT_EQ(apply->ImOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(label->TxOpacity(), 0.2f);
}

TEST_F(TextFxDialog, FadeTogglesFlipAndReachTheEditedText)
{
    Type("fade");
    CTxElem *record = CTextFxDlg::RecordOf(Only());
    ASSERT_NE(record, nullptr);
    // Cleared by hand, so that the 1 expected below can come only from the click on the toggle.
    record->animatorsStale = 0;
    Click(dialog->inFade);
    EXPECT_EQ(dialog->inFade->UserData(0), 1);
    EXPECT_EQ(dialog->inFade->ImageIndex(), 1);
    EXPECT_EQ(record->inSettings.fade, 1);
    EXPECT_EQ(record->animatorsStale, 1);
    // Two clicks go from 0 to 1 and back to 0, and the button's image index and the edited record
    // must follow both.
    Click(dialog->outFade);
    Click(dialog->outFade);
    EXPECT_EQ(dialog->outFade->UserData(0), 0);
    EXPECT_EQ(dialog->outFade->ImageIndex(), 0);
    EXPECT_EQ(record->outSettings.fade, 0);
    // New text takes the toggles' states.
    Press(kVkReturn);
    Type("next");
    ASSERT_EQ(TextElements().size(), 2u);
    EXPECT_EQ(CTextFxDlg::RecordOf(TextElements()[1])->inSettings.fade, 1);
    // "current position" is a label without a handler.
    EXPECT_EQ(dialog->positionLabel->ButtonHandler(), nullptr);
}

TEST_F(TextFxDialog, TheFirstCharacterMakesTheElementInLowerCaseUnlessShift)
{
    Suspend();
    struct Case {
        bool shift;
        const char *text;
    } cases[] = {{false, "h"}, {true, "H"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Counted anew for each case, because the committed text of the first case stays on the
        // page: 0 becomes 1, then 1 becomes 2.
        const size_t before = TextElements().size();
        Press('H', c.shift ? 'H' : 'h', c.shift);
        ASSERT_EQ(TextElements().size(), before + 1);
        EXPECT_EQ(TextOf(TextElements().back()), c.text);
        // The first character hands the keyboard back to the editor, so the next case has to
        // commit and suspend again.
        EXPECT_TRUE(dialog->editor->TeActive());
        dialog->CommitAndStartFresh();
        Suspend();
    }
    // Keys without a printable character start nothing.
    const size_t before = TextElements().size();
    // Character 127 is the delete control code, just past the last printable one, 126, and is
    // injected as text rather than as a key.
    for (int32_t vk : {int32_t(kVkEscape), int32_t(kVkTab), int32_t(kVkF1)}) Press(vk);
    Off().InjectText(std::string(1, char(127)));
    Beat();
    EXPECT_EQ(TextElements().size(), before);
    EXPECT_FALSE(dialog->editor->TeActive());
}

TEST_F(TextFxDialog, CentredTextStaysCentredOnTheCaretAsItGrows)
{
    ASSERT_EQ(dialog->style->alignment, 1);
    // Read once before any typing: each piece must widen the text to both sides of this same
    // point.
    const int32_t caret = dialog->caretX;
    for (const char *piece : {"W", "i", "d", "e", "r", " text"}) {
        Type(piece);
        const CiRect r = Physical(Only());
        // Dividing by 2.0 keeps the half pixel of an odd width: edges at 100 and 205 have their
        // centre at 152.5. The tolerance allows for that rounding.
        EXPECT_NEAR((r.left + r.right) / 2.0, caret, 1.5) << TextOf(Only());
    }
}

TEST_F(TextFxDialog, TheCaretAfterEnterFollowsTheAlignmentAndStaysInThePicture)
{
    const int32_t pictureHeight = dialog->central->Image()->Height();
    struct Case {
        int32_t alignment;
        int32_t caretY;   // where the text starts
    } cases[] = {{0, 16}, {1, 40}, {2, 60}, {1, pictureHeight - 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.alignment << " at " << c.caretY);
        dialog->style->alignment = c.alignment;
        dialog->caretY = c.caretY;
        Type("line");
        CElement *e = TextElements().back();
        // Taken before Enter, which commits the text and moves the caret.
        const CiRect r = Physical(e);
        Press(kVkReturn);
        // Left, middle or right edge for alignment 0, 1 or 2: a text from 100 to 161 gives 100,
        // 130 or 161.
        const int32_t x = c.alignment == 0 ? r.left : c.alignment == 1 ? r.left + (r.right - r.left) / 2 : r.right;
        EXPECT_EQ(dialog->caretX, x);
        // The next line must still fit: in a picture 480 high, a text 30 high whose bottom is at
        // 508 puts the caret at 450. The last case starts two pixels above the picture's bottom to
        // reach this limit.
        EXPECT_EQ(dialog->caretY, std::min(r.bottom, pictureHeight - e->Location().Height()));
        EXPECT_EQ(TextFx().edited, nullptr);
        EXPECT_EQ(dialog->editor->TeLength(), 0);
        EXPECT_TRUE(dialog->editor->TeActive()) << "Enter starts a fresh text";
    }
}

TEST_F(TextFxDialog, AnEmptiedTextIsRemovedOnEnter)
{
    Type("ab");
    ASSERT_EQ(TextElements().size(), 1u);
    const long records = dialog->page->ElementCount();
    Press(kVkBack);
    Press(kVkBack);
    // Erasing the last character does not remove the element; that waits for Enter.
    ASSERT_EQ(TextElements().size(), 1u);
    Press(kVkReturn);
    EXPECT_TRUE(TextElements().empty());
    // The count was taken with the text on the page, so one less means its record went too, not
    // just its element.
    EXPECT_EQ(dialog->page->ElementCount(), records - 1);
}

TEST_F(TextFxDialog, TwoPressesMoreThanTwentyTicksApartAreNoDoubleClick)
{
    Type("click me");
    Press(kVkReturn);
    CElement *e = TextElements()[0];
    struct Case {
        int ticks;
        bool resumed;
    } cases[] = {{21, false}, {19, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ticks);
        Suspend();
        // Forgets the previous case's press, which could otherwise pair with the first press of
        // this one.
        TextFx().lastPressed = nullptr;
        CElement *taken = nullptr;
        dialog->DoubleClickCheck(e, &taken);
        EXPECT_EQ(taken, nullptr) << "a first press is not taken";
        // 1/60 s a tick; the clock also moves a little on every reading.
        Off().AdvanceClock(uint64_t(c.ticks) * 1000000 / 60 + (c.resumed ? 0 : 1000));
        // The limit of 20 ticks is about 333333 microseconds. 21 ticks with the extra 1000 make
        // 351000, too late, and 19 make 316666, in time.
        dialog->DoubleClickCheck(e, &taken);
        EXPECT_EQ(taken != nullptr, c.resumed);
        EXPECT_EQ(dialog->editor->TeActive(), c.resumed);
    }
}

TEST_F(TextFxDialog, KeysReachTheDialogOnlyWhileTheEditorIsSuspended)
{
    Type("one");
    Press(kVkReturn);
    Type("two");
    Press(kVkReturn);
    ASSERT_EQ(TextElements().size(), 2u);
    // Running editor: Ctrl+A is the editor's (it does not take it) and never the dialog's.
    ASSERT_TRUE(dialog->editor->TeActive());
    Press('A', 'a', false, true);
    // Had the letter been typed, a third text would have appeared.
    EXPECT_EQ(TextElements().size(), 2u) << "nor is it text";
    for (CElement *e : TextElements()) EXPECT_EQ(e->State0(), 0);
    Suspend();
    Press('A', 'a', false, true);
    // State 2 marks a selected element and 0 an unselected one; Ctrl+D below clears what Ctrl+A
    // selected.
    for (CElement *e : TextElements()) EXPECT_EQ(e->State0(), 2);
    Press('D', 'd', false, true);
    for (CElement *e : TextElements()) EXPECT_EQ(e->State0(), 0);
}

} // namespace
