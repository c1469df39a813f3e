// The player's program-wide objects: one each, null while absent.
#pragma once

#include "kelvo/io/CFileSp.h"
#include "player/ShowLoading.h"

#include <string>

namespace player {

class CSideShow;
class CAnimMgr;
class CImTransMgr;
class CSoundMgr;
class CShow;
class CPlayer;

struct PlayerGlobals {
    CSideShow *app = nullptr;
    // The command line as the program received it; RunBegin takes the show's path from it.
    std::string commandLine;
    // The show named on the command line or chosen in the open dialog.
    CFileSp *showFileSpec = nullptr;
    CAnimMgr *animMgr = nullptr;
    CImTransMgr *transMgr = nullptr;
    CSoundMgr *soundMgr = nullptr;
    SlideTable *slideTable = nullptr;
    ShowFlags showFlags;
    // The playback's pages and the player that changes them.
    CShow *show = nullptr;
    CPlayer *player = nullptr;
    // A page reached the screen: the program's exit status tells a run that played from one that did not.
    bool played = false;
};

PlayerGlobals &Globals();

}  // namespace player
