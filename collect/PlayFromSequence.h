// Full-screen playback of the sequence: the one entry to playback in the authoring program.
//
// PlayShow turns the sequence strip's slide table into a show, puts the main canvas's "blackout" element
// with its 640 x 480 "player imel" picture in front, hides the room, the pebbles and the floater, plays
// the show and puts everything back, on every path out. It returns when playback has ended. Main thread.
#pragma once

#include <cstdint>
#include <string>

class CCanvas;

// What playback asks of parts of the program built elsewhere. An entry left null does the least and says
// so once: the main canvas is the shown canvas holding a "blackout" element, and no room is current.
struct CPlayShowServices {
    CCanvas *(*mainCanvas)() = nullptr;
    // 0 in, 1 seq, 2 animate, 3 out room, 4 none.
    long (*currentRoom)() = nullptr;
};
void SetPlayShowServices(const CPlayShowServices &services);

// The playback's error code (0, 24 when the user stopped it, or the code of a page that failed), the
// first page's Prepare error, or a set-up error: 6 without a main canvas, its element system or the
// sequence strip, 14 for a missing element, 9 when the picture, show or player cannot be made. 0 when the
// user gave up at a missing-file prompt. With waitForKey set the last picture stays until a key press.
// Nothing is shown here; with problem given it gets, for any code but 0 and 24, the text the caller
// tells the user: the failing page's own (a movie that cannot be opened, a page that cannot be read),
// else the show's (not enough memory, cannot be played).
long PlayShow(uint8_t loop, uint8_t waitForKey, std::string *problem = nullptr);

// The sequence strip's show played as the program's play command plays it: the menu bar held off
// meanwhile, a problem told on the ask tablet after, over the rooms that are back by then. False, with
// nothing done, when the strip has no used slide.
bool PlaySequenceIfAny();

// Application strings of the playback's problems.
enum : long { kStrPlaybackNoMemory = 148, kStrCannotPlay = 119 };

void GetPlayerPageSize(int32_t &width, int32_t &height);
