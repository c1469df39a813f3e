#include "kelvo/ui/FillSolid.h"

#include "kelvo/ui/CCanvas.h"

#include <algorithm>
#include <limits>

namespace {

// Rectangles come from plug-ins: moving one must not overflow.
int32_t Moved(int32_t v, int32_t by)
{
    int64_t s = int64_t(v) + int64_t(by);
    return int32_t(std::clamp<int64_t>(s, std::numeric_limits<int32_t>::min() / 2, std::numeric_limits<int32_t>::max() / 2));
}

}  // namespace

void FillSolid(void *dest, const CiRect &rect, int32_t left, int32_t top, uint32_t colour)
{
    CiRect r(Moved(rect.top, top), Moved(rect.left, left), Moved(rect.bottom, top), Moved(rect.right, left));
    if (!dest || r.IsEmpty()) return;
    // FillToScreen clips to the canvas and to the screen.
    FillToScreen(dest, r, colour & 0xFFFFFFu);
}
