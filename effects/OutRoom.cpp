/*
 * Runs the room where a show is saved, saved together with a player, exported page by page,
 * printed or exported for the web. SetUpOutRoom finds the room's elements, makes the objects kept
 * in the globals below and installs the handlers; EnterOutRoom calls it as long as it has not
 * succeeded. A button handler first asks Pressed, then calls an OutRoom function or opens a
 * dialog, working on the current film strip. Calls through the Services() table test the entry
 * first, since it may be null. TearDownOutRoom clears the globals so that set-up can run afresh.
 */
#include "effects/OutRoom.h"

#include "collect/CMainMenu.h"
#include "collect/CMiniTv.h"
#include "collect/CNanoFilmstrip.h"
#include "collect/FileKinds.h"
#include "effects/CPrintPreview.h"
#include "effects/CSettingsDialog2.h"
#include "effects/CWWWDialog.h"
#include "effects/OutRoomServices.h"
#include "effects/PlayerCopies.h"
#include "engine/common/CImFlip.h"
#include "engine/common/CSavedFile.h"
#include "engine/common/CStack.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "kelvo/ui/CImElement.h"
#include "pixwell/CImLink.h"
#include "shell/kit/AppString.h"
#include "shell/kit/MainCanvasAccess.h"
#include "shell/kit/MenuServices.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

namespace {

constexpr const char *kAtom = "out room";
constexpr const char *kAtomType = "CStack";
constexpr const char *kVersion = "version 0.19";
constexpr size_t kVersionBytes = 64;

// "_paths" entries (from 0): the Mac player, and the movable player the build makes.
constexpr int32_t kMacPlayerEntry = 2;
constexpr int32_t kPlayerEntry = 3;

enum : long { kNoSlidesString = 4, kPageNotExportedString = 17, kNoPicturesString = 64 };

constexpr const char kPageType[] = "Oshp";
// Label and pattern each end in a zero, and the literal's own closing zero adds the second one
// that ends the list.
constexpr const char kPageFilter[] = "Show Page (*.SHP)\0*.shp\0";

CElement *g_outRoom = nullptr;
CMiniTv *g_miniTv = nullptr;
CWWWDialog *g_webDialog = nullptr;
CElement *g_printPreviewElement = nullptr;
CPrintPreview *g_printPreview = nullptr;
// Set to 1 when set-up has reached its end; a failed try leaves it 0, so the next entry tries
// again.
uint8_t g_setUp = 0;
// Where the page export's dialog starts: the last page chosen.
CFileSp g_exportSpec;

const COutRoomServices &Services() { return OutRoomServices(); }

CPrintPreview *RoomPrintPreview() { return Services().printPreview ? Services().printPreview() : nullptr; }

// Gives null for a dialog that is invalid or not ready, so callers treat it just like a missing
// one.
CSettingsDialog2 *SettingsDialog()
{
    CSettingsDialog2 *dialog = Services().settingsDialog ? Services().settingsDialog() : nullptr;
    return dialog && dialog->IsValid() && dialog->Ready() ? dialog : nullptr;
}

void Notify(long string) { CAppl::Notify(AppStringCopy(string).c_str()); }

// A press counts on an opaque part of a lit button; without used slides it beeps and goes no further.
bool Pressed(CElement *element, CElement **taken, C2iVector local)
{
    auto *button = dynamic_cast<CImElement *>(element);
    if (!button || button->ImOpacity() < 0.5f || !button->TestOpacity(local, 191)) return false;
    // The press is claimed before the slides are counted, so a button refused for an empty show
    // still takes it.
    if (taken) *taken = element;
    CNanoFilmstrip *strip = NanoFilmstrip();
    // Only a strip that exists and has no used slides stops the press; with no strip at all the
    // result is true.
    if (strip && strip->CountUsedSlides() == 0) {
        KelvoBeep_();
        return false;
    }
    return true;
}

// The settings dialog, run modally. False when the user cancelled it.
bool RunSettingsDialog(CNanoFilmstrip *strip)
{
    CSettingsDialog2 *dialog = SettingsDialog();
    // Without a usable dialog the answer is true, so the save goes ahead without asking.
    if (!dialog) return true;
    {
        // The modality lasts to the end of this block, so it is over before the dialog's outcome
        // is examined.
        CModality modality;
        dialog->LoadFromShow(strip);
        dialog->Open();
        CAppl::RunModal(1, 1);
    }
    // A modal run ended by something else (the program stopping) counts as a cancel.
    if (dialog->IsShown()) dialog->Cancel();
    return dialog->cancelled == 0;
}

// Records the code and returns it unchanged, so an exit can do both in one statement.
// SaveShowAsSequence passes kNoErr through here as well.
long Remember(long code)
{
    KelvoSetError_(code);
    return code;
}

// Whether the two specs name the same file once links are resolved.
bool SameFile(const CFileSp &a, const CFileSp &b)
{
    // With an error_code the call does not throw. A name that does not exist yet gives false or an
    // error, and both count as a different file.
    std::error_code ec;
    return std::filesystem::equivalent(a.PosixPath(), b.PosixPath(), ec) && !ec;
}

// Loads the slide's picture, renders it onto itself with the slide's matrix and passes the result
// to SaveImageCommon. A picture that cannot be loaded ends the export with kNoErr and nothing
// saved.
long ExportPicture(CSeqElement *slide, CImLink *link)
{
    CImage *loaded = nullptr;
    if (LoadLinkImage(loaded, link, 1) != kNoErr || !loaded) {
        // A failed load may still have set the pointer; deleting null does nothing.
        delete loaded;
        return kNoErr;
    }
    std::unique_ptr<CImage> image(loaded);
    CImFlip flip;
    if (flip.IsValid())
        if (long err = flip.Render(image.get(), image.get(), CImVector(0, 0, 0, 0), slide->matrix, nullptr))
            return Remember(err);
    return CImLink2::SaveImageCommon(link, image.get(), 0, 0.0f, 0.0f, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}

// The player's path is the text of the given "_paths" entry. If the element or the text is
// missing, an empty path is handed on and CopyBeside decides the result. Its last argument is true
// for entry 3 and false for entry 2.
long CopyPlayer(int32_t entry, const CFileSp &show)
{
    CElement *paths = Services().pathsElement ? Services().pathsElement() : nullptr;
    const char *text = paths ? paths->ListText("_paths", entry) : nullptr;
    return PlayerCopies::CopyBeside(text ? text : "", show, entry == kPlayerEntry);
}

// Having no mini TV or no strip is not an error: there is simply nothing to show.
long LoadMiniTvSlide()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    return g_miniTv && strip ? g_miniTv->ShowSlide(strip->CurrentIndex()) : kNoErr;
}

// The handler is a template argument, so it is fixed at compile time for each button. A number
// without a button is passed over.
template <CElButtonProc Proc> void Install(long number)
{
    if (CImElement *button = Services().panelButton ? Services().panelButton(number) : nullptr)
        button->SetButtonHandler(Proc);
}

} // namespace

// The order matters: the room must be found and its descendants built before the dialog, the
// button container and the print preview can be looked up by path. A failure returns at once with
// g_setUp still 0, and whatever was already made is reused by the next try.
long SetUpOutRoom()
{
    CElement *root = KitMainRoot();
    CElSystem *system = root ? root->Descendency() : nullptr;
    if (!system) return kErrNothing;
    CElement *map = system->FindByName("map room");
    g_outRoom = map ? map->FindByPathName("out room") : nullptr;
    if (!g_outRoom) return kErrNotFound;
    // Skipped when the descendants exist, so a repeated set-up does not build them twice.
    if (!g_outRoom->Descendency()) g_outRoom->ConstructDescendents(1, 1);
    CElement *htmlDialog = g_outRoom->FindByPathName("htmlDialog");
    if (!htmlDialog) return kErrNotFound;

    // Each object is made once, so a set-up tried again on entering keeps what the first try made.
    if (!g_miniTv) {
        // The allocation can give null, and a made object can still report itself invalid. Either
        // way the pointer ends as null, which is what the next try and the null tests elsewhere
        // rely on.
        g_miniTv = new (std::nothrow) CMiniTv;
        if (!g_miniTv || !g_miniTv->IsValid()) {
            delete g_miniTv;
            g_miniTv = nullptr;
            return kErrMemory;
        }
        g_miniTv->Init(g_outRoom);
    }
    if (!g_webDialog) {
        g_webDialog = new (std::nothrow) CWWWDialog;
        if (!g_webDialog || !g_webDialog->IsValid()) {
            delete g_webDialog;
            g_webDialog = nullptr;
            return kErrMemory;
        }
        g_webDialog->Init(htmlDialog);
    }

    CElement *container = g_outRoom->FindByPathName("outButtonsContainer");
    if (!container) return kErrNotFound;
    container->Show(1);
    // Button 1 stands for the whole panel: when it is there, the panel is neither made nor given
    // its handlers again.
    if (!(Services().panelButton && Services().panelButton(1))) {
        if (!Services().makeButtonPanel) return kErrMemory;
        if (long err = Services().makeButtonPanel(container)) return err;
        Install<OnOutSaveShow>(1);
        Install<OnOutSaveStandAlone>(2);
        Install<OnOutExportPage>(3);
        Install<OnOutPrintSlide>(4);
        Install<OnOutPrintAll>(5);
        Install<OnOutWebExport>(6);
    }
    g_outRoom->SetButtonHandler(OnOutRoomButton);
    g_outRoom->SetKeyHandler(OnOutRoomKey);
    g_outRoom->SetHeartbeatHandler(OnOutRoomHeartbeat);

    g_printPreviewElement = g_outRoom->FindByPathName("printPreview");
    if (!g_printPreviewElement) return kErrNotFound;
    g_printPreview = RoomPrintPreview();
    if (!g_printPreview) return kErrMemory;
    if (long err = g_printPreview->Init(g_printPreviewElement, 0)) return err;

    // The result is not looked at, so a state that cannot be loaded does not stop the set-up.
    LoadOutRoomState(nullptr, 0);
    g_setUp = 1;
    return kNoErr;
}

long EnterOutRoom(CCFEntryParms *)
{
    if (!g_setUp)
        if (long err = SetUpOutRoom()) return Remember(err);
    g_setUp = 1;
    // Done at every entry, not just the first, because the strip's current slide may have changed
    // since. The room is shown whatever this returns.
    LoadMiniTvSlide();
    if (g_outRoom) g_outRoom->Show(1);
    return kNoErr;
}

// Deletes nothing: the room's objects stay for the next entry, and only the open panel and the
// typing are ended.
long LeaveOutRoom(CCFEntryParms *)
{
    if (Services().closeActivePanel) Services().closeActivePanel();
    if (g_webDialog) g_webDialog->StopTyping();
    return kNoErr;
}

// Deletes the two objects that set-up made with new. The elements and the print preview were
// obtained from elsewhere, so their pointers are cleared without a delete.
long TearDownOutRoom()
{
    delete g_miniTv;
    g_miniTv = nullptr;
    delete g_webDialog;
    g_webDialog = nullptr;
    CWWWDialog::SetShown(0);
    if (Services().deleteButtonPanel) Services().deleteButtonPanel();
    g_outRoom = g_printPreviewElement = nullptr;
    g_printPreview = nullptr;
    g_setUp = 0;
    return kNoErr;
}

long SaveOutRoomState(CResourceEnv *, long)
{
    CStack stack;
    if (!stack.IsValid()) return kErrMemory;
    // The block would hold the panel's show builder record, which the out-mode panel never has: nothing
    // is written, and a block in the store stays as it is.
    return kNoErr;
}

long LoadOutRoomState(CResourceEnv *env, long)
{
    CStack stack;
    if (!stack.IsValid()) return kErrMemory;
    long err = stack.LoadAtom(env, kAtom, kAtomType);
    // A store without this block is a normal case and counts as success; other errors go back to
    // the caller.
    if (err == kErrNothing) return kNoErr;
    if (err) return err;
    // One byte longer than the stored field: the pop fills at most 64, so the last stays zero and
    // ends the text even when the field is full.
    char version[kVersionBytes + 1] = {};
    if (long e = stack.Pop(version, kVersionBytes)) return e;
    // Compared, and whatever it says nothing is taken.
    (void)std::strcmp(version, kVersion);
    return kNoErr;
}

CMiniTv *GetOutRoomMiniTv() { return g_miniTv; }
CWWWDialog *GetOutRoomWebDialog() { return g_webDialog; }
// Also 0 before set-up and after tear-down, when the pointer is null.
uint8_t IsPrintPreviewShown() { return g_printPreview && g_printPreview->IsShown() ? 1 : 0; }
bool OutRoomIsSetUp() { return g_setUp != 0; }

namespace OutRoom {

// The dialog appears only when the strip has settingsKnown set, and cancelling it returns kNoErr
// before the strip is touched. The flag standAlone is cleared before SaveShow runs and put back if
// the save fails.
long SaveShowAsSequence()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (strip && strip->settingsKnown && !RunSettingsDialog(strip)) return kNoErr;
    const uint8_t standAlone = strip ? strip->standAlone : 0;
    if (strip) strip->standAlone = 0;
    const long rc = MenuCalls::SaveShow(1);
    // A save that did not happen leaves the show's kind as it was.
    if (rc != kNoErr && strip) strip->standAlone = standAlone;
    return Remember(rc);
}

// Unlike SaveShowAsSequence, this asks for the settings whether or not settingsKnown is set. The
// save must come before the player copies, because they go beside the show and its path is read
// from the saved file afterwards.
long SaveStandAlone()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!RunSettingsDialog(strip)) return kNoErr;
    const uint8_t standAlone = strip ? strip->standAlone : 0;
    if (strip) strip->standAlone = 1;
    if (long rc = MenuCalls::SaveShow(1)) {
        if (strip) strip->standAlone = standAlone;
        return Remember(rc);
    }
    // The user's choice of players is read from the dialog itself, so without one the show is
    // saved and no player is copied.
    CSettingsDialog2 *dialog = SettingsDialog();
    if (!dialog) return kNoErr;
    // Lives until the function returns, so it covers both copies.
    CPointerBusy busy;
    CSavedFile *saved = GetSavedFile();
    if (!saved) return kNoErr;
    const CFileSp show = saved->Spec();
    // A failed copy of the player ends here: the Mac copy is then not tried.
    if (dialog->includeWin)
        if (long rc = CopyPlayer(kPlayerEntry, show)) return Remember(rc);
    if (dialog->includeMac)
        if (long rc = CopyPlayer(kMacPlayerEntry, show)) return Remember(rc);
    return kNoErr;
}

// Takes the slide on the mini TV, or the strip's current one when there is no mini TV. A page file
// is copied to a place the user picks; a slide of another kind, or any slide while Option is down,
// goes to ExportPicture instead.
long ExportPage()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return kErrGeneric;
    if (strip->SlotCount() == 0) {
        Notify(kNoSlidesString);
        return kNoErr;
    }
    const long slot = g_miniTv ? g_miniTv->CurrentSlot() : strip->CurrentIndex();
    CSeqElement *slide = strip->SlideAt(slot);
    CImLink *link = slide ? slide->ImageLink() : nullptr;
    if (!link) return kNoErr;
    if (!Services().putFile) return kErrMemory;
    if (!IsShowPageLink(link) || CPlatform::OptionDown()) return ExportPicture(slide, link);

    uint8_t cancelled = 0, exists = 0;
    CFileSp chosen = g_exportSpec.IsEmpty() ? link->FileSpec() : g_exportSpec;
    if (long rc = Services().putFile(chosen, cancelled, exists, kPageType, "shp", kPageFilter)) return rc;
    if (cancelled) return kNoErr;
    // Kept before the copy is tried, so the next dialog starts here even if this export is refused
    // or fails.
    g_exportSpec = chosen;
    // Replacing the page by itself would delete it before the copy could read it.
    if (SameFile(chosen, link->FileSpec())) {
        Notify(kPageNotExportedString);
        return kNoErr;
    }
    if (exists) CFile::Delete(chosen, CFile::kMissingIsFine);
    // A failed copy is told to the user by the message, and the function still returns kNoErr.
    if (CopyFile(chosen, link->FileSpec()) != kNoErr) Notify(kPageNotExportedString);
    return kNoErr;
}

} // namespace OutRoom

long OnOutSaveShow(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    // The result is dropped here because SaveShowAsSequence has already recorded it through
    // Remember.
    if (Pressed(button, taken, local)) OutRoom::SaveShowAsSequence();
    return kNoErr;
}

long OnOutSaveStandAlone(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    if (Pressed(button, taken, local)) OutRoom::SaveStandAlone();
    return kNoErr;
}

long OnOutExportPage(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    if (Pressed(button, taken, local)) OutRoom::ExportPage();
    return kNoErr;
}

long OnOutPrintSlide(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    if (!Pressed(button, taken, local)) return kNoErr;
    CNanoFilmstrip *strip = NanoFilmstrip();
    // The mini TV's slot comes first; the strip's current index serves only without it, and 0 when
    // both are missing.
    const long slot = g_miniTv ? g_miniTv->CurrentSlot() : strip ? strip->CurrentIndex() : 0;
    if (CPrintPreview *preview = RoomPrintPreview()) preview->PrintSlides(slot, 0);
    return kNoErr;
}

long OnOutPrintAll(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    if (!Pressed(button, taken, local)) return kNoErr;
    if (CPrintPreview *preview = RoomPrintPreview()) preview->PrintSlides(-1, 0);
    return kNoErr;
}

long OnOutWebExport(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &)
{
    if (!Pressed(button, taken, local)) return kNoErr;
    CNanoFilmstrip *strip = NanoFilmstrip();
    // Used slides are not enough here, since a slide may lack a valid image link. With three
    // slides and one valid link the count is 1 and the dialog opens; with none the message appears
    // instead.
    long pictures = 0;
    for (long i = 0; strip && i < strip->SlotCount(); ++i)
        if (CSeqElement *slide = strip->SlideAt(i); slide && slide->ImageLink() && slide->ImageLink()->IsValid())
            ++pictures;
    if (pictures == 0) Notify(kNoPicturesString);
    else if (g_webDialog && g_webDialog->IsValid()) g_webDialog->Open();
    return kNoErr;
}

long OnOutRoomButton(CElement *room, CElement **taken, C2iVector, const CPlatformEvent &event)
{
    // The room claims the press only if the menu handled it and no other element has taken it yet.
    if (HandleMainMenuClick(taken, event.where, event) && taken && !*taken) *taken = room;
    return kNoErr;
}

long OnOutRoomKey(CElement *room, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    // The keys '1' to '3' ask for rooms 0 to 2, as '3' - '1' is 2. Anything else, or a key with
    // command held, is left unclaimed.
    if (key.command || key.ch < '1' || key.ch > '3') return kNoErr;
    // Claimed for the key-down too, although only the character switches rooms.
    if (taken) *taken = room;
    // A key comes as its key-down and then as its character; the character switches.
    if (key.message != kMsgKeyDown) MenuCalls::RequestRoom(long(key.ch - '1'));
    return kNoErr;
}

long OnOutRoomHeartbeat(CElement *, C2iVector)
{
    // Asked anew at each heartbeat, so popups are closed for as long as the program cannot
    // activate.
    if (!CAppl::CanActivate(0) && Services().closeRoomPopups) Services().closeRoomPopups();
    return kNoErr;
}
