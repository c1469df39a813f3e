// The one clipping rule for a transition plug-in's update rectangles, which are outside input: source and
// destination cut down in step to the parts inside their pictures.
#pragma once

#include "kelvo/core/Geometry.h"

// The destination is moved by dstOffset first. Computed in 64 bits, so that no rectangle can overflow.
// False when nothing is left to draw.
bool ClipUpdate(const CiRect &src, const CiRect &dst, C2iVector dstOffset, const CiRect &srcBounds,
                const CiRect &dstBounds, CiRect &outSrc, CiRect &outDst);
