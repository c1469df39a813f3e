// The turn baton: strict alternation between the maker and its worker, and a clean end.
#include "os/CTurnBaton.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

struct Trace {
    std::string turns;
    bool stop = false;
};

TEST(PlaybackBaton, EveryYieldGivesTheOtherSideExactlyOneTurn)
{
    CTurnBaton<Trace> baton;
    baton.Yield();   // nobody to yield to yet: returns at once
    ASSERT_TRUE(baton.StartWorker([&] {
        for (;;) {
            Trace &t = baton.Held();
            if (t.stop) break;
            t.turns += 'w';
            baton.Yield();
        }
    }));
    for (int i = 0; i < 200; ++i) {
        baton.Held().turns += 'm';
        baton.Yield();
    }
    baton.Held().stop = true;
    while (baton.WorkerRunning()) baton.Yield();
    baton.JoinWorker();
    const std::string &turns = baton.Held().turns;
    ASSERT_EQ(turns.size(), 400u);
    for (size_t i = 0; i < turns.size(); ++i) ASSERT_EQ(turns[i], i % 2 ? 'w' : 'm') << i;
    EXPECT_TRUE(baton.HoldsTurn());
    EXPECT_TRUE(baton.StartWorker([] {}));   // a new worker once the old one is joined
}

// A thread without the turn that touches the shared state stops the program, in a release build too.
TEST(PlaybackBatonDeathTest, TouchingTheSharedStateWithoutTheTurnStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            CTurnBaton<Trace> baton;
            baton.StartWorker([&] { baton.Yield(); });
            std::thread([&] { baton.Held().turns += 'x'; }).join();   // neither the maker nor the worker
        },
        "touched without the turn");
}

} // namespace
