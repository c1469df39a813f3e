/*
 * One atomic holds the cancel check; each request loads it once, testing and calling the same
 * pointer.
 */
#include "kelvo/gfx/PictureLimits.h"

#include <atomic>

namespace {
std::atomic<DecodeCancelCheck> cancelCheck{nullptr};
}

void SetDecodeCancelCheck(DecodeCancelCheck check) { cancelCheck.store(check); }

bool DecodeCancelRequested()
{
    DecodeCancelCheck check = cancelCheck.load();
    return check && check();
}
