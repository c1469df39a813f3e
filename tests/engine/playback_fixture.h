// Playback on the offscreen back end: an application whose dispatch gives the render thread its turn, a
// canvas with the full-screen element, pages that log what happens to them and check that the main and
// the render side never run at once, and a script run from the heartbeat on the driven clock.
#pragma once

#include "engine/studio/CPage.h"
#include "engine/studio/CPlayer.h"
#include "engine/studio/CShow.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CImElement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Counts who is inside: a side entering while the other is inside is an overlap.
struct SideCounter {
    std::atomic<int> main{0}, render{0}, overlaps{0};
    struct Scope {
        Scope(SideCounter &c, bool renderSide) : c_(c), render_(renderSide)
        {
            (render_ ? c_.render : c_.main)++;
            if ((render_ ? c_.main : c_.render).load() != 0) c_.overlaps++;
        }
        ~Scope() { (render_ ? c_.render : c_.main)--; }
        SideCounter &c_;
        bool render_;
    };
};

struct PlaybackLog {
    std::mutex lock;
    std::vector<std::string> events;
    SideCounter sides;
    std::atomic<int> offMainRenders{0};
    // Render threads seen, and those that had ended (counted as each thread ends).
    std::atomic<int> threadsStarted{0}, threadsEnded{0};
    void Add(const std::string &e)
    {
        std::lock_guard<std::mutex> hold(lock);
        events.push_back(e);
    }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> hold(lock);
        return events;
    }
    int Count(const std::string &e)
    {
        std::lock_guard<std::mutex> hold(lock);
        int n = 0;
        for (const std::string &x : events) n += x == e;
        return n;
    }
};

// A page of one colour. "prepare N" marks it becoming the current page (or the first page shown).
class LogPage : public CPage {
public:
    LogPage(PlaybackLog &log, int number, uint32_t colour, float seconds, const char *transition = "Cut")
        : log_(log), number_(number), colour_(colour)
    {
        displayTime = seconds;
        TakeTransition(transition, 0.5f);
    }
    bool IsAnimated() override { return outAnimations > 0; }
    long Animate(CImage *, void *, C2iVector *, bool in) override
    {
        SideCounter::Scope main(log_.sides, false);
        log_.Add((in ? "in " : "out ") + std::to_string(number_));
        return 0;
    }
    int CountOutAnimations() override { return outAnimations; }
    long Prepare() override
    {
        SideCounter::Scope main(log_.sides, false);
        log_.Add("prepare " + std::to_string(number_));
        return prepareResult;
    }
    long Release() override
    {
        SideCounter::Scope main(log_.sides, false);
        log_.Add("release " + std::to_string(number_));
        return 0;
    }
    long Render(CImage *target, float, bool) override
    {
        const bool off = !CAppl::IsMainThread();
        SideCounter::Scope side(log_.sides, off);
        if (off) {
            struct ThreadMark {
                PlaybackLog *log = nullptr;
                ~ThreadMark() { if (log) log->threadsEnded++; }
            };
            thread_local ThreadMark mark;
            if (!mark.log) {
                mark.log = &log_;
                log_.threadsStarted++;
            }
            log_.offMainRenders++;
            log_.Add("render " + std::to_string(number_));
            // A wider window for an overlap to show.
            for (int i = 0; i < 200; ++i) std::this_thread::yield();
            if (renderResult) return renderResult;
        }
        target->ResetActiveArea();
        target->SetIVs(CImVector(255, uint8_t(colour_ >> 16), uint8_t(colour_ >> 8), uint8_t(colour_)));
        return 0;
    }

    int outAnimations = 0;
    long prepareResult = 0;
    long renderResult = 0;

private:
    PlaybackLog &log_;
    int number_;
    uint32_t colour_;
};

// Gives the render thread its turn after every dispatch, as the authoring program's application does.
class PlaybackApp : public CPlatform {
public:
    PlaybackApp() : CPlatform(CPlatformParms{"Playback Test", 1, 2, 3, nullptr, 0, 101, 0}) {}
    void Dispatch() override
    {
        CPlatform::Dispatch();
        YieldPlaybackMutex();
    }
};

class PlaybackFixture : public ::testing::Test {
protected:
    static constexpr uint32_t kColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF};

    void SetUp() override
    {
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        CPlatform::Queue_().clear();
        CAppl::ClearSaid();
        app = std::make_unique<PlaybackApp>();
        canvas = std::make_unique<CCanvas>(CiRect(0, 0, 480, 640));
        canvas->Show(1);
        blackout = new CCoElement("blackout", CiRect(0, 0, 480, 640));
        canvas->RootElement()->AddDescendent(blackout, 100);
        imel = new CImElement("player imel", CiRect(0, 0, 480, 640));
        imel->SetImage(new CImage(640, 480), 0, 1, 1, 1, 0);
        blackout->AddDescendent(imel, 1);
        CAppl::SubscribeToHCF(this, &PlaybackFixture::Beat);
        // Coarser clock steps keep seconds of driven time short in loop passes.
        Off().SetPollStep(1000);
    }
    void TearDown() override
    {
        EXPECT_EQ(log.sides.overlaps.load(), 0) << "the main and the render side ran at once";
        CAppl::RemoveFromHCF(this);
        show.reset();
        canvas.reset();
        app.reset();
        KelvoSysTerminate_(0);
    }
    COffscreenBackend &Off() { return *COffscreenBackend::Running(); }

    // A show of pages with the display times, in manual or timed mode.
    void MakeShow(std::vector<float> seconds)
    {
        seen.clear();
        seenAt.clear();
        lowestAdjustment = 0.0f;
        show = std::make_unique<CShow>(nullptr, "", 640, 480);
        pages.clear();
        for (size_t i = 0; i < seconds.size(); ++i) {
            auto *page = new LogPage(log, int(i), kColours[i % 5], seconds[i]);
            pages.push_back(page);
            show->pages.Append(page);
        }
    }
    // Plays the show with the handlers on "blackout", as full-screen playback does. Play's result.
    long Play(uint8_t loop, uint8_t manual, long start = 0, CImTransMgr *mgr = nullptr)
    {
        player = std::make_unique<CPlayer>(show.get(), canvas->DrawingDest(), 0, 0, loop, manual);
        blackout->SetKeyHandler(PlayerKeyHandler);
        blackout->SetButtonHandler(PlayerButtonHandler);
        blackout->SetUserData(0, reinterpret_cast<intptr_t>(player.get()));
        blackout->TakeKeys();
        CPlatform::FlushQueue();
        escTyped = false;
        startMicros = Off().PeekMicros();
        long r = player->Play(mgr, imel->Image(), imel, start);
        endMicros = Off().PeekMicros();
        return r;
    }
    uint32_t ScreenColour() const { return imel->Image()->At(320, 240) & 0xFFFFFF; }
    // The page whose colour the screen shows, -1 for none.
    static int PageOfColour(uint32_t colour)
    {
        for (int i = 0; i < 5; ++i)
            if (kColours[i] == colour) return i;
        return -1;
    }
    // The seconds since Play began at which the last page seen came on the screen.
    double SeenAt() const { return seenAt.empty() ? -1.0 : seenAt.back(); }
    double Seconds(uint64_t micros) const { return double(micros) * 1e-6; }
    // Keys typed from the script.
    void Key(int32_t vk, uint8_t ch = 0, bool control = false) { Off().InjectKey(vk, ch, false, control); }
    // Once per playback: keys left over would reach the next one.
    void Esc()
    {
        if (escTyped) return;
        escTyped = true;
        Key(27);
    }

    static long Beat(void *id, CCFEntryParms *, CCFEntryData *)
    {
        auto *self = static_cast<PlaybackFixture *>(id);
        SideCounter::Scope main(self->log.sides, false);
        ++self->beats;
        const int page = PageOfColour(self->ScreenColour());
        if (page >= 0 && (self->seen.empty() || self->seen.back() != page || self->changed)) {
            self->seen.push_back(page);
            self->seenAt.push_back(self->Seconds(self->Off().PeekMicros() - self->startMicros));
        }
        self->changed = false;
        if (self->player) self->lowestAdjustment = std::min(self->lowestAdjustment, self->player->DelayAdjustment());
        if (self->script) self->script();
        return 0;
    }

    std::unique_ptr<PlaybackApp> app;
    std::unique_ptr<CCanvas> canvas;
    CCoElement *blackout = nullptr;
    CImElement *imel = nullptr;
    PlaybackLog log;
    std::unique_ptr<CShow> show;
    std::vector<LogPage *> pages;
    std::unique_ptr<CPlayer> player;
    std::function<void()> script;
    int beats = 0;
    bool escTyped = false;
    std::vector<int> seen;
    std::vector<double> seenAt;
    // Set by a page change the colour cannot tell (a page shown again).
    bool changed = false;
    float lowestAdjustment = 0.0f;
    uint64_t startMicros = 0, endMicros = 0;
};
