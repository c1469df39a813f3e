// Loading one picture file whole, at the size it will be shown.
#pragma once

#include "kelvo/gfx/CImage.h"

#include <cstdint>
#include <string>

// Reads the file through the reader its extension or first bytes select. With a target (wantW, wantH, either
// 0 for no limit) the picture is fitted inside it, aspect kept, up or down: JPEG decodes at the smallest DCT
// scale still covering the fitted size, then a smooth resample gives the fitted size exactly.
// −43 and other file codes when the file cannot be opened; 2 when no reader takes it or it is damaged; 9.
long LoadPicture(const std::string &path, CImage &out, int32_t wantW = 0, int32_t wantH = 0);
// The picture at no more than the size its use needs: a JPEG decodes at the smallest DCT scale that still
// covers its fit inside boxW x boxH, every other picture at its own size; nothing is resampled, so the
// result is never smaller than the fit nor larger than the file's picture. Codes as LoadPicture.
long LoadPictureReduced(const std::string &path, CImage &out, int32_t boxW, int32_t boxH);
