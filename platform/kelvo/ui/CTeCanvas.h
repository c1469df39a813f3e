// The one-line in-place text editor: a small canvas that edits one text while it runs.
//
// While running (TeBegin to TeEnd, not suspended) the editor holds the keys: characters replace the
// selection, Backspace and Delete remove, the arrows, Home and End move the caret, Enter commits and Esc
// suspends. An installed handler hears 1025 when the editor starts running, 1026 when it is suspended or
// committed, and 4 when the text changes. Texts are Windows-1252, at most kMaxText bytes.
#pragma once

#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CFoStyle.h"

#include <memory>
#include <string>

class CResourceEnv;

class CTeCanvas : public CCanvas {
public:
    enum : long { kNoteChanged = 4, kNoteRunning = 1025, kNoteSuspended = 1026 };
    // A selection end at or past the text's end (the framework writes 32000) means the end.
    static constexpr long kSelectEnd = 32000;
    static constexpr size_t kMaxText = 32000;

    using CTeNotifyProc = long (*)(CTeCanvas *editor, long note, void *data);

    explicit CTeCanvas(const CiRect &desktopRect = CiRect(0, 0, 24, 240));
    ~CTeCanvas() override;

    // Starts editing: the style comes from the environment's text style of that name when it has one; the
    // canvas moves to the rectangle when one is given. Shows the canvas and takes the keys.
    long TeBegin(CResourceEnv *env, long zero, const char *resourceName, const CiRect *rect);
    // Stops editing and hides the canvas (a 1026 notice first when it was running).
    long TeEnd();
    bool TeRunning() const { return running_ != 0; }
    bool TeActive() const { return running_ && !suspended_; }

    long TeLength() const { return long(text_.size()); }
    // Copies at most max - 1 bytes and a NUL; the number of bytes copied.
    long TeTextCopy(char *out, size_t max) const;
    const std::string &TeText() const { return text_; }
    // Replaces the text; with select set the whole text is selected, else the caret goes to the end.
    void TeSet(const char *text, int select = 0);
    void TeRefresh();
    // Takes the keys again after a suspension; 1025 is sent.
    void TeResume();
    // Gives the keys up; 1026 is sent with the reason (26 for a commit) as data.
    void TeSuspend(long a = 0, long reason = 26, long c = 0);

    void TeSetSelection(long start, long end);
    long SelectionStart() const { return long(selStart_); }
    long SelectionEnd() const { return long(selEnd_); }

    void SetNotifyHandler(CTeNotifyProc proc, void *data) { notify_ = proc; notifyData_ = data; }
    CFoStyle *Style() { return style_.get(); }

    // One key while active; true when the editor used it.
    bool TeKey(CKeyEvent &key);

    // A press on the editor places the caret at its end and makes it active again.
    long HandleButtonDown(const CPlatformEvent &event) override;
    // Hides CCanvas::Show so that editors can prepare themselves first.
    virtual long Show(int update = 1);

protected:
    void PaintBackground(const CiRect &area) override;

private:
    void Notify(long note, intptr_t data = 0);
    void ReplaceSelection(const std::string &with);
    void Changed();
    static long RootKey(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &event);

    std::string text_;
    size_t selStart_ = 0, selEnd_ = 0;
    uint8_t running_ = 0, suspended_ = 0;
    std::unique_ptr<CFoStyle> style_;
    CTeNotifyProc notify_ = nullptr;
    void *notifyData_ = nullptr;
    CElement *previousKeys_ = nullptr;
};
