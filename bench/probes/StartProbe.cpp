// A program linked as one of ours is (VORN_PROBE_PLAYER: as vornplayer; otherwise as vornstudio) that
// returns as soon as it starts: what starting costs, the loading of every library it links included.
#ifdef VORN_PROBE_PLAYER
#include "player/CSideShow.h"
#else
#include "shell/COrnashow.h"
#endif

int main(int argc, char **)
{
    // A call into the program's own top library, so it is really linked and loaded as the program's is.
#ifdef VORN_PROBE_PLAYER
    if (argc > 99) return int(player::CSideShow::PlatformParms().icon);
#else
    if (argc > 99) return int(COrnashow::PlatformParms(0).icon);
#endif
    return 0;
}
