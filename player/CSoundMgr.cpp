#include "player/CSoundMgr.h"

#include "kelvo/app/CAppl.h"

namespace player {

CSoundMgr::CSoundMgr()
{
    valid = 1;
    CAppl::Say("seam", "player sound manager: made, plays nothing yet");
}

}  // namespace player
