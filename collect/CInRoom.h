// The in room: set up once at start, its enter and leave, its six import buttons, keys and heartbeat, the
// draggable info and preferences panels, the pebble name balloon, and its "in room" state block.
#pragma once

#include "kelvo/core/KelvoEvents.h"
#include "kelvo/io/CFileSp.h"

#include <cstdint>

class CElement;
class CImElement;
class CResourceEnv;
class CStack;

// What the in room asks of the shell, which owns the button panel, the pebble surface's home, the show
// builder, the drag-and-drop receiver and the file dialogs. Each left null does the least and says so once.
struct CInRoomHost {
    // Makes the button panel on its container; 0 or the panel's code.
    long (*makeButtonPanel)(CElement *container) = nullptr;
    void (*deleteButtonPanel)() = nullptr;
    bool (*hasButtonPanel)() = nullptr;
    // The other buttons' labels go out (the panel's ResetLabels with the button's index).
    long (*resetLabels)(long keep) = nullptr;
    // The pebble surface from its home into the panel, and back home.
    void (*attachSurface)() = nullptr;
    void (*detachSurface)() = nullptr;
    // The show builder panel and its widget's 288-byte record; without a widget nothing is read or written.
    bool (*builderShown)() = nullptr;
    void (*hideBuilder)() = nullptr;
    bool (*hasBuilderWidget)() = nullptr;
    long (*pushBuilderRecord)(CStack &stack) = nullptr;
    long (*popBuilderRecord)(CStack &stack) = nullptr;
    // The command-line files to the drag-and-drop receiver, with the code "STAY".
    void (*handCommandLineFiles)() = nullptr;
    // The open dialog for one show file (".shw", ".sas"): 0 with spec set, 24 cancelled, else its code.
    long (*chooseShowFile)(CFileSp &spec) = nullptr;
    long (*refreshFilmstrips)() = nullptr;
    long (*resetSortPanelHighlight)() = nullptr;
};
void SetInRoomHost(const CInRoomHost &host);

// Below the main canvas's "map room". 0; 6 when the main canvas has no element system; 14 for a missing
// element; else the failing call's code.
long SetUpInRoom();
long EnterInRoom(CCFEntryParms *parms);
long LeaveInRoom(CCFEntryParms *parms);
// The "in room" block in the persistent store (env null: the program's). Loading: 0 when there is none or
// it has another version; a block too short for its version text gives the stack's code.
long LoadInRoomState(CResourceEnv *env);
// 0 and nothing stored without the show builder's widget; 9 without a stack; a failed push or store gives
// its code and stores nothing.
long SaveInRoomState(CResourceEnv *env);
long TearDownInRoom();
long RestartPopUpNameTimer();

// The elements the set-up found; null before it and after the teardown.
CElement *InRoomElement();
CElement *InRoomPebbleSurface();

// The element callbacks (the buttons' index is the button's user data 1).
long InRoomButton(CElement *room, CElement **taken, C2iVector local, const CPlatformEvent &event);
long InRoomHeartbeat(CElement *room, C2iVector local);
long InRoomKey(CElement *room, CElement **taken, CKeyEvent &key, const CPlatformEvent &event);
long DragPanel(CElement *panel, CElement **taken, C2iVector local, const CPlatformEvent &event);
long CloseInfoPanel(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &event);
long InRoomImportButton(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &event);

// The kind a file picked with the one-picture button becomes: 2 ".avi", 4 ".shp", 6 ".ppt", else 1.
int32_t InRoomPebbleKind(const CFileSp &spec);
// The factor that brings a selection of the given size to a diagonal of 256 pixels, never above 1.
float ShrinkToFit(int32_t width, int32_t height);
