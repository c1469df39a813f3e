/*
 * Routes the menu calls to functions that other parts of the program install. Two tables are kept,
 * the services given and the defaults, and setting either one rebuilds a third in which a given
 * entry wins over its default. The MenuCalls functions look only at that third table. Where an
 * entry is still null the call answers by itself, in most cases with zero or false and a note
 * through CAppl::SaySeamOnce.
 */
#include "shell/kit/MenuServices.h"

#include "engine/studio/CSoundMgr.h"
#include "kelvo/app/CAppl.h"
#include "shell/kit/CUndoData.h"
#include "shell/kit/DialogPanel.h"

#include <string>

namespace {

CMenuServices g_given;
CMenuServices g_defaults;
// What the calls use: each service given, else the program's default.
CMenuServices g_services;
CResourceEnv *g_menuResources = nullptr;

// The member pointer lets one template serve entries of different function types.
template <typename F>
void Merge(F CMenuServices::*entry)
{
    g_services.*entry = g_given.*entry ? g_given.*entry : g_defaults.*entry;
}

// Every field of CMenuServices needs its line here: one left out would stay null in the merged
// table even when it was set, and its call would take the fallback.
void MergeAll()
{
    Merge(&CMenuServices::undoRecord);
    Merge(&CMenuServices::currentRoom);
    Merge(&CMenuServices::requestRoom);
    Merge(&CMenuServices::settingsDialogShown);
    Merge(&CMenuServices::newShow);
    Merge(&CMenuServices::openShow);
    Merge(&CMenuServices::saveShow);
    Merge(&CMenuServices::printPreviewExists);
    Merge(&CMenuServices::pageSetup);
    Merge(&CMenuServices::printSlides);
    Merge(&CMenuServices::miniTvShowSlide);
    Merge(&CMenuServices::takeBuilderJustBuiltMark);
    Merge(&CMenuServices::cdController);
    Merge(&CMenuServices::selectAllPebbles);
    Merge(&CMenuServices::postPanelRefresh);
    Merge(&CMenuServices::showPlaybackShortcuts);
    Merge(&CMenuServices::quit);
}

} // namespace

// Replaces the whole given table, not single entries, so passing a fresh CMenuServices brings
// every default back.
void SetMenuServices(const CMenuServices &services)
{
    g_given = services;
    MergeAll();
}
const CMenuServices &MenuServices() { return g_services; }
void SetMenuDefaults(const CMenuServices &defaults)
{
    g_defaults = defaults;
    MergeAll();
}

CResourceEnv *PopUpMenuResources() { return g_menuResources; }
void SetPopUpMenuResources(CResourceEnv *env) { g_menuResources = env; }

namespace MenuCalls {

// The leading :: reaches the kit's own function; without it the name would find this one, which
// would call itself without end.
CUndoData *UndoRecord() { return g_services.undoRecord ? g_services.undoRecord() : ::UndoRecord(); }

long CurrentRoom()
{
    if (g_services.currentRoom) return g_services.currentRoom();
    CAppl::SaySeamOnce("CurrentRoom");
    return 0;
}

long RequestRoom(long room)
{
    if (g_services.requestRoom) return g_services.requestRoom(room);
    CAppl::SaySeamOnce("RequestRoom");
    return 0;
}

bool SettingsDialogShown()
{
    if (g_services.settingsDialogShown) return g_services.settingsDialogShown();
    CAppl::SaySeamOnce("SettingsDialogShown");
    return false;
}

long NewShow(long untitled)
{
    if (g_services.newShow) return g_services.newShow(untitled);
    CAppl::SaySeamOnce("NewShow");
    return 0;
}

long OpenShow()
{
    if (g_services.openShow) return g_services.openShow();
    CAppl::SaySeamOnce("OpenShow");
    return 0;
}

long SaveShow(long saveAs)
{
    if (g_services.saveShow) return g_services.saveShow(saveAs);
    CAppl::SaySeamOnce("SaveShow");
    return 0;
}

bool PrintPreviewExists()
{
    if (g_services.printPreviewExists) return g_services.printPreviewExists();
    CAppl::SaySeamOnce("PrintPreview");
    return false;
}

long PageSetup()
{
    if (g_services.pageSetup) return g_services.pageSetup();
    CAppl::SaySeamOnce("PageSetup");
    // Unlike NewShow or PrintSlides, which answer 0 when no service is set, this fallback is
    // nonzero.
    return 24;
}

long PrintSlides(long index)
{
    if (g_services.printSlides) return g_services.printSlides(index);
    CAppl::SaySeamOnce("PrintSlides");
    return 0;
}

bool MiniTvShowSlide(long index)
{
    if (g_services.miniTvShowSlide) return g_services.miniTvShowSlide(index);
    CAppl::SaySeamOnce("MiniTvShowSlide");
    return false;
}

bool TakeBuilderJustBuiltMark()
{
    // Without the shell there is no show builder, so nothing was built.
    return g_services.takeBuilderJustBuiltMark && g_services.takeBuilderJustBuiltMark();
}

// Falls back to the sound manager's controller without a note; the result is null when there is no
// sound manager, so callers must check it.
CCDController *CDController()
{
    if (g_services.cdController) return g_services.cdController();
    CSoundMgr *mgr = GetSoundMgr();
    return mgr ? mgr->CD() : nullptr;
}

void SelectAllPebbles(uint8_t select)
{
    if (g_services.selectAllPebbles) g_services.selectAllPebbles(select);
    else CAppl::SaySeamOnce("SelectAllPebbles");
}

void PostPanelRefresh()
{
    if (g_services.postPanelRefresh) g_services.postPanelRefresh();
    else CAppl::SaySeamOnce("RefreshAnimatePanels");
}

void ShowPlaybackShortcuts()
{
    if (g_services.showPlaybackShortcuts) g_services.showPlaybackShortcuts();
    else CAppl::SaySeamOnce("PlaybackShortcuts");
}

// With no service set the running application is stopped directly; with no application either,
// nothing happens.
void Quit()
{
    if (g_services.quit) g_services.quit();
    else if (CAppl *app = CAppl::Appl()) app->Stop();
}

long DialogMode() { return ::DialogMode(); }

} // namespace MenuCalls
