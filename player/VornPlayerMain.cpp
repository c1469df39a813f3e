// The player's entry: the application object over the player's parameters, with the command line kept.
#include "kelvo/app/CStartTrace.h"
#include "kelvo/app/KelvoSys.h"
#include "player/CSideShow.h"
#include "player/PlayerGlobals.h"

int main(int argc, char **argv)
{
    CStartTrace::Stage("libraries");
    KelvoSysInitialize_(0, 0);
    auto *app = new player::CSideShow(player::CSideShow::PlatformParms());
    player::Globals().app = app;
    // The show arrives as one argument; quotes inside it are the player's to handle.
    player::Globals().commandLine = argc > 1 ? argv[1] : "";
    app->Run();
    player::Globals().app = nullptr;
    delete app;
    KelvoSysTerminate_(0);
    // Ending without a page shown (no show chosen, none that loads, none that renders) is a failure
    // to whoever started the player.
    return player::Globals().played ? 0 : 1;
}
