// Two names each followed by ';', one factory; "Beta" comes out incomplete.
#include "TestTransition.h"

VORN_DEFINE_PLUGIN_CHECK()
VORN_PLUGIN_EXPORT const char *TransList_() { return "Alpha;Beta;"; }
VORN_PLUGIN_EXPORT CBaseTransition *Constructor_(char *name, CImage *o, CImage *f, CImage *t) {
    return new (std::nothrow) CTestTransition(o, f, t, 7.0f, std::strcmp(name, "Beta") != 0);
}
