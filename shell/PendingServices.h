// Stand-ins for what the start-up, shut-down and quit code calls of parts still to come.
//
// Each does the least that lets the program go on, and says so once on stderr as "vorn: seam: <name>".
// The comment at each names what will fill it. Every call is counted, and a test may set the result a
// stand-in gives, so the code around it can be exercised before the real service exists.
#pragma once

#include "kelvo/io/CFileSp.h"

#include <string>

namespace PendingServices {

// Test hooks: how often a stand-in ran, and the result it gives (its default when none is set).
int Calls(const std::string &name);
void SetResult(const std::string &name, long result);
void Reset();

// No longer a stand-in: the room system's deferred switch, counted for the callers' tests.
long RequestRoom(long room);

// The show builder's mark (effect editing): the builder has just made the show.
bool TakeBuilderJustBuiltMark();

// No longer stand-ins: the document commands themselves, for callers written against these names.
const char *ShowFileName();
long OpenShow(const CFileSp &spec);
long SaveShow(long mode);

// The ask tablet's three-way prompt (the real one; tests may set its answer): 0 act, 26 don't act, 24 cancel.
// Without a registered tablet the answer counts as cancel, so nothing is lost unasked.
long AskTabletChoice(const char *text, const char *act, const char *dontAct, const char *cancel);

} // namespace PendingServices
