// Four animations for the host tests; each animator keeps the name it was asked for as its sample text.
#include "vorn/plugin/PlugInExport.h"

#include <cstring>
#include <new>

namespace {

const SAnimRec kRecords[] = {
    {"First", 0, 0, 1, 1, 0},
    {"Second", 0, 0, 1, 0, 0},
    {"Third", 0, 0, 1, 1, 1},
    {"Fourth", 0, 0, 1, 1, 0},
    {"Broken", 0, 0, 1, 1, 1},
    {"", 0, 0, 0, 0, 0},
};

class CNamedAnimator : public CAnimator {
public:
    CNamedAnimator(const char *name, CElem *e, CAnimString *s, uint8_t in, uint8_t fade_, C2Vector p, uint8_t last)
        : CAnimator(e, s, in, fade_, p, last) {
        // The bound leaves the last byte of sampleText untouched, so a longer name is cut and the
        // closing zero there has to come from the base constructor.
        std::strncpy(sampleText, name, sizeof sampleText - 1);
        // For "Broken" the factory still returns an object, but one with valid at 0, so a host has
        // to look at valid as well as at the pointer.
        valid = std::strcmp(name, "Broken") != 0;
    }
    long Animate(CImage *, float, CDynTable<CiRect> *) override { return 0; }
};

}  // namespace

VORN_DEFINE_PLUGIN_CHECK()
VORN_PLUGIN_EXPORT const SAnimRec *AnimList_() { return kRecords; }
VORN_PLUGIN_EXPORT CAnimator *Constructor_(char *name, CElem *e, CAnimString *s, uint8_t in, uint8_t fade,
                                          C2Vector p, uint8_t last) {
    return new (std::nothrow) CNamedAnimator(name, e, s, in, fade, p, last);
}
