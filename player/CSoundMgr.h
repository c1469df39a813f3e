// The player's sound manager: plays each page's sound (a CD track or a wave file) as the pages change.
#pragma once

#include "kelvo/core/CBaseObject.h"

namespace player {

class CSoundMgr : public CBaseObject {
public:
    // Page sounds come with the player's pages; until then the manager only exists.
    CSoundMgr();
    ~CSoundMgr() override = default;
};

}  // namespace player
