// The 1-bit 2560 x 1920 drawing surface made with the rooms and freed with them.
#pragma once

namespace vornos { class CMonoSurface; }

// 0, or 9 when the surface cannot be had (start-up then ends).
long CreateMaskBitmap();
// Frees the surface; 0.
long DestroyMaskBitmap();
// The surface, or null outside the rooms' lifetime.
vornos::CMonoSurface *MaskBitmap();
