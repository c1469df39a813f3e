// The handshake every plug-in library answers before its host calls anything else in it.
//
// Host and plug-in compare the interface version and the sizes and field offsets of every shared
// structure as each side was compiled. A library that disagrees is skipped, never called.
#pragma once

#include <cstdint>

class CAnimString;
class CElem;
class CImage;
struct CiRect;

// Raised whenever a shared structure or an entry point's arguments change.
inline constexpr uint32_t kVornPlugInVersion = 1;

// One glyph of an animated text, as the host hands it to an animator: the picture to draw (the shadow
// picture when the text has shadows, which already holds the glyph blended over it) and where its top-left
// corner lies, in pixels from the element's top-left corner.
struct SAnimGlyph {
    const CImage *picture = nullptr;
    float x = 0, y = 0;
    uint32_t code = 0;
};

// What an animator may ask of the element and the text it animates. The host fills it over its own
// classes, so plug-ins never depend on their field layout. Every function accepts null objects.
struct SAnimTextAccess {
    uint32_t size = sizeof(SAnimTextAccess);
    int32_t (*GlyphCount)(const CAnimString *text) = nullptr;
    // False when i is outside 0 .. GlyphCount - 1.
    bool (*GlyphAt)(const CAnimString *text, int32_t i, SAnimGlyph *out) = nullptr;
    // The element's rectangle on the page, in the output picture's pixels.
    void (*ElementRect)(const CElem *element, CiRect *out) = nullptr;
    // The element's animations-on flag; when clear the host asks for "No Animation" instead.
    uint8_t (*AnimationsOn)(const CElem *element) = nullptr;
};

// The sizes and offsets a side was built with; both sides fill it with VornPlugInLayout().
struct SPlugInLayout {
    uint32_t version;
    uint32_t pointerSize;
    uint32_t updateEntrySize;
    uint32_t transitionSize;
    uint32_t transitionDurationAt, transitionUpdatesAt, transitionValidAt;
    uint32_t animRecSize;
    uint32_t animatorSize;
    uint32_t animatorValidAt, animatorSampleAt, animatorPreviewAt;
    uint32_t textAccessSize;
    uint32_t imageSize;
    uint32_t tableSize;
};

// What the host passes to the check: its own layout, and the text access for animators (null for
// transitions). The plug-in keeps the pointers for as long as it is loaded.
struct SPlugInHost {
    SPlugInLayout layout;
    const SAnimTextAccess *text;
};

// Entry point "VornPlugInCheck", exported by every plug-in in both forms: 0 when the layouts agree.
using VornPlugInCheckProc = int32_t (*)(const SPlugInHost *host);
inline constexpr const char *kVornPlugInCheckName = "VornPlugInCheck";

// Field-by-field comparison, so padding never decides.
inline bool SameLayout(const SPlugInLayout &a, const SPlugInLayout &b) {
    return a.version == b.version && a.pointerSize == b.pointerSize && a.updateEntrySize == b.updateEntrySize &&
           a.transitionSize == b.transitionSize && a.transitionDurationAt == b.transitionDurationAt &&
           a.transitionUpdatesAt == b.transitionUpdatesAt && a.transitionValidAt == b.transitionValidAt &&
           a.animRecSize == b.animRecSize && a.animatorSize == b.animatorSize &&
           a.animatorValidAt == b.animatorValidAt && a.animatorSampleAt == b.animatorSampleAt &&
           a.animatorPreviewAt == b.animatorPreviewAt && a.textAccessSize == b.textAccessSize &&
           a.imageSize == b.imageSize && a.tableSize == b.tableSize;
}
