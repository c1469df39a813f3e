// The main menu's CD sub-menu: play, pause, next, previous and stop, and a scrolling list of the disc's
// audio tracks that is rebuilt when the disc's audio tracks change. Commands go to the CD controller.
#pragma once

#include "shell/kit/CPopUpMenu.h"

#include <string>
#include <vector>

class CCDController;
class CPopUpScrollMenu;

class CCDMenu : public CPopUpMenu {
public:
    enum : long { kPlay = 1, kPause = 3, kNext = 4, kPrevious = 5, kStop = 6 };

    CCDMenu(CResourceEnv *env, CElement *owner, long priority);
    ~CCDMenu() override;

    void SetOpen(uint8_t open, uint8_t force) override;
    // One row per audio track, labelled and commanded with the disc's own track number.
    void RebuildTracks();

    long trackCount = 0;
    CPopUpScrollMenu *trackList = nullptr;
    CCDController *cdController = nullptr;
    // 0 forces a rebuild.
    long knownTrackCount = 0;
    // The audio track numbers the rows were built for.
    std::vector<long> knownTracks;
};

long OnCDCommand(CElement *item);
long OnCDTrackChosen(CElement *item);

// The label of a track row: format (application string 82) filled with the number when it asks for
// exactly one integer, else the number alone.
std::string FormatTrackLabel(const char *format, long number);
