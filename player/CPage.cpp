/*
 * Keeps a page's transition name and speed within their limits and passes its sound requests to
 * the player's sound manager, if there is one.
 */
#include "player/CPage.h"

#include "player/CSoundMgr.h"
#include "player/PlayerGlobals.h"

#include <cmath>
#include <cstring>

namespace player {

CPage::CPage() { valid = 1; }

void CPage::TakeTransition(const char *name, float speed)
{
    std::memset(transitionName, 0, sizeof transitionName);
    if (name) std::strncpy(transitionName, name, kNameBytes - 1);
    // A speed that is NaN or infinite becomes 0.5, while 7 becomes 1.
    transitionSpeed = std::isfinite(speed) ? std::fmin(std::fmax(speed, 0.0f), 1.0f) : 0.5f;
}

void CPage::StartSound()
{
    CSoundMgr *mgr = Globals().soundMgr;
    if (mgr && (sound.flags & CSoundFxData::kSoundSet)) mgr->Play(sound, 0);
}

void CPage::StopSound()
{
    CSoundMgr *mgr = Globals().soundMgr;
    const uint32_t both = CSoundFxData::kSoundSet | CSoundFxData::kFadePrevious;
    if (mgr && (sound.flags & both) == both) mgr->FadeOutAll(2.0f);
}

}  // namespace player
