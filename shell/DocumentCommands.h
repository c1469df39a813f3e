// The document commands: the save question, New, Open, Save and Save As on the show the sequence strip
// holds, and the command entries the main menu and the map room's keys call. Main thread only.
//
// A save never loses the file on disk: the stream is written beside the old file and renamed over it,
// the media files queued for deletion go only once the new file is in place, and a failed save puts back
// the previous file, the slides' links and the media folder as they were.
#pragma once

#include "kelvo/io/CFileSp.h"

#include <cstdint>
#include <string>

class CNanoFilmstrip;

namespace DocumentCommands {

enum : long {
    kStrFileMissing = 1,
    kStrCannotRead = 2,
    kStrBadFile = 3,
    kStrDamagedSlide = 8,
    kStrCannotWrite = 15,
    kStrUntitledFile = 28,
    kStrOpenStart = 30,
    kStrUntitledName = 145,
};

constexpr const char *kConflictText =
    "This filename conflicts with a previously saved file.  Please choose another.";

// What the commands ask of parts of the program built elsewhere. Each left null does the least: the
// prompts go to the ask tablet, the dialog mode and the animate room's panels are the program's own, the
// pebble marks are a seam said once.
struct CServices {
    long (*askTablet)(const char *text, unsigned char withCancel) = nullptr;
    long (*askTabletChoice)(const char *text, const char *act, const char *dontAct, const char *cancel) = nullptr;
    long (*dialogMode)() = nullptr;
    long (*markPebblesInShow)(uint8_t value, uint8_t selectedOnly) = nullptr;
    long (*refreshAnimatePanels)(long refreshStrip) = nullptr;
};
void SetServices(const CServices &services);
const CServices &Services();

// Where the save and the open dialogs start.
CFileSp &SaveSpec();
CFileSp &OpenSpec();

// Installs the show stream's ask tablet and the strip's show-file insertion into the engine and the
// sequencing code.
void InstallShowFileServices();

} // namespace DocumentCommands

// 0 go on (saved, or nothing to save or not to be saved), 24 do not go on, 9 no prompt strings.
long AskSaveChanges();
// A new, empty show, marked changed; with untitled it also loses its file.
long NewShow(uint8_t untitled);
// Replaces the show by a show file; no spec asks the user, no strip means the sequence strip. 0, 24
// cancelled, -43 missing, 2 a bad file, 9 unreadable; a failure leaves the show and its file as they were.
long OpenShow(const CFileSp *spec, CNanoFilmstrip *strip = nullptr);
// Writes the show to its file, through the save dialog when untitled or with saveAs. 0, 24 cancelled or
// not writable, or the failing code.
long SaveShow(uint8_t saveAs);
// The current show's leaf name, or application string 145 (null without the prompt strings).
const char *ShowFileName();
void RefreshFilmstrips();

// The commands as the menu and keys reach them: New and Open beep and do nothing while a dialog panel is
// open (15); Save and Save As beep on a show without slides (6).
long NewCommand();
long OpenCommand();
long SaveCommand(uint8_t saveAs);
