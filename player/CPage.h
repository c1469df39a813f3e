// One page of a stand-alone show as the player plays it: draws itself, may animate, and carries its display
// time, the transition to the next page and its sound.
#pragma once

#include "engine/common/CSoundFxData.h"
#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/gfx/CImage.h"

#include <cstddef>

namespace player {

class CPage : public CBaseObject {
public:
    static constexpr size_t kNameBytes = 64;

    CPage();
    ~CPage() override = default;
    CPage(const CPage &) = delete;
    CPage &operator=(const CPage &) = delete;

    virtual bool IsAnimated() { return false; }
    // Runs the animation (or the movie) to its end, drawing on the destination at the offset.
    virtual long Animate(CImage *target, void *destination, C2iVector *offset, bool in)
    {
        (void)target; (void)destination; (void)offset; (void)in;
        return 0;
    }
    virtual long Prepare() { return 0; }
    virtual long Release() { return 0; }
    virtual float Progress() { return 0.0f; }
    virtual bool IsMovie() { return false; }
    virtual int CountInAnimations() { return 0; }
    virtual int CountOutAnimations() { return 0; }
    // The whole page into the target. Runs on the loader thread too: no messages, no windows.
    virtual long Render(CImage *target, float progress, bool in) = 0;

    // Through the player's sound manager; nothing without one or without a sound.
    void StartSound();
    // Fades every sound out over 2 s when the page's sound asks for the previous one to fade.
    void StopSound();

    // Seconds; the heartbeat counts a non-finite or negative time as 0.
    float displayTime = 1.0f;
    char transitionName[kNameBytes] = {};
    float transitionSpeed = 0.5f;
    CSoundFxData sound;

    // Name cut at 63 characters; the speed kept within 0 .. 1.
    void TakeTransition(const char *name, float speed);
};

}  // namespace player
