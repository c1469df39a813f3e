#include "player/PlugInHost.h"

#include "engine/common/PlugInHandshake.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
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

const SPlugInHost &TransitionHost() { return *PlugInHostFor(nullptr); }

const SPlugInHost &AnimationHost()
{
    static const SAnimTextAccess access = MakeTextAccess();
    static const SPlugInHost host{VornPlugInLayout(), &access};
    CAppl::SaySeamOnce("player text access: animators get no glyphs until the player's layout pages exist");
    return host;
}

long CheckPlugIn(const CDLL &library, const SPlugInHost &host, const char *name)
{
    CFragment *loaded = library.Library();
    if (!loaded)
        return kErrNothing;
    char text[512];
    std::snprintf(text, sizeof text, "The plug-in \"%s\" was made for another version of the player.", name);
    return PlugInAgrees(*loaded, host, text) ? kNoErr : kErrNothing;
}

long LoadEachPlugIn(const char *folder, const CPlugInWalk::LoadProc &load)
{
    std::string path;
    if (long rc = CPlatform::ResolveApplRelative(folder, path))
        return rc;
    return CPlugInWalk::LoadEach(path, [&load](const char *title, const char *file) {
        const long rc = load(title, file);
        return rc == kErrNothing || rc == kErrFileNotFound ? kNoErr : rc;
    });
}

}  // namespace player
