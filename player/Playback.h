// The player's playback: splash, plug-ins, choosing and loading the show, then pages paced by the
// framework heartbeat under keyboard and mouse control, with a help picture over the show.
//
// Keys and clicks only set requests in the control block; the heartbeat carries them out through the
// player object, and owns the show state.
#pragma once

#include "kelvo/core/KelvoEvents.h"

#include <cstdint>

class CImage;
class CTimer;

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
// Digits typed closer together than this make one track number.
inline constexpr int64_t kDigitGapMs = 750;

// 0, 9, 1 or a step's code; a plug-in failure or a cancelled dialog stops the program and gives 0.
long StartPlayback();
// 0; stops the player, deletes it and the show, releases every slide and the table, the page timer and
// the show's spec, and ends the heartbeat subscription.
long StopPlayback();
// Shows "splash.jpg" from the program's folder centred on the desktop; 0 when there is none.
long ShowSplash();
// Asks for shows until one loads (0) or the user cancels (24); 9 when the dialog cannot be made.
long ChooseAndLoadShow();
long CreateShow();
long CreatePlayer();
// The player's first page change: the first page of the show that can be drawn. The player's result
// (CPlayer::kNoPageShown when not one page can be).
long ShowFirstPage();
// Stops and deletes the player and the show and deletes the slides; the slide table stays for the next
// show.
void ReleaseShow();

// Every framework heartbeat while playing: page changes, the page's time, help.
long PlayerHeartbeat(void *id, CCFEntryParms *parms, CCFEntryData *data);

// The keys of the show (after the framework's own handling): 26 when handled, else 0. Navigation keys
// are matched on their key code in key-down events, characters ('h', 'H', digits, '+', '-') on their
// character in character events, so no character passes for a navigation key.
long PlaybackKeyDown(CKeyEvent &key);
// A click on either canvas; 26.
long HandleClick();

long OpenHelp();
long CloseHelp();
bool HelpShown();
void StopCD();
void PlayCDTrack(long track);

// The display time factor of a speed step: -2 .. 2 give 4, 2, 1, 0.5 and 0; others 1.
double SpeedFactor(int32_t step);
// The page timer (null while not playing).
CTimer *PageTimer();

}  // namespace player
