// One page of a playing show as the playback engine sees it: draws itself, may animate, and has a display
// time, a transition to the next page and a sound.
#pragma once

#include "engine/common/CSoundFxData.h"
#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/gfx/CImage.h"

#include <cstddef>
#include <string>

class CPage : public CBaseObject {
public:
    static constexpr size_t kNameBytes = 64;

    CPage();
    ~CPage() override = default;
    CPage(const CPage &) = delete;
    CPage &operator=(const CPage &) = delete;

    // The page has in or out animations the engine must run.
    virtual bool IsAnimated() = 0;
    // Draws the animation straight onto the screen picture and returns when it is over.
    virtual long Animate(CImage *screen, void *destination, C2iVector *position, bool in) = 0;
    // Before the page's animations run; may load what they need.
    virtual long Prepare() { return 0; }
    // Once the engine has left the page; the page must stay renderable.
    virtual long Release() { return 0; }
    // How far the page's animation got, 0 to 1.
    virtual float Progress() { return 0.0f; }
    virtual bool IsMovie() { return false; }
    virtual int CountInAnimations() { return 0; }
    virtual int CountOutAnimations() { return 0; }
    // The complete page into the target's whole area. Must work on a page never prepared or already
    // released: the render thread draws pages ahead without preparing them.
    virtual long Render(CImage *target, float progress, bool in) = 0;

    // The sound hooks do nothing while there is no sound manager.
    // Copies a slide's sound record into the page.
    void SetSoundFx(const CSoundFxData &sound);
    // Plays the page's sound when one is set.
    void StartSound();
    // The movie form: the sound manager plays nothing for it.
    void StartMovieSound(void *recorder);
    // Fades every sound out over 2 s when the page has a sound that asks for it.
    void StopSound();

    // What the main thread tells the user after this page failed: an application string (0 none) and the
    // text that follows it after ": " (may be empty). Pages note it quietly wherever they fail, also on
    // the render thread; the caller of the playback shows it.
    void NoteProblem(long messageNumber, const std::string &detail = std::string());
    long problemMessage = 0;
    std::string problemDetail;

    float displayTime = 1.0f;
    // Empty means the transition manager's default.
    char transitionName[kNameBytes] = {};
    float transitionSpeed = 0.5f;
    CSoundFxData sound;

protected:
    // The constructors' common step: a valid page takes the name (at most 63 characters) and the speed.
    void TakeTransition(const char *name, float speed);
};
