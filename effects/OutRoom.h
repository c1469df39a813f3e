// The out room: the mini TV with the show's current slide, and the six buttons that save the show, save
// it stand-alone with the player beside it, export the slide as a page or a picture, print it or every
// slide, and export web pages. Built once at start-up; entering refreshes the mini TV, leaving closes the
// print preview. Main thread only.
#pragma once

#include "kelvo/core/KelvoEvents.h"

#include <cstdint>

class CElement;
class CMiniTv;
class CResourceEnv;
class CWWWDialog;

// 0; 6 without the main canvas's elements; 14 a missing element; 9 an object that cannot be made; the
// print preview's set-up code. What was made stays for the next try.
long SetUpOutRoom();
// The map element's enter and leave callbacks.
long EnterOutRoom(CCFEntryParms *parms = nullptr);
long LeaveOutRoom(CCFEntryParms *parms = nullptr);
// The "out room" block: only read, its version compared, nothing taken from it. The save writes nothing
// (the out room's panel never has a show builder). 0, 9 without a stack, or the store's or stack's code.
long SaveOutRoomState(CResourceEnv *env = nullptr, long location = 0);
long LoadOutRoomState(CResourceEnv *env = nullptr, long location = 0);
// Deletes the mini TV, the web dialog and the button panel. 0.
long TearDownOutRoom();

CMiniTv *GetOutRoomMiniTv();
CWWWDialog *GetOutRoomWebDialog();
uint8_t IsPrintPreviewShown();
bool OutRoomIsSetUp();

// The button handlers of the out-mode panel, buttons 1 to 6 in this order, and the room element's own.
long OnOutSaveShow(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &event);
long OnOutSaveStandAlone(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &event);
long OnOutExportPage(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &event);
long OnOutPrintSlide(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &event);
long OnOutPrintAll(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &event);
long OnOutWebExport(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &event);
long OnOutRoomButton(CElement *room, CElement **taken, C2iVector local, const CPlatformEvent &event);
long OnOutRoomKey(CElement *room, CElement **taken, CKeyEvent &key, const CPlatformEvent &event);
long OnOutRoomHeartbeat(CElement *room, C2iVector local);

namespace OutRoom {

// The actions behind buttons 1 to 3, without the press checks. 0 or the failing step's code; 24 for a
// cancelled dialog.
long SaveShowAsSequence();
long SaveStandAlone();
long ExportPage();

} // namespace OutRoom
