// What the main menu, the CD menu and the filmstrip edit menu call in parts of the program built elsewhere.
//
// The program installs its own answers as the defaults; a service set here stands in front of its default
// (tests install their own). Each left null in both does the least and says so once through
// CAppl::SaySeamOnce(name); the comment at each names what will fill it. Main thread only.
#pragma once

#include <cstdint>

class CCDController;
class CResourceEnv;
class CUndoData;

struct CMenuServices {
    // The application's undo record (the application object).
    CUndoData *(*undoRecord)() = nullptr;
    // The current room: 0 in, 1 seq, 2 animate, 3 out, 4 none (room system).
    long (*currentRoom)() = nullptr;
    // A deferred switch to room 0 .. 3 (room system).
    long (*requestRoom)(long room) = nullptr;
    // The show settings dialog is up (room data; effect editing).
    bool (*settingsDialogShown)() = nullptr;
    // The document commands: a new (untitled) show, open (asking for the file), save or save as (1).
    long (*newShow)(long untitled) = nullptr;
    long (*openShow)() = nullptr;
    long (*saveShow)(long mode) = nullptr;
    // The print preview (out room): whether it exists, its page setup, printing slide n or all (-1).
    bool (*printPreviewExists)() = nullptr;
    long (*pageSetup)() = nullptr;
    long (*printSlides)(long index) = nullptr;
    // The out room's mini TV shows slide n; false when there is no mini TV (out room).
    bool (*miniTvShowSlide)(long index) = nullptr;
    // The one-button show builder's just-built mark, taken (cleared) by the call (in-room buttons).
    bool (*takeBuilderJustBuiltMark)() = nullptr;
    // The CD controller of the sound manager, or null.
    CCDController *(*cdController)() = nullptr;
    // Selects or deselects every pebble (pebble operations).
    void (*selectAllPebbles)(uint8_t select) = nullptr;
    // Posts the animate room's page panel refresh, the strip included (animate room).
    void (*postPanelRefresh)() = nullptr;
    // Shows the playback shortcuts panel (out room).
    void (*showPlaybackShortcuts)() = nullptr;
    // Ends the program (the application object's Stop).
    void (*quit)() = nullptr;
};

void SetMenuServices(const CMenuServices &services);
const CMenuServices &MenuServices();
// The program's own answers, taken for every service SetMenuServices left null.
void SetMenuDefaults(const CMenuServices &defaults);

// The pop-up menu resources ("popupmenu.dat") that menus and lists take their templates from; the room
// set-up installs them. Null while none are installed.
CResourceEnv *PopUpMenuResources();
void SetPopUpMenuResources(CResourceEnv *env);

namespace MenuCalls {

CUndoData *UndoRecord();
long CurrentRoom();
long RequestRoom(long room);
bool SettingsDialogShown();
long NewShow(long untitled);
long OpenShow();
long SaveShow(long mode);
bool PrintPreviewExists();
long PageSetup();
long PrintSlides(long index);
bool MiniTvShowSlide(long index);
bool TakeBuilderJustBuiltMark();
CCDController *CDController();
void SelectAllPebbles(uint8_t select);
void PostPanelRefresh();
void ShowPlaybackShortcuts();
void Quit();
// The open dialog panel: 0 none (DialogPanel.h).
long DialogMode();

} // namespace MenuCalls
