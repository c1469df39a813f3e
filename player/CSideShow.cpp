/*
 * Runs the player from start to end. RunBegin brings up the canvases, the managers and the key
 * timer, turns the command line into the show's file spec in the shared PlayerGlobals, and then
 * starts playback; a step that fails shows a message and stops the run. RunEnd stops playback
 * first and then deletes what RunBegin made. In between, keys go to the base class and then to
 * playback.
 */
#include "player/CSideShow.h"

#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/app/CStartTrace.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/KelvoEvents.h"
#include "kelvo/core/RegularFile.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/PictureLimits.h"
#include "kelvo/io/CFile.h"
#include "player/CAnimMgr.h"
#include "player/CImTransMgr.h"
#include "player/CSoundMgr.h"
#include "player/Playback.h"
#include "player/PlayerGlobals.h"
#include "player/PlayerStrings.h"

#include <new>
#include <string>
#include <unistd.h>

namespace player {

CPlatformParms CSideShow::PlatformParms(void *instance)
{
    CPlatformParms parms;
    parms.name = "VORN Player";
    parms.firstPool = 1048576;
    parms.secondPool = 65536;
    parms.thirdPool = 67108864;
    parms.instance = instance;
    parms.reserved = 0;
    parms.icon = 101;
    parms.zero = 0;
    return parms;
}

CSideShow::CSideShow(const CPlatformParms &parms) : CHostKelvoApp(parms)
{
    keyTimer_ = nullptr;
    valid = 1;
}

// RunEnd deletes both objects and nulls the pointers, so these deletes have work only when it has
// not run since they were made.
CSideShow::~CSideShow()
{
    delete keyTimer_;
    delete pointerHider_;
}

// The caller owns the returned spec. The leading quote is dropped before the search for the next
// one, which would otherwise match at position 0 and leave nothing: "/shows/a" x, with the quotes,
// gives /shows/a.
CFileSp *ShowSpecFromCommandLine(const std::string &commandLine)
{
    if (commandLine.size() <= 4)
        return nullptr;
    std::string_view text(commandLine);
    if (text.front() == '"')
        text.remove_prefix(1);
    if (size_t quote = text.find('"'); quote != std::string_view::npos)
        text = text.substr(0, quote);
    if (text.empty())
        return nullptr;
    // A relative path names a file in the working folder, as the shell that started the player meant.
    std::string path(text);
    // A text starting with '/' or '|', or with ':' as its second character, is taken as complete.
    // In /home/u, shows/a becomes /home/u/shows/a; if getcwd fails, the path stays relative.
    const bool drive = path.size() > 1 && path[1] == ':';
    if (path[0] != '/' && path[0] != '|' && !drive) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd))
            path = std::string(cwd) + "/" + path;
    }
    auto *spec = new (std::nothrow) CFileSp;
    if (!spec || spec->Set(path) != kNoErr) {
        delete spec;
        return nullptr;
    }
    return spec;
}

// Returns kNoErr or the number of a player string, which RunBegin shows with ShowPlayerString
// rather than Tell. All three pointers are nulled first, so after a failure the managers not
// reached are null and RunEnd can delete them harmlessly.
long CSideShow::CreateManagers()
{
    PlayerGlobals &g = Globals();
    g.animMgr = nullptr;
    g.transMgr = nullptr;
    g.soundMgr = nullptr;
    if (!(g.animMgr = new (std::nothrow) CAnimMgr))
        return kStrAnimMgr;
    InstallElemAnimators();
    if (!(g.transMgr = new (std::nothrow) CImTransMgr))
        return kStrTransMgr;
    if (!(g.soundMgr = new (std::nothrow) CSoundMgr))
        return kStrSoundMgr;
    return kNoErr;
}

bool EscapeStopsDecoding()
{
    // The thread test comes first, so on the loader's thread neither the key state nor the queue
    // is looked at.
    return CAppl::IsMainThread() && (CPlatform::IsKeyDown(kVkEscape) || CPlatform::KeyDownInQueue(kVkEscape));
}

void CSideShow::RunBegin()
{
    PlayerGlobals &g = Globals();
    g.app = this;
    SetDecodeCancelCheck(EscapeStopsDecoding);
    CAppl::ShowCover();
    CAppl::SetAutoMenuBar(0);

    if (long rc = CreateCanvases()) {
        CAppl::Tell(rc);
        // Our own Stop ignores a call while no canvases are up, so end the run directly.
        CAppl::Stop();
        return;
    }
    CStartTrace::Stage("window");
    pointerHider_ = new (std::nothrow) CPointerHider;

    if (long message = CreateManagers()) {
        ShowPlayerString(message);
        Stop();
        return;
    }
    keyTimer_ = new (std::nothrow) CTimer;
    if (!keyTimer_) {
        // A black screen with no word would leave the user guessing.
        ShowPlayerString(kStrNoMemory);
        Stop();
        return;
    }
    // The run may have ended during the steps above; no show is opened then.
    if (!CAppl::IsRunning())
        return;

    delete g.showFileSpec;
    g.showFileSpec = nullptr;
    // The same limit as in ShowSpecFromCommandLine: a shorter text counts as no file given and
    // brings no message. Playback is started below even when the spec is null.
    if (g.commandLine.size() > 4) {
        g.showFileSpec = ShowSpecFromCommandLine(g.commandLine);
        // A folder, a FIFO or a device is no show: told as a missing file.
        if (!g.showFileSpec || !IsRegularFile(g.showFileSpec->PosixPath())) {
            CPlatform::Notify(kMissingShowText);
            delete g.showFileSpec;
            g.showFileSpec = nullptr;
        }
    }

    if (long rc = StartPlayback()) {
        CAppl::Tell(rc);
        Stop();
    }
}

void CSideShow::RunEnd()
{
    PlayerGlobals &g = Globals();
    SetDecodeCancelCheck(nullptr);
    CAppl::SetEraseOpt(0);
    if (canvasesUp_)
        StopPlayback();
    DestroyCanvases();
    delete pointerHider_;
    pointerHider_ = nullptr;
    delete g.animMgr;
    delete g.transMgr;
    // The sound manager's destructor runs its closing fades, which block, so this line can hold up
    // the exit for a few seconds.
    delete g.soundMgr;
    g.animMgr = nullptr;
    g.transMgr = nullptr;
    g.soundMgr = nullptr;
    delete keyTimer_;
    keyTimer_ = nullptr;
}

void CSideShow::Process()
{
    if (!CPlatform::IsFrontProcess() || CPlatform::Minimized())
        CTimer::SleepMicros(100000);
}

long CSideShow::DispatchKeyDown(CKeyEvent &key)
{
    // A nonzero result from the base class ends the dispatch, and playback does not see that key.
    if (long rc = CKelvoApp::DispatchKeyDown(key))
        return rc;
    return PlaybackKeyDown(key);
}

}  // namespace player
