// Five transition names for the show builder's tests, among them "Cut"; each makes a plain cut.
#include "vorn/plugin/PlugInExport.h"

#include <new>

namespace {

class CNamedCut : public CBaseTransition {
public:
    CNamedCut(CImage *o, CImage *f, CImage *t) : CBaseTransition(o, f, t, 0.0f) { valid = 1; }
    void SetTime(float) override {}
};

}  // namespace

VORN_DEFINE_PLUGIN_CHECK()
VORN_PLUGIN_EXPORT const char *TransList_() { return "Alpha;Bravo;Cut;Delta;Echo"; }
VORN_PLUGIN_EXPORT CBaseTransition *Constructor_(char *name, CImage *o, CImage *f, CImage *t) {
    if (!name) return nullptr;
    return new (std::nothrow) CNamedCut(o, f, t);
}
