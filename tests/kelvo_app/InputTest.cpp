// Input queries pump, events reach the hooks in Windows terms, and the driven clock moves only when polled.
#include "AppFixture.h"

#include "kelvo/app/CTimer.h"

#include <thread>

// Injects input into the offscreen back end and checks both ways a program can learn of it: static
// CPlatform queries, which bring in events themselves, and the application's hooks, which run when
// a pass dispatches. RecordingApp's hooks collect what arrives, and Heartbeat(1, 1, 0) supplies
// one pass at a time. Later tests cover the simulated clock and the messages written to stderr.
class InputTest : public AppFixture {};

TEST_F(InputTest, QueriesPumpWithoutDispatching) {
    RecordingApp app;
    int keys = 0;
    app.onKey = [&](CKeyEvent &) { ++keys; return 0L; };
    Off().InjectButton(40, 30, 1, true);
    // A polling loop that never returns to the run loop still sees the press.
    int polls = 0;
    while (!CPlatform::ButtonDown() && polls < 10) ++polls;
    // The first query already sees the press, because ButtonDown fetches waiting events itself.
    EXPECT_EQ(polls, 0);
    EXPECT_EQ(CPlatform::PointerLoc(), (C2iVector{40, 30}));
    EXPECT_TRUE(CPlatform::InterruptionInQueue());
    // A button press counts as an interruption but not as a key down.
    EXPECT_EQ(CPlatform::KeyDownsInQueue(), 0);

    Off().InjectKey(kVkEscape, 27);
    EXPECT_EQ(CPlatform::KeyDownsInQueue(), 1);
    Off().SetKeyHeld(kVkEscape, true);
    EXPECT_TRUE(app.UserCancelDown());
    EXPECT_EQ(keys, 0);   // nothing was dispatched by the queries
    CAppl::Heartbeat(1, 1, 0);
    // Both come from the one Escape key; the button press dispatched in the same pass adds
    // nothing.
    EXPECT_EQ(keys, 2);   // key down and its character

    Off().InjectKey('Q', 'q');
    Off().InjectButton(1, 1, 3, true);
    CPlatform::FlushQueue();
    EXPECT_FALSE(CPlatform::InterruptionInQueue());
    CAppl::Heartbeat(1, 1, 0);
    // Still 2: the flush discarded 'Q' before a pass could dispatch it.
    EXPECT_EQ(keys, 2);
}

TEST_F(InputTest, KeysArriveAsKeyDownAndCharacterEvents) {
    RecordingApp app;
    std::vector<CKeyEvent> seen;
    app.onKey = [&](CKeyEvent &k) { seen.push_back(k); return 0L; };
    Off().InjectKey('A', 'A', true, false, false);
    Off().InjectKey('X', 'x', false, false, true);
    Off().InjectKey(kVkLeft, 0);
    Off().InjectText("\xE9");
    CAppl::Heartbeat(1, 1, 0);
    struct Want { int32_t message, vk; uint8_t ch, shift, option; };
    // A modifier has its own key down first, with its flag still 0, and the key after it carries
    // the flag. Option turns the character message into kMsgSysChar, the left arrow has no
    // character, and injected text has no key down: 3 + 3 + 1 + 1 = 8 events.
    const Want want[] = {
        {kMsgKeyDown, kVkShift, 0, 0, 0}, {kMsgKeyDown, 'A', 'A', 1, 0}, {kMsgChar, 0, 'A', 1, 0},
        {kMsgKeyDown, kVkMenu, 0, 0, 0}, {kMsgKeyDown, 'X', 'x', 0, 1}, {kMsgSysChar, 0, 'x', 0, 1},
        {kMsgKeyDown, kVkLeft, 0, 0, 0}, {kMsgChar, 0, 0xE9, 0, 0},
    };
    // Stops the test on a different count, since the loop below indexes want by the events seen.
    ASSERT_EQ(seen.size(), std::size(want));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].message, want[i].message);
        EXPECT_EQ(seen[i].vk, want[i].vk);
        EXPECT_EQ(seen[i].ch, want[i].ch);
        EXPECT_EQ(seen[i].shift, want[i].shift);
        EXPECT_EQ(seen[i].option, want[i].option);
    }
    EXPECT_FALSE(CPlatform::ShiftDown());   // the modifier was released after the key
}

TEST_F(InputTest, DropsArriveAsOneWindowMessage) {
    RecordingApp app;
    std::vector<std::vector<std::string>> drops;
    app.onMessage = [&](CWindowsMessage &m) {
        EXPECT_EQ(m.message, kMsgDropFiles);
        if (m.drop) drops.push_back(m.drop->files);
        return 0L;
    };
    Off().InjectDrop({"/tmp/a.jpg", "/tmp/b c.png"});
    CAppl::Heartbeat(1, 1, 0);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], (std::vector<std::string>{"/tmp/a.jpg", "/tmp/b c.png"}));
}

TEST_F(InputTest, DriveClockMovesOnlyWhenTheProgramWaitsOrPolls) {
    uint64_t t0 = Off().PeekMicros();
    EXPECT_EQ(Off().PeekMicros(), t0);
    CTimer timer;
    CTimer::DelayMilliSeconds(1000);
    EXPECT_GE(timer.DeltaMilliSeconds(), 1000);
    // The upper bound leaves slack, as polling moves the clock too and the delay may overshoot a
    // little.
    EXPECT_LT(timer.DeltaMilliSeconds(), 1100);

    // A busy wait that reads only the clock ends.
    timer.Restart();
    // Reading the timer has to advance the clock, or this loop would not end.
    long reads = 0;
    while (timer.DeltaMilliSeconds() < 50) ++reads;
    EXPECT_GT(reads, 0);

    // Input stays current during a delay: a press made at 300 ms of a 500 ms wait is seen.
    Off().InjectButton(5, 5, 1, true);
    CTimer::DelayTicks(30);
    EXPECT_TRUE(CPlatform::ButtonDown());
}

TEST_F(InputTest, MessagesGoToStderrAndOffThreadOnesWaitForThePass) {
    RecordingApp app;
    testing::internal::CaptureStderr();
    app.NotifyError("Could not open the dragged file.");
    CAppl::Tell(9);
    // Beeps are compared with the count found here, so earlier ones do not matter.
    long beeps = KelvoBeepCount_();
    KelvoBeep_();
    std::thread([] { CAppl::Notify("from the render thread"); }).join();
    size_t before = CAppl::Said().size();
    CAppl::Heartbeat(1, 1, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "vorn: notify: Could not open the dragged file.\n"
              "vorn: tell: Error 9\n"
              "vorn: beep: \n"
              "vorn: notify: from the render thread\n");
    // The three messages of this thread are listed at once; the other thread's is added by the
    // pass, although its thread had already ended.
    EXPECT_EQ(before, 3u);
    EXPECT_EQ(CAppl::Said().size(), 4u);
    EXPECT_EQ(KelvoBeepCount_(), beeps + 1);
}
