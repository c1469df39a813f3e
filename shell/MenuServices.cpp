/*
 * Gives the menus one set of calls into the rest of the program, backed by a table of function
 * slots. A call whose slot is filled goes there; with an empty slot it goes to the program's own
 * service or, for some calls, names the gap through Seam and returns a fixed answer if one is due.
 * SetMenuServices therefore changes what all later calls do.
 */
#include "shell/MenuServices.h"

#include "engine/CSoundMgr.h"
#include "kelvo/app/CAppl.h"
#include "shell/CUndoData.h"
#include "shell/DocumentCommands.h"
#include "shell/PendingServices.h"

#include <set>
#include <string>

namespace {

CMenuServices g_services;
// Only the pointer is kept here, so the environment must stay alive until another one or null is
// set.
CResourceEnv *g_menuResources = nullptr;

void Seam(const char *name)
{
    static std::set<std::string> said;
    // The insert succeeds only for a name not yet in the set, so a call that is repeated is
    // reported once per run.
    if (said.insert(name).second) CAppl::Say("seam", name);
}

} // namespace

// Replaces the whole table, so a slot left empty in `services` falls back again. To change one
// slot, copy MenuServices(), edit the copy and set it.
void SetMenuServices(const CMenuServices &services) { g_services = services; }
const CMenuServices &MenuServices() { return g_services; }

CResourceEnv *PopUpMenuResources() { return g_menuResources; }
void SetPopUpMenuResources(CResourceEnv *env) { g_menuResources = env; }

namespace MenuCalls {

// Without the leading :: the fallback would name this same function and call itself without end.
CUndoData *UndoRecord() { return g_services.undoRecord ? g_services.undoRecord() : ::UndoRecord(); }

long CurrentRoom()
{
    if (g_services.currentRoom) return g_services.currentRoom();
    Seam("CurrentRoom");
    return 0;
}

long RequestRoom(long room)
{
    return g_services.requestRoom ? g_services.requestRoom(room) : PendingServices::RequestRoom(room);
}

bool SettingsDialogShown()
{
    if (g_services.settingsDialogShown) return g_services.settingsDialogShown();
    Seam("SettingsDialogShown");
    return false;
}

// A slot receives the value unchanged while the program's command receives 1 or 0: 5 arrives as 5
// in the slot but as 1 in ::NewShow. SaveShow works the same way.
long NewShow(long untitled)
{
    return g_services.newShow ? g_services.newShow(untitled) : ::NewShow(untitled ? 1 : 0);
}

long OpenShow() { return g_services.openShow ? g_services.openShow() : ::OpenShow(nullptr); }

long SaveShow(long saveAs) { return g_services.saveShow ? g_services.saveShow(saveAs) : ::SaveShow(saveAs ? 1 : 0); }

bool PrintPreviewExists()
{
    if (g_services.printPreviewExists) return g_services.printPreviewExists();
    Seam("PrintPreview");
    return false;
}

long PageSetup()
{
    if (g_services.pageSetup) return g_services.pageSetup();
    Seam("PageSetup");
    // Nonzero, so a page set-up that never ran does not pass for success.
    return 24;
}

long PrintSlides(long index)
{
    if (g_services.printSlides) return g_services.printSlides(index);
    Seam("PrintSlides");
    return 0;
}

bool MiniTvShowSlide(long index)
{
    if (g_services.miniTvShowSlide) return g_services.miniTvShowSlide(index);
    Seam("MiniTvShowSlide");
    return false;
}

bool TakeBuilderJustBuiltMark()
{
    return g_services.takeBuilderJustBuiltMark ? g_services.takeBuilderJustBuiltMark()
                                               : PendingServices::TakeBuilderJustBuiltMark();
}

CCDController *CDController()
{
    // A filled slot decides alone, even when it answers null; the sound manager is asked only when
    // the slot is empty.
    if (g_services.cdController) return g_services.cdController();
    CSoundMgr *mgr = GetSoundMgr();
    return mgr ? mgr->CD() : nullptr;
}

void SelectAllPebbles(uint8_t select)
{
    if (g_services.selectAllPebbles) g_services.selectAllPebbles(select);
    else Seam("SelectAllPebbles");
}

void PostPanelRefresh()
{
    if (g_services.postPanelRefresh) g_services.postPanelRefresh();
    else Seam("RefreshAnimatePanels");
}

void ShowPlaybackShortcuts()
{
    if (g_services.showPlaybackShortcuts) g_services.showPlaybackShortcuts();
    else Seam("PlaybackShortcuts");
}

void Quit()
{
    if (g_services.quit) g_services.quit();
    else if (CAppl *app = CAppl::Appl()) app->Stop();
}

long DialogMode() { return PendingServices::DialogMode(); }

} // namespace MenuCalls
