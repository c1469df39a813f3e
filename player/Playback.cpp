#include "player/Playback.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/io/CFile.h"
#include "kelvo/ui/CCanvas.h"
#include "player/CAnimMgr.h"
#include "player/CGetPutFile.h"
#include "player/CImTransMgr.h"
#include "player/CSideShow.h"
#include "player/JpegPictures.h"
#include "player/PlayerCanvases.h"
#include "player/PlayerGlobals.h"
#include "player/PlayerStrings.h"

#include <memory>
#include <new>

namespace player {
namespace {

CTimer *pageTimer = nullptr;

void SayOnce(bool &said, const char *text)
{
    if (!said) {
        said = true;
        CAppl::Say("seam", text);
    }
}

// The show's pages, the player object and the heartbeat subscription come with heartbeat playback.
long BeginPlaying()
{
    static bool said = false;
    SayOnce(said, "heartbeat playback: the show is loaded; its pages are not played yet");
    return kNoErr;
}

}  // namespace

PlaybackControl &Control()
{
    static PlaybackControl control;
    return control;
}

long ShowSplash()
{
    CFileSp spec;
    if (long rc = CPlatform::ResolveApplRelative("splash.jpg", spec)) return rc;
    if (CFile::Exists(spec) != kNoErr)
        return kNoErr;
    CImage *picture = nullptr;
    if (long rc = LoadJpegImage(picture, spec, nullptr)) return rc;
    std::unique_ptr<CImage> owned(picture);
    CSideShow *app = Globals().app;
    if (!app || !app->FullCanvas())
        return kNoErr;
    CCanvas *full = app->FullCanvas();
    full->ToFront();
    CiRect desktop = CPlatform::KelvoDesktop();
    int32_t top = (desktop.top + desktop.bottom) / 2 - picture->Height() / 2 - desktop.top;
    int32_t left = (desktop.left + desktop.right) / 2 - picture->Width() / 2 - desktop.left;
    CiRect to(top, left, top + picture->Height(), left + picture->Width());
    BlitToScreen(full->DrawingDest(), *picture, picture->TotalArea(), to);
    return kNoErr;
}

long ChooseAndLoadShow()
{
    std::unique_ptr<CGetPutFile> dialog(new (std::nothrow) CGetPutFile);
    std::unique_ptr<CFileSp> spec(new (std::nothrow) CFileSp);
    if (!dialog || !spec)
        return kErrMemory;
    CAppl::ShowPointer();
    for (;;) {
        uint8_t cancelled = 0;
        long rc = dialog->GetFileOfType(*spec, cancelled, "Osas", "sas", "Stand-Alone Show(*.SAS)");
        if (cancelled || rc != kNoErr) {
            CAppl::HidePointer();
            return kErrCancelled;
        }
        if (LoadStandAloneShow(spec.get()) == kNoErr)
            break;
    }
    CAppl::HidePointer();
    delete Globals().showFileSpec;
    Globals().showFileSpec = spec.release();
    return kNoErr;
}

long StartPlayback()
{
    PlayerGlobals &g = Globals();
    CSideShow *app = g.app;
    Control() = PlaybackControl();
    Control().advance = 1;
    CAppl::HideCover();
    CTimer splash;

    if (long rc = ShowSplash()) return rc;

    if (!g.slideTable)
        g.slideTable = new (std::nothrow) SlideTable(CMemPool::Objects(), 0, 32);
    if (!g.slideTable || !g.slideTable->IsValid()) {
        ShowPlayerString(kStrNoMemory);
        return kErrMemory;
    }
    if (!g.transMgr || g.transMgr->LoadPlugIns() != kNoErr) {
        ShowPlayerString(kStrTransMgr);
        if (app) app->Stop();
        return kNoErr;
    }
    if (!g.animMgr || g.animMgr->LoadPlugIns() != kNoErr) {
        ShowPlayerString(kStrAnimMgr);
        if (app) app->Stop();
        return kNoErr;
    }

    while (double(splash.DeltaMicroSeconds()) * 0.000001 < kSplashSeconds)
        CTimer::DelayMilliSeconds(10);
    if (app && app->PictureCanvas())
        app->PictureCanvas()->ToFront();
    CAppl::Heartbeat(1, 1, 0);

    if (!g.showFileSpec || LoadStandAloneShow(g.showFileSpec) != kNoErr) {
        long rc = ChooseAndLoadShow();
        if (rc == kErrCancelled) {
            if (app) app->Stop();
            return kNoErr;
        }
        if (rc) return rc;
    }

    // The page timer is made before anything can deliver a heartbeat that reads it.
    delete pageTimer;
    pageTimer = new (std::nothrow) CTimer;
    if (!pageTimer)
        return kErrGeneric;
    if (long rc = BeginPlaying()) return rc;
    CiRect desktop = CPlatform::KelvoDesktop();
    desktop.Offset(-desktop.left, -desktop.top);
    return FillRectBlack(&desktop);
}

long StopPlayback()
{
    PlayerGlobals &g = Globals();
    if (g.slideTable) {
        DeleteSlides(*g.slideTable);
        delete g.slideTable;
        g.slideTable = nullptr;
    }
    delete pageTimer;
    pageTimer = nullptr;
    delete g.showFileSpec;
    g.showFileSpec = nullptr;
    return kNoErr;
}

long PlaybackKeyDown(CKeyEvent &key)
{
    if (key.vk == kVkEscape) {
        if (Globals().app) Globals().app->Stop();
        return kErrNo;
    }
    static bool said = false;
    SayOnce(said, "heartbeat playback: keys other than Esc do nothing yet");
    return kNoErr;
}

long HandleClick()
{
    Control().pendingStep += 1;
    Control().advance = 1;
    return kErrNo;
}

}  // namespace player
