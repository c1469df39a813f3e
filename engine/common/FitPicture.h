// Picture fitting shared by pages, orientation, the media folder and the rooms: aspect-kept fits, centring,
// border fills and the one rounding rule.
#pragma once

#include "kelvo/core/Geometry.h"
#include "kelvo/gfx/CImage.h"

#include <cstdint>

// Half away from zero, then truncation. Values beyond the range of a 32-bit integer (and NaN) are
// clamped, so the conversion is always defined.
long RoundHalfAway(float x);

// Shrinks the size to the largest size of the ratio aw : ah inside it, each side at least 2. 2 for an empty
// aspect, and the size is then left as it is.
long FitAspect(C2iVector *size, unsigned aw, unsigned ah);

// The rectangle a picture of pw x ph takes when fitted into the box and centred as the pages do it
// (vertically box middle less half the height, horizontally by CenterH). 2 for an empty picture.
long FittedRect(CiRect *rect, const CiRect &box, int32_t pw, int32_t ph);

// Fills the strips between the grid's active area and outer (its whole area when none is given) with the
// colour or with the tile repeated. The top and bottom strips run the full width of outer, so nothing is
// left stale in the corners. The grid's active area and origin are kept.
void FillBorderColour(CImage *grid, unsigned long colour);
void FillBorderColour(CImage *grid, unsigned long colour, const CiRect &outer);
void FillBorderTiled(CImage *grid, CImage *tile);
void FillBorderTiled(CImage *grid, const CImage *tile, const CiRect &outer);

// Resamples the picture's active area into the target's active area, aspect kept and centred; with fill
// border the rest of that area takes the colour. Pictures of the target's own size are copied as they are.
// The target's active area ends as the fitted rectangle. 0; 2 for an empty picture; 9 when resampling fails.
long FitPicture(CImage *target, CImage *picture, bool fillBorder, const CImVector *colour,
                CImage::EFilter filter);
// The same fit with the border always filled with the tile repeated.
long FitPictureTiled(CImage *target, CImage *picture, CImage *tile, CImage::EFilter filter);
// Fills the whole target with the colour and resamples the picture into its own size times the scale
// (sides truncated), centred. 0; 2 for an empty picture; 9 when resampling fails.
long ScaleAndCentre(CImage *target, CImage *picture, const CImVector *colour, float scale);
