/*
 * Holds the one shared PlayerGlobals object, built on first use.
 */
#include "player/PlayerGlobals.h"

namespace player {

PlayerGlobals &Globals()
{
    static PlayerGlobals globals;
    return globals;
}

}  // namespace player
