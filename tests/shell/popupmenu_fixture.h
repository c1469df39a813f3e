// A running host with a main canvas on the offscreen back end, for the interface kit's tests.
#pragma once

#include "kelvo/app/CPlatform.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CCoElement.h"
#include "shell/CHostKelvoApp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

// Opens the inherited mainCanvas_ to the fixture, which owns the canvas. The host only borrows the
// pointer, so it has to be cleared before the canvas goes.
class KitHost : public CHostKelvoApp {
public:
    KitHost() : CHostKelvoApp(CPlatformParms{"Kit Test", 1, 2, 3, nullptr, 0, 101, 0}) {}
    void UseCanvas(CCanvas *canvas) { mainCanvas_ = canvas; }
};

class KitFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        // The event queue and what CAppl has said are static, so leftovers from an earlier test
        // would reach this one.
        CPlatform::Queue_().clear();
        CAppl::ClearSaid();
        host = std::make_unique<KitHost>();
        canvas = std::make_unique<CCanvas>(CPlatform::KelvoDesktop());
        canvas->Show(1);
        host->UseCanvas(canvas.get());
        // The fixture keeps only a plain pointer to room and never deletes it; tests hang their
        // own elements below it.
        room = new CCoElement("room", canvas->RootElement()->Location());
        canvas->RootElement()->AddDescendent(room, 0);
    }
    void TearDown() override
    {
        // The host lets go of the canvas before it is destroyed, and both are gone before the
        // system is shut down.
        host->UseCanvas(nullptr);
        canvas.reset();
        host.reset();
        KelvoSysTerminate_(0);
    }
    COffscreenBackend &Off() { return *COffscreenBackend::Running(); }
    // One loop pass after the driven clock moved ms further.
    void Beat(int64_t ms = 0)
    {
        // Milliseconds become microseconds: Beat(50) advances the clock by 50000. Beat(0) runs a
        // pass without moving time.
        if (ms > 0) Off().AdvanceClock(uint64_t(ms) * 1000);
        CAppl::Heartbeat();
    }
    void Move(int32_t x, int32_t y)
    {
        Off().InjectMove(x, y);
        Beat();
    }
    void Press(int32_t x, int32_t y, bool down)
    {
        Off().InjectButton(x, y, 1, down);
        Beat();
    }
    // The presented screen's colour bytes at a desktop point.
    uint32_t Screen(int32_t x, int32_t y) const
    {
        auto *off = COffscreenBackend::Running();
        // Rows lie one after another, so the index is y * width + x, widened to size_t before
        // multiplying. The mask drops the top byte.
        return off->LastFrame()[size_t(y) * size_t(off->FrameWidth()) + size_t(x)] & 0xFFFFFF;
    }

    std::unique_ptr<KitHost> host;
    std::unique_ptr<CCanvas> canvas;
    CCoElement *room = nullptr;
};
