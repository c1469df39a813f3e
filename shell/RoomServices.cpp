/*
 * Connects the engine, the rooms, the menus and the player to the shell by filling their service
 * tables with functions. The small functions at the top adapt one service each: they look up the
 * object they need at call time and have an answer ready for when it is missing.
 * InstallRoomServices fills the tables and calls InstallEngineServices for the three engine ones.
 * Some tables start from the current contents and others from a fresh object, which decides what
 * happens to slots not named here.
 */
#include "shell/RoomServices.h"

#include "collect/CFilmstrip.h"
#include "collect/CMainMenu.h"
#include "collect/CNanoFilmstrip.h"
#include "collect/CPebbleInfo.h"
#include "collect/CPebbleNet.h"
#include "collect/CPebbleSysOps.h"
#include "collect/CSeqRoom.h"
#include "collect/CollectSeams.h"
#include "collect/PebbleGlobals.h"
#include "collect/PlayFromSequence.h"
#include "effects/CPlaybackShortcuts.h"
#include "effects/CSettingsDialog2.h"
#include "effects/OutRoom.h"
#include "effects/OutRoomServices.h"
#include "effects/WebExportServices.h"
#include "collect/CMiniTv.h"
#include "engine/studio/CPlayer.h"
#include "shell/CGetPutFile.h"
#include "engine/common/EngineMessages.h"
#include "engine/studio/CLayoutPage.h"
#include "engine/studio/CSeqElement.h"
#include "engine/studio/CShow.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "shell/COrnashow.h"
#include "shell/CRoomData.h"
#include "shell/CTempFileTable.h"
#include "shell/RoomSystem.h"
#include "shell/SequenceFile.h"
#include "shell/kit/AppString.h"
#include "shell/kit/CAskTablet.h"
#include "shell/kit/CPopUpHelp.h"
#include "shell/kit/CUITrans.h"
#include "shell/kit/MainCanvasAccess.h"
#include "shell/kit/MenuServices.h"
#include "shell/RoomHelpers.h"
#include "shell/RoomSeams.h"
#include "effects/AnimateRoomServices.h"
#include "effects/PagePanels.h"

namespace {

// Static because the posted call runs after PostPlayShow has returned. All posts share this one
// block, so a second post overwrites word 3 of the first; DeferredPlayShow does not read it.
CCFEntryParms g_playParms;

// The P key's play, posted from the element that took the key.
void PostPlayShow(CElement *from)
{
    g_playParms.Word(3) = reinterpret_cast<intptr_t>(from);
    CAppl::PostToASQ(DeferredPlayShow, &g_playParms);
}

void RecordTempFile(const CFileSp &spec)
{
    // Without an application or its table of temporary files the spec is simply not recorded.
    if (COrnashow *app = COrnashow::Ornashow())
        if (app->TempFiles()) AddTempFile(app->TempFiles(), spec);
}

bool SettingsDialogShown()
{
    CSettingsDialog2 *dialog = SettingsDialog();
    return dialog && dialog->IsShown();
}

bool MiniTvShowSlide(long index)
{
    CMiniTv *tv = GetOutRoomMiniTv();
    if (!tv) return false;
    tv->ShowSlide(index);
    // True means that a mini TV was there to be asked, not that the slide at `index` exists.
    return true;
}

// The panel counts as existing only once it has its root element. Showing and hiding both test
// this first, so either call does nothing before then.
bool ShortcutsPanelExists() { return PlaybackShortcuts() && PlaybackShortcuts()->root; }

void ShowShortcutsPanel()
{
    if (ShortcutsPanelExists()) PlaybackShortcuts()->Show();
}

void HideShortcutsPanel()
{
    if (ShortcutsPanelExists()) PlaybackShortcuts()->Hide();
}

long PutFile(CFileSp &spec, uint8_t &cancelled, uint8_t &exists, const char *type, const char *extension,
             const char *filter)
{
    CGetPutFile dialog;
    // A dialog that could not be set up is reported as kErrMemory before it is used; `cancelled`
    // and `exists` are then left as they were.
    if (!dialog.IsValid()) return kErrMemory;
    return dialog.PutFile(spec, cancelled, exists, type, extension, filter);
}

void SelectAllPebbles(uint8_t select)
{
    if (CPebbleSysOps *ops = PebbleOps()) ops->SelectAll(select);
}

// The name balloon names the picture of the pebble under the pointer.
CImLink *PebbleLink(CElement *element)
{
    CPebbleInfo *info = GetPebbleInfo(element);
    // An element without valid pebble data gives null, as does a pebble without a link.
    return info && info->IsValid() ? info->link : nullptr;
}

void TellText(const std::string &text) { TellOnAskTablet(text.c_str()); }
void TellChars(const char *text) { TellOnAskTablet(text); }

long LocateSound(CFileSp &spec, bool ask)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    // The search needs the strip, so without one the sound counts as not found and nobody is
    // asked.
    return strip ? SequenceFile::LocateSoundFile(*strip, spec, ask ? 1 : 0) : kErrFileNotFound;
}

void MarkSequenceChanged()
{
    if (CNanoFilmstrip *strip = NanoFilmstrip()) strip->changed = 1;
}

long TempPageSpec(CFileSp &spec)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    // With a strip the sequence code chooses the spec; without one a general temporary spec is
    // made, so a page can still get a file.
    return strip ? SequenceFile::MakeTempPageSpec(*strip, spec) : CFile::MakeTemporarySpec(spec);
}

long AskAboutMissing(const char *text, const char *act, const char *dontAct, const char *cancel)
{
    return AskTabletChoice(text, act, dontAct, cancel);
}

// Tells whether a source of strings is set, not whether a particular string can be found in it.
bool StringsPresent() { return AppStringSource() != nullptr; }

// The big filmstrip over the sequence strip's tables, for the first set-up of the seq or animate room.
long MakeBigFilmstrip(CElement *room)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    // The big filmstrip is given the strip's own slide table and undo copy, so the strip has to
    // exist first; otherwise the result is kErrNothing.
    return strip ? CreateBigFilmstrip(room, strip->Slides(), strip->UndoCopy()) : long(kErrNothing);
}

} // namespace

// Fills the tables of the slides, the layout pages and the show. Each starts as a fresh object, so
// a slot not named here gets its default, whatever was set before.
void InstallEngineServices()
{
    CSeqElementServices slides;
    // The slides pass their message as a std::string and the layout pages as a char pointer, hence
    // the two functions TellText and TellChars for the same tablet.
    slides.askTablet = TellText;
    slides.locateSoundFile = LocateSound;
    slides.sequenceChanged = MarkSequenceChanged;
    SetSeqElementServices(slides);

    CLayoutPageServices pages;
    pages.makeTempPageSpec = TempPageSpec;
    pages.recordTempFile = RecordTempFile;
    pages.tell = TellChars;
    SetLayoutPageServices(pages);

    CShowServices show;
    show.askChoice = AskAboutMissing;
    show.stringsPresent = StringsPresent;
    show.makeLayoutPage = MakeShowLayoutPage;
    SetShowServices(show);
}

void InstallRoomServices()
{
    EngineMessages::SetTextProc(AppStringCopy);
    InstallEngineServices();

    // Starts from the table in force, so the slots not named here keep what they hold; a fresh
    // object would clear them.
    CCollectServices collect = CollectServices();
    collect.recordTempFile = RecordTempFile;
    collect.postPanelRefresh = PostPanelRefresh;
    SetCollectServices(collect);

    // Also a copy of the current table: commands such as newShow and saveShow are not set here and
    // must survive.
    CMenuServices menus = MenuServices();
    menus.currentRoom = CurrentRoom;
    // This is the room system's own function, so requests through this slot are not counted by
    // PendingServices.
    menus.requestRoom = RequestRoom;
    menus.selectAllPebbles = SelectAllPebbles;
    menus.postPanelRefresh = PostPanelRefresh;
    menus.printPreviewExists = RoomSeams::PrintPreviewExists;
    menus.pageSetup = RoomSeams::PageSetup;
    menus.printSlides = RoomSeams::PrintSlides;
    menus.settingsDialogShown = SettingsDialogShown;
    menus.miniTvShowSlide = MiniTvShowSlide;
    menus.showPlaybackShortcuts = ShowShortcutsPanel;
    SetMenuServices(menus);
    CPopUpName::SetLinkFinder(PebbleLink);

    RoomSeams::InstallInRoomHost();

    // Starts fresh, unlike the menu table, so every slot the out room needs from the shell has to
    // be named here.
    COutRoomServices out;
    // The function itself is stored, not its result, so the out room gets whatever preview exists
    // at the time it asks.
    out.printPreview = PrintPreview;
    out.settingsDialog = SettingsDialog;
    out.pathsElement = PathsElement;
    out.makeButtonPanel = RoomSeams::MakeOutButtons;
    out.panelButton = RoomSeams::OutButton;
    out.closeActivePanel = RoomSeams::CloseOutPanel;
    out.deleteButtonPanel = RoomSeams::DeleteOutButtons;
    out.putFile = PutFile;
    out.closeRoomPopups = CloseRoomPopups;
    SetOutRoomServices(out);

    CPlayerServices player;
    // The player shares these functions with the menus, so both follow the same test for an
    // existing panel.
    player.shortcutsPanelExists = ShortcutsPanelExists;
    player.showShortcutsPanel = ShowShortcutsPanel;
    player.hideShortcutsPanel = HideShortcutsPanel;
    SetPlayerServices(player);

    // Copied from the current table, so the animate room's other slots are kept.
    CAnimateRoomServices animate = AnimateRoomServices();
    animate.postPlayShow = PostPlayShow;
    animate.closeRoomPopups = CloseRoomPopups;
    // The seq room gets the same function, so either room can be the first to make the big
    // filmstrip.
    animate.createBigFilmstrip = MakeBigFilmstrip;
    animate.closePlaybackShortcuts = RoomSeams::ClosePlaybackShortcuts;
    SetAnimateRoomServices(animate);

    // A fresh host: a slot added to CSeqRoomHost keeps its default until it is set here.
    CSeqRoomHost seq;
    seq.unparkSurface = UnparkPebbleTable;
    seq.parkSurface = [] { ParkPebbleTable(); };
    seq.postPlayShow = PostPlayShow;
    seq.refreshAnimatePanels = [](uint8_t strip) { RefreshAnimatePanels(strip); };
    seq.createBigFilmstrip = MakeBigFilmstrip;
    SetSeqRoomHost(seq);

    CPlayShowServices play;
    // Stored as functions, so the canvas and the room are looked up when a show is played, not at
    // installation.
    play.mainCanvas = KitMainCanvas;
    play.currentRoom = CurrentRoom;
    SetPlayShowServices(play);

    CWebExportServices web;
    web.templateFolders = TemplateFolders;
    SetWebExportServices(web);
}
