// Balloons: a text that comes up by the pointer after it rests over something in a watched element, and
// fades when the pointer moves on. CPopUpName is the pebble name balloon.
#pragma once

#include "kelvo/app/CTimer.h"
#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"

#include <cstdint>

class CElement;
class CImLink;
class CResourceEnv;
class CTxElement;

class CPopUpHelp : public CBaseObject {
public:
    CPopUpHelp(CElement *watched, CElement *host, CResourceEnv *env);
    ~CPopUpHelp() override;
    CPopUpHelp(const CPopUpHelp &) = delete;
    CPopUpHelp &operator=(const CPopUpHelp &) = delete;

    long SetDelay(float seconds);
    long SetFadeTime(float seconds);
    // One tick of the owner's heartbeat.
    long Idle();
    long Fade();
    bool IsShown() const;
    void SetShown(uint8_t on);
    // Fades a displayed balloon out and forgets the last target, so the next one is fitted anew.
    void Restart();
    // The deepest shown element under the current pointer inside element (opaque where it is a picture).
    virtual CElement *HitElement(CElement *element);
    // Shows the balloon for what lies under the pointer.
    virtual long ShowFor() { return 0; }
    virtual long Attach(uint8_t flag) { (void)flag; return 0; }

    CTxElement *Balloon() const { return balloonElement; }

    CElement *watchedElement = nullptr;
    CElement *hostElement = nullptr;
    CTxElement *balloonElement = nullptr;
    CElement *lastTarget = nullptr;
    C2iVector lastPointer;
    C2iVector currentPointer;
    uint8_t displayed = 0;
    uint8_t fading = 0;
    uint8_t delayFired = 0;
    float fadeTime = 1000.0f;   // milliseconds
    float delay = 500.0f;       // milliseconds
    CTimer fadeTimer;
    CTimer stillTimer;
    long margin = 10;
    CResourceEnv *resEnv = nullptr;
    // The width of the balloon's text as last fitted; the balloon is this plus the margin wide.
    int32_t fittedWidth = 0;
};

class CPopUpName : public CPopUpHelp {
public:
    using CPopUpHelp::CPopUpHelp;

    // The image link of a pebble element, or null for anything else.
    using LinkFinder = CImLink *(*)(CElement *element);
    static void SetLinkFinder(LinkFinder finder);
    static CImLink *LinkOf(CElement *element);

    // 9 when the balloon cannot be made or added to the host.
    long Attach(uint8_t flag) override;
    long ShowFor() override;
};
