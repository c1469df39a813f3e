// The seq room's pebble sizer: three buttons that scale the selected pebbles (bigger by 1.25, back to the
// base size, smaller by 0.8), shown only while some pebble is selected; each lights under the pointer and
// fades out over half a second when it leaves.
#pragma once

#include "collect/PanelFading.h"
#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/core/KelvoEvents.h"

#include <cstdint>

class CElement;
class CImElement;

class CPebbleSizer : public CBaseObject {
public:
    enum : long { kBig = 0, kMedium = 1, kSmall = 2, kButtons = 3 };

    CPebbleSizer();
    ~CPebbleSizer() override;
    CPebbleSizer(const CPebbleSizer &) = delete;
    CPebbleSizer &operator=(const CPebbleSizer &) = delete;

    // Finds "pebbleBig", "pebbleMedium" and "pebbleSmall" below the root and hooks them; the root shows
    // itself while pebbles are selected. Shown at once when show is 1. 0, 9 for a null root, the code of
    // the root's resource environment, 6 without descendents, 14 for a missing button.
    long Init(CElement *root, uint8_t show);
    // The factor and mode of each button's scaling, by index.
    long Press(long index);
    long Hover(long index, C2iVector local);
    // Shows the root while the surface's selection count is above 0, hides it when it is 0.
    long Follow();

    CElement *Root() const { return root_; }
    CImElement *Button(long index) const { return index >= 0 && index < kButtons ? buttons_[index] : nullptr; }

    // The handlers, which take the sizer from the element's user data slot 0.
    static long ButtonPress(CElement *button, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long ButtonHeartbeat(CElement *button, C2iVector local);
    static long RootHeartbeat(CElement *root, C2iVector local);

private:
    CElement *root_ = nullptr;
    CImElement *buttons_[kButtons] = {};
    CFade fades_[kButtons];
};

// The seq room's sizer, or null before its set-up and after its teardown.
CPebbleSizer *GetPebbleSizer();
void SetPebbleSizer(CPebbleSizer *sizer);
