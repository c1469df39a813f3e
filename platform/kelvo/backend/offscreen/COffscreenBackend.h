// The headless back end: a screen in memory, input that tests and scripts inject, and a virtual clock.
//
// The clock moves only when the program sleeps, waits or polls: a sleep jumps it forward by the time
// asked, and every reading of the clock or pump of input moves it one small step, so busy waits end.
#pragma once

#include "kelvo/backend/CBackend.h"
#include "kelvo/gfx/CImage.h"

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CScriptDriver;

class COffscreenBackend : public CBackend {
public:
    COffscreenBackend();
    ~COffscreenBackend() override;

    // The running back end when it is the offscreen one, else null.
    static COffscreenBackend *Running();

    Type GetType() const override { return Type::Offscreen; }
    CiRect Desktop() const override { return desktop_; }
    bool OpenWindow(const std::string &title) override;
    void SetTitle(const std::string &title) override { title_ = title; }
    void Present(const uint32_t *pixels, int32_t width, int32_t height, int32_t stride,
                 const CiRect &area) override;
    bool PollEvent(BackendEvent &event) override;
    void Pump() override;
    bool ButtonDown(int32_t button) const override;
    bool KeyDown(int32_t vk) const override;
    C2iVector PointerLoc() const override { return pointer_; }
    bool ShiftDown() const override { return KeyDown(16); }
    bool ControlDown() const override { return KeyDown(17); }
    bool OptionDown() const override { return KeyDown(18); }
    bool CommandDown() const override { return KeyDown(17) || KeyDown(91); }
    uint64_t NowMicros() override { return now_.fetch_add(pollStep_) + pollStep_; }
    void SleepMicros(uint64_t micros) override { now_.fetch_add(micros); }
    void WaitForInput(uint64_t maxMicros) override { now_.fetch_add(maxMicros); }
    bool ShowMessage(const std::string &, const std::string &) override { return false; }
    bool HasNativeDialogs() const override { return false; }
    void PassStarted() override { LoopStarted(); }
    void Beep() override { ++beeps_; }
    void ShowPointer(bool shown) override { pointerShown_ = shown; }
    bool IsFrontProcess() const override { return front_; }
    bool Minimized() const override { return minimized_; }
    // Counted, and said on stderr ("vorn: backend: window raised") for tests of whole programs.
    void RaiseWindow() override;
    int RaiseCount() const { return raises_; }

    // Input for the next pump: it then enters the queue and the live state, in injection order.
    void Inject(const BackendEvent &event);
    // Key down, its character (when ch is not 0) and key up.
    void InjectKey(int32_t vk, uint8_t ch, bool shift = false, bool control = false, bool option = false);
    void InjectText(const std::string &cp1252);
    void InjectMove(int32_t x, int32_t y);
    void InjectButton(int32_t x, int32_t y, int32_t button, bool down);
    void InjectDrop(const std::vector<std::string> &paths);
    // Live state set at once, with no event.
    void SetKeyHeld(int32_t vk, bool held);
    void SetButtonHeld(int32_t button, bool held);
    void SetFront(bool front) { front_ = front; }
    void SetMinimized(bool minimized) { minimized_ = minimized; }

    // The clock without a poll step; AdvanceClock moves it as a sleep would.
    uint64_t PeekMicros() const { return now_.load(); }
    void AdvanceClock(uint64_t micros) { now_.fetch_add(micros); }
    void SetPollStep(uint64_t micros) { pollStep_ = micros; }
    static constexpr uint64_t kDefaultPollStep = 100;

    // The last presented screen (width x height words, no padding); null before the first Present. A
    // test may present a frame of its own through Present.
    const uint32_t *LastFrame() const { return PresentedFrame(); }
    int32_t FrameWidth() const { return PresentedWidth(); }
    int32_t FrameHeight() const { return PresentedHeight(); }
    uint64_t PresentCount() const { return presents_; }
    // The area the last Present changed, in screen co-ordinates.
    const CiRect &LastPresentedArea() const { return lastArea_; }
    // The last frame (or a black desktop when none was presented) as a PNG file; 0 or a code.
    long SaveFrame(const std::string &path) const;

    const std::string &Title() const { return title_; }
    bool PointerShown() const { return pointerShown_; }
    int BeepCount() const { return beeps_; }

    // VORN_SCRIPT and VORN_START_KEYS take effect when the running loop makes its first pass: the keys
    // held at start are released then and the script's commands begin to be fed at pumps.
    void LoopStarted();
    bool ScriptDone() const;
    // Loads a script now (VORN_SCRIPT is read by the constructor); 0 or a code, message in `error`.
    long LoadScript(const std::string &path, std::string &error);

private:
    void Apply(const BackendEvent &event);

    CiRect desktop_;
    std::string title_;
    std::deque<BackendEvent> pending_;
    std::deque<BackendEvent> queue_;
    bool keys_[256] = {};
    bool buttons_[4] = {};
    C2iVector pointer_;
    std::atomic<uint64_t> now_{0};
    uint64_t pollStep_ = kDefaultPollStep;
    int beeps_ = 0;
    bool pointerShown_ = true, front_ = true, minimized_ = false;
    uint64_t presents_ = 0;
    CiRect lastArea_;
    int raises_ = 0;
    std::vector<int32_t> startKeys_;
    bool loopStarted_ = false;
    std::unique_ptr<CScriptDriver> script_;
};
