// What the filmstrips ask of parts of the program built elsewhere: the shell, the pebbles, the effect rooms.
//
// The shell installs the services it has; each one left null does the least and says so once through
// CAppl::Say("seam", name). Main thread only.
#pragma once

#include "kelvo/core/Geometry.h"
#include "kelvo/io/CFileSp.h"

#include <cstdint>
#include <string>

class CElement;
class CImLink;
class CUndoData;

class CNanoFilmstrip;

struct CCollectServices {
    // The application's undo record (held by the application object).
    CUndoData *(*undoRecord)() = nullptr;
    // Application string n, or null.
    const char *(*appString)(long n) = nullptr;
    // The open dialog panel: 0 none, 16 the text effects dialog.
    long (*dialogMode)() = nullptr;
    // Posts the animate room's page panel refresh as a deferred call.
    void (*postPanelRefresh)() = nullptr;
    // Shows or hides an element through a named interface transition.
    void (*showWithTransition)(CElement *element, const char *name, float seconds) = nullptr;
    void (*hideWithTransition)(CElement *element, const char *name, float seconds) = nullptr;
    // Reads a show file and inserts its slides at index. 0 or the reader's code.
    long (*insertShowFile)(CNanoFilmstrip &strip, const CFileSp &spec, long index) = nullptr;
    // The modal message on the ask tablet, with Cancel when asked: 0 OK, 24 Cancel, 26 Esc, 15 no tablet.
    long (*askTablet)(const char *text, uint8_t withCancel) = nullptr;
    // The interface kit's text order: -1, 0 or 1, without regard to case.
    long (*compareNoCase)(const char *a, const char *b) = nullptr;
    // A blank 640 x 480 page file of the colour, linked and added to the link table. 0 or a code.
    long (*makeBlankPage)(uint32_t colour, CImLink *&link) = nullptr;
    // Records a file that must be deleted when the program ends.
    void (*recordTempFile)(const CFileSp &spec) = nullptr;
};

void SetCollectServices(const CCollectServices &services);
const CCollectServices &CollectServices();

namespace CollectSeams {

// Says the seam's name once per run.
void Say(const char *name);

CUndoData *UndoRecord();
// A copy of application string n; "" when missing.
std::string AppString(long n);
long DialogMode();
void PostPanelRefresh();
void ShowWithTransition(CElement *element, const char *name, float seconds);
void HideWithTransition(CElement *element, const char *name, float seconds);
long InsertShowFile(CNanoFilmstrip &strip, const CFileSp &spec, long index);
long AskTablet(const char *text, uint8_t withCancel);
long CompareNoCase(const char *a, const char *b);
long MakeBlankPage(uint32_t colour, CImLink *&link);
void RecordTempFile(const CFileSp &spec);

// How often the panel refresh was posted (tests).
long PanelRefreshCount();

} // namespace CollectSeams
