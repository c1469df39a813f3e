// The run loop: hook order, deferred calls, nested runs, heartbeats and subscriptions.
#include "AppFixture.h"

#include "kelvo/app/CPointerGuards.h"

#include <algorithm>
#include <thread>

namespace {

// Drives the application loop on the offscreen back end and checks what ran, in which order and in
// which pass. Deferred calls are plain functions that cannot capture a test's locals, so they
// reach the application through g_app, which the fixture sets and clears, and take their number
// from word 3 of the parameter block. Note stamps log entries with the pass count, which lets a
// test tell a call made before a pass's Process from one made after it.
RecordingApp *g_app = nullptr;
CCFEntryParms g_parms;

// The count rises as Process starts, so "@0" means that no Process has run yet and "@1" that the
// call came after the first and before the second.
void Note(const std::string &what) { g_app->log.push_back(what + "@" + std::to_string(g_app->passes)); }

long NoteDeferred(CCFEntryParms *p) {
    Note("deferred" + std::to_string(p->Word(3)));
    return 0;
}

long PostsAnother(CCFEntryParms *) {
    Note("first");
    // Static storage keeps the block alive after this function returns, since the posted call runs
    // later.
    static CCFEntryParms second;
    second.Word(3) = 2;
    CAppl::PostToASQ(NoteDeferred, &second);
    return 0;
}

long StopNestedCall(CCFEntryParms *) {
    Note("stopnested");
    CAppl::StopNested();
    return 0;
}

long StopAppCall(CCFEntryParms *) {
    g_app->Stop();
    return 0;
}

// Opens a modal run whose inner deferred call opens a second one; each is ended by a deferred StopNested.
long OuterModal(CCFEntryParms *p) {
    Note("modal" + std::to_string(p->Word(3)) + " in, modality " + std::to_string(CAppl::Modality()));
    static CCFEntryParms inner;
    // The next call has to be posted before RunModal, which does not return until the nested run
    // ends. Level 1 posts this same function as level 2; level 2 posts the call that ends its own
    // run.
    if (p->Word(3) == 1) {
        inner.Word(3) = 2;
        CAppl::PostToASQ(OuterModal, &inner);
    } else {
        CAppl::PostToASQ(StopNestedCall, &inner);
    }
    CAppl::RunModal(1, 1);
    Note("modal" + std::to_string(p->Word(3)) + " out");
    // Back from its run, level 2 posts the stop for the run level 1 is still in, and level 1 then
    // stops the whole application.
    if (p->Word(3) == 1) CAppl::PostToASQ(StopAppCall, &inner);
    else CAppl::PostToASQ(StopNestedCall, &inner);
    return 0;
}

long CountHcf(void *id, CCFEntryParms *, CCFEntryData *) {
    ++*static_cast<int *>(id);
    return 0;
}

// Unsubscribes from inside its own callback, so the list of subscriptions changes while a pass is
// using it.
long RemovesItself(void *id, CCFEntryParms *, CCFEntryData *) {
    ++*static_cast<int *>(id);
    CAppl::RemoveFromHCF(id);
    return 0;
}

}  // namespace

class AppLoopTest : public AppFixture {
protected:
    // The back end must be running before the application is built on it; TearDown goes the other
    // way and destroys the application before terminating.
    void SetUp() override {
        AppFixture::SetUp();
        app = std::make_unique<RecordingApp>();
        g_app = app.get();
    }
    void TearDown() override {
        g_app = nullptr;
        app.reset();
        AppFixture::TearDown();
    }
    std::unique_ptr<RecordingApp> app;
};

// A stop inside a hook lets that hook finish and skips the later ones, yet RunEnd still runs.
// Stopping in StartingExtras, for example, leaves out RunBegin and gives 0 passes.
TEST_F(AppLoopTest, HooksRunInOrderAndRunEndFollowsAnyStop) {
    struct Case {
        const char *stopIn;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"loop", {"CreateEnvironments", "StartingExtras", "RunBegin", "RunEnd"}},
        {"RunBegin", {"CreateEnvironments", "StartingExtras", "RunBegin", "RunEnd"}},
        {"StartingExtras", {"CreateEnvironments", "StartingExtras", "RunEnd"}},
        {"CreateEnvironments", {"CreateEnvironments", "RunEnd"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stopIn);
        RecordingApp a;
        std::string where = c.stopIn;
        a.onCreate = [&] { if (where == "CreateEnvironments") a.Stop(); };
        a.onExtras = [&] { if (where == "StartingExtras") a.Stop(); };
        a.onBegin = [&] {
            // Tests the running state in the RunBegin case alone; for the other cases the second
            // half makes it true.
            EXPECT_TRUE(CAppl::IsRunning() || where != "RunBegin");
            if (where == "RunBegin") a.Stop();
        };
        a.onProcess = [&] { if (a.passes == 3) a.Stop(); };
        a.Run();
        EXPECT_EQ(a.log, c.expected);
        EXPECT_EQ(a.passes, where == "loop" ? 3 : 0);
        EXPECT_FALSE(CAppl::IsRunning());
    }
}

TEST_F(AppLoopTest, DeferredCallRunsAfterTheHandlerAndOnePostedDuringDeferredWaitsAPass) {
    app->onKey = [&](CKeyEvent &key) {
        // The injected key arrives as a key down and a character; taking just the first posts the
        // call once.
        if (key.message != kMsgKeyDown) return 0L;
        g_parms.Word(3) = 1;
        CAppl::PostToASQ(PostsAnother, &g_parms);
        Note("handler done");
        return 0L;
    };
    // Six passes leave room after the second deferred call, so a call that ran twice or late would
    // show in the log.
    app->onProcess = [&] { if (app->passes == 6) app->Stop(); };
    Off().InjectKey('K', 'k');
    app->Run();
    // The key arrives in pass 1's dispatch; its deferred call runs at the start of pass 2, before that
    // pass's Process, and the call it posts at the start of pass 3.
    std::vector<std::string> expected = {"CreateEnvironments", "StartingExtras", "RunBegin", "handler done@0",
                                         "first@1", "deferred2@2", "RunEnd"};
    EXPECT_EQ(app->log, expected);
}

TEST_F(AppLoopTest, ModalRunsNestAndDeferredStopNestedEndsTheInnermost) {
    static CCFEntryParms outer;
    outer.Word(3) = 1;
    app->onBegin = [&] { CAppl::PostToASQ(OuterModal, &outer); };
    app->Run();
    std::vector<std::string> names;
    // Cuts off "@" and the pass number: the order of the entries matters here, not the pass in
    // which they fall.
    for (const std::string &s : app->log) names.push_back(s.substr(0, s.find('@')));
    std::vector<std::string> expected = {"CreateEnvironments", "StartingExtras", "RunBegin",
                                         "modal1 in, modality 0", "modal2 in, modality 1", "stopnested",
                                         "modal2 out", "stopnested", "modal1 out", "RunEnd"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(CAppl::Modality(), 0);
}

TEST_F(AppLoopTest, StopNestedWithoutANestedRunIsHarmlessAndStopEndsNestedRuns) {
    CAppl::StopNested();
    EXPECT_TRUE(CAppl::IsRunning());
    app->onProcess = [&] {
        if (app->passes == 2) app->Stop();
    };
    CAppl::RunModal(1, 1);   // returns because Stop ends every nested run
    EXPECT_EQ(app->passes, 2);
    EXPECT_FALSE(CAppl::IsRunning());
}

TEST_F(AppLoopTest, HeartbeatIsExactlyOnePassAndRunsSubscriptions) {
    int a = 0, b = 0;
    ASSERT_EQ(CAppl::SubscribeToHCF(&a, CountHcf), 0);
    ASSERT_EQ(CAppl::SubscribeToHCF(&b, RemovesItself), 0);
    // The counter's address is the subscription's id, and an id already subscribed is refused, so
    // a is counted once a pass.
    EXPECT_NE(CAppl::SubscribeToHCF(&a, CountHcf), 0);
    CAppl::Heartbeat(1, 1, 0);
    EXPECT_EQ(app->passes, 1);
    CAppl::Heartbeat(1, 1, 0);
    EXPECT_EQ(app->passes, 2);
    EXPECT_EQ(a, 2);
    // Two passes ran, but b left the list during the first.
    EXPECT_EQ(b, 1);
    EXPECT_EQ(CAppl::RemoveFromHCF(&a), 0);
    EXPECT_NE(CAppl::RemoveFromHCF(&a), 0);
}

TEST_F(AppLoopTest, PassUntilWaitsAfterIdlePassesOnlyAndNeverPastItsTime) {
    Off().SetPollStep(0);   // only waits move the clock
    const uint64_t kIdle = CAppl::kIdleMicros;
    uint64_t start = Off().PeekMicros();
    // (A loop that never waited would end on the pass count instead.)
    EXPECT_FALSE(CAppl::PassUntil([&] { return app->passes > 100; }, start + 5 * kIdle + 700));
    EXPECT_EQ(app->passes, 7);   // five full waits, the sixth cut to the time
    EXPECT_EQ(Off().PeekMicros(), start + 5 * kIdle + 700);

    // A pass that dispatched something is followed by the next at once; Heartbeat never waits.
    struct { bool key; uint64_t waited; } cases[] = {{true, 0}, {false, kIdle}};
    for (const auto &c : cases) {
        app->passes = 0;
        if (c.key) Off().InjectKey('A', 'a');
        start = Off().PeekMicros();
        EXPECT_TRUE(CAppl::PassUntil([&] { return app->passes == 2; }));
        EXPECT_EQ(Off().PeekMicros() - start, c.waited) << c.key;
    }
    start = Off().PeekMicros();
    CAppl::Heartbeat();
    EXPECT_EQ(Off().PeekMicros(), start);
}

TEST_F(AppLoopTest, EachSeamIsSaidOnceWhoeverAsksAndFromAnyThread) {
    std::thread other([] {
        for (int i = 0; i < 3; ++i) CAppl::SaySeamOnce("thread seam");
        CAppl::SaySeamOnce("shared seam");
    });
    // Joining first settles the order: "shared seam" has been said by the other thread before this
    // one asks, so the answer below must be false.
    other.join();
    EXPECT_TRUE(CAppl::SaySeamOnce("main seam"));
    EXPECT_FALSE(CAppl::SaySeamOnce("main seam"));
    EXPECT_FALSE(CAppl::SaySeamOnce("shared seam"));
    CAppl::Heartbeat();   // shows what the other thread said
    for (const char *name : {"thread seam", "shared seam", "main seam"}) {
        const auto &said = CAppl::Said();
        EXPECT_EQ(std::count(said.begin(), said.end(), std::make_pair(std::string("seam"), std::string(name))), 1)
            << name;
    }
}

TEST_F(AppLoopTest, WindowCloseCallsTheApplicationsStop) {
    BackendEvent quit;
    quit.kind = BackendEvent::Kind::Quit;
    Off().Inject(quit);
    // A way out if the quit event were ignored. Stop would then also be called once, so it is the
    // pass count of 1 that shows the event did it.
    app->onProcess = [&] { if (app->passes > 50) app->Stop(); };
    app->Run();
    EXPECT_EQ(app->stopCalls, 1);
    EXPECT_EQ(app->passes, 1);
}

TEST_F(AppLoopTest, ModalityAndPointerGuardsRestoreWhatTheyFound) {
    CAppl::HidePointer();
    {
        CModality modal;
        EXPECT_NE(CAppl::Modality(), 0);
        // The modal scope shows a pointer that was hidden, and its end hides it again.
        EXPECT_FALSE(CAppl::PointerHidden());
    }
    EXPECT_EQ(CAppl::Modality(), 0);
    EXPECT_TRUE(CAppl::PointerHidden());
    {
        CPointerHider hider;   // already hidden: stays hidden afterwards
    }
    EXPECT_TRUE(CAppl::PointerHidden());
    // Starts the second half from a visible pointer, so the hider's end must now show it again.
    CAppl::ShowPointer();
    {
        CPointerHider hider;
        EXPECT_TRUE(CAppl::PointerHidden());
        EXPECT_FALSE(Off().PointerShown());
        CPointerBusy busy;
        EXPECT_TRUE(CAppl::PointerBusy());
    }
    EXPECT_FALSE(CAppl::PointerHidden());
    EXPECT_FALSE(CAppl::PointerBusy());
}
