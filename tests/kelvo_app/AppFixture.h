// A fresh offscreen back end for each test, and an application that records its hooks.
#pragma once

#include "kelvo/app/CPlatform.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Gives each test a newly started offscreen back end and clears the event queue and the list of
// said messages, which are static and could otherwise carry over from the test before. SetUp
// terminates first, so that Start does not meet a system left running. A test injects events
// through Off(), which needs a running back end, and watches their effect through RecordingApp's
// log and counters.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        CPlatform::Queue_().clear();
        CAppl::ClearSaid();
    }
    void TearDown() override { KelvoSysTerminate_(0); }
    COffscreenBackend &Off() { return *COffscreenBackend::Running(); }
};

// Records each hook; a test puts behaviour into the std::function members.
class RecordingApp : public CPlatform {
public:
    RecordingApp() : CPlatform(CPlatformParms{"Test App", 1, 2, 3, nullptr, 0, 101, 0}) {}

    std::vector<std::string> log;
    int passes = 0;
    std::function<void()> onCreate, onExtras, onBegin, onProcess;
    std::function<long(CKeyEvent &)> onKey;
    std::function<long(CWindowsMessage &)> onMessage;
    int stopCalls = 0;

    void CreateEnvironments() override { log.push_back("CreateEnvironments"); if (onCreate) onCreate(); }
    void StartingExtras() override { log.push_back("StartingExtras"); if (onExtras) onExtras(); }
    void RunBegin() override { log.push_back("RunBegin"); if (onBegin) onBegin(); }
    void RunEnd() override { log.push_back("RunEnd"); }
    void Stop() override { ++stopCalls; CAppl::Stop(); }
    void Process() override {
        // Counted before the hook runs, so onProcess sees 1 in the first pass.
        ++passes;
        if (onProcess) onProcess();
    }
    long DispatchKeyDown(CKeyEvent &key) override { return onKey ? onKey(key) : CPlatform::DispatchKeyDown(key); }
    // Without onMessage the result is 0 and CPlatform is not asked, unlike for keys.
    long DispatchWindowsMessage(CWindowsMessage &m) override { return onMessage ? onMessage(m) : 0; }
};
