// The application object: the run loop and its hooks, deferred calls, nested runs, messages, the store.
//
// One object exists per program; the services are static and act on it. The system's application class
// derives (through CPlatform) and overrides the hooks. Everything the program tells the user is also
// written to stderr as "vorn: <kind>: <text>", one line each.
#pragma once

#include "kelvo/app/CWindowsMessage.h"
#include "kelvo/backend/BackendEvent.h"
#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/KelvoEvents.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CMemBlock;
struct CFileSp;
class CResourceEnv;
class CSpoolSys;

// Filled in this order: name, three pool sizes, instance, 0, icon 101, a zero byte. The name is the window
// title; the pool sizes are advisory.
struct CPlatformParms {
    const char *name = "";
    uint64_t firstPool = 0, secondPool = 0, thirdPool = 0;
    void *instance = nullptr;
    intptr_t reserved = 0;
    int32_t icon = 101;
    uint8_t zero = 0;
};
using CApplParms = CPlatformParms;

// An HCF subscription: called on every loop pass with its id.
using CHCFProc = long (*)(void *id, CCFEntryParms *parms, CCFEntryData *data);

class CAppl : public CBaseObject {
public:
    explicit CAppl(const CPlatformParms &parms);
    CAppl();
    ~CAppl() override;
    CAppl(const CAppl &) = delete;
    CAppl &operator=(const CAppl &) = delete;

    static CAppl *Appl();

    // CreateEnvironments, StartingExtras, RunBegin (each only while still running), the loop until Stop,
    // then RunEnd, which runs even after a start-up that stopped half way.
    void Run();

    // The hooks, in the order the system overrides them.
    virtual void CreateEnvironments() {}
    virtual void StartingExtras() {}
    virtual void RunBegin() {}
    virtual void RunEnd() {}
    // Ends the running loop after the current pass, and every nested run with it. Closing the window and
    // the end of a script call the application's override.
    virtual void Stop();
    virtual void Process() {}
    // Pumps input and dispatches the queued events: keys to DispatchKeyDown, pointer events to the ui,
    // drops to DispatchWindowsMessage, a window close to Stop.
    virtual void Dispatch();
    // Esc held now.
    virtual bool UserCancelDown();
    // Shows the text with an OK button (a message box on the SDL back end); off the main thread the text
    // is queued and shown at the next loop pass.
    virtual void NotifyError(const char *text);
    // Key-down events (message 256) carry the virtual key and, for letters, digits and space, the
    // character; character events (258, or 262 with Option) carry the character and virtual key 0.
    // Non-zero (26) when an element claimed the key.
    virtual long DispatchKeyDown(CKeyEvent &key);
    virtual long DispatchWindowsMessage(CWindowsMessage &message) { (void)message; return 0; }

    // The framework's spool environments: nothing to create on Linux; both forms succeed.
    long CreateEnvironments(const CFileSp &objects, const CFileSp &discardable, const CFileSp &spool);

    static bool IsRunning();
    // Runs later from the loop, in posting order, at the start of a pass; one posted while deferred calls
    // run waits for the next pass. Safe from any thread.
    static long PostToASQ(CDeferredProc proc, CCFEntryParms *parms);
    // Exactly one pass of the loop, from inside a callback; it never waits. 15 off the main thread.
    static long Heartbeat(int a = 1, int b = 1, int c = 0);
    // Loop passes until `done` holds or the clock (CTimer's) reaches `untilMicros`: the one way to wait
    // inside a callback. `done` is asked after every pass, so at least one pass is made. After a pass
    // that dispatched nothing the loop waits for input, at most an idle slice and never past the time,
    // rather than spinning. True when `done` held; false at the time, and at once off the main thread.
    static constexpr uint64_t kNoDeadline = UINT64_MAX;
    // The longest wait after an idle pass, and between the polls of a loop that reads input itself;
    // offscreen it is what such a wait moves the clock.
    static constexpr uint64_t kIdleMicros = 2000;
    static bool PassUntil(const std::function<bool()> &done, uint64_t untilMicros = kNoDeadline);
    // Returns once input is waiting or maxMicros later; on the driven clock exactly a sleep. A plain
    // sleep off the main thread.
    static void WaitForInput(uint64_t maxMicros);
    // A nested loop until StopNested (or Stop). 15 off the main thread.
    static long RunModal(int a = 1, int b = 1);
    // Ends the innermost nested run; nothing when none runs.
    static void StopNested();
    static long Modality();
    static void BeginModality();
    static void EndModality();
    static bool CanActivate(int zero = 0);
    static long SubscribeToHCF(void *id, CHCFProc proc);
    static long RemoveFromHCF(void *id);

    // "Error N" with an OK button.
    static void Tell(long code);
    // The application's NotifyError hook, or the base one when no application exists.
    static void Notify(const char *text);
    // Records the text and writes "vorn: <kind>: <text>" to stderr (kinds: notify, tell, beep, ask, fatal);
    // off the main thread it is queued for the next loop pass.
    static void Say(const char *kind, const std::string &text);
    // Says "seam" with the name the first time the name comes in this run, and true then: a stand-in
    // for what a later part of the program builds tells so once. Safe from any thread.
    static bool SaySeamOnce(const std::string &name);
    static const std::vector<std::pair<std::string, std::string>> &Said();
    static void ClearSaid();
    static bool IsMainThread();

    // The persistent store of named blocks. PersAdd stores a copy; PersAtom hands out a new block in the
    // data pool that the caller deletes, or gives 6 when there is none. The environment is not used.
    static long PersAdd(const char *name, const char *type, CMemBlock *block);
    static long PersAdd(CResourceEnv *env, const char *name, const char *type, CMemBlock *block);
    static long PersAtom(const char *name, const char *type, CMemBlock *&block);
    static long PersAtom(CResourceEnv *env, const char *name, const char *type, CMemBlock *&block);
    static long ResolvePersEnv_(CFileSp &spec);
    static long ResolvePersEnv_(std::string &path);
    static bool EnvLoc();
    static std::string EnvLocDirectory();
    static std::string EnvLocVolume();
    // Points the store at another file (tests); an empty path returns to the default.
    static void SetPersistentPath(const std::string &path);

    static const char *Platform();
    // The spool environment for pictures and spooled tables, and the one for element creation records.
    // Linux never spools, so both are the default spool system.
    static CSpoolSys *SpoolEnv();
    static CSpoolSys *SpObjectsEnv();

    static void ShowCover() { coverShown_ = true; }
    static void HideCover() { coverShown_ = false; }
    static bool CoverShown() { return coverShown_; }
    static void SetAutoMenuBar(int) {}
    static void SetEraseOpt(int) {}

    static bool PointerHidden();
    static void HidePointer();
    static void ShowPointer();
    static void PointerHeart(int advance);
    static bool PointerBusy();
    static void SetPointerBusy();
    static void SetPointerReady();

    const std::string &Name() const { return name_; }

private:
    // One pass; true when it dispatched an event or posted a deferred call.
    static bool Pass();
    static void RunDeferred();
    static void ShowQueued();
    static void DispatchEvent(const BackendEvent &event);
    static bool LevelStopping();
    void Init(const CPlatformParms &parms);

    std::string name_;
    static inline bool coverShown_ = false;
};
