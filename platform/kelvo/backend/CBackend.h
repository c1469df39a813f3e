// The one interface behind which a real window (SDL2) or a memory canvas for tests (offscreen) stands.
//
// The framework composes every shown canvas into one screen picture the size of the desktop and hands it
// to Present; input comes back as BackendEvents and as live state (buttons, keys, pointer). Time is one
// monotonic 64-bit microsecond clock: the SDL back end reads the real clock, the offscreen back end
// a clock that tests and scripts drive, which moves only when the program sleeps, waits or polls.
#pragma once

#include "kelvo/backend/BackendEvent.h"
#include "kelvo/core/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CImage;

class CBackend {
public:
    enum class Type { Offscreen, Sdl };

    CBackend();
    virtual ~CBackend();

    // Chooses and starts the back end: offscreen when VORN_BACKEND=offscreen (and always in tests),
    // SDL otherwise. Returns the running one; Get() is null before Start and after Stop.
    static CBackend *Start();
    static CBackend *Start(Type type);
    static void Stop();
    static CBackend *Get();

    virtual Type GetType() const = 0;

    // The desktop rectangle the window covers; canvases are placed in it.
    virtual CiRect Desktop() const = 0;
    virtual bool OpenWindow(const std::string &title) = 0;
    virtual void SetTitle(const std::string &title) = 0;
    // Shows the screen picture (0xAARRGGBB words, stride in pixels); only `area` changed since the last call.
    virtual void Present(const uint32_t *pixels, int32_t width, int32_t height, int32_t stride,
                         const CiRect &area) = 0;
    // The screen picture the back end keeps and shows: the framework composes straight into it, and a
    // Present of its own pixels copies nothing.
    CImage *KeptFrame() { return frame_.get(); }

    // The next queued event, false when none. Pumps the system's queue first.
    virtual bool PollEvent(BackendEvent &event) = 0;
    // Pumps the system's queue into the live state without taking events out of the queue.
    virtual void Pump() = 0;

    virtual bool ButtonDown(int32_t button) const = 0;   // 1 left, 3 right
    virtual bool KeyDown(int32_t vk) const = 0;          // Windows virtual-key code, held now
    virtual C2iVector PointerLoc() const = 0;
    virtual bool ShiftDown() const = 0;
    virtual bool ControlDown() const = 0;
    virtual bool OptionDown() const = 0;
    virtual bool CommandDown() const = 0;

    virtual uint64_t NowMicros() = 0;
    virtual void SleepMicros(uint64_t micros) = 0;
    // Returns once input is waiting or at most `maxMicros` later. The SDL back end sleeps on the system's
    // queue; offscreen the driven clock moves exactly as SleepMicros(maxMicros) moves it.
    virtual void WaitForInput(uint64_t maxMicros) = 0;

    // A box with the text and an OK button over the window (UTF-8); false when none can be shown.
    virtual bool ShowMessage(const std::string &title, const std::string &utf8Text) = 0;
    // The system's own dialogs (the file chooser, the print dialog) can be shown over the window.
    virtual bool HasNativeDialogs() const = 0;
    // Called by the application's loop at the start of every pass.
    virtual void PassStarted() {}

    virtual void Beep() = 0;
    virtual void ShowPointer(bool shown) = 0;
    virtual bool IsFrontProcess() const = 0;
    virtual bool Minimized() const = 0;
    // Shows the window maximized and in front (a second start hands its files over to this one).
    virtual void RaiseWindow() {}

    // The screen picture as last presented (width x height words, no padding, pixel (0, 0) at the
    // desktop's top-left corner); null before the first Present.
    const uint32_t *PresentedFrame() const;
    int32_t PresentedWidth() const;
    int32_t PresentedHeight() const;

protected:
    // Takes the changed area of a Present into the kept frame (nothing to copy when the pixels are the
    // kept frame's own); a new size takes the whole picture. The part changed, in the picture's
    // co-ordinates.
    CiRect KeepFrame(const uint32_t *pixels, int32_t width, int32_t height, int32_t stride, const CiRect &area);

private:
    std::unique_ptr<CImage> frame_;
    bool framePresented_ = false;
};
