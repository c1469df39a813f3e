// The text editor canvas: editing keys, notices to its handler, and the button hook.
#include "shell/CExTeCanvas.h"

#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/core/ResultCodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// At file scope because the handler is a plain function; SetUp empties it for each test.
std::vector<long> notes;
long Hear(CTeCanvas *, long note, void *) { notes.push_back(note); return 0; }
int hookCalls = 0;
long Hook(const CPlatformEvent &) { ++hookCalls; return 1; }

CKeyEvent Down(int32_t vk) { CKeyEvent k; k.message = kMsgKeyDown; k.vk = vk; return k; }
// The cast through uint8_t keeps characters above 127 from becoming negative codes where char is
// signed.
CKeyEvent Char(char c) { CKeyEvent k; k.message = kMsgChar; k.ch = uint8_t(c); return k; }

class TextEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ends whatever an earlier test left running, so that the back end starts afresh.
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        notes.clear();
        hookCalls = 0;
    }
    void TearDown() override { KelvoSysTerminate_(0); }
};

}  // namespace

TEST_F(TextEditor, EditsWhileRunningAndReportsToItsHandler)
{
    CExTeCanvas editor;
    editor.SetNotifyHandler(Hear, nullptr);
    CKeyEvent early = Char('z');
    EXPECT_FALSE(editor.TeKey(early)) << "keys before TeBegin are not the editor's";
    ASSERT_EQ(editor.TeBegin(nullptr, 0, "textEntryBox", nullptr), kNoErr);
    EXPECT_TRUE(editor.Visible());
    EXPECT_EQ(CElement::KeyFocus(), editor.RootElement());
    editor.TeSet("Trip", 1);
    // The first typed character replaces "Trip". The text then goes Sun, Su after Back, >Su after
    // Home and '>', and with the caret between S and u, Delete leaves >S.
    for (CKeyEvent k : {Char('S'), Char('u'), Char('n'), Down(kVkBack), Down(kVkHome), Char('>'), Down(kVkEnd),
                        Down(kVkLeft), Down(kVkDelete)})
        EXPECT_TRUE(editor.TeKey(k));
    EXPECT_EQ(editor.TeText(), ">S");
    // Room for one character and the terminator, so the copy is cut to ">" and the returned count
    // leaves out the terminator.
    char small[2];
    EXPECT_EQ(editor.TeTextCopy(small, sizeof small), 1);
    EXPECT_STREQ(small, ">");
    CKeyEvent enter = Down(kVkReturn);
    EXPECT_TRUE(editor.TeKey(enter));
    EXPECT_FALSE(editor.TeActive());
    EXPECT_EQ(CElement::KeyFocus(), nullptr);
    // Must stop the test on failure, since front() and back() of an empty vector are undefined.
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ(notes.front(), CTeCanvas::kNoteRunning);
    EXPECT_EQ(notes.back(), CTeCanvas::kNoteSuspended);
    EXPECT_NE(std::find(notes.begin(), notes.end(), long(CTeCanvas::kNoteChanged)), notes.end());

    // The text outlives the suspension: kSelectEnd resolves to 2, the length of ">S".
    editor.TeSetSelection(0, CTeCanvas::kSelectEnd);
    EXPECT_EQ(editor.SelectionEnd(), 2);
    EXPECT_EQ(editor.TeEnd(), kNoErr);
    EXPECT_FALSE(editor.Visible());
}

TEST_F(TextEditor, ButtonHookTakesPressesFirst)
{
    CExTeCanvas editor;
    editor.TeBegin(nullptr, 0, nullptr, nullptr);
    // Suspended first, so that the press has an inactive editor to wake.
    editor.TeSuspend(0, kErrNo, 0);
    CPlatformEvent press;
    EXPECT_EQ(editor.HandleButtonDown(press), 1);
    EXPECT_TRUE(editor.TeActive()) << "a press makes a suspended editor active again";
    editor.SetButtonHook(Hook);
    editor.TeSuspend(0, kErrNo, 0);
    // Returns 1 with or without the hook, so the result alone cannot tell who took the press. The
    // hook count and the editor staying suspended show that the hook's nonzero answer ended the
    // handling.
    EXPECT_EQ(editor.HandleButtonDown(press), 1);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_FALSE(editor.TeActive());
    editor.TeEnd();
}
