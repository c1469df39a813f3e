// Small plug-in libraries for the player's loader tests; VARIANT picks what each one exports.
#define VORN_PLUGIN_PLAYER 1
#include "vorn/plugin/PlugInExport.h"

#include <cstring>

namespace {

class TestTransition : public CBaseTransition {
public:
    // The good flag settles validity after the base constructor has run, so a transition can be a
    // real object and still report itself unusable.
    TestTransition(CImage *o, CImage *f, CImage *t, bool good) : CBaseTransition(o, f, t, 1.5f)
    {
        valid = good ? 1 : 0;
    }
    void SetTime(float) override {}
};

class TestAnimator : public CAnimator {
public:
    TestAnimator(const char *name) : CAnimator(nullptr, nullptr, 0, 0, C2Vector{}, 0)
    {
        // The copy leaves out the last byte of sampleText, and strncpy adds no terminator to a
        // name that fills the rest, so that byte keeps what the base constructor left.
        std::strncpy(sampleText, name, sizeof sampleText - 1);
        valid = 1;
    }
    long Animate(CImage *, float, CDynTable<CiRect> *) override { return 0; }
};

// "Broken" gives an object with valid 0, "Nothing" gives null, and other names, listed or not,
// give a valid transition. Variants 10 to 12 do not call it, hence maybe_unused.
[[maybe_unused]] CBaseTransition *MakeTransition(char *name, CImage *o, CImage *f, CImage *t)
{
    if (std::strcmp(name, "Broken") == 0) return new TestTransition(o, f, t, false);
    if (std::strcmp(name, "Nothing") == 0) return nullptr;
    return new TestTransition(o, f, t, true);
}

}  // namespace

#if VARIANT != 5
// Variant 5 exports the same list and constructor as variant 1 but lacks this check, so the two
// differ in nothing else.
VORN_DEFINE_PLUGIN_CHECK()
#endif

#if VARIANT == 1 || VARIANT == 5
VORN_PLUGIN_EXPORT const char *TransList() { return "Alpha;Beta;Broken;Nothing"; }
VORN_PLUGIN_EXPORT CBaseTransition *Constructor(char *n, CImage *o, CImage *f, CImage *t) { return MakeTransition(n, o, f, t); }
#elif VARIANT == 2
// The trailing separator leaves an empty piece after "Deep" when the list is split.
VORN_PLUGIN_EXPORT const char *TransList() { return "Deep;"; }
VORN_PLUGIN_EXPORT CBaseTransition *Constructor(char *n, CImage *o, CImage *f, CImage *t) { return MakeTransition(n, o, f, t); }
#elif VARIANT == 3
// The authoring program's names only.
VORN_PLUGIN_EXPORT const char *TransList_() { return "Authoring"; }
VORN_PLUGIN_EXPORT CBaseTransition *Constructor_(char *n, CImage *o, CImage *f, CImage *t) { return MakeTransition(n, o, f, t); }
#elif VARIANT == 4
// A null list beside a working constructor; variant 6 has the same pair with an empty but non-null
// list.
VORN_PLUGIN_EXPORT const char *TransList() { return nullptr; }
VORN_PLUGIN_EXPORT CBaseTransition *Constructor(char *n, CImage *o, CImage *f, CImage *t) { return MakeTransition(n, o, f, t); }
#elif VARIANT == 6
VORN_PLUGIN_EXPORT const char *TransList() { return ""; }
VORN_PLUGIN_EXPORT CBaseTransition *Constructor(char *n, CImage *o, CImage *f, CImage *t) { return MakeTransition(n, o, f, t); }
#elif VARIANT == 10
namespace {
// AnimList returns a bare pointer without a count, so the zeroed third record is what marks the
// end.
SAnimRec records[3] = {{"Fly In", 0, 0, 1, 0, 0}, {"Fade Out", 0, 0, 0, 1, 1}, {}};
}
VORN_PLUGIN_EXPORT const SAnimRec *AnimList() { return records; }
VORN_PLUGIN_EXPORT CAnimator *Constructor(char *name, CElem *, CAnimString *, uint8_t, uint8_t, C2Vector, uint8_t)
{
    return new TestAnimator(name);
}
#elif VARIANT == 11
namespace {
SAnimRec endless[1024] = {};
struct Fill {
    // Runs while the library's statics are initialised, before AnimList can be called from
    // outside. It names all 1024 records, so no empty one ends the list.
    Fill() { for (auto &r : endless) std::strcpy(r.name, "Again"); }
} fill;
}
VORN_PLUGIN_EXPORT const SAnimRec *AnimList() { return endless; }
VORN_PLUGIN_EXPORT CAnimator *Constructor(char *name, CElem *, CAnimString *, uint8_t, uint8_t, C2Vector, uint8_t)
{
    return new TestAnimator(name);
}
#elif VARIANT == 12
VORN_PLUGIN_EXPORT const SAnimRec *AnimList() { return nullptr; }
#endif
