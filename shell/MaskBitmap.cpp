/*
 * Owns the one mask surface, which is replaced on each create and is null whenever none exists.
 */
#include "shell/MaskBitmap.h"

#include "kelvo/core/ResultCodes.h"
#include "os/CMonoBitmap.h"

#include <new>

namespace {
vornos::CMonoSurface *surface = nullptr;
}

long CreateMaskBitmap()
{
    DestroyMaskBitmap();
    surface = new (std::nothrow) vornos::CMonoSurface();
    // Deleting an invalid surface also clears the pointer, so one null test decides the result.
    if (surface && !surface->IsValid()) DestroyMaskBitmap();
    return surface ? kNoErr : kErrMemory;
}

long DestroyMaskBitmap()
{
    delete surface;
    surface = nullptr;
    return kNoErr;
}

vornos::CMonoSurface *MaskBitmap() { return surface; }
