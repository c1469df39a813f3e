// Plays a show full screen: shows a page, waits its time or a click, changes to the next page through a
// transition, under keyboard and pointer control, while a render thread draws the next page ahead.
//
// The main thread and the render thread never run together: they pass one turn back and forth
// (CTurnBaton), and everything they share lives inside it. The main thread gives the render thread a turn
// in every wait of the engine and, through YieldPlaybackMutex, after every dispatch of the run loop; the
// render thread renders at most one page per turn. Nothing on the render thread ever talks to the user: a
// page that fails there leaves its code in the shared error code and stops the playback, and the caller
// of Play reports it.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/core/KelvoEvents.h"
#include "os/CTurnBaton.h"
#include "vorn/plugin/CBaseTransition.h"

#include <cstdint>
#include <functional>
#include <memory>

class CElement;
class CImage;
class CImTransMgr;
class CPage;
class CScreenOutput;
class CShow;

// What playback asks of the program around it: the playback shortcuts panel, whether it exists, showing
// and hiding it. Left null, there is no panel.
struct CPlayerServices {
    bool (*shortcutsPanelExists)() = nullptr;
    void (*showShortcutsPanel)() = nullptr;
    void (*hideShortcutsPanel)() = nullptr;
};
void SetPlayerServices(const CPlayerServices &services);

// What the main thread and the render thread share; reached only through the baton's Held().
struct SPlaybackShared {
    long slotPage[2] = {-1, -1};
    CImage *slotPicture[2] = {nullptr, nullptr};
    long nextToRender = 0;
    uint8_t stop = 0;
    long errorCode = 0;
    long errorPage = -1;   // the page whose failure set errorCode, -1 none
    uint8_t threadStop = 0;
};
using CPlaybackBaton = CTurnBaton<SPlaybackShared>;

class CPlayer : public CBaseObject {
public:
    CPlayer(CShow *show, void *drawingDest, int32_t x, int32_t y, uint8_t loop, uint8_t clickToAdvance);
    ~CPlayer() override;
    CPlayer(const CPlayer &) = delete;
    CPlayer &operator=(const CPlayer &) = delete;

    // Plays from the start page until the end, a stop or an error. 0, the first page's Prepare error, or 9
    // when the pictures cannot be made; the playback's own outcome is ErrorCode(). Main thread.
    long Play(CImTransMgr *mgr, CImage *screen, CElement *output, long startPage);
    // 0, 24 after Esc or q, or the code of a page that failed (on either thread).
    long ErrorCode() const { return errorCode_; }
    // The index of the page whose failure ended the playback or its start, -1 none; its problem note
    // says what to tell the user.
    long ErrorPage() const { return errorPage_; }

    bool HandleKey(const CKeyEvent &key);
    void AdvanceRequest() { advance_ = 1; }

    // The steps of one transition from t = 0 to t = 1, each followed by show(): t is taken from the clock
    // and may pass 1 only on the step that ends the time; a duration that is not above 0 (or not a
    // number) gives SetTime(0) and SetTime(1) alone.
    static void StepTransition(CBaseTransition &transition, float duration, const std::function<void()> &show);
    // Brings a transition's update list to the window at dest: copies from the screen, A or B and solid
    // fills, each clipped to its picture and to the screen placed at position; an unknown kind ends it.
    static void BlitTransitionUpdates(void *dest, C2iVector position, const CImage &screen, const CImage &from,
                                      const CImage &to, const CTransUpdateTable &updates);
    // A transition's output between from and to: the screen itself where the page is shown at position on
    // dest, when the transition may draw there (drawsInPlace) and no modal dialog is up, so that a frame is
    // written once; the screen picture (the page) otherwise. The transition is then made with the output's
    // Picture(), From() and To().
    static void AimOutput(CScreenOutput &output, CImage &screen, CImage &from, CImage &to, void *dest,
                          C2iVector position, bool drawsInPlace);
    // One step's drawing: the update list brought to the window, then the output checked for the next step.
    static void ShowStep(CScreenOutput &output, void *dest, C2iVector position, const CTransUpdateTable &updates);

    // What tests and the key table read.
    uint8_t ClickToAdvance() const { return clickToAdvance_; }
    uint8_t Paused() const { return pause_; }
    float DelayAdjustment() const { return delayAdjustment_; }
    // Transition frames drawn straight on the screen, and all of them, since Play began.
    long FramesOnScreen() const { return framesOnScreen_; }
    long FramesDrawn() const { return framesDrawn_; }

private:
    long Start(CImTransMgr *mgr, CImage *screen, long startPage, bool &done);
    void MainLoop(CImTransMgr *mgr, CImage *screen);
    long AtEndOfShow(CImTransMgr *mgr, CImage *screen, bool &leave);
    void BeginPage(CPage *page, CImage *screen);
    long AdvancePage(CImTransMgr *mgr, CImage *screen, float displayTime, CPage *current, bool wait);
    long TakeRenderedPage();
    void WaitForPage(float displayTime);
    void WaitPageDelay(float displayTime);
    void ClickWait();
    void WaitButtonUp();
    // Loop passes, the render thread getting a turn before each, until done holds or the time comes.
    void PassUntil(const std::function<bool()> &done, uint64_t untilMicros);
    void AnimatePageText(CImage *screen, CPage *page, bool in);
    // Frees both slots and renders the page at the page index into B, for a jump.
    void JumpTo(long index);
    long RunTransition(CImTransMgr *mgr, CImage *screen);
    void PlainChange(CImage *screen);
    void BlitScreen(CImage *screen);
    void EndPlayback();
    void RenderAheadThread();
    void Yield();
    bool Stopped();
    void SetStopped(long code, long page = -1);
    long IndexOf(const CPage *page) const;

    void *drawingDest_;
    C2iVector position_;
    CShow *show_;
    uint8_t loop_;
    uint8_t clickToAdvance_;
    uint8_t advance_ = 0;
    uint8_t back_ = 0;
    uint8_t pause_ = 0;
    uint8_t first_ = 0;
    uint8_t last_ = 0;
    uint8_t restart_ = 0;
    float delayAdjustment_ = 0.0f;
    long pageIndex_ = 0;
    CPage *current_ = nullptr;
    // The display time of the page a timed wait is for; Up never asks for less than none of it.
    float waitingFor_ = 0.0f;
    std::unique_ptr<CImage> bufferA_;
    std::unique_ptr<CImage> bufferB_;

    // The transition that leaves the current page.
    char transitionName_[64] = {};
    float transitionSpeed_ = 0.5f;
    uint8_t atEnd_ = 0;
    CElement *output_ = nullptr;
    long errorCode_ = 0;
    long errorPage_ = -1;
    long framesOnScreen_ = 0, framesDrawn_ = 0;
    std::unique_ptr<CScreenOutput> transitionOutput_;
    std::unique_ptr<CPlaybackBaton> baton_;
};

// The player's handlers on the full-screen element; the element's user data 0 is the player.
long PlayerButtonHandler(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
long PlayerKeyHandler(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &event);

// Gives the render thread one turn; nothing while no playback runs or off the main thread. The run
// loop's Dispatch calls it after every dispatch.
void YieldPlaybackMutex();
