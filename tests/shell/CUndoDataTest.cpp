/*
 * Checks that a discard callback runs once each time its pending action is replaced or cleared,
 * counting calls in a variable that the test zeroes first.
 */
#include "shell/kit/CUndoData.h"

#include <gtest/gtest.h>

namespace {

int discards = 0;
void CountDiscard(CUndoData *record)
{
    ++discards;
    record->data[1] = 77;
}
void Perform(CUndoData *) {}

TEST(UndoData, ReplacingOrClearingDiscardsThePendingActionOnce)
{
    discards = 0;
    CUndoData undo;
    undo.SetAction(Perform);   // nothing pending yet
    EXPECT_EQ(discards, 0);
    undo.discard = CountDiscard;
    undo.kind = 5;
    undo.SetName("Delete");

    undo.SetAction(Perform);   // the old action's owner lets go; its discard stays in place
    EXPECT_EQ(discards, 1);
    EXPECT_EQ(undo.perform, &Perform);
    EXPECT_EQ(undo.discard, &CountDiscard);

    undo.Clear(CUndoData::kClearedByRoomSwitch);
    EXPECT_EQ(discards, 2);
    EXPECT_EQ(undo.kind, 24);
    EXPECT_STREQ(undo.name, "");
    EXPECT_EQ(undo.perform, nullptr);
    EXPECT_EQ(undo.discard, nullptr);

    undo.Clear(CUndoData::kClearedByQuit);
    // The first Clear left discard null, so this one changes the kind to -1 and calls nothing.
    EXPECT_EQ(discards, 2);
    EXPECT_EQ(undo.kind, -1);
}

} // namespace
