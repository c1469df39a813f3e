/*
 * Runs the authoring program from start-up to quitting. RunBegin loads the room system, then the
 * prompt strings, services, temporary-file table and drop receiver, and starts the rooms last;
 * RunEnd takes them down and copes with a start that stopped halfway. Files from the command line,
 * from a window drop or from a second start all go to the same drag-and-drop receiver, which hands
 * them to drops_. Stop may refuse to quit, so the program ends only when it reaches CAppl::Stop.
 */
#include "shell/COrnashow.h"
#include "shell/CTempFileTable.h"

#include "collect/CNanoFilmstrip.h"
#include "engine/studio/CPlayer.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/core/CIntlSupport.h"
#include "kelvo/core/CSpoolDynTable.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CResourceEnv.h"
#include "os/CMovieGrabber.h"
#include "os/CSingleInstance.h"
#include "pixwell/CDragNDrop.h"
#include "kelvo/backend/CBackend.h"
#include "shell/kit/AppString.h"
#include "shell/kit/DialogPanel.h"
#include "shell/CSaveQuestion.h"
#include "shell/DocumentCommands.h"
#include "shell/FileSpecHelpers.h"
#include "shell/PendingServices.h"
#include "shell/kit/ResourceHelpers.h"
#include "shell/RoomServices.h"
#include "shell/RoomSystem.h"
#include "engine/studio/CImLinkMgr.h"
#include "pixwell/CImLink.h"
#include "shell/kit/CUITrans.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
constexpr uint64_t kMB = 1048576;
}

// The matching CIntlSupport::Terminate is in RunEnd, not in the destructor.
COrnashow::COrnashow(const CPlatformParms &parms) : CHostKelvoApp(parms)
{
    CIntlSupport::Initialize();
    CIntlSupport::SetImeShowStatus(0);
}

COrnashow::~COrnashow() = default;

// Null when there is no application object or it is of another class.
COrnashow *COrnashow::Ornashow()
{
    return dynamic_cast<COrnashow *>(CAppl::Appl());
}

// Sizes the pools in bytes. With 64 MB the first is 64 / 32 + 2 = 4 MB, the second 0.5 MB and the
// third half of the remaining 59.5 MB, 29.75 MB. With 32 MB that half would be 14.25 MB, so the
// minimum of 16 MB applies.
CPlatformParms COrnashow::PlatformParms(uint64_t physical)
{
    CPlatformParms parms;
    parms.name = "Telvar VORN";
    parms.firstPool = physical / 32 + 2 * kMB;
    parms.secondPool = 512 * 1024;
    uint64_t used = parms.firstPool + parms.secondPool;
    // Unsigned arithmetic: without the comparison, a machine smaller than the two pools would wrap
    // round to a huge third pool.
    uint64_t half = physical > used ? (physical - used) / 2 : 0;
    parms.thirdPool = half < 16 * kMB ? 16 * kMB : half;
    parms.instance = nullptr;
    parms.reserved = 0;
    parms.icon = 101;
    parms.zero = 0;
    return parms;
}

// Returns to its caller after Stop, so RunBegin has to return by itself after each call.
void COrnashow::Fail(long code)
{
    Tell(code);
    Stop();
}

// Tries the volume of the temporary files first and falls back to files beside the application
// when that one is nearly full.
void COrnashow::CreateEnvironments()
{
    uint64_t free = 0;
    CTmpFile probe;
    if (probe.FreeSpaceOnVolume(free) != kNoErr) {
        NotifyError("Vorn requires at least 20 Mbytes of free space on the hard drive.");
        Stop();
        return;
    }
    if (free > 2 * kMB) {
        CAppl::CreateEnvironments();
        return;
    }
    CFileSp spool, objects, discardable;
    if (ResolveApplRelative("ornaos\\spoolenv.dat", spool) != kNoErr ||
        ResolveApplRelative("ornaos\\data\\objspenv.dat", objects) != kNoErr ||
        ResolveApplRelative("ornaos\\data\\discaenv.dat", discardable) != kNoErr) {
        NotifyError("Unable to find the application drive.");
        Stop();
        return;
    }
    // Files left from an earlier run are deleted before the free space is measured, so that their
    // room counts as free.
    for (const CFileSp *spec : {&spool, &objects, &discardable})
        CFile::Delete(*spec, CFile::kMissingIsFine);
    if (CFile::FreeSpaceOnVolume(discardable, free) == kNoErr && free >= 20 * kMB) {
        CAppl::CreateEnvironments(objects, discardable, spool);
        return;
    }
    NotifyError("This application requires at least 20 Mbytes of free space on the hard drive.");
    Stop();
}

// Shift held at start deletes the file of stored state; Space held turns the interface transitions
// off for this run.
void COrnashow::StartingExtras()
{
    if (ShiftDown()) {
        // Every stored state block is forgotten.
        std::string store;
        if (ResolvePersEnv_(store) == kNoErr && !store.empty())
            ::unlink(store.c_str());
    }
    UITransitionsOn = SpaceDown() ? 0 : 1;
}

void COrnashow::RunBegin()
{
    // "querycancelautoplay" needs no registration here: nothing sends it.
    ShowCover();
    SetAutoMenuBar(1);
    if (long code = LoadRoomSystem("ornashow", "splash screen")) {
        Fail(code);
        return;
    }
    // The run can be over by the time loading returns. AVIFileInit is still called on this path
    // because RunEnd calls AVIFileExit without a condition.
    if (!IsRunning()) {
        AVIFileInit();
        return;
    }
    if (long code = OpenResourceEnv("ornaos\\data\\", "prompt.dat", promptEnv_)) {
        Fail(code);
        return;
    }
    promptStrings_ = NewPromptStrings(promptEnv_, "Ask Strings");
    if (!promptStrings_) {
        Fail(kErrMemory);
        return;
    }
    SetAppStringSource(promptStrings_);
    DocumentCommands::InstallShowFileServices();
    InstallRoomServices();
    CImLink::Initialize();
    if (long code = InitImageLinks()) {
        Fail(code);
        return;
    }
    if (long code = CreateTempFileTable(tempFiles_)) {
        Fail(code);
        return;
    }
    if (tempFiles_ && !tempFiles_->IsValid()) {
        Fail(kErrMemory);
        return;
    }
    void *window = MainCanvas() ? MainCanvas()->DestWindow() : nullptr;
    // The groups need nothing before or after them: each file is handled as it comes.
    auto nothing = [](long, unsigned long) { return 0L; };
    // The command-line files are passed here, so SetCommandLine has to be called before RunBegin.
    // The callback captures this object, which therefore must outlive the receiver.
    dragNDrop_ = new (std::nothrow) CDragNDrop(
        commandLine_, window, nothing,
        [this](const CFileSp &spec, uint8_t folder, long value, unsigned long tag) {
            return drops_.OpenDroppedFile(spec, folder, value, tag);
        },
        nothing);
    if (!dragNDrop_ || !dragNDrop_->IsValid()) {
        Fail(kErrMemory);
        return;
    }
    drops_.SetReceiver(dragNDrop_);
    if (long code = InitRooms()) {
        Fail(code);
        return;
    }
    AVIFileInit();
}

// Users go before what they use: drops_ lets go of the receiver before it is deleted, the string
// source is cleared before the strings are deleted, and the strings go before the resource
// environment they were made from.
void COrnashow::RunEnd()
{
    AVIFileExit();
    if (RoomSystemLoaded()) {
        TermRooms();
        TermImageLinks();
        CImLink::Terminate();
    }
    drops_.SetReceiver(nullptr);
    delete dragNDrop_;
    dragNDrop_ = nullptr;
    DeleteTempFiles();
    SetAppStringSource(nullptr);
    DeletePromptStrings(promptStrings_);
    promptStrings_ = nullptr;
    delete promptEnv_;
    promptEnv_ = nullptr;
    UnloadRoomSystem();
    CIntlSupport::Terminate();
}

// The leading :: is needed, as the member's own name would otherwise hide the free function.
void COrnashow::DeleteTempFiles()
{
    ::DeleteTempFiles(tempFiles_);
}

// Each return before the last line cancels the quit. An open dialog refuses it with a beep, and a
// show without slides is dropped without a question. The final call goes straight to CAppl::Stop,
// past the quit question of CHostKelvoApp.
void COrnashow::Stop()
{
    // The pending undo step goes even when the quit is then refused or cancelled.
    undo_.Clear(CUndoData::kClearedByQuit);
    if (DialogMode() != 0) {
        KelvoBeep_();
        return;
    }
    if (SequenceUsedSlides() > 0) {
        // A show just made by the builder counts as changed, so the question below is asked for it
        // too.
        if (PendingServices::TakeBuilderJustBuiltMark())
            SetSequenceChangedFlag();
        if (SequenceChangedFlag()) {
            // The question carries its own texts, with built-in ones when "prompt.dat" is missing, so a
            // changed show is never dropped unasked.
            CSaveQuestion question(ShowFileName());
            long answer = question.Ask();
            // kNoErr means save, and a save that fails or is cancelled keeps the program running.
            // kErrNo means quit without saving; any other answer cancels.
            if (answer == kNoErr) {
                if (SaveShow(0) != kNoErr)
                    return;
            } else if (answer != kErrNo) {
                return;
            }
        }
    }
    CAppl::Stop();
}

// The short sleep keeps the loop from using a whole processor while the program is in the
// background or minimized.
void COrnashow::Process()
{
    ReceiveHandedOverFiles();
    if (!IsFrontProcess() || Minimized())
        CTimer::DelayMilliSeconds(10);
}

void COrnashow::ReceiveHandedOverFiles()
{
    if (!channel_)
        return;
    // An entry without files still raises the window, so a second start with nothing to open
    // brings this one forward.
    for (const std::vector<std::string> &files : channel_->Poll()) {
        if (CBackend *backend = CBackend::Get())
            backend->RaiseWindow();
        for (const std::string &f : files)
            Say("handover", f);
        // Handed-over files count as dropped on the window.
        if (!files.empty() && dragNDrop_)
            dragNDrop_->HandleDroppedFiles_From_StringOfPathnames(&files, CDragNDrop::kDroppedTag);
    }
}

// Gives up the playback mutex after each round of events, so that playback gets its turn.
void COrnashow::Dispatch()
{
    CPlatform::Dispatch();
    YieldPlaybackMutex();
}

bool COrnashow::UserCancelDown()
{
    return IsKeyDown(kVkEscape);
}

// The conversion works in place, so the text is copied first. Null becomes an empty text, and
// anything beyond 255 bytes is cut off.
void COrnashow::NotifyError(const char *text)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", text ? text : "");
    CIntlSupport::ConvertToSys(buffer, std::strlen(buffer) + 1);
    CPlatform::NotifyError(buffer);
}

long COrnashow::DispatchKeyDown(CKeyEvent &key)
{
    return CKelvoApp::DispatchKeyDown(key);
}

// A drop that arrives while there is no receiver is answered with 0 and not passed on to the
// platform.
long COrnashow::DispatchWindowsMessage(CWindowsMessage &message)
{
    if (message.message == kMsgDropFiles && message.drop)
        return dragNDrop_ ? dragNDrop_->HandleDroppedFiles_From_WindowsMessage(message, 0) : 0;
    return CPlatform::DispatchWindowsMessage(message);
}
