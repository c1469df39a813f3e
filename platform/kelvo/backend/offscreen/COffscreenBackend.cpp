/*
 * Simulates a desktop, its input and its clock in memory. Injected events wait in pending_ until
 * Pump applies each to the live state and moves it to queue_, from which PollEvent hands them out
 * one at a time. The constructor takes the desktop size, the held start keys and the script from
 * the environment. The first PassStarted of the running loop releases those keys and lets later
 * pumps feed the script.
 */
#include "kelvo/backend/offscreen/COffscreenBackend.h"

#include "kelvo/backend/offscreen/CScriptDriver.h"
#include "kelvo/gfx/CPngFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

CiRect DesktopFromEnv() {
    int w = 800, h = 600;
    if (const char *s = std::getenv("VORN_DESKTOP")) {
        int a = 0, b = 0;
        // Both sides must be 1 to 16384, else 800x600 stands: "1024x768" gives a rectangle with
        // bottom 768 and right 1024.
        if (std::sscanf(s, "%dx%d", &a, &b) == 2 && a > 0 && b > 0 && a <= 16384 && b <= 16384) {
            w = a;
            h = b;
        }
    }
    return CiRect(0, 0, h, w);
}

}  // namespace

COffscreenBackend::COffscreenBackend() : desktop_(DesktopFromEnv()) {
    if (const char *keys = std::getenv("VORN_START_KEYS")) {
        std::stringstream ss(keys);
        std::string name;
        while (std::getline(ss, name, ',')) {
            int32_t vk = 0;
            uint8_t ch = 0;
            if (CScriptDriver::KeyByName(name, vk, ch)) {
                startKeys_.push_back(vk);
                // Held at once with no event, so code that runs before the loop sees the key down;
                // LoopStarted lets it go.
                keys_[vk & 255] = true;
            } else {
                std::fprintf(stderr, "vorn: script: unknown start key \"%s\" ignored\n", name.c_str());
            }
        }
    }
    if (const char *path = std::getenv("VORN_SCRIPT"); path && *path) {
        std::string error;
        if (LoadScript(path, error) != 0) {
            std::fprintf(stderr, "vorn: fatal: script %s: %s\n", path, error.c_str());
            std::fflush(stderr);
            // A script that cannot be loaded ends the program with status 2 instead of letting it
            // run without its input.
            std::exit(2);
        }
    }
}

// Defined here, where CScriptDriver is a complete type, as deleting script_ requires.
COffscreenBackend::~COffscreenBackend() = default;

COffscreenBackend *COffscreenBackend::Running() {
    CBackend *b = CBackend::Get();
    return b && b->GetType() == Type::Offscreen ? static_cast<COffscreenBackend *>(b) : nullptr;
}

bool COffscreenBackend::OpenWindow(const std::string &title) {
    title_ = title;
    return true;
}

void COffscreenBackend::Present(const uint32_t *pixels, int32_t width, int32_t height, int32_t stride,
                                const CiRect &area) {
    if (!pixels || width <= 0 || height <= 0 || stride < width) return;
    // KeepFrame returns the part clipped to the picture, or the whole picture after a change of
    // size; lastArea_ records that, not the area passed in.
    CiRect part = KeepFrame(pixels, width, height, stride, area);
    ++presents_;
    lastArea_ = part;
}

void COffscreenBackend::RaiseWindow() {
    ++raises_;
    minimized_ = false;
    front_ = true;
    std::fprintf(stderr, "vorn: backend: window raised\n");
    std::fflush(stderr);
}

void COffscreenBackend::Pump() {
    // The script is fed before pending_ is drained, so what it injects arrives in this same pump.
    if (script_ && loopStarted_) script_->Feed(*this);
    now_.fetch_add(pollStep_);
    while (!pending_.empty()) {
        // Applied before the move below empties the event. The live state runs ahead of the queue:
        // after a press and release pumped together, ButtonDown is already false when the press is
        // polled.
        Apply(pending_.front());
        queue_.push_back(std::move(pending_.front()));
        pending_.pop_front();
    }
}

bool COffscreenBackend::PollEvent(BackendEvent &event) {
    // Every poll pumps, so even one that finds nothing moves the clock by a poll step.
    Pump();
    if (queue_.empty()) return false;
    event = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

void COffscreenBackend::Apply(const BackendEvent &e) {
    switch (e.kind) {
    case BackendEvent::Kind::KeyDown: keys_[e.vk & 255] = true; break;
    case BackendEvent::Kind::KeyUp: keys_[e.vk & 255] = false; break;
    case BackendEvent::Kind::ButtonDown:
    case BackendEvent::Kind::ButtonUp:
        // Buttons index the array directly from 1, so entry 0 stays unused. The pointer moves even
        // for a button outside 1 to 3.
        if (e.button >= 1 && e.button <= 3) buttons_[e.button] = e.kind == BackendEvent::Kind::ButtonDown;
        pointer_ = {e.x, e.y};
        break;
    case BackendEvent::Kind::PointerMove: pointer_ = {e.x, e.y}; break;
    case BackendEvent::Kind::FocusGained: front_ = true; break;
    case BackendEvent::Kind::FocusLost: front_ = false; break;
    // Text, drops and Quit have no live state; they just pass through to the queue.
    default: break;
    }
}

bool COffscreenBackend::ButtonDown(int32_t button) const {
    return button >= 1 && button <= 3 && buttons_[button];
}

bool COffscreenBackend::KeyDown(int32_t vk) const { return vk >= 0 && vk < 256 && keys_[vk]; }

void COffscreenBackend::Inject(const BackendEvent &event) { pending_.push_back(event); }

// Queues a whole keystroke: modifiers down, key down, its Text event, key up, modifiers up in
// reverse. Control with vk 65 and ch 1 gives 17 down, 65 down, Text, 65 up, 17 up.
void COffscreenBackend::InjectKey(int32_t vk, uint8_t ch, bool shift, bool control, bool option) {
    auto modifier = [&](bool on, int32_t mvk, BackendEvent::Kind kind) {
        if (!on) return;
        BackendEvent m;
        m.kind = kind;
        m.vk = mvk;
        Inject(m);
    };
    modifier(shift, 16, BackendEvent::Kind::KeyDown);
    modifier(control, 17, BackendEvent::Kind::KeyDown);
    modifier(option, 18, BackendEvent::Kind::KeyDown);
    BackendEvent e;
    e.kind = BackendEvent::Kind::KeyDown;
    e.vk = vk;
    e.ch = ch;
    e.shift = shift;
    e.control = control;
    // Control also counts as command, matching CommandDown, which accepts key 17.
    e.command = control;
    e.option = option;
    Inject(e);
    if (ch != 0) {
        BackendEvent t = e;
        t.kind = BackendEvent::Kind::Text;
        Inject(t);
    }
    e.kind = BackendEvent::Kind::KeyUp;
    Inject(e);
    modifier(option, 18, BackendEvent::Kind::KeyUp);
    modifier(control, 17, BackendEvent::Kind::KeyUp);
    modifier(shift, 16, BackendEvent::Kind::KeyUp);
}

void COffscreenBackend::InjectText(const std::string &cp1252) {
    for (char c : cp1252) {
        BackendEvent t;
        t.kind = BackendEvent::Kind::Text;
        t.ch = uint8_t(c);
        Inject(t);
    }
}

void COffscreenBackend::InjectMove(int32_t x, int32_t y) {
    BackendEvent e;
    e.kind = BackendEvent::Kind::PointerMove;
    e.x = x;
    e.y = y;
    Inject(e);
}

void COffscreenBackend::InjectButton(int32_t x, int32_t y, int32_t button, bool down) {
    BackendEvent e;
    e.kind = down ? BackendEvent::Kind::ButtonDown : BackendEvent::Kind::ButtonUp;
    e.button = button;
    e.x = x;
    e.y = y;
    // The modifiers come from the live state at the time of injection, so a modifier key still
    // waiting in pending_ is not seen; pump first or use SetKeyHeld.
    e.shift = keys_[16];
    e.control = e.command = keys_[17];
    e.option = keys_[18];
    Inject(e);
}

// One event is reused, so each file carries the pointer position as of the last pump. An empty
// list still gives a begin and a complete.
void COffscreenBackend::InjectDrop(const std::vector<std::string> &paths) {
    BackendEvent e;
    e.kind = BackendEvent::Kind::DropBegin;
    e.x = pointer_.x;
    e.y = pointer_.y;
    Inject(e);
    for (const std::string &p : paths) {
        e.kind = BackendEvent::Kind::DropFile;
        e.path = p;
        Inject(e);
    }
    e.kind = BackendEvent::Kind::DropComplete;
    e.path.clear();
    Inject(e);
}

void COffscreenBackend::SetKeyHeld(int32_t vk, bool held) {
    if (vk >= 0 && vk < 256) keys_[vk] = held;
}

void COffscreenBackend::SetButtonHeld(int32_t button, bool held) {
    if (button >= 1 && button <= 3) buttons_[button] = held;
}

long COffscreenBackend::SaveFrame(const std::string &path) const {
    if (!PresentedFrame()) {
        // Before the first Present the picture is opaque black at desktop size. SavePng is given
        // its row length in bytes, hence the width times 4.
        std::vector<uint32_t> black(size_t(desktop_.Width()) * size_t(desktop_.Height()), 0xFF000000u);
        return SavePng(path, black.data(), desktop_.Width(), desktop_.Height(), desktop_.Width() * 4);
    }
    return SavePng(path, PresentedFrame(), PresentedWidth(), PresentedHeight(), PresentedWidth() * 4);
}

void COffscreenBackend::LoopStarted() {
    // PassStarted calls this on every pass; only the first has an effect, so keys pressed later
    // are not released.
    if (loopStarted_) return;
    loopStarted_ = true;
    // Released in the live state alone: no KeyUp is queued.
    for (int32_t vk : startKeys_) keys_[vk & 255] = false;
    startKeys_.clear();
}

bool COffscreenBackend::ScriptDone() const { return !script_ || script_->Done(); }

long COffscreenBackend::LoadScript(const std::string &path, std::string &error) {
    auto driver = std::make_unique<CScriptDriver>();
    long code = driver->Load(path, error);
    // A failed load leaves the script already running in place.
    if (code == 0) script_ = std::move(driver);
    return code;
}
