// What the start-up, shut-down and quit code calls by these names, once stand-ins and now the real
// services. Every call is counted, and a test may set the result one gives, so the code around it can be
// exercised without the service's own conditions.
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

// No longer a stand-in: the show builder's built flag, taken (cleared); a result a test set stands in.
bool TakeBuilderJustBuiltMark();

// No longer stand-ins: the document commands themselves, for callers written against these names.
const char *ShowFileName();
long OpenShow(const CFileSp &spec);
long SaveShow(long mode);

// The ask tablet's three-way prompt (the real one; tests may set its answer): 0 act, 26 don't act, 24 cancel.
// Without a registered tablet the answer counts as cancel, so nothing is lost unasked.
long AskTabletChoice(const char *text, const char *act, const char *dontAct, const char *cancel);

} // namespace PendingServices
