// The turn baton: strict alternation between the maker and its worker, and a clean end.
#include "os/CTurnBaton.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
