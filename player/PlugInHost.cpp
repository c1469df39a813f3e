#include "player/PlugInHost.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/core/ResultCodes.h"
#include "player/CDLL.h"

#include <cstdio>

namespace player {
namespace {

// The player's layout pages are not here yet: animators see texts without glyphs.
int32_t NoGlyphs(const CAnimString *) { return 0; }
bool NoGlyph(const CAnimString *, int32_t, SAnimGlyph *) { return false; }
void EmptyRect(const CElem *, CiRect *out)
{
    if (out) *out = CiRect();
}
uint8_t AnimationsOn(const CElem *) { return 1; }

SAnimTextAccess MakeTextAccess()
{
    SAnimTextAccess access;
    access.GlyphCount = NoGlyphs;
    access.GlyphAt = NoGlyph;
    access.ElementRect = EmptyRect;
    access.AnimationsOn = AnimationsOn;
    return access;
}

}  // namespace

const SPlugInHost &TransitionHost()
{
    static const SPlugInHost host{VornPlugInLayout(), nullptr};
    return host;
}

const SPlugInHost &AnimationHost()
{
    static const SAnimTextAccess access = MakeTextAccess();
    static const SPlugInHost host{VornPlugInLayout(), &access};
    static bool said = false;
    if (!said) {
        said = true;
        CAppl::Say("seam", "player text access: animators get no glyphs until the player's layout pages exist");
    }
    return host;
}

long CheckPlugIn(const CDLL &library, const SPlugInHost &host, const char *name)
{
    void *address = nullptr;
    if (library.GetProc(address, kVornPlugInCheckName) == kNoErr &&
        reinterpret_cast<VornPlugInCheckProc>(address)(&host) == 0)
        return kNoErr;
    if (library.Loaded()) {
        char text[512];
        std::snprintf(text, sizeof text, "The plug-in \"%s\" was made for another version of the player.", name);
        CAppl::Notify(text);
    }
    return kErrNothing;
}

}  // namespace player
