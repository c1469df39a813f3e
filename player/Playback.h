// Starting and ending the player's playback: splash, plug-ins, choosing and loading the show.
//
// Page pacing, keys, help and the player object come with the player's heartbeat playback; until then
// StartPlayback ends once the show is loaded, through one seam that says so.
#pragma once

#include "kelvo/core/KelvoEvents.h"

#include <cstdint>

namespace player {

// The playback's requests from keys, clicks and the heartbeat.
struct PlaybackControl {
    uint8_t advance = 0;
    int32_t pendingStep = 0;
    uint8_t helpShown = 0;
    int32_t typedTrack = 0;
    int32_t jump = 0;
    int32_t speedStep = 0;
};
PlaybackControl &Control();

inline constexpr double kSplashSeconds = 3.0;

// 0, 9, 1 or a step's code; a plug-in failure or a cancelled dialog stops the program and gives 0.
long StartPlayback();
// 0; releases every slide, the table, the page timer and the show's spec.
long StopPlayback();
// Shows "splash.jpg" from the program's folder centred on the desktop; 0 when there is none.
long ShowSplash();
// Asks for shows until one loads (0) or the user cancels (24); 9 when the dialog cannot be made.
long ChooseAndLoadShow();

// Esc stops the program; other keys belong to heartbeat playback. 26 when handled.
long PlaybackKeyDown(CKeyEvent &key);
// A click on either canvas; 26.
long HandleClick();

}  // namespace player
