// A 64-character name, then "Dissolve".
#include "TestTransition.h"

VORN_DEFINE_PLUGIN_CHECK()
VORN_PLUGIN_EXPORT const char *TransList_() {
    // The first name needs 65 bytes with its terminator; the second ends the list without a
    // closing ';'.
    return "0123456789012345678901234567890123456789012345678901234567890123;Dissolve";
}
VORN_PLUGIN_EXPORT CBaseTransition *Constructor_(char *, CImage *o, CImage *f, CImage *t) {
    return new (std::nothrow) CTestTransition(o, f, t, 3.0f, true);
}
