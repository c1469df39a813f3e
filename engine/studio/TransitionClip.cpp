/*
 * Trims a source and a destination rectangle in step, so that each kept source pixel still lands
 * where it did before, and gives up once either axis has nothing left.
 */
#include "engine/studio/TransitionClip.h"

#include <algorithm>
#include <cstdint>

bool ClipUpdate(const CiRect &src, const CiRect &dst, C2iVector dstOffset, const CiRect &srcBounds,
                const CiRect &dstBounds, CiRect &outSrc, CiRect &outDst)
{
    int64_t sl = src.left, st = src.top;
    int64_t dl = int64_t(dst.left) + dstOffset.x, dt = int64_t(dst.top) + dstOffset.y;
    // The smaller of the two sizes counts, so a copy is never scaled.
    int64_t w = std::min<int64_t>(int64_t(src.right) - src.left, int64_t(dst.right) - dst.left);
    int64_t h = std::min<int64_t>(int64_t(src.bottom) - src.top, int64_t(dst.bottom) - dst.top);
    auto clipAxis = [&w, &h](int64_t &s, int64_t &d, int64_t sLow, int64_t sHigh, int64_t dLow, int64_t dHigh,
                             bool horizontal) {
        int64_t &extent = horizontal ? w : h;
        // One cut serves both sides: source left -5 and destination left 3, both bounded at 0, cut
        // 5, giving 0 and 8.
        const int64_t cut = std::max(sLow - s, dLow - d);
        if (cut > 0) {
            s += cut;
            d += cut;
            extent -= cut;
        }
        extent = std::min({extent, sHigh - s, dHigh - d});
    };
    clipAxis(sl, dl, srcBounds.left, srcBounds.right, dstBounds.left, dstBounds.right, true);
    clipAxis(st, dt, srcBounds.top, srcBounds.bottom, dstBounds.top, dstBounds.bottom, false);
    // An extent may be negative here; outSrc and outDst then stay untouched.
    if (w <= 0 || h <= 0) return false;
    outSrc = CiRect(int32_t(st), int32_t(sl), int32_t(st + h), int32_t(sl + w));
    outDst = CiRect(int32_t(dt), int32_t(dl), int32_t(dt + h), int32_t(dl + w));
    return true;
}
