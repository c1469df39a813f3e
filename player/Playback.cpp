/*
 * Runs the show from splash to shutdown. StartPlayback loads the plug-ins, gets a show, builds
 * CShow and then CPlayer, draws the first page and subscribes the heartbeat last. After that,
 * keys, clicks and the page timer leave requests in the single control block, and PlayerHeartbeat
 * turns an advance request into one NextPage call. While help is up the heartbeat only keeps the
 * help picture drawn, and opening or closing help resets the whole control block. StopPlayback
 * ends the subscription before it frees what the heartbeat uses.
 */
#include "player/Playback.h"

#include "engine/common/CCDController.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CStartTrace.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/io/CFile.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CScreen.h"
#include "player/CAnimMgr.h"
#include "player/CGetPutFile.h"
#include "player/CImTransMgr.h"
#include "player/CPage.h"
#include "player/CPlayer.h"
#include "player/CReadAheadCache.h"
#include "player/CShow.h"
#include "player/CSideShow.h"
#include "player/CSoundMgr.h"
#include "player/JpegPictures.h"
#include "player/PlayerCanvases.h"
#include "player/PlayerGlobals.h"
#include "player/PlayerStrings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace player {
namespace {

// Made near the end of StartPlayback and freed by StopPlayback. The heartbeat restarts it after
// each page change and compares it with the page's display time.
CTimer *pageTimer = nullptr;
CImage *helpImage = nullptr;
bool subscribed = false;

CSideShow *App() { return Globals().app; }

CImage *PictureImage()
{
    CSideShow *app = App();
    return app && app->PictureCanvas() ? app->PictureCanvas()->Image() : nullptr;
}

void StopProgram()
{
    if (CSideShow *app = App()) app->Stop();
}

// Only when another canvas is above it: raising composes the whole canvas.
void RaisePictureCanvas()
{
    CSideShow *app = App();
    if (!app || !app->PictureCanvas()) return;
    const auto &order = CScreen::Get().Canvases();
    if (order.empty() || order.back() != app->PictureCanvas()) app->PictureCanvas()->ToFront();
}

// The page drawn past the back buffer goes into it too, so that a later composition keeps it.
void SyncPictureCanvas()
{
    CSideShow *app = App();
    if (!app || !app->PictureCanvas()) return;
    CCanvas *canvas = app->PictureCanvas();
    canvas->PaintArea(CiRect(0, 0, canvas->Height(), canvas->Width()));
}

// The picture's top-left corner when centred on the desktop, in full-canvas co-ordinates.
CiRect CentredOnDesktop(const CImage &picture)
{
    CiRect desktop = CPlatform::KelvoDesktop();
    // Subtracting the desktop's own origin turns desktop co-ordinates into canvas ones. For a 640
    // x 480 picture on a desktop running from -1920 to 0 across and 0 to 1080 down, left is -960 -
    // 320 + 1920 = 640 and top is 540 - 240 - 0 = 300.
    int32_t top = (desktop.top + desktop.bottom) / 2 - picture.Height() / 2 - desktop.top;
    int32_t left = (desktop.left + desktop.right) / 2 - picture.Width() / 2 - desktop.left;
    return CiRect(top, left, top + picture.Height(), left + picture.Width());
}

void BlitCentred(const CImage &picture)
{
    CSideShow *app = App();
    if (!app || !app->FullCanvas()) return;
    BlitToScreen(app->FullCanvas()->DrawingDest(), picture, picture.TotalArea(), CentredOnDesktop(picture));
}

CCDController *CD()
{
    CSoundMgr *sound = Globals().soundMgr;
    return sound ? sound->CD() : nullptr;
}

void Advance(int32_t step)
{
    PlaybackControl &c = Control();
    // Steps add up until a heartbeat acts on them: starting from 0, two presses of Right leave 2,
    // while Right followed by Left leaves 0 with advance still set.
    c.pendingStep += step;
    c.advance = 1;
    // The loader reads on the way the show is about to go.
    if (CPlayer *p = Globals().player) p->Cache().SetDirection(c.pendingStep);
}

}  // namespace

PlaybackControl &Control()
{
    static PlaybackControl control;
    return control;
}

CTimer *PageTimer() { return pageTimer; }
bool HelpShown() { return Control().helpShown != 0; }

// The factor multiplies the display time, so a larger step means a shorter wait: a 6 second page
// stays for 12 seconds at step -1, for 3 at step 1, and is due at once at step 2.
double SpeedFactor(int32_t step)
{
    switch (step) {
    case -2: return 4.0;
    case -1: return 2.0;
    case 1: return 0.5;
    case 2: return 0.0;
    default: return 1.0;
    }
}

long ShowSplash()
{
    CFileSp spec;
    if (long rc = CPlatform::ResolveApplRelative("splash.jpg", spec)) return rc;
    if (CFile::Exists(spec) != kNoErr) return kNoErr;
    CImage *picture = nullptr;
    // Esc held at the start passes over the splash; the program then ends on it.
    if (long rc = LoadJpegImage(picture, spec, nullptr)) return rc == kErrCancelled ? kNoErr : rc;
    std::unique_ptr<CImage> owned(picture);
    CSideShow *app = App();
    if (!app || !app->FullCanvas()) return kNoErr;
    // The splash is drawn on the full canvas, so that canvas has to be in front; StartPlayback
    // raises the picture canvas again once the splash time is over.
    app->FullCanvas()->ToFront();
    BlitCentred(*picture);
    return kNoErr;
}

long ChooseAndLoadShow()
{
    std::unique_ptr<CGetPutFile> dialog(new (std::nothrow) CGetPutFile);
    std::unique_ptr<CFileSp> spec(new (std::nothrow) CFileSp);
    if (!dialog || !spec) return kErrMemory;
    CAppl::ShowPointer();
    for (;;) {
        uint8_t cancelled = 0;
        long rc = dialog->GetFileOfType(*spec, cancelled, "Osas", "sas", "Stand-Alone Show(*.SAS)");
        // A failing dialog is treated like a cancelled one. Both ways out of the loop hide the
        // pointer again.
        if (cancelled || rc != kNoErr) {
            CAppl::HidePointer();
            return kErrCancelled;
        }
        if (LoadStandAloneShow(spec.get()) == kNoErr) break;
    }
    CAppl::HidePointer();
    // The old spec is replaced only after a new show has loaded, so cancelling leaves the global
    // as it was.
    delete Globals().showFileSpec;
    Globals().showFileSpec = spec.release();
    return kNoErr;
}

long CreateShow()
{
    PlayerGlobals &g = Globals();
    CImage *picture = PictureImage();
    if (!g.slideTable || !picture) return kErrMemory;
    delete g.show;
    g.show = new (std::nothrow) CShow(*g.slideTable, "Dissolve", picture->Width(), picture->Height(),
                                      g.showFileSpec ? *g.showFileSpec : CFileSp());
    // A show without pages is refused with the same code as a failed allocation. Afterwards the
    // global is either null or a valid show with at least one page, which CreatePlayer relies on.
    if (!g.show || !g.show->IsValid() || g.show->PageCount() <= 0) {
        delete g.show;
        g.show = nullptr;
        return kErrMemory;
    }
    return kNoErr;
}

// Needs the show from CreateShow. The player is handed that show's pointer, so a new show must not
// be made while an old player still uses the previous one; ReleaseShow removes both in the right
// order.
long CreatePlayer()
{
    PlayerGlobals &g = Globals();
    CSideShow *app = App();
    if (!app || !app->PictureCanvas() || !g.show) return kErrMemory;
    delete g.player;
    g.player = new (std::nothrow) CPlayer(g.show, app->PictureCanvas()->DrawingDest(), 0, 0, 0, g.showFlags.loop,
                                          g.showFlags.clickToAdvance);
    if (!g.player || !g.player->IsValid()) {
        delete g.player;
        g.player = nullptr;
        return kErrMemory;
    }
    return kNoErr;
}

long StartPlayback()
{
    PlayerGlobals &g = Globals();
    Control() = PlaybackControl();
    CAppl::HideCover();
    // Measures from before the splash is drawn, so loading the plug-ins counts towards the 3
    // seconds: if everything up to the wait loop takes 2, the loop adds about 1 more.
    CTimer splash;

    if (long rc = ShowSplash()) return rc;
    CStartTrace::Stage("splash");

    // A table left from before is used again; ReleaseShow empties the slides but keeps the table.
    if (!g.slideTable) g.slideTable = new (std::nothrow) SlideTable(CMemPool::Objects(), 0, 32);
    if (!g.slideTable || !g.slideTable->IsValid()) {
        ShowPlayerString(kStrNoMemory);
        return kErrMemory;
    }
    // A missing manager is handled like failed plug-ins: the user is told, the program is asked to
    // stop, and neither the page timer nor the heartbeat subscription is made.
    if (!g.transMgr || g.transMgr->LoadPlugIns() != kNoErr) {
        ShowPlayerString(kStrTransMgr);
        StopProgram();
        return kNoErr;
    }
    if (!g.animMgr || g.animMgr->LoadPlugIns() != kNoErr) {
        ShowPlayerString(kStrAnimMgr);
        StopProgram();
        return kNoErr;
    }
    CStartTrace::Stage("plug-ins");

    while (double(splash.DeltaMicroSeconds()) * 0.000001 < kSplashSeconds) CTimer::DelayMilliSeconds(10);
    RaisePictureCanvas();
    CAppl::Heartbeat(1, 1, 0);

    // The show already named is tried on the first pass only. If it does not load, or none of its
    // pages can be shown, each later pass goes to the dialog, so a bad file cannot repeat for
    // ever.
    for (bool named = g.showFileSpec != nullptr;; named = false) {
        if (!named || LoadStandAloneShow(g.showFileSpec) != kNoErr) {
            long rc = ChooseAndLoadShow();
            if (rc == kErrCancelled) {
                StopProgram();
                return kNoErr;
            }
            if (rc) return rc;
        }
        if (long rc = CreateShow()) return rc;
        if (long rc = CreatePlayer()) return rc;
        CStartTrace::Stage("show read");
        // Black around the picture canvas first: the first page goes on top of it.
        CiRect desktop = CPlatform::KelvoDesktop();
        // FillRectBlack takes full-canvas co-ordinates, so the desktop rectangle is moved to start
        // at 0, 0.
        desktop.Offset(-desktop.left, -desktop.top);
        FillRectBlack(&desktop);
        // Only kNoPageShown sends the user back to the dialog; with any other result playback goes
        // on.
        if (ShowFirstPage() != CPlayer::kNoPageShown) break;
        // Not one picture of the show can be read: said as for a damaged show, and the user chooses again.
        ShowPlayerString(kStrCorrupted);
        ReleaseShow();
    }
    // The page timer is made before anything can deliver a heartbeat that reads it.
    delete pageTimer;
    pageTimer = new (std::nothrow) CTimer;
    if (!pageTimer) return kErrGeneric;
    if (CSideShow *app = App(); app && app->PictureCanvas()) {
        CAppl::SubscribeToHCF(app->PictureCanvas(), PlayerHeartbeat);
        subscribed = true;
    }
    return kNoErr;
}

long ShowFirstPage()
{
    PlayerGlobals &g = Globals();
    CImage *target = PictureImage();
    if (!g.player || !target) return kErrMemory;
    // The result is kept while the canvas is synchronised and the control block is reset, since
    // StartPlayback decides by it whether to ask for another show.
    const long rc = g.player->NextPage(g.transMgr, target, 0);
    SyncPictureCanvas();
    // Keys pressed during the splash do not count for the pages after it.
    Control() = PlaybackControl();
    return rc;
}

void ReleaseShow()
{
    PlayerGlobals &g = Globals();
    // The loader reads the show's pages: it ends before they go.
    if (g.player) {
        g.player->Stop();
        delete g.player;
        g.player = nullptr;
    }
    // The show was built on the slide table, so it goes before the slides are deleted.
    delete g.show;
    g.show = nullptr;
    if (g.slideTable) DeleteSlides(*g.slideTable);
}

// Also works after a StartPlayback that left early: each pointer may still be null, and each is
// set to null once freed, so a second call finds nothing to free.
long StopPlayback()
{
    PlayerGlobals &g = Globals();
    // First, so that no heartbeat arrives while the player, the show and the timer are being taken
    // down.
    if (subscribed) {
        if (CSideShow *app = App(); app && app->PictureCanvas()) CAppl::RemoveFromHCF(app->PictureCanvas());
        subscribed = false;
    }
    // Must come before the table is deleted, because it deletes the slides through that table.
    ReleaseShow();
    delete g.slideTable;
    g.slideTable = nullptr;
    delete pageTimer;
    pageTimer = nullptr;
    delete helpImage;
    helpImage = nullptr;
    delete g.showFileSpec;
    g.showFileSpec = nullptr;
    return kNoErr;
}

// Each beat either keeps help on screen or serves the page. A waiting request is carried out
// first, then the page's time is checked; a page that has run out only sets a request, which the
// next beat carries out.
long PlayerHeartbeat(void *, CCFEntryParms *, CCFEntryData *)
{
    PlayerGlobals &g = Globals();
    PlaybackControl &c = Control();
    RaisePictureCanvas();
    CPlayer *player = g.player;
    if (!player || !player->IsValid()) {
        StopProgram();
        return kNoErr;
    }
    if (c.helpShown) {
        // The picture does not change: redrawing it ten times a second keeps it up without a full
        // blit on every pass of the loop.
        static uint64_t drawnAt = 0;
        const uint64_t now = CTimer::NowMicros();
        if (helpImage && now - drawnAt >= 100000) {
            drawnAt = now;
            BlitCentred(*helpImage);
        }
        return kNoErr;
    }
    if (c.advance) {
        // Cleared before the page change, so a request made while NextPage runs is not wiped out
        // here.
        c.advance = 0;
        if (CImage *target = PictureImage()) {
            player->NextPage(g.transMgr, target, 0);
            SyncPictureCanvas();
        }
        // Restarted after the page is drawn, so the time NextPage takes is not charged to the new
        // page.
        if (pageTimer) pageTimer->Restart();
    } else if (player->Running()) {
        YieldPlaybackLock();
    }
    // Validity is tested again because NextPage may have run since the first test. With
    // click-to-advance on, the display time is ignored and pages wait for the user.
    if (!player->IsValid() || player->ClickToAdvance()) return kNoErr;
    CPage *page = player->CurrentPage();
    if (!page) {
        StopProgram();
        return kNoErr;
    }
    const double factor = SpeedFactor(c.speedStep);
    // A time from a file that is not finite or below 0 counts as 0.
    double seconds = std::isfinite(page->displayTime) && page->displayTime > 0 ? page->displayTime : 0.0;
    // With a display time of 5 seconds and speed step 1 the page is due once more than 2.5 seconds
    // have passed; at step 2 the limit is 0.
    if (pageTimer && double(pageTimer->DeltaMicroSeconds()) * 0.000001 > seconds * factor) {
        c.pendingStep += 1;
        c.advance = 1;
    }
    return kNoErr;
}

void StopCD()
{
    CCDController *cd = CD();
    if (cd && cd->MediaPresent()) cd->Stop();
}

void PlayCDTrack(long track)
{
    CCDController *cd = CD();
    // Callers pass numbers unchecked, such as 0 for '-' on track 1, and leave it to this test to
    // turn them down.
    if (cd && cd->MediaPresent() && cd->IsAudioTrack(track)) cd->PlayFrom(track);
}

namespace {

long ShowHelpImage()
{
    CFileSp spec;
    if (CPlatform::ResolveApplRelative("help.jpg", spec) != kNoErr || CFile::Exists(spec) != kNoErr) {
        // Besides restoring the picture canvas this resets the control block, so requests still
        // waiting are dropped.
        CloseHelp();
        return kErrGeneric;
    }
    delete helpImage;
    helpImage = nullptr;
    if (long rc = LoadJpegImage(helpImage, spec, nullptr)) return rc;
    // The canvases change only after the picture has loaded, so a failed load leaves the show in
    // view. Nothing is drawn here: the heartbeat draws the picture once helpShown is set.
    CSideShow *app = App();
    if (app && app->PictureCanvas()) app->PictureCanvas()->Hide();
    if (app && app->FullCanvas()) app->FullCanvas()->ToFront();
    return kNoErr;
}

void HideHelpImage()
{
    CSideShow *app = App();
    if (app && app->PictureCanvas()) {
        app->PictureCanvas()->Show(1);
        app->PictureCanvas()->ToFront();
    }
    delete helpImage;
    helpImage = nullptr;
}

void TypeDigit(int digit)
{
    PlaybackControl &c = Control();
    CSideShow *app = App();
    // Without the application object (tests) the digits keep their own timer.
    static CTimer spare;
    // Before the first digit the timer's reading is not a gap between keys, so that digit starts a
    // new number.
    static bool typed = false;
    CTimer *keys = app && app->KeyTimer() ? app->KeyTimer() : &spare;
    // A clock that went back (a new back end under the same timer) gives no gap.
    const int64_t gap = keys->DeltaMilliSeconds();
    // Digits join while each follows the last within the gap: 1 and then 2 after 300 ms plays
    // track 1 and then track 12, while after 800 ms it plays track 1 and then track 2.
    const bool close = typed && gap >= 0 && gap < kDigitGapMs;
    typed = true;
    if (close) {
        // Far beyond any disc's tracks; kept from overflowing.
        c.typedTrack = c.typedTrack > 100000 ? c.typedTrack : c.typedTrack * 10 + digit;
    } else if (digit == 0) {
        StopCD();
    } else {
        c.typedTrack = digit;
    }
    PlayCDTrack(c.typedTrack);
    keys->Restart();
}

bool IsModifier(int32_t vk) { return vk == kVkShift || vk == kVkControl || vk == kVkMenu || vk == 91; }

}  // namespace

long OpenHelp()
{
    if (ShowHelpImage() == kNoErr) {
        // The reset comes before helpShown is set, as it would clear the flag otherwise. It also
        // drops waiting steps and puts the speed back to normal.
        Control() = PlaybackControl();
        Control().helpShown = 1;
    }
    return kNoErr;
}

long CloseHelp()
{
    HideHelpImage();
    // Clears helpShown together with every waiting request and the speed step, so a caller that
    // wants a page change has to ask for it after this call.
    Control() = PlaybackControl();
    CSideShow *app = App();
    if (app && app->PictureCanvas()) app->PictureCanvas()->Repaint(nullptr);
    return kNoErr;
}

long PlaybackKeyDown(CKeyEvent &key)
{
    PlaybackControl &c = Control();
    const bool down = key.message == kMsgKeyDown;
    const bool character = key.message == kMsgChar || key.message == kMsgSysChar;
    // Tested before the help branch, so Esc ends the program with or without help on screen
    // instead of merely closing help.
    if (down && key.vk == kVkEscape) {
        if (c.helpShown) CloseHelp();
        StopProgram();
        return kErrNo;
    }
    if (c.helpShown) {
        // Pressing a modifier alone leaves help up; another key or a character closes it and does
        // nothing else.
        if (down && IsModifier(key.vk)) return 0;
        if (!down && !character) return 0;
        // One key press can give both a key-down and a character event. Without the flush the
        // second could arrive with help already closed, and an 'h' would open it again.
        CPlatform::FlushQueue();
        CloseHelp();
        return kErrNo;
    }
    if (character) {
        const uint8_t ch = key.ch;
        if (ch >= '0' && ch <= '9') {
            TypeDigit(ch - '0');
            return 0;
        }
        if (ch == 'h' || ch == 'H') return OpenHelp(), kErrNo;
        if (ch == '+' || ch == '-') {
            CCDController *cd = CD();
            long now = cd ? cd->CurrentTrack() : 0;
            PlayCDTrack(ch == '+' ? now + 1 : now - 1);
            return kErrNo;
        }
        return 0;
    }
    if (!down) return 0;
    switch (key.vk) {
    case kVkSpace:
        // With the command key held, Space toggles click-to-advance and then falls through, so it
        // also moves on a page.
        if (key.command)
            if (CPlayer *p = Globals().player) p->SetClickToAdvance(!p->ClickToAdvance());
        [[fallthrough]];
    case kVkReturn:
    case kVkNext:
    case kVkRight:
        Advance(+1);
        return kErrNo;
    case kVkPrior:
    case kVkLeft:
        Advance(-1);
        return kErrNo;
    case kVkEnd:
        // End and Home replace the steps collected so far instead of adding to them, hence
        // pendingStep goes back to 0.
        c.jump = 1;
        c.pendingStep = 0;
        c.advance = 1;
        return kErrNo;
    case kVkHome:
        c.jump = -1;
        c.pendingStep = 0;
        c.advance = 1;
        return kErrNo;
    // The speed keys stay within -2 .. 2, the steps SpeedFactor has cases for; a step outside them
    // would fall back to normal speed.
    case kVkUp:
        // Faster: the page's time shrinks.
        c.speedStep = std::min(c.speedStep + 1, 2);
        return kErrNo;
    case kVkDown:
        c.speedStep = std::max(c.speedStep - 1, -2);
        c.advance = 1;
        return kErrNo;
    case kVkF1:
        OpenHelp();
        return kErrNo;
    default:
        return 0;
    }
}

long HandleClick()
{
    PlaybackControl &c = Control();
    if (c.helpShown) {
        CPlatform::FlushQueue();
        CloseHelp();
        // Set after CloseHelp, whose reset would clear it. pendingStep stays 0 here, unlike for a
        // click during the show, which adds a step.
        c.advance = 1;
    } else {
        Advance(+1);
    }
    return kErrNo;
}

}  // namespace player
