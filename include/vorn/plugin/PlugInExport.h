// Export helpers for plug-in libraries: one source builds the authoring form and, with
// VORN_PLUGIN_PLAYER defined, the player form with the shorter entry-point names.
#pragma once

#include "vorn/plugin/PlugInLayout.h"

#if defined(VORN_PLUGIN_PLAYER)
#define VORN_TRANS_LIST TransList
#define VORN_TRANS_IN_PLACE TransInPlace
#define VORN_ANIM_LIST AnimList
#define VORN_CONSTRUCTOR Constructor
#else
#define VORN_TRANS_LIST TransList_
#define VORN_TRANS_IN_PLACE TransInPlace_
#define VORN_ANIM_LIST AnimList_
#define VORN_CONSTRUCTOR Constructor_
#endif

// VORN_TRANS_IN_PLACE, exported or not, names those of the library's transitions whose SetTime lists
// only output areas, each with its source equal to its destination, writes every pixel of them and
// nothing else, and never reads the output. The hosts may then hand such a transition the screen itself
// as its output picture: a view whose rows lie Stride() pixels apart, not Width().

#define VORN_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// The host of the library, kept from the check; null until the host has called it.
inline const SPlugInHost *&VornPlugInHost() {
    static const SPlugInHost *host = nullptr;
    return host;
}

// Defines the check every library exports: the host's layout against ours, field by field.
#define VORN_DEFINE_PLUGIN_CHECK()                                                   \
    VORN_PLUGIN_EXPORT int32_t VornPlugInCheck(const SPlugInHost *host) {            \
        if (!host || !SameLayout(host->layout, VornPlugInLayout())) return 2;        \
        VornPlugInHost() = host;                                                     \
        return 0;                                                                    \
    }
