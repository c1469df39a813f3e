// The one-line text editor: which key events become text.
#include "kelvo/ui/CTeCanvas.h"

#include <gtest/gtest.h>

// Feeds key events straight to a CTeCanvas, without a router, and checks what ends up in its text.
// Each test brackets its work with TeBegin and TeEnd.
TEST(TextEditor, CharactersTypedWithControlOrCommandAreNotText)
{
    CTeCanvas editor(CiRect(0, 0, 24, 200));
    ASSERT_EQ(editor.TeBegin(nullptr, 0, nullptr, nullptr), 0);
    struct Case {
        const char *what;
        uint8_t ch;
        uint8_t control, command;
        bool text;
    } cases[] = {
        {"plain", 'a', 0, 0, true},
        {"with Control", 'a', 1, 0, false},
        {"with Command", 'c', 0, 1, false},
        {"below a blank", 9, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for every case, so the length below counts this one key and not the text left by
        // an earlier case.
        editor.TeSet("");
        CKeyEvent key;
        key.message = kMsgChar;
        key.ch = c.ch;
        key.control = c.control;
        key.command = c.command;
        EXPECT_EQ(editor.TeKey(key), c.text);
        EXPECT_EQ(editor.TeLength(), c.text ? 1 : 0);
    }
    editor.TeEnd();
}

TEST(TextEditor, TextPastTheLimitIsCut)
{
    CTeCanvas editor(CiRect(0, 0, 24, 200));
    ASSERT_EQ(editor.TeBegin(nullptr, 0, nullptr, nullptr), 0);
    editor.TeSet(std::string(CTeCanvas::kMaxText + 10, 'i').c_str());
    EXPECT_EQ(size_t(editor.TeLength()), CTeCanvas::kMaxText);
    CKeyEvent key;
    key.message = kMsgChar;
    // A letter other than the filler, so the last character shows that the key neither replaced
    // nor pushed out existing text.
    key.ch = 'j';
    editor.TeKey(key);
    EXPECT_EQ(size_t(editor.TeLength()), CTeCanvas::kMaxText);
    EXPECT_EQ(editor.TeText().back(), 'i');
    editor.TeEnd();
}
