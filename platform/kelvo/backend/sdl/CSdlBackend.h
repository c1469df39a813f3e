// The real back end: one SDL2 window showing the presented screen, SDL input and the monotonic clock.
//
// It is a library of its own (libkelvo_sdl.so), which CBackend::Start loads when a window is wanted, so a
// program on the offscreen back end never loads SDL.
#pragma once

#include "kelvo/backend/CBackend.h"

#include <deque>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

class CSdlBackend : public CBackend {
public:
    CSdlBackend() = default;
    ~CSdlBackend() override;

    // Starts SDL's video; false with the reason when no display can be had.
    bool Init(std::string &why);
    // The running back end when it is the SDL one, else null.
    static CSdlBackend *Running();

    Type GetType() const override { return Type::Sdl; }
    CiRect Desktop() const override { return desktop_; }
    bool OpenWindow(const std::string &title) override;
    void SetTitle(const std::string &title) override;
    void Present(const uint32_t *pixels, int32_t width, int32_t height, int32_t stride,
                 const CiRect &area) override;
    bool PollEvent(BackendEvent &event) override;
    void Pump() override;
    bool ButtonDown(int32_t button) const override;
    bool KeyDown(int32_t vk) const override;
    C2iVector PointerLoc() const override;
    bool ShiftDown() const override;
    bool ControlDown() const override;
    bool OptionDown() const override;
    bool CommandDown() const override;
    uint64_t NowMicros() override;
    void SleepMicros(uint64_t micros) override;
    void WaitForInput(uint64_t maxMicros) override;
    bool ShowMessage(const std::string &title, const std::string &utf8Text) override;
    bool HasNativeDialogs() const override;
    void Beep() override {}
    void ShowPointer(bool shown) override;
    bool IsFrontProcess() const override { return front_; }
    bool Minimized() const override { return minimized_; }
    void RaiseWindow() override;

    SDL_Window *Window() const { return window_; }
    // The window's current picture as the renderer holds it (width x height words); false when none.
    bool ReadBack(std::vector<uint32_t> &pixels, int32_t &width, int32_t &height);

private:
    void Translate(const SDL_Event &e);

    CiRect desktop_;
    bool fullscreen_ = false;
    SDL_Window *window_ = nullptr;
    SDL_Renderer *renderer_ = nullptr;
    SDL_Texture *texture_ = nullptr;
    int32_t texW_ = 0, texH_ = 0;
    std::deque<BackendEvent> queue_;
    bool front_ = true, minimized_ = false;
    bool inited_ = false;
};
