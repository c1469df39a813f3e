/*
 * Sends clicks on either canvas to the one HandleClick and paints black through the full canvas.
 */
#include "player/PlayerCanvases.h"

#include "kelvo/core/ResultCodes.h"
#include "player/CSideShow.h"
#include "player/Playback.h"
#include "player/PlayerGlobals.h"

namespace player {

long CFullCanvas::HandleButtonDown(const CPlatformEvent &) { return HandleClick(); }

long CFullCanvas::Repaint(const CiRect *area)
{
    if (area)
        FillRectBlack(area);
    return kErrNo;
}

long CEImCanvas::HandleButtonDown(const CPlatformEvent &) { return HandleClick(); }

long FillRectBlack(const CiRect *rect)
{
    CSideShow *app = Globals().app;
    // Without a rectangle or a full canvas nothing is drawn and the result is still 0, so callers
    // need no check of their own.
    if (!rect || !app || !app->FullCanvas())
        return kNoErr;
    FillToScreen(app->FullCanvas()->DrawingDest(), *rect, 0);
    return kNoErr;
}

}  // namespace player
