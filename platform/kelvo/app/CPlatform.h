// The platform part of the application object: live input, the event queue, paths and the desktop.
//
// Every input query pumps the back end into the queue and the live state first, without dispatching
// anything, so polling loops that never return to the run loop still see the button, the key or Esc.
// Pumping happens on the main thread only; elsewhere the last known state is read.
#pragma once

#include "kelvo/app/CAppl.h"
#include "kelvo/backend/BackendEvent.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/io/CFileSp.h"

#include <deque>
#include <string>

class CPlatform : public CAppl {
public:
    using CAppl::CAppl;

    static bool ButtonDown();
    static bool EitherButtonDown();
    static C2iVector PointerLoc();
    static bool IsKeyDown(int32_t vk);
    static bool ShiftDown();
    static bool ControlDown();
    static bool OptionDown();
    static bool CommandDown();
    static bool SpaceDown();
    // A key press or click queued and not yet dispatched.
    static bool InterruptionInQueue();
    static long KeyDownsInQueue();
    // A key-down of that key queued and not yet dispatched (a press too short to be seen held).
    static bool KeyDownInQueue(int32_t vk);
    // Drops the queued key and pointer events.
    static void FlushQueue();

    // Resolves the text against the application folder (CFileSp's mapping: '\', '/' and '|' separate
    // folders); the file spec gets the POSIX path. The empty text gives the folder itself. 2 when too long.
    static long ResolveApplRelative(const char *text, CFileSp &spec);
    static long ResolveApplRelative(const char *text, std::string &path);
    // Asks the user for a folder with the prompt as the dialog's title; folder gets its path with a
    // closing '/'. 0; 24 when the user cancelled (folder is then left as it was), another code when the
    // dialog failed. Defined with the system's dialogs in os/ (vornos), which every caller links.
    static long GetDirectory(const char *prompt, CFileSp &folder);

    static CiRect KelvoDesktop();
    // The colour (0x00RRGGBB) of the screen at a desktop point, read from the frame the back end last
    // presented: our own composed screen, for there is no other screen to read. True when the point lies
    // on it; outside it `rgb` keeps what it held, and with no frame presented yet it becomes 0.
    static bool ScreenColour(C2iVector desktopPoint, uint32_t &rgb);
    // The system's own dialogs (file chooser, print dialog) can be shown: a real window is up.
    static bool HasNativeDialogs();
    static bool IsFrontProcess();
    static bool Minimized();
    static void *AppInstance();

    // Moves whatever the back end has into the layer's queue and live state; no callback runs.
    static void PumpInput_();
    static std::deque<BackendEvent> &Queue_();
};

inline const char *dir_ = "/";
inline const char *dircurrent_ = "./";
