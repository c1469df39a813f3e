/*
 * Shows the program's frame in one SDL window and turns SDL's input into BackendEvents. Init must
 * come first, since it starts SDL and fixes the desktop size that the window and the renderer's
 * logical size are made from. Present opens the window if need be, copies the changed part of the
 * frame into a streaming texture and draws that. For input, Pump empties SDL's queue through
 * Translate into queue_, and PollEvent hands out its front entry. The button, key and modifier
 * queries ask SDL for its current state instead of going through the queue.
 */
#include "kelvo/backend/sdl/CSdlBackend.h"

#include "kelvo/core/CIntlSupport.h"
#include "kelvo/backend/sdl/SdlKeys.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

uint64_t SteadyMicros() {
    using namespace std::chrono;
    return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// Right Alt is not in the mask, so text typed with only that key held still gets through.
bool ModsHeld(uint16_t mods) { return (mods & (KMOD_CTRL | KMOD_LALT | KMOD_GUI)) != 0; }

}  // namespace

// The order matters: a texture belongs to its renderer and the renderer draws to the window. Each
// step is skipped for what was not created, so this also cleans up after an Init that failed
// halfway.
CSdlBackend::~CSdlBackend() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (inited_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// What CBackend::Start asks of this library: a started SDL back end, or null with the reason.
extern "C" __attribute__((visibility("default"))) CBackend *VornStartSdlBackend(std::string *why) {
    // On failure the unique_ptr destroys the object, which shuts down whatever Init had started.
    // On success release() hands ownership to the caller.
    auto sdl = std::make_unique<CSdlBackend>();
    std::string reason;
    if (!sdl->Init(reason)) {
        if (why) *why = reason;
        return nullptr;
    }
    return sdl.release();
}

CSdlBackend *CSdlBackend::Running() {
    CBackend *b = CBackend::Get();
    // The type check is what makes the static_cast valid.
    return b && b->GetType() == Type::Sdl ? static_cast<CSdlBackend *>(b) : nullptr;
}

bool CSdlBackend::Init(std::string &why) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        why = SDL_GetError();
        return false;
    }
    // Set before the later checks can fail, so that the destructor shuts the subsystems down
    // again.
    inited_ = true;
    const char *driver = SDL_GetCurrentVideoDriver();
    const char *asked = std::getenv("SDL_VIDEODRIVER");
    // A headless driver counts as having no display, unless SDL_VIDEODRIVER is set, in which case
    // it is accepted.
    if (driver && !asked && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
        why = std::string("video driver ") + driver;
        return false;
    }
    int w = 0, h = 0;
    // "1280x720" gives a window of that size. Text that does not parse, or a size of zero or less,
    // falls through to the display's own mode, which overwrites w and h.
    if (const char *s = std::getenv("VORN_DESKTOP"); s && std::sscanf(s, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
        fullscreen_ = false;
    } else {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
            why = SDL_GetError();
            return false;
        }
        w = mode.w;
        h = mode.h;
        // Only the variable's presence counts; an empty value also means windowed.
        fullscreen_ = std::getenv("VORN_WINDOWED") == nullptr;
    }
    // The height goes before the width: 1280x720 becomes CiRect(0, 0, 720, 1280).
    desktop_ = CiRect(0, 0, h, w);
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
    SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
    return true;
}

// May be called again: with a window already open it only changes the title.
bool CSdlBackend::OpenWindow(const std::string &title) {
    if (window_) {
        SetTitle(title);
        return true;
    }
    uint32_t flags = SDL_WINDOW_SHOWN | (fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desktop_.Width(),
                               desktop_.Height(), flags);
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        // A window without a renderer is not kept, so the next call starts afresh instead of
        // taking the early return above.
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    // Drawing is scaled from desktop units to the real window, and SDL converts the positions in
    // mouse events back to the same units.
    SDL_RenderSetLogicalSize(renderer_, desktop_.Width(), desktop_.Height());
    // SDL_TEXTINPUT events, which Translate turns into typed text, come only while text input is
    // on.
    SDL_StartTextInput();
    return true;
}

void CSdlBackend::SetTitle(const std::string &title) {
    if (window_) SDL_SetWindowTitle(window_, CIntlSupport::SysToUtf8(title).c_str());
}

// stride counts 32-bit words, not bytes, and may exceed width. A frame with no pixels or an
// impossible size is ignored.
void CSdlBackend::Present(const uint32_t *pixels, int32_t width, int32_t height, int32_t stride,
                          const CiRect &area) {
    if (!pixels || width <= 0 || height <= 0 || stride < width) return;
    if (!window_ && !OpenWindow("")) return;
    CiRect part = KeepFrame(pixels, width, height, stride, area);
    if (!texture_ || texW_ != width || texH_ != height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!texture_) return;
        texW_ = width;
        texH_ = height;
        // A new texture has no defined content, so the whole frame is uploaded whatever part had
        // changed.
        part = CiRect(0, 0, height, width);
    }
    if (!part.IsEmpty()) {
        SDL_Rect r{part.left, part.top, part.Width(), part.Height()};
        // The source offset is in words and the pitch in bytes: with stride 800, a part at left
        // 10, top 2 starts at word 1610 and has a pitch of 3200.
        SDL_UpdateTexture(texture_, &r, pixels + size_t(part.top) * size_t(stride) + size_t(part.left), stride * 4);
    }
    // SDL does not keep the back buffer after a present, so the full texture is drawn each time,
    // even when no part was uploaded.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

// Draws the texture again because the back buffer cannot be relied on after a present. The size is
// the renderer's output in real pixels, which can differ from the desktop size. width and height
// are set only on success, but pixels may already be overwritten when the read fails.
bool CSdlBackend::ReadBack(std::vector<uint32_t> &pixels, int32_t &width, int32_t &height) {
    if (!renderer_ || !texture_) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    pixels.assign(size_t(w) * size_t(h), 0);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0) return false;
    width = w;
    height = h;
    return true;
}

bool CSdlBackend::ShowMessage(const std::string &title, const std::string &utf8Text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), utf8Text.c_str(), window_) == 0;
}

void CSdlBackend::RaiseWindow() {
    if (!window_) return;
    SDL_RestoreWindow(window_);
    // The full-screen desktop flag includes the SDL_WINDOW_FULLSCREEN bit, so this test covers
    // that mode too.
    if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) SDL_MaximizeWindow(window_);
    SDL_RaiseWindow(window_);
    // Cleared at once, so Minimized() is right before the restore event has been pumped.
    minimized_ = false;
}

void CSdlBackend::Pump() {
    SDL_PumpEvents();
    // Order is kept, but one SDL event may add several entries to queue_ or none.
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Translate(e);
}

bool CSdlBackend::PollEvent(BackendEvent &event) {
    Pump();
    if (queue_.empty()) return false;
    event = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

void CSdlBackend::Translate(const SDL_Event &e) {
    BackendEvent b;
    auto mods = [&b](uint16_t m) {
        b.shift = (m & KMOD_SHIFT) != 0;
        b.control = (m & KMOD_CTRL) != 0;
        b.option = (m & KMOD_ALT) != 0;
        // Ctrl sets both control and command; the GUI key sets command alone.
        b.command = (m & (KMOD_CTRL | KMOD_GUI)) != 0;
    };
    switch (e.type) {
    case SDL_QUIT:
        b.kind = BackendEvent::Kind::Quit;
        queue_.push_back(b);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: b.kind = BackendEvent::Kind::Quit; queue_.push_back(b); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: front_ = true; b.kind = BackendEvent::Kind::FocusGained; queue_.push_back(b); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: front_ = false; b.kind = BackendEvent::Kind::FocusLost; queue_.push_back(b); break;
        // Minimizing and restoring only change the flag; no event is queued.
        case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: minimized_ = false; break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        b.kind = e.type == SDL_KEYDOWN ? BackendEvent::Kind::KeyDown : BackendEvent::Kind::KeyUp;
        b.vk = SdlKeyToVk(e.key.keysym.sym);
        // A key without a virtual-key code gives no key event, but its text can still arrive
        // through SDL_TEXTINPUT.
        if (b.vk == 0) break;
        mods(e.key.keysym.mod);
        b.ch = SdlKeyChar(e.key.keysym.sym, b.shift);
        queue_.push_back(b);
        if (e.type != SDL_KEYDOWN) break;
        // SDL types no text for these keys, nor while a command modifier is held; Windows gives a character.
        uint8_t typed = SdlControlChar(e.key.keysym.sym);
        // Enter gives a KeyDown with vk 13 and then a Text with 13. Ctrl+C gives a KeyDown with vk
        // 67 and then a Text with 'c'.
        if (typed == 0 && ModsHeld(e.key.keysym.mod)) typed = SdlKeyChar(e.key.keysym.sym, b.shift);
        if (typed != 0) {
            b.kind = BackendEvent::Kind::Text;
            b.ch = typed;
            queue_.push_back(b);
        }
        break;
    }
    case SDL_TEXTINPUT: {
        uint16_t m = SDL_GetModState();
        // The key-down case has already made the Text event for such keys; passing this one on
        // could type the character twice.
        if (ModsHeld(m)) break;
        mods(m);
        b.kind = BackendEvent::Kind::Text;
        // Each byte of the converted text becomes an event of its own.
        for (char c : CIntlSupport::Utf8ToSys(e.text.text)) {
            b.ch = uint8_t(c);
            queue_.push_back(b);
        }
        break;
    }
    case SDL_MOUSEMOTION:
        b.kind = BackendEvent::Kind::PointerMove;
        b.x = e.motion.x + desktop_.left;
        b.y = e.motion.y + desktop_.top;
        mods(SDL_GetModState());
        queue_.push_back(b);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL numbers left, middle and right 1 to 3; further buttons are dropped.
        if (e.button.button < 1 || e.button.button > 3) break;
        b.kind = e.type == SDL_MOUSEBUTTONDOWN ? BackendEvent::Kind::ButtonDown : BackendEvent::Kind::ButtonUp;
        b.button = e.button.button;
        b.x = e.button.x + desktop_.left;
        b.y = e.button.y + desktop_.top;
        mods(SDL_GetModState());
        queue_.push_back(b);
        break;
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE:
        b.kind = e.type == SDL_DROPBEGIN ? BackendEvent::Kind::DropBegin : BackendEvent::Kind::DropComplete;
        queue_.push_back(b);
        break;
    case SDL_DROPFILE:
        b.kind = BackendEvent::Kind::DropFile;
        if (e.drop.file) {
            b.path = e.drop.file;
            // SDL leaves the file name to the receiver to free, so it is copied into path first.
            SDL_free(e.drop.file);
        }
        queue_.push_back(b);
        break;
    default: break;
    }
}

bool CSdlBackend::ButtonDown(int32_t button) const {
    // The range check comes first because SDL_BUTTON shifts by button - 1.
    return button >= 1 && button <= 3 && (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(button)) != 0;
}

// The state is indexed by scancode, and several keys can share one vk, as left and right Shift
// share 16, so the scan goes on until a held key matches.
bool CSdlBackend::KeyDown(int32_t vk) const {
    int count = 0;
    const uint8_t *state = SDL_GetKeyboardState(&count);
    for (int sc = 0; sc < count; ++sc)
        if (state[sc] && SdlKeyToVk(SDL_GetKeyFromScancode(SDL_Scancode(sc))) == vk) return true;
    return false;
}

C2iVector CSdlBackend::PointerLoc() const {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return {x + desktop_.left, y + desktop_.top};
}

bool CSdlBackend::ShiftDown() const { return (SDL_GetModState() & KMOD_SHIFT) != 0; }
bool CSdlBackend::ControlDown() const { return (SDL_GetModState() & KMOD_CTRL) != 0; }
bool CSdlBackend::OptionDown() const { return (SDL_GetModState() & KMOD_ALT) != 0; }
bool CSdlBackend::CommandDown() const { return (SDL_GetModState() & (KMOD_CTRL | KMOD_GUI)) != 0; }

uint64_t CSdlBackend::NowMicros() {
    // The base is taken on the first call, so time starts near 0 there.
    static const uint64_t base = SteadyMicros();
    return SteadyMicros() - base;
}

void CSdlBackend::SleepMicros(uint64_t micros) { std::this_thread::sleep_for(std::chrono::microseconds(micros)); }

void CSdlBackend::WaitForInput(uint64_t maxMicros) {
    // Events already in queue_ are unknown to SDL, which would wait in spite of them.
    if (!queue_.empty() || maxMicros == 0) return;
    // SDL waits in whole milliseconds; a shorter wait is a plain sleep.
    if (maxMicros < 1000) {
        SleepMicros(maxMicros);
        return;
    }
    // The null event leaves the input in SDL's queue for Pump. Micros round down, 2500 to 2 ms,
    // and the cap keeps the value within an int.
    SDL_WaitEventTimeout(nullptr, int(std::min<uint64_t>(maxMicros / 1000, 1u << 30)));
}

bool CSdlBackend::HasNativeDialogs() const {
    // The system's dialogs open on the same display SDL uses; SDL's headless drivers have none.
    const char *driver = SDL_GetCurrentVideoDriver();
    // driver is null when no video driver is running.
    return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

void CSdlBackend::ShowPointer(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }
