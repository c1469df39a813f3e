/*
 * Keeps what pages have in common: the problem note, the transition that leaves the page, and the
 * sound hooks, which look the sound manager up at each call.
 */
#include "engine/studio/CPage.h"

#include "engine/studio/CSoundMgr.h"

#include <cstring>

CPage::CPage() { valid = 1; }

void CPage::NoteProblem(long messageNumber, const std::string &detail)
{
    problemMessage = messageNumber;
    problemDetail = detail;
}

void CPage::TakeTransition(const char *name, float speed)
{
    // strncpy writes no terminator when the name fills its 63 characters; the cleared last byte
    // supplies it.
    std::memset(transitionName, 0, sizeof transitionName);
    if (name) std::strncpy(transitionName, name, kNameBytes - 1);
    transitionSpeed = speed;
}

void CPage::SetSoundFx(const CSoundFxData &from)
{
    if (GetSoundMgr()) sound = from;
}

void CPage::StartSound()
{
    CSoundMgr *mgr = GetSoundMgr();
    if (mgr && (sound.flags & CSoundFxData::kSoundSet)) mgr->Play(sound, 0);
}

void CPage::StartMovieSound(void *recorder)
{
    CSoundMgr *mgr = GetSoundMgr();
    if (mgr && (sound.flags & CSoundFxData::kSoundSet)) mgr->PlayForMovie(sound, recorder);
}

void CPage::StopSound()
{
    CSoundMgr *mgr = GetSoundMgr();
    // Both flags are needed: a sound without kFadePrevious leaves the earlier sounds playing.
    const uint32_t both = CSoundFxData::kSoundSet | CSoundFxData::kFadePrevious;
    if (mgr && (sound.flags & both) == both) mgr->FadeOutAll(2.0f);
}
