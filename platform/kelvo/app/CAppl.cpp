/*
 * Runs the application's main loop and the services hung on it: deferred calls, messages to the
 * user, modal runs, heartbeat subscriptions and the persistent store. Each pass takes deferred
 * calls and queued messages first, then input events, then heartbeats and subscribers, and
 * repaints last. Run, RunModal and Heartbeat all drive that same pass, so handlers can be
 * re-entered from a nested loop. The state is one process-wide LoopState rather than members of
 * CAppl. Other threads hand in work through PostToASQ and Say, which queue it under a lock for the
 * main thread to pick up.
 */
#include "kelvo/app/CAppl.h"
#include "kelvo/core/CSpoolTable.h"

#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/app/CUiDispatcher.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/core/CIntlSupport.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFileSp.h"
#include "kelvo/io/CPersistentStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

// The parms pointer is kept as given and never freed here, so what it points to must live until
// the call has run. seq rises along the queue, which RunDeferred relies on.
struct Deferred {
    CDeferredProc proc;
    CCFEntryParms *parms;
    uint64_t seq;
};

// The id is the key: SubscribeToHCF refuses a second entry with the same id, and RemoveFromHCF
// looks for the id alone.
struct Subscription {
    void *id;
    CHCFProc proc;
};

struct LoopState {
    CAppl *appl = nullptr;
    bool stopRequested = false;
    // These point at locals of the RunModal calls still on the stack, so each must be taken out
    // before its call returns.
    std::vector<bool *> nested;   // the stop flags of the nested runs, innermost last
    long modalRuns = 0;
    long modalGuards = 0;
    std::vector<Subscription> hcf;
    size_t eventsDispatched = 0;
    CDropData drop;
    int32_t lastKeyVk = 0;
    bool pointerHidden = false;
    bool pointerBusy = false;
    uint32_t heartFrame = 0;
    std::string storePath;

    std::mutex lock;              // guards what other threads may reach: deferred calls and messages
    std::deque<Deferred> deferred;
    uint64_t nextSeq = 0;
    std::vector<std::pair<std::string, std::string>> queuedSay;
    std::vector<std::pair<std::string, std::string>> said;
};

// Built on first use, so code running during static initialisation can reach it too.
LoopState &S() {
    static LoopState state;
    return state;
}

// Made anew for each call, so a path given to SetPersistentPath counts from the next access on.
CPersistentStore Store() {
    return CPersistentStore(S().storePath.empty() ? CPersistentStore::DefaultPath() : S().storePath);
}

// Starts the back end on demand; ShowBox asks CBackend::Get instead, so a message alone never
// starts one.
CBackend *Backend() {
    CBackend *b = CBackend::Get();
    return b ? b : CBackend::Start();
}

// Keeps each message on one line of the error output; the copy in said keeps its line breaks.
std::string OneLine(std::string text) {
    for (char &c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// Appends to said without the lock, so it belongs on the main thread; Say queues the texts of
// other threads instead.
void WriteSaid(const std::string &kind, const std::string &text) {
    S().said.emplace_back(kind, text);
    std::fprintf(stderr, "vorn: %s: %s\n", kind.c_str(), CIntlSupport::SysToUtf8(OneLine(text)).c_str());
    std::fflush(stderr);
}

// The interactive part of a message: a box where the back end can show one, nothing headless.
void ShowBox(const std::string &text) {
    if (CBackend *b = CBackend::Get()) {
        std::string title = CAppl::Appl() ? CAppl::Appl()->Name() : std::string("Vorn");
        b->ShowMessage(CIntlSupport::SysToUtf8(title), CIntlSupport::SysToUtf8(text));
    }
}

// Taken during static initialisation, normally by the thread that goes on to enter main.
const std::thread::id g_mainThread = std::this_thread::get_id();

}  // namespace

CAppl::CAppl() { Init(CPlatformParms{}); }

CAppl::CAppl(const CPlatformParms &parms) { Init(parms); }

// The newest object becomes the current application and starts with a clean loop state. Deferred
// calls still waiting are dropped without being run, while nextSeq, queuedSay and said carry on.
void CAppl::Init(const CPlatformParms &parms) {
    name_ = parms.name ? parms.name : "";
    LoopState &s = S();
    s.appl = this;
    s.stopRequested = false;
    s.nested.clear();
    s.modalRuns = 0;
    s.modalGuards = 0;
    s.hcf.clear();
    {
        std::lock_guard<std::mutex> g(s.lock);
        s.deferred.clear();
    }
    Backend()->OpenWindow(name_);
    valid = 1;
}

CAppl::~CAppl() {
    // An older object destroyed after a newer one was made must not unregister the newer one.
    if (S().appl == this) S().appl = nullptr;
}

CAppl *CAppl::Appl() { return S().appl; }

bool CAppl::IsMainThread() { return std::this_thread::get_id() == g_mainThread; }

// Each step may call Stop, so the next one first asks IsRunning. RunEnd is called in either case.
void CAppl::Run() {
    CreateEnvironments();
    if (IsRunning()) StartingExtras();
    if (IsRunning()) RunBegin();
    if (IsRunning()) PassUntil([] { return !IsRunning(); });
    RunEnd();
}

// Setting every nested flag as well makes all modal runs unwind, not just the innermost.
// stopRequested stays set until the next Init.
void CAppl::Stop() {
    S().stopRequested = true;
    for (bool *flag : S().nested) *flag = true;
}

bool CAppl::IsRunning() { return !S().stopRequested; }

// Looks at the innermost modal run only, since that is the loop now dispatching.
bool CAppl::LevelStopping() {
    const LoopState &s = S();
    return s.stopRequested || (!s.nested.empty() && *s.nested.back());
}

// One turn of the loop; true means something happened or is still waiting, so the caller should
// not sleep. Painting comes last so that changes made by events, heartbeats and subscribers show
// in the same turn.
bool CAppl::Pass() {
    LoopState &s = S();
    Backend()->PassStarted();
    uint64_t seqBefore = s.nextSeq;
    size_t eventsBefore = s.eventsDispatched;
    RunDeferred();
    ShowQueued();
    if (s.appl) {
        s.appl->Dispatch();
        s.appl->Process();
    } else {
        CPlatform::PumpInput_();
    }
    if (CUiDispatcher *ui = CUiDispatcher::Get()) ui->RunHeartbeats();
    // Works on a copy because a subscriber may subscribe or remove others while it runs. The
    // search in the live list skips one removed meanwhile; one added meanwhile waits for the next
    // pass.
    std::vector<Subscription> subs = s.hcf;
    for (const Subscription &sub : subs) {
        auto live = std::find_if(s.hcf.begin(), s.hcf.end(),
                                 [&](const Subscription &x) { return x.id == sub.id && x.proc == sub.proc; });
        if (live == s.hcf.end()) continue;
        CCFEntryParms parms;
        CCFEntryData data;
        sub.proc(sub.id, &parms, &data);
    }
    if (CUiDispatcher *ui = CUiDispatcher::Get()) ui->RepaintAndPresent();
    bool busy = s.eventsDispatched != eventsBefore || s.nextSeq != seqBefore;
    {
        std::lock_guard<std::mutex> g(s.lock);
        // Calls posted while RunDeferred was running are still queued, and the loop must not sleep
        // on them.
        busy = busy || !s.deferred.empty();
    }
    return busy;
}

// At least one pass runs before done is asked, and done is asked before the deadline, so a
// condition met in the last pass gives true even when time is up. Off the main thread the result
// is false at once, with no pass.
bool CAppl::PassUntil(const std::function<bool()> &done, uint64_t untilMicros) {
    if (!IsMainThread()) return false;
    for (;;) {
        const bool busy = Pass();
        if (done()) return true;
        uint64_t slice = kIdleMicros;
        // The clock is read only for a time: on the driven clock every reading moves it.
        if (untilMicros != kNoDeadline) {
            const uint64_t now = CTimer::NowMicros();
            if (now >= untilMicros) return false;
            // Never waits past the deadline: with 300 microseconds left, the wait is 300 or
            // kIdleMicros, whichever is shorter.
            slice = std::min(slice, untilMicros - now);
        }
        if (!busy) WaitForInput(slice);
    }
}

// Other threads just sleep for the whole time; input does not wake them.
void CAppl::WaitForInput(uint64_t maxMicros) {
    if (IsMainThread()) Backend()->WaitForInput(maxMicros);
    else CTimer::SleepMicros(maxMicros);
}

void CAppl::RunDeferred() {
    LoopState &s = S();
    uint64_t limit;
    {
        std::lock_guard<std::mutex> g(s.lock);
        // Calls posted from here on get this number or a higher one and wait for the next pass, so
        // a call that posts itself again cannot hold up the loop. With calls 3 and 4 queued and
        // nextSeq 5, a call posted by 3 becomes 5, and the loop ends after 4.
        limit = s.nextSeq;
    }
    for (;;) {
        Deferred d;
        {
            // The lock is released before the call is made, because the call may itself use
            // PostToASQ, which takes the same non-recursive mutex.
            std::lock_guard<std::mutex> g(s.lock);
            if (s.deferred.empty() || s.deferred.front().seq >= limit) return;
            d = s.deferred.front();
            s.deferred.pop_front();
        }
        d.proc(d.parms);
    }
}

long CAppl::PostToASQ(CDeferredProc proc, CCFEntryParms *parms) {
    if (!proc) return kErrGeneric;
    LoopState &s = S();
    std::lock_guard<std::mutex> g(s.lock);
    // Numbering and appending under one lock keeps the queue in rising order of seq.
    s.deferred.push_back({proc, parms, s.nextSeq++});
    return kNoErr;
}

void CAppl::ShowQueued() {
    LoopState &s = S();
    std::vector<std::pair<std::string, std::string>> queued;
    {
        std::lock_guard<std::mutex> g(s.lock);
        // Swapped out so that no lock is held while boxes are shown and other threads can go on
        // queueing.
        queued.swap(s.queuedSay);
    }
    for (const auto &[kind, text] : queued) {
        WriteSaid(kind, text);
        if (kind == "notify") ShowBox(text);
    }
}

void CAppl::Dispatch() {
    CPlatform::PumpInput_();
    std::deque<BackendEvent> &queue = CPlatform::Queue_();
    // Asked again after each event: once a handler stops this level, the remaining events stay
    // queued for the loop outside it.
    while (!queue.empty() && !LevelStopping()) {
        // Taken off the queue before it is handled, as the handler may run a nested loop that
        // reads the same queue.
        BackendEvent e = std::move(queue.front());
        queue.pop_front();
        ++S().eventsDispatched;
        DispatchEvent(e);
    }
}

void CAppl::DispatchEvent(const BackendEvent &e) {
    LoopState &s = S();
    CAppl *app = s.appl;
    CUiDispatcher *ui = CUiDispatcher::Get();
    switch (e.kind) {
    case BackendEvent::Kind::KeyDown:
    case BackendEvent::Kind::Text: {
        CKeyEvent key;
        key.ch = e.ch;
        // Text carries a character and no key code, so vk is 0; with option held it goes out as
        // kMsgSysChar.
        key.vk = e.kind == BackendEvent::Kind::KeyDown ? e.vk : 0;
        key.message = e.kind == BackendEvent::Kind::KeyDown ? kMsgKeyDown : (e.option ? kMsgSysChar : kMsgChar);
        key.command = e.command;
        key.option = e.option;
        key.shift = e.shift;
        key.control = e.control;
        if (app) app->DispatchKeyDown(key);
        break;
    }
    case BackendEvent::Kind::PointerMove:
    case BackendEvent::Kind::ButtonDown:
    case BackendEvent::Kind::ButtonUp:
        if (ui) ui->DeliverPointer(e);
        break;
    case BackendEvent::Kind::DropBegin:
        s.drop.files.clear();
        s.drop.where = {e.x, e.y};
        break;
    case BackendEvent::Kind::DropFile:
        s.drop.files.push_back(e.path);
        break;
    case BackendEvent::Kind::DropComplete: {
        // Moved out first, so a nested loop inside the handler can gather a new drop without
        // touching this one.
        CDropData data = std::move(s.drop);
        s.drop = CDropData();
        if (data.files.empty()) break;
        CWindowsMessage m;
        m.message = kMsgDropFiles;
        m.wParam = intptr_t(data.files.size());
        // Points at a local: a handler that wants the files later must copy them.
        m.drop = &data;
        if (app) app->DispatchWindowsMessage(m);
        break;
    }
    case BackendEvent::Kind::Quit:
        if (app) app->Stop();
        break;
    default: break;
    }
}

// Gives kErrNo when the dispatcher took the key, and 0 when it did not or when there is no
// dispatcher.
long CAppl::DispatchKeyDown(CKeyEvent &key) {
    CUiDispatcher *ui = CUiDispatcher::Get();
    if (!ui) return 0;
    CPlatformEvent pe;
    pe.message = key.message;
    pe.where = CPlatform::PointerLoc();
    return ui->DeliverKey(key, pe) ? long(kErrNo) : 0L;
}

bool CAppl::UserCancelDown() { return CPlatform::IsKeyDown(27); }

void CAppl::NotifyError(const char *text) {
    std::string t = text ? text : "";
    Say("notify", t);
    // From another thread, Say has queued the text and ShowQueued shows the box later on the main
    // thread.
    if (IsMainThread()) ShowBox(t);
}

void CAppl::Notify(const char *text) {
    if (CAppl *app = Appl()) app->NotifyError(text);
    else Say("notify", text ? text : "");
}

void CAppl::Tell(long code) {
    std::string t = "Error " + std::to_string(code);
    Say("tell", t);
    if (IsMainThread()) ShowBox(t);
}

void CAppl::Say(const char *kind, const std::string &text) {
    std::string k = kind ? kind : "notify";
    if (!IsMainThread()) {
        std::lock_guard<std::mutex> g(S().lock);
        S().queuedSay.emplace_back(k, text);
        return;
    }
    WriteSaid(k, text);
}

// True only for the first call with a given name in the process; ClearSaid does not make a name
// new again.
bool CAppl::SaySeamOnce(const std::string &name) {
    static std::mutex lock;
    static std::set<std::string> said;
    {
        std::lock_guard<std::mutex> g(lock);
        if (!said.insert(name).second) return false;
    }
    Say("seam", name);
    return true;
}

const std::vector<std::pair<std::string, std::string>> &CAppl::Said() { return S().said; }

void CAppl::ClearSaid() { S().said.clear(); }

long CAppl::Heartbeat(int, int, int) {
    if (!IsMainThread()) return kErrState;
    Pass();
    return kNoErr;
}

long CAppl::RunModal(int, int) {
    if (!IsMainThread()) return kErrState;
    LoopState &s = S();
    bool stop = false;
    s.nested.push_back(&stop);
    ++s.modalRuns;
    // Skipped when the application is already stopping, so no further pass is run on the way out.
    if (!s.stopRequested) PassUntil([&] { return stop || S().stopRequested; });
    --s.modalRuns;
    s.nested.erase(std::find(s.nested.begin(), s.nested.end(), &stop));
    return kNoErr;
}

void CAppl::StopNested() {
    // Ends the innermost modal run only; the ones around it go on.
    if (!S().nested.empty()) *S().nested.back() = true;
}

// Counts modal runs and BeginModality guards together, whereas CanActivate looks at the runs
// alone.
long CAppl::Modality() { return S().modalRuns + S().modalGuards; }
void CAppl::BeginModality() { ++S().modalGuards; }
void CAppl::EndModality() {
    if (S().modalGuards > 0) --S().modalGuards;
}

bool CAppl::CanActivate(int) { return S().modalRuns == 0 && CPlatform::IsFrontProcess(); }

long CAppl::SubscribeToHCF(void *id, CHCFProc proc) {
    if (!proc) return kErrGeneric;
    auto &hcf = S().hcf;
    if (std::any_of(hcf.begin(), hcf.end(), [&](const Subscription &x) { return x.id == id; })) return kErrState;
    hcf.push_back({id, proc});
    return kNoErr;
}

long CAppl::RemoveFromHCF(void *id) {
    auto &hcf = S().hcf;
    auto it = std::find_if(hcf.begin(), hcf.end(), [&](const Subscription &x) { return x.id == id; });
    if (it == hcf.end()) return kErrState;
    hcf.erase(it);
    return kNoErr;
}

long CAppl::CreateEnvironments(const CFileSp &, const CFileSp &, const CFileSp &) { return kNoErr; }

long CAppl::PersAdd(const char *name, const char *type, CMemBlock *block) {
    if (!name || !type || !block) return kErrGeneric;
    return Store().Put(name, type, block->Data(), block->Size());
}

long CAppl::PersAdd(CResourceEnv *, const char *name, const char *type, CMemBlock *block) {
    return PersAdd(name, type, block);
}

// The block is null after any failure; on success the caller owns it. An entry stored with no
// bytes gives an empty block, not an error.
long CAppl::PersAtom(const char *name, const char *type, CMemBlock *&block) {
    block = nullptr;
    if (!name || !type) return kErrGeneric;
    std::vector<uint8_t> bytes;
    if (long code = Store().Get(name, type, bytes); code != 0) return code;
    auto b = std::make_unique<CMemBlock>(CMemPool::Data(), bytes.size());
    // A block that did not get its full size means the allocation failed.
    if (b->Size() != bytes.size()) return kErrMemory;
    if (!bytes.empty()) std::memcpy(b->Data(), bytes.data(), bytes.size());
    block = b.release();
    return kNoErr;
}

long CAppl::PersAtom(CResourceEnv *, const char *name, const char *type, CMemBlock *&block) {
    return PersAtom(name, type, block);
}

long CAppl::ResolvePersEnv_(std::string &path) {
    path = Store().Path();
    return kNoErr;
}

long CAppl::ResolvePersEnv_(CFileSp &spec) { return spec.Set(Store().Path()); }

void CAppl::SetPersistentPath(const std::string &path) { S().storePath = path; }

bool CAppl::EnvLoc() { return true; }

std::string CAppl::EnvLocDirectory() {
    std::string p = Store().Path();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

std::string CAppl::EnvLocVolume() {
    // The mount point: the highest existing ancestor on the same device as the nearest existing folder.
    std::string dir = EnvLocDirectory();
    struct stat st{};
    // Climbs to the nearest folder that exists, since the store's own folder may not have been
    // made yet.
    while (!dir.empty() && stat(dir.c_str(), &st) != 0) {
        size_t slash = dir.rfind('/');
        dir = slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
        if (dir == "/") break;
    }
    if (stat(dir.c_str(), &st) != 0) return "/";
    dev_t dev = st.st_dev;
    while (dir != "/") {
        size_t slash = dir.rfind('/');
        std::string up = slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
        struct stat ust{};
        // A parent on another device means dir is the mount point: with /home mounted separately,
        // /home/u climbs to /home and stops there, because / has a different st_dev.
        if (stat(up.c_str(), &ust) != 0 || ust.st_dev != dev) break;
        dir = up;
    }
    return dir;
}

const char *CAppl::Platform() { return "Linux"; }

bool CAppl::PointerHidden() { return S().pointerHidden; }

void CAppl::HidePointer() {
    S().pointerHidden = true;
    Backend()->ShowPointer(false);
}

void CAppl::ShowPointer() {
    S().pointerHidden = false;
    Backend()->ShowPointer(true);
}

// A non-zero argument moves the frame on by one; zero starts again at frame 0.
void CAppl::PointerHeart(int advance) {
    if (advance) ++S().heartFrame;
    else S().heartFrame = 0;
}

bool CAppl::PointerBusy() { return S().pointerBusy; }
void CAppl::SetPointerBusy() { S().pointerBusy = true; }
void CAppl::SetPointerReady() { S().pointerBusy = false; }

CSpoolSys *CAppl::SpoolEnv() { return CSpoolSys::Default(); }
CSpoolSys *CAppl::SpObjectsEnv() { return CSpoolSys::Default(); }
