// The shared layout of the plug-in interface, checked at compile time and compared at load time.
#pragma once

#include "kelvo/gfx/CImage.h"
#include "vorn/plugin/CAnimator.h"
#include "vorn/plugin/CBaseTransition.h"
#include "vorn/plugin/PlugInCheck.h"

#include <cstddef>

// The objects are polymorphic, so offsetof is only conditionally supported; GCC and Clang give the
// single-inheritance layout these asserts pin down.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(CBaseTransition, baseDuration) == 8);
// With 4-byte pointers, the three picture pointers fill bytes 12 to 23, which puts updates at 24.
static_assert(offsetof(CBaseTransition, updates) == 24);
static_assert(offsetof(CBaseTransition, valid) == 28);
static_assert(offsetof(CAnimator, valid) == 4);
static_assert(offsetof(CAnimator, sampleText) == 44);
static_assert(offsetof(CAnimator, placeX) == 300 && offsetof(CAnimator, placeY) == 304);
static_assert(offsetof(CAnimator, size) == 308 && offsetof(CAnimator, letterSpacing) == 312 &&
              offsetof(CAnimator, lineSpacing) == 316);
#else
// The virtual table pointer takes 8 bytes and reserved 4, so baseDuration starts at 12; three
// 8-byte picture pointers from 16 bring updates to 40.
static_assert(offsetof(CBaseTransition, baseDuration) == 12);
static_assert(offsetof(CBaseTransition, updates) == 40);
static_assert(offsetof(CBaseTransition, valid) == 48);
static_assert(offsetof(CAnimator, valid) == 8);
static_assert(offsetof(CAnimator, sampleText) == 60);
static_assert(offsetof(CAnimator, placeX) == 316 && offsetof(CAnimator, lineSpacing) == 332);
#endif

// Being inline, this is compiled into host and plug-in alike and so reports the layout each was
// really built with. VornPlugInCheck compares the two results. A field added to SPlugInLayout must
// be filled here and compared in SameLayout, or a difference in it goes unnoticed.
inline SPlugInLayout VornPlugInLayout() {
    // Zeroed first, so a field left unset compares equal on both sides.
    SPlugInLayout l{};
    l.version = kVornPlugInVersion;
    l.pointerSize = sizeof(void *);
    l.updateEntrySize = sizeof(STransUpdate);
    l.transitionSize = sizeof(CBaseTransition);
    l.transitionDurationAt = offsetof(CBaseTransition, baseDuration);
    l.transitionUpdatesAt = offsetof(CBaseTransition, updates);
    l.transitionValidAt = offsetof(CBaseTransition, valid);
    l.animRecSize = sizeof(SAnimRec);
    l.animatorSize = sizeof(CAnimator);
    l.animatorValidAt = offsetof(CAnimator, valid);
    l.animatorSampleAt = offsetof(CAnimator, sampleText);
    // placeX stands for the whole run of preview floats that follows it.
    l.animatorPreviewAt = offsetof(CAnimator, placeX);
    l.textAccessSize = sizeof(SAnimTextAccess);
    l.imageSize = sizeof(CImage);
    l.tableSize = sizeof(CDynTable<STransUpdate>);
    return l;
}
#pragma GCC diagnostic pop
