// Stand-ins for what the start-up, shut-down, quit and drop code calls of parts still to come.
//
// Each does the least that lets the program go on, and says so once on stderr as "vorn: seam: <name>".
// The comment at each names what will fill it. Every call is counted, and a test may set the result a
// stand-in gives, so the code around it can be exercised before the real service exists.
#pragma once

#include "kelvo/core/Geometry.h"
#include "kelvo/io/CFileSp.h"

#include <string>
#include <vector>

class CHostKelvoApp;
template <typename T> class CSpoolDynTable;

namespace PendingServices {

// Test hooks: how often a stand-in ran, and the result it gives (its default when none is set).
int Calls(const std::string &name);
void SetResult(const std::string &name, long result);
void Reset();

// Room system: splash and main canvas from the application resources (room system and room switching).
long LoadRoomSystem(CHostKelvoApp &host, const char *canvasName, const char *splashName);
void UnloadRoomSystem(CHostKelvoApp &host);
// Room set-up and tear-down: global objects, rooms, the "map room" block (room system).
long InitRooms();
void TermRooms();
// Room requests (room system); a deferred switch to the room.
long RequestRoom(long room);

// Image links: CImLink::Initialize and the global link table (image links and the link manager).
long InitImageLinks();
void TermImageLinks();
bool HoldLinkTable();
void ReleaseLinkTable();
long AcquireFromFileSpec(const CFileSp &spec);
long AcquireOne(const CFileSp &spec);


// The drag-and-drop receiver (image library): made with the command line; its last group's file count.
long CreateDragNDrop(const std::vector<std::string> &commandLine, void *destWindow);
void DeleteDragNDrop();
long HandleDroppedFiles(const std::vector<std::string> &files, bool fromCommandLine);
long LastDroppedGroupCount();
void ClearLastDroppedGroup();

// The AVI file library (movies).
void AVIFileInit();
void AVIFileExit();

// The interface-transitions switch (interface transitions).
void SetUITransitionsOn(bool on);
bool UITransitionsOn();

// The render thread's turn (playback engine).
void YieldPlaybackMutex();

// The open dialog panel (effect editing): 0 none.
long DialogMode();

// The sequence strip (collecting and sequencing): used slides, changed flag, the show builder's mark.
long UsedSlides();
bool ShowChanged();
void SetShowChanged();
bool TakeBuilderJustBuiltMark();

// Pebbles (collecting and sequencing).
void MarkImportStart();
void ForgetImportStart();
void SetNewClusterFlag();
long CreatePebblesForNewLinks(long withProgress);
long PileUpPebbles(long selectedOnly, long tell);
CiRect SelectionBounds();
long ScalePebbles(float factor);

// Document commands: the show's name, opening and saving.
const char *ShowFileName();
long OpenShow(const CFileSp &spec);
long SaveShow(long mode);

// The ask tablet's three-way prompt: 0 act, 26 don't act, 24 cancel. Without a tablet the answer is
// cancel, so nothing is lost unasked.
long AskTabletChoice(const char *text, const char *act, const char *dontAct, const char *cancel);

// Raising the running window maximized and in front (window back end).
void ShowMaximizedInFront();

} // namespace PendingServices
