// A factory without a list.
#include "TestTransition.h"

VORN_DEFINE_PLUGIN_CHECK()
VORN_PLUGIN_EXPORT CBaseTransition *Constructor_(char *, CImage *o, CImage *f, CImage *t) {
    return new (std::nothrow) CTestTransition(o, f, t, 1.0f, true);
}
