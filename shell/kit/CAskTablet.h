// The ask tablet: the program's modal prompt, a panel of the main canvas run in a nested modal loop.
//
// Two forms: a message with OK and an optional Cancel, and a three-way question with the caller's button
// texts. Results: 0 accept (OK, act, Enter); the message form gives 24 for Cancel and 26 for Esc, the
// choice form 26 for don't act and 24 for cancel or Esc; a run ended from outside (a room switch calls
// CAppl::StopNested) gives 24 in both. 15 no tablet registered, 16 empty message, 17 a tablet is already
// up, 9 no memory for the text, 14 an element is missing.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/KelvoEvents.h"

class CElement;

// The tablet's elements for one run; the container's user data 1 points to it while the tablet runs.
class CAskButtons : public CBaseObject {
public:
    CElement *text = nullptr;
    CElement *cancel = nullptr;
    CElement *ok = nullptr;
    CElement *act = nullptr;
    CElement *dontAct = nullptr;
    CElement *cancelAct = nullptr;
};

// Finds "ask tablet container" below the element and keeps it: 15 when one is kept already, 14 missing.
long RegisterAskTablet(CElement *element);
// Forgets the container; 0.
long ClearAskTablet();
// The kept container, or null.
CElement *AskTabletContainer();

long AskTablet(const char *text, unsigned char withCancel);
// A message with OK only; where no tablet is registered (15) it goes to the error notification instead,
// so it is never lost. The tablet's answer, or 0 after the notification.
long TellOnAskTablet(const char *text);
// The texts are shown without copies: they must stay alive until the call returns.
long AskTabletChoice(const char *text, const char *act, const char *dontAct, const char *cancel);

// The element found by path below the given one; 14 when there is none. out is cleared first.
long FindChildElement(CElement *element, const char *path, CElement *&out);

// Installed on the tablet's buttons and container for each run.
long AskButtonClick(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &event);
long AskTabletKey(CElement *container, CElement **taken, CKeyEvent &key, const CPlatformEvent &event);
