/*
 * Answers input questions from two places: the back end's live state for what is held or where the
 * pointer is now, and one shared queue of events not yet dispatched. PumpInput_ feeds both and has
 * to run before the read, or the answer is as old as the last pump. The rest turns
 * application-relative text into POSIX paths and reads the desktop, the presented frame and the
 * window state without touching the queue.
 */
#include "kelvo/app/CPlatform.h"

#include "kelvo/backend/CBackend.h"
#include "kelvo/core/ResultCodes.h"

#include <algorithm>

namespace {

// Starts the back end on first need; ScreenColour and HasNativeDialogs ask CBackend::Get()
// instead, so a question to them starts nothing.
CBackend *Backend() {
    CBackend *b = CBackend::Get();
    return b ? b : CBackend::Start();
}

bool IsInterruption(const BackendEvent &e) {
    return e.kind == BackendEvent::Kind::KeyDown || e.kind == BackendEvent::Kind::Text ||
           e.kind == BackendEvent::Kind::ButtonDown;
}

// Wider than IsInterruption: releases and pointer moves count too, so a flush does not drop a
// queued press and keep its queued release. Events of other kinds give false and stay queued.
bool IsInput(const BackendEvent &e) {
    switch (e.kind) {
    case BackendEvent::Kind::KeyDown:
    case BackendEvent::Kind::KeyUp:
    case BackendEvent::Kind::Text:
    case BackendEvent::Kind::PointerMove:
    case BackendEvent::Kind::ButtonDown:
    case BackendEvent::Kind::ButtonUp: return true;
    default: return false;
    }
}

}  // namespace

std::deque<BackendEvent> &CPlatform::Queue_() {
    static std::deque<BackendEvent> queue;
    return queue;
}

void CPlatform::PumpInput_() {
    if (!IsMainThread()) return;
    CBackend *b = Backend();
    BackendEvent e;
    while (b->PollEvent(e)) Queue_().push_back(std::move(e));
}

bool CPlatform::ButtonDown() {
    PumpInput_();
    return Backend()->ButtonDown(1);
}

bool CPlatform::EitherButtonDown() {
    PumpInput_();
    CBackend *b = Backend();
    return b->ButtonDown(1) || b->ButtonDown(2) || b->ButtonDown(3);
}

C2iVector CPlatform::PointerLoc() {
    PumpInput_();
    return Backend()->PointerLoc();
}

bool CPlatform::IsKeyDown(int32_t vk) {
    PumpInput_();
    return Backend()->KeyDown(vk);
}

bool CPlatform::ShiftDown() {
    PumpInput_();
    return Backend()->ShiftDown();
}

bool CPlatform::ControlDown() {
    PumpInput_();
    return Backend()->ControlDown();
}

bool CPlatform::OptionDown() {
    PumpInput_();
    return Backend()->OptionDown();
}

bool CPlatform::CommandDown() {
    PumpInput_();
    return Backend()->CommandDown();
}

bool CPlatform::SpaceDown() { return IsKeyDown(kVkSpace); }

bool CPlatform::InterruptionInQueue() {
    PumpInput_();
    const auto &q = Queue_();
    return std::any_of(q.begin(), q.end(), IsInterruption);
}

long CPlatform::KeyDownsInQueue() {
    PumpInput_();
    const auto &q = Queue_();
    return long(std::count_if(q.begin(), q.end(), [](const BackendEvent &e) {
        return e.kind == BackendEvent::Kind::KeyDown;
    }));
}

bool CPlatform::KeyDownInQueue(int32_t vk) {
    PumpInput_();
    const auto &q = Queue_();
    return std::any_of(q.begin(), q.end(), [vk](const BackendEvent &e) {
        return e.kind == BackendEvent::Kind::KeyDown && e.vk == vk;
    });
}

void CPlatform::FlushQueue() {
    PumpInput_();
    auto &q = Queue_();
    q.erase(std::remove_if(q.begin(), q.end(), IsInput), q.end());
}

long CPlatform::ResolveApplRelative(const char *text, std::string &path) {
    std::string t = text ? text : "";
    // A leading '\' still means the application folder here, never the file system's root.
    if (!t.empty() && t[0] == '\\') t[0] = '|';
    // Null text is the empty string by now, and "\Data" reaches the mapping as "|Data"; only a
    // leading '\' is changed here.
    path = CFileSp::ToPosix(t);
    return path.empty() ? kErrFileNotFound : kNoErr;
}

long CPlatform::ResolveApplRelative(const char *text, CFileSp &spec) {
    std::string path;
    // A failure returns before Set, so spec is not touched.
    if (long code = ResolveApplRelative(text, path); code != 0) return code;
    return spec.Set(path);
}

CiRect CPlatform::KelvoDesktop() { return Backend()->Desktop(); }

bool CPlatform::ScreenColour(C2iVector desktopPoint, uint32_t &rgb) {
    CBackend *b = CBackend::Get();
    if (!b || !b->PresentedFrame()) {
        rgb = 0;
        return false;
    }
    const CiRect desk = b->Desktop();
    const int32_t x = desktopPoint.x - desk.left, y = desktopPoint.y - desk.top;
    if (x < 0 || y < 0 || x >= b->PresentedWidth() || y >= b->PresentedHeight()) return false;
    // With the desktop at left 100, top 50 and a frame 640 wide, the point (103, 52) gives x 3, y
    // 2 and index 2 * 640 + 3 = 1283. The mask clears the top byte.
    rgb = b->PresentedFrame()[size_t(y) * size_t(b->PresentedWidth()) + size_t(x)] & 0xFFFFFFu;
    return true;
}

bool CPlatform::HasNativeDialogs() {
    CBackend *b = CBackend::Get();
    return b && b->HasNativeDialogs();
}

bool CPlatform::IsFrontProcess() { return Backend()->IsFrontProcess(); }

bool CPlatform::Minimized() { return Backend()->Minimized(); }

void *CPlatform::AppInstance() {
    // Only the address counts: it is non-null and the same on every call.
    static int instance;
    return &instance;
}
