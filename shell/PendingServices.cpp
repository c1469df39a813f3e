#include "shell/PendingServices.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/core/ResultCodes.h"
#include "shell/kit/CAskTablet.h"
#include "shell/DocumentCommands.h"
#include "shell/RoomSystem.h"

#include <map>
#include <mutex>

namespace PendingServices {
namespace {

std::mutex lock;
std::map<std::string, int> calls;
std::map<std::string, long> results;

// Counts the call, says the seam once, and gives the result a test set (or the default).
long Note(const char *name, long fallback = kNoErr)
{
    long result = fallback;
    {
        std::lock_guard<std::mutex> hold(lock);
        ++calls[name];
        if (auto it = results.find(name); it != results.end())
            result = it->second;
    }
    CAppl::SaySeamOnce(name);
    return result;
}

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

bool HoldLinkTable() { return Note("HoldLinkTable", 1) != 0; }
void ReleaseLinkTable() { Note("ReleaseLinkTable"); }
long AcquireFromFileSpec(const CFileSp &) { return Note("AcquireFromFileSpec"); }
long AcquireOne(const CFileSp &) { return Note("AcquireOne"); }

long CreateDragNDrop(const std::vector<std::string> &, void *) { return Note("CreateDragNDrop"); }
void DeleteDragNDrop() { Note("DeleteDragNDrop"); }
long HandleDroppedFiles(const std::vector<std::string> &, bool) { return Note("HandleDroppedFiles"); }
long LastDroppedGroupCount() { return Note("LastDroppedGroupCount", 0); }
void ClearLastDroppedGroup() { Note("ClearLastDroppedGroup"); }

void AVIFileInit() { Note("AVIFileInit"); }
void AVIFileExit() { Note("AVIFileExit"); }

bool TakeBuilderJustBuiltMark() { return Note("TakeBuilderJustBuiltMark", 0) != 0; }

void MarkImportStart() { Note("MarkImportStart"); }
void ForgetImportStart() { Note("ForgetImportStart"); }
void SetNewClusterFlag() { Note("SetNewClusterFlag"); }
long CreatePebblesForNewLinks(long) { return Note("CreatePebblesForNewLinks"); }
long PileUpPebbles(long, long) { return Note("PileUpPebbles"); }

CiRect SelectionBounds()
{
    long side = Note("SelectionBounds", 0);
    // A test gives a square selection of that side; no selection by default.
    return CiRect{0, 0, static_cast<int32_t>(side), static_cast<int32_t>(side)};
}

long ScalePebbles(float) { return Note("ScalePebbles"); }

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

void ShowMaximizedInFront() { Note("ShowMaximizedInFront"); }

} // namespace PendingServices
