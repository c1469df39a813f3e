// A library built against another interface: its check refuses every host.
#include "TestTransition.h"

VORN_PLUGIN_EXPORT int32_t VornPlugInCheck(const SPlugInHost *) { return 2; }
VORN_PLUGIN_EXPORT const char *TransList_() { return "Bad"; }
VORN_PLUGIN_EXPORT CBaseTransition *Constructor_(char *, CImage *o, CImage *f, CImage *t) {
    return new (std::nothrow) CTestTransition(o, f, t, 1.0f, true);
}
