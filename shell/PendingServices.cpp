#include "shell/PendingServices.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/core/ResultCodes.h"
#include "shell/kit/CAskTablet.h"
#include "shell/CInOutRoomButtons.h"
#include "shell/DocumentCommands.h"
#include "shell/RoomSeams.h"
#include "shell/RoomSystem.h"

#include <map>
#include <mutex>

namespace PendingServices {
namespace {

std::mutex lock;
std::map<std::string, int> calls;
std::map<std::string, long> results;

} // namespace

int Calls(const std::string &name)
{
    std::lock_guard<std::mutex> hold(lock);
    auto it = calls.find(name);
    return it == calls.end() ? 0 : it->second;
}

void SetResult(const std::string &name, long result)
{
    std::lock_guard<std::mutex> hold(lock);
    results[name] = result;
}

void Reset()
{
    std::lock_guard<std::mutex> hold(lock);
    calls.clear();
    results.clear();
}

long RequestRoom(long room)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        ++calls["RequestRoom"];
    }
    return ::RequestRoom(room);
}


// The in room's show builder answers; a result a test set stands in for it.
bool TakeBuilderJustBuiltMark()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        ++calls["TakeBuilderJustBuiltMark"];
        if (auto it = results.find("TakeBuilderJustBuiltMark"); it != results.end()) return it->second != 0;
    }
    CInOutRoomButtons *panel = RoomSeams::GetInRoomButtons();
    return panel && panel->TakeBuiltFlag();
}

const char *ShowFileName() { return ::ShowFileName(); }
long OpenShow(const CFileSp &spec) { return ::OpenShow(&spec); }
long SaveShow(long mode) { return ::SaveShow(uint8_t(mode != 0)); }

// The real tablet answers once the room system has registered it; a result a test set stands in for it.
long AskTabletChoice(const char *text, const char *act, const char *dontAct, const char *cancel)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        if (results.count("AskTabletChoice")) {
            ++calls["AskTabletChoice"];
            return results["AskTabletChoice"];
        }
        ++calls["AskTabletChoice"];
    }
    return ::AskTabletChoice(text, act, dontAct, cancel);
}

} // namespace PendingServices
