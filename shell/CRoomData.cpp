/*
 * Looks up the shared elements, creates the objects that work on them, and later takes it all down
 * again. Build stops at the first failure, and the constructor sets valid_ only after a full pass.
 * The destructor works from the same pointers, so it also handles a pass that stopped halfway.
 * Those pointers belong to the file and not to the object, so two CRoomData objects must not exist
 * at once.
 */
#include "shell/CRoomData.h"

#include "collect/CPebbleNet.h"
#include "collect/CPebbleSysOps.h"
#include "collect/PebbleGlobals.h"
#include "effects/CPlaybackShortcuts.h"
#include "effects/CPrintPreview.h"
#include "effects/CSettingsDialog2.h"
#include "effects/OutRoom.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CElement.h"
#include "kelvo/ui/CIxText.h"
#include "shell/kit/MenuServices.h"
#include "shell/RoomSeams.h"

namespace {

CElement *g_surface = nullptr;
CElement *g_home = nullptr;
CElement *g_paths = nullptr;
CIxText *g_templates = nullptr;
CPrintPreview *g_printPreview = nullptr;
CSettingsDialog2 *g_settingsDialog = nullptr;
CPlaybackShortcuts *g_shortcuts = nullptr;
CRoomData *g_roomData = nullptr;

// IsLive takes the bare pointer, so IsValid is called only on an element that has already passed
// it.
bool Usable(CElement *e) { return e && CElement::IsLive(e) && e->IsValid(); }

// Path first; a single name may also lie deeper.
CElement *FindBelow(CElement *from, const char *path)
{
    // Build hands over the map room's parent unchecked, so a null start has to give null here.
    if (!from) return nullptr;
    if (CElement *e = from->FindByPathName(path)) return e;
    CElSystem *system = from->Descendency();
    return system ? system->FindByName(path) : nullptr;
}

} // namespace

CElement *PebbleSurface() { return g_surface; }
CElement *PebbleHome() { return g_home; }
CElement *PathsElement() { return g_paths; }
CIxText *TemplateFolders() { return g_templates; }
CPrintPreview *PrintPreview() { return g_printPreview; }
CSettingsDialog2 *SettingsDialog() { return g_settingsDialog; }
CPlaybackShortcuts *PlaybackShortcuts() { return g_shortcuts; }
CRoomData *GetRoomData() { return g_roomData; }
void SetRoomData(CRoomData *data) { g_roomData = data; }

CRoomData::CRoomData(CElement *mapRoom)
{
    if (Build(mapRoom) == kNoErr) valid_ = 1;
}

long CRoomData::Build(CElement *mapRoom)
{
    if (!mapRoom) return kErrNotFound;
    g_surface = mapRoom->FindByPathName("pebbles|in pebbles");
    if (!Usable(g_surface)) return kErrNotFound;
    g_home = mapRoom->FindByPathName("pebbles");
    if (!Usable(g_home)) return kErrNotFound;
    g_paths = FindBelow(mapRoom, "_paths");
    if (!Usable(g_paths)) return kErrNotFound;

    CElement *parent = mapRoom->Parent();
    // Without its element each is still made; its Init fails and nobody opens it.
    g_settingsDialog = new (std::nothrow) CSettingsDialog2;
    // Each object is stored in its global before it is tested, so the destructor still finds it
    // after a return here.
    if (!g_settingsDialog || !g_settingsDialog->IsValid()) return kErrMemory;
    g_settingsDialog->Init(FindBelow(parent, "settings2"));
    g_shortcuts = new (std::nothrow) CPlaybackShortcuts;
    if (!g_shortcuts || !g_shortcuts->IsValid()) return kErrMemory;
    g_shortcuts->Init(FindBelow(parent, "playbackShortcuts"));
    SetPebbleSurfaceElement(g_surface);
    auto *ops = new (std::nothrow) CPebbleSysOps(g_surface);
    SetPebbleOps(ops);
    if (!ops || !ops->IsValid()) return kErrMemory;
    g_surface->SetDragSource(&PebbleDragSource());
    auto *desktop = new (std::nothrow) CDesktop(g_surface);
    SetDesktop(desktop);
    if (!desktop || !desktop->IsValid()) return kErrMemory;
    g_printPreview = new (std::nothrow) CPrintPreview;
    if (!g_printPreview || !g_printPreview->IsValid()) return kErrMemory;
    // A failed allocation leaves this null and Build still succeeds, so callers of
    // TemplateFolders() must test for null.
    g_templates = new (std::nothrow) CIxText(PopUpMenuResources(), "win template folders", -1);
    SetUpOutRoom();
    return kNoErr;
}

CRoomData::~CRoomData()
{
    if (Usable(g_surface) && !g_surface->Parent()) ParkPebbleTable();
    delete g_settingsDialog;
    g_settingsDialog = nullptr;
    delete g_shortcuts;
    g_shortcuts = nullptr;
    // The pebbles and their records go before the objects that act on them.
    CDesktop *desktop = Desktop();
    if (desktop && desktop->desktopValid) desktop->DeleteAll();
    delete desktop;
    SetDesktop(nullptr);
    delete PebbleOps();
    SetPebbleOps(nullptr);
    // The element may be gone by now, so the drag source set in Build is taken off only from a
    // usable one.
    if (Usable(g_surface)) g_surface->SetDragSource(nullptr);
    SetPebbleSurfaceElement(nullptr);
    RoomSeams::DeleteRoomObjects();
    delete g_printPreview;
    g_printPreview = nullptr;
    delete g_templates;
    g_templates = nullptr;
    // The elements were looked up, not created, so they are forgotten here and not deleted.
    g_surface = g_home = g_paths = nullptr;
    valid_ = 0;
}

long ParkPebbleTable()
{
    // With nothing to move the answer is still kNoErr, so the result does not tell whether the
    // surface was parked.
    if (!Usable(g_surface) || !Usable(g_home)) return kNoErr;
    g_surface->Hide(1);
    CExSysCreation creation(CAppl::SpObjectsEnv(), CDynParms(0, 32, 1.0f));
    g_home->AddDescendent(g_surface, 4100, 0, nullptr, &creation);
    return kNoErr;
}

CElement *UnparkPebbleTable()
{
    if (!g_surface) return nullptr;
    if (g_surface->Parent() && Usable(g_surface)) {
        // Only a surface sitting in its home is taken out; under another parent it is just shown,
        // and without a parent it is returned as it is.
        if (g_surface->Parent() == g_home) g_home->DestroyDescendent(g_surface, 0, 0);
        g_surface->Show(0);
    }
    return g_surface;
}
