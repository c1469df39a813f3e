/*
 * Hands out one table by reference, made on the first call with harmless defaults, so functions
 * that a text class puts into it are seen by whoever asks for the table later.
 */
#include "engine/AnimTextAccess.h"

#include "kelvo/core/Geometry.h"

namespace {

int32_t NoGlyphs(const CAnimString *) { return 0; }
bool NoGlyph(const CAnimString *, int32_t, SAnimGlyph *) { return false; }
void NoRect(const CElem *, CiRect *out) {
    if (out) *out = CiRect();
}
uint8_t AnimationsOn(const CElem *) { return 1; }

}  // namespace

SAnimTextAccess &AnimTextAccess() {
    static SAnimTextAccess access = [] {
        SAnimTextAccess a;
        a.GlyphCount = NoGlyphs;
        a.GlyphAt = NoGlyph;
        a.ElementRect = NoRect;
        a.AnimationsOn = AnimationsOn;
        return a;
    }();
    return access;
}
