#include "engine/studio/AnimTextAccess.h"

#include "engine/studio/CAnimMgr.h"
#include "engine/common/CTxElem.h"
#include "engine/common/GlobalObjects.h"
#include "kelvo/core/ResultCodes.h"

namespace {

long CreateElemAnimator(CAnimator **out, CElem *element, CAnimString *text, const SAnimSettings &settings,
                        uint8_t last)
{
    CAnimMgr *mgr = GetAnimMgr();
    if (!mgr) return kErrNothing;
    return mgr->CreateAnimator(out, element, text, settings.name, settings.inFlag, settings.fade,
                               settings.parameter1, settings.parameter2, last);
}

// The manager unloads its libraries when it is deleted, taking the animators' code with them.
bool AnimationLibrariesLoaded() { return GetAnimMgr() != nullptr; }

// Installed when the engine library loads, before any element can animate.
[[maybe_unused]] const bool g_installed = [] {
    SElemAnimators animators;
    animators.create = CreateElemAnimator;
    animators.loaded = AnimationLibrariesLoaded;
    SetElemAnimators(animators);
    return true;
}();

}  // namespace

SAnimTextAccess &AnimTextAccess() {
    static SAnimTextAccess access = [] {
        SAnimTextAccess a;
        FillTextAccess(a);
        return a;
    }();
    return access;
}
