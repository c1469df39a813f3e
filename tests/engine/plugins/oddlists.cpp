// The list comes from the environment: null, or a text far longer than the host's buffer.
#include "TestTransition.h"

#include <cstdlib>
#include <string>

VORN_DEFINE_PLUGIN_CHECK()
VORN_PLUGIN_EXPORT const char *TransList_() {
    static std::string huge(20000, 'x');
    const char *mode = std::getenv("VORN_TEST_LIST");
    if (mode && std::string(mode) == "huge") return huge.c_str();
    return nullptr;
}
VORN_PLUGIN_EXPORT CBaseTransition *Constructor_(char *, CImage *o, CImage *f, CImage *t) {
    return new (std::nothrow) CTestTransition(o, f, t, 1.0f, true);
}
