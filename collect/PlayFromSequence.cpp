/*
 * Plays the sequence strip's slides over the whole main canvas and puts the screen back
 * afterwards. PlaySequenceIfAny calls PlayShow, which calls Play; Play finds the canvas elements,
 * builds a CShow from the slides and a CPlayer from the show, and runs the player until it ends.
 * Scope objects and a closing block undo the pointer, the hidden elements, the handlers' data and
 * the key focus. A failure travels back as a code and a text for the user, worked out while the
 * show and player still exist whenever playback got that far.
 */
#include "collect/PlayFromSequence.h"

#include "collect/CNanoFilmstrip.h"
#include "engine/studio/CImTransMgr.h"
#include "engine/studio/CPage.h"
#include "engine/studio/CPlayer.h"
#include "engine/studio/CShow.h"
#include "engine/common/EngineMessages.h"
#include "engine/common/GlobalObjects.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CProgress.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CElHider.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CMapElement.h"
#include "kelvo/ui/CScreen.h"
#include "shell/kit/CAskTablet.h"

#include <memory>
#include <string>

namespace {

constexpr int32_t kPageWidth = 640;
constexpr int32_t kPageHeight = 480;

CPlayShowServices g_services;

CCanvas *MainCanvas()
{
    if (g_services.mainCanvas) return g_services.mainCanvas();
    CAppl::SaySeamOnce("main canvas (the shown canvas holding \"blackout\")");
    // Without a service the canvases are searched from the last to the first, and the first one
    // met with a "blackout" element wins; null when none has it.
    const std::vector<CCanvas *> &canvases = CScreen::Get().Canvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        CElSystem *system = (*it)->RootElement() ? (*it)->RootElement()->Descendency() : nullptr;
        if (system && system->FindByName("blackout")) return *it;
    }
    return nullptr;
}

long CurrentRoom()
{
    if (g_services.currentRoom) return g_services.currentRoom();
    CAppl::SaySeamOnce("CurrentRoom (no room is current)");
    return 4;
}

// Busy pointer for the set-up; ready again once the player is made.
class BusyPointer {
public:
    BusyPointer() : wasBusy_(CAppl::PointerBusy())
    {
        // A pointer that was busy already belongs to an outer caller: it is not set here, and
        // Ready does not make it ready either.
        if (!wasBusy_) CAppl::SetPointerBusy();
        CAppl::PointerHeart(0);
    }
    ~BusyPointer() { Ready(); }
    void Ready()
    {
        // Ready is called by hand and again by the destructor; this makes the second call do
        // nothing, so a pointer changed in between is left alone.
        if (done_) return;
        done_ = true;
        if (!wasBusy_) CAppl::SetPointerReady();
        CAppl::PointerHeart(0);
    }

private:
    bool wasBusy_;
    bool done_ = false;
};

void WaitButtonUp()
{
    while (CPlatform::ButtonDown()) CAppl::WaitForInput(CAppl::kIdleMicros);
}

// "blackout" and the picture element below it. 14 when either is missing.
long FindScreenElements(CElSystem &system, CElement *&blackout, CImElement *&screen)
{
    blackout = system.FindByName("blackout");
    CElSystem *below = blackout ? blackout->Descendency() : nullptr;
    CElement *found = below ? below->FindByName("player imel") : nullptr;
    // The identity is compared before the cast, so an element of another type under this name
    // counts as missing.
    screen = found && found->Identity() == CImElement::kIdentity ? static_cast<CImElement *>(found) : nullptr;
    return blackout && screen ? kNoErr : kErrNotFound;
}

// What the room system may not have made yet is hidden when it is there.
CElement *Optional(CElSystem *system, const char *name)
{
    CElement *element = system ? system->FindByName(name) : nullptr;
    if (!element) CAppl::SaySeamOnce(std::string("\"") + name + "\" (nothing to hide)");
    return element;
}

CElement *RoomShownBy(CElement *mapRoom)
{
    // A map element knows its shown child. For another element the first visible child counts,
    // passing over "pebbles" and "floater", which Play hides separately.
    if (!mapRoom) return nullptr;
    if (auto *map = dynamic_cast<CMapElement *>(mapRoom)) return map->ShownChild();
    for (CElement *child : mapRoom->Children())
        if (child->Visible() && child->Name() != "pebbles" && child->Name() != "floater") return child;
    return nullptr;
}

// What the user is told after the code: the failing page's own problem when it noted one, else the
// show's; nothing for success or a stop by the user.
std::string ProblemText(long code, const CShow *show, const CPlayer *player)
{
    if (code == kNoErr || code == kErrCancelled) return std::string();
    // Both pointers are null when PlayShow asks after Play has returned; the general text is then
    // used.
    const CPage *page = show && player ? show->PageAt(player->ErrorPage()) : nullptr;
    if (page && page->problemMessage) {
        std::string text = EngineMessages::AppText(page->problemMessage);
        // The detail follows the text after a colon; a page whose text comes out empty falls
        // through to the general one.
        if (!text.empty()) return page->problemDetail.empty() ? text : text + ": " + page->problemDetail;
    }
    std::string text = EngineMessages::AppText(code == kErrMemory ? kStrPlaybackNoMemory : kStrCannotPlay);
    return text.empty() ? "The show cannot be played (error " + std::to_string(code) + ")." : text;
}

long StartPage(const CNanoFilmstrip &strip, const CShow &show)
{
    // From the in room the show starts at page 0. Elsewhere it starts at the current slide, unless
    // that is past the last used one: with last used 5 and current 6 the result is 0.
    if (CurrentRoom() == 0) return 0;
    const long current = strip.CurrentIndex();
    if (current > strip.LastUsedIndex()) return 0;
    // Slides left out of the show (missing pictures) must not shift the start.
    return show.StartPageFor(current);
}

} // namespace

void SetPlayShowServices(const CPlayShowServices &services) { g_services = services; }

void GetPlayerPageSize(int32_t &width, int32_t &height)
{
    width = kPageWidth;
    height = kPageHeight;
}

namespace {

// PlayShow itself; problem is filled only where the show and the player still exist to say why.
long Play(uint8_t loop, uint8_t waitForKey, std::string &problem)
{
    BusyPointer busy;
    int32_t width = 0, height = 0;
    GetPlayerPageSize(width, height);

    CCanvas *canvas = MainCanvas();
    CElSystem *system = canvas && canvas->RootElement() ? canvas->RootElement()->Descendency() : nullptr;
    if (!system) return kErrNothing;
    CElement *blackout = nullptr;
    CImElement *screenElement = nullptr;
    if (long err = FindScreenElements(*system, blackout, screenElement)) return err;
    CImage *picture = screenElement->Image();
    // A picture of the right size from an earlier playback is used again; otherwise a new one is
    // made and handed to the element, then fetched back from it.
    if (!picture || picture->Width() != width || picture->Height() != height) {
        auto made = std::make_unique<CImage>(CImCreation(CAppl::SpoolEnv(), width, height));
        if (!made->IsValid()) return kErrMemory;
        screenElement->SetImage(made.release(), 0, 1, 1, 1, 0);
        screenElement->ResizeAroundIm(1, 0, 1, C2iVector{0, 0}, C2iVector{0, 0});
        picture = screenElement->Image();
        if (!picture) return kErrMemory;
    }

    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return kErrNothing;
    WaitButtonUp();

    CImTransMgr *mgr = GetImTransMgr();
    const char *defaultName = "Dissolve";
    // The manager's default transition is used only if the manager can find it by name, otherwise
    // its fallback; "Dissolve" serves when there is no manager.
    if (mgr) defaultName = mgr->FindName(mgr->defaultName) != -1 ? mgr->defaultName : mgr->fallbackName;
    std::unique_ptr<CShow> show(new CShow(strip->Slides(), defaultName, picture->Width(), picture->Height()));
    if (!show) return kErrMemory;
    // Returning 0 leaves the problem text empty, so the caller tells the user nothing.
    if (!show->IsValid()) return kNoErr;

    const C2iVector at = screenElement->Translate(C2iVector{0, 0});
    std::unique_ptr<CPlayer> player(
        new CPlayer(show.get(), canvas->DrawingDest(), at.x, at.y, loop, strip->clickToAdvance));
    if (!player->IsValid()) return kErrMemory;
    busy.Ready();

    CElement *mapRoom = Optional(system, "map room");
    CElSystem *mapSystem = mapRoom ? mapRoom->Descendency() : nullptr;
    // The three hiders are locals of Play, so they end only when it returns, after the blackout
    // has been hidden again.
    CElHider roomHider(RoomShownBy(mapRoom));
    CElHider pebblesHider(mapRoom ? Optional(mapSystem, "pebbles") : nullptr);
    CElHider floaterHider(mapRoom ? Optional(mapSystem, "floater") : nullptr);

    blackout->SetButtonHandler(PlayerButtonHandler);
    blackout->SetKeyHandler(PlayerKeyHandler);
    // The player's address sits in this word for as long as the blackout is up. It must be cleared
    // before the player is deleted, which happens as Play returns.
    blackout->SetUserData(0, reinterpret_cast<intptr_t>(player.get()));
    // Read before TakeKeys changes it, so that the focus can be given back at the end.
    CElement *hadKeys = CElement::KeyFocus();
    blackout->TakeKeys();

    screenElement->SetHighestPriority(1);
    picture->ResetActiveArea();
    picture->SetIVs(CImVector(255, 0, 0, 0));
    screenElement->Show(0);
    blackout->Show(1);
    // Input queued during the set-up is dropped here, so that it does not act on the show.
    CPlatform::FlushQueue();
    GlobalProgressDisable(1);

    const long startPage = StartPage(*strip, *show);
    long result = player->Play(mgr, picture, screenElement, startPage);
    // Play returning 0 does not yet mean success: a page that failed, or a stop by the user, is
    // noted in the player's error code.
    if (result == kNoErr) result = player->ErrorCode();
    problem = ProblemText(result, show.get(), player.get());

    GlobalProgressDisable(0);
    BusyPointer closing;
    if (waitForKey)
        while (CPlatform::KeyDownsInQueue() == 0) CAppl::WaitForInput(CAppl::kIdleMicros);

    screenElement->Hide(0);
    blackout->Hide(1);
    blackout->SetUserData(0, 0);
    // The element that had the keys may have gone during playback, so it gets them back only if it
    // is still live.
    CElement::SetKeyFocus(CElement::IsLive(hadKeys) ? hadKeys : nullptr);
    closing.Ready();
    return result;
}

} // namespace

long PlayShow(uint8_t loop, uint8_t waitForKey, std::string *problem)
{
    std::string said;
    const long code = Play(loop, waitForKey, said);
    // Set-up errors leave Play without a text, so a general one is chosen here: 9 gives the memory
    // text, 14 the cannot-play text, while 0 and 24 stay empty.
    if (said.empty()) said = ProblemText(code, nullptr, nullptr);
    if (problem) *problem = said;
    return code;
}

bool PlaySequenceIfAny()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip || strip->CountUsedSlides() == 0) return false;
    CAppl::SetAutoMenuBar(0);
    std::string problem;
    PlayShow(strip->loop, 0, &problem);
    CAppl::SetAutoMenuBar(1);
    // Told only once the menu bar is back and Play has taken its blackout down.
    if (!problem.empty()) TellOnAskTablet(problem.c_str());
    return true;
}
