// The show being played: one page per usable slide of a slide table, built when playback starts after
// the user has been asked about missing files, and deleted when playback returns.
#pragma once

#include "kelvo/app/CPointerGuards.h"
#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"

#include <cstdint>

class CImLink;
class CPage;
class CSeqElement;

// A layout page bound to the show page file of the link (engine/studio/CLayoutPage).
CPage *MakeShowLayoutPage(CImLink *link, const char *transitionName, float speed, int32_t width, int32_t height);

// What the page list asks of the authoring program's shell, which installs all three at start-up. An entry
// left null (tests, tools) does the least: no prompt (the answer is "stop asking", so the show plays
// without the missing pictures), strings counted as present, and show pages left out of the show.
struct CShowServices {
    // The ask tablet's three-way prompt: 0 stop asking, 26 go on, 24 give up.
    long (*askChoice)(const char *text, const char *act, const char *dontAct, const char *cancel) = nullptr;
    // Whether the application strings can be read at all.
    bool (*stringsPresent)() = nullptr;
    // A layout page of the size on a black background, bound to the show page file of the link; null
    // when it cannot be made.
    CPage *(*makeLayoutPage)(CImLink *link, const char *transitionName, float speed, int32_t width,
                             int32_t height) = MakeShowLayoutPage;
};
void SetShowServices(const CShowServices &services);

class CShow : public CBaseObject {
public:
    // Application strings of the missing-file prompt.
    enum : long {
        kStrGoOn = 25, kStrDontAsk = 22, kStrGiveUp = 23,
        kStrCdTrackMissing = 106, kStrSoundMissing = 107,
        kStrPictureBefore = 129, kStrPictureAfter = 130,
    };

    // Every slot of the table is examined. Pages take the slide's transition, or defaultName when the
    // slide has none. The caller tests the valid flag: not valid means the user gave up, the strings
    // are missing, or a page could not be made.
    CShow(const CDynTable<CSeqElement *> *slides, const char *defaultName, int32_t width, int32_t height);
    ~CShow() override;
    CShow(const CShow &) = delete;
    CShow &operator=(const CShow &) = delete;

    long PageCount() const { return long(pages.Count()); }
    CPage *PageAt(long index) const;
    // The slot of the slide table the page was made from; -1 outside the table.
    long SlotOf(long index) const;
    // The first page made from the slot or a later one, so that slides left out never shift the start.
    long StartPageFor(long slotIndex) const;

    CDynTable<CPage *> pages;

private:
    long AskAboutMissingFiles(const CDynTable<CSeqElement *> &slides);
    long MakePage(CSeqElement &slide, const char *defaultName, int32_t width, int32_t height, CPage *&out);
    void DeletePages();

    CPointerHider pointerHider_;
    CDynTable<int32_t> slots_;
};
