// Whole JPEG pictures for the player: from a file (looked up in the show's media folder when missing)
// and from JPEG bytes kept in memory.
#pragma once

#include "kelvo/io/CFileSp.h"

#include <cstdint>

class CImage;
class CMemBlock;

namespace player {

// A new picture of the file into picture. 0; 9 when the reader or the picture cannot be made; -43 when a
// missing file is not in the show's media folder either; 2 for bad data; 15 for a reader in the wrong
// state; a read error. picture is null after every failure. show is the show file whose media folder is
// searched (none: the playback's show). With a box (boxW, boxH) the picture is decoded at the smallest DCT
// scaling that still covers its fit inside the box; the caller fits it.
long LoadJpegImage(CImage *&picture, const CFileSp &spec, const CFileSp *show, int32_t boxW = 0,
                   int32_t boxH = 0);
long LoadJpegImage(CImage *&picture, const CFileSp &spec);

// Decodes JPEG bytes into target, resized to the picture's size; alpha -1 keeps the alpha bytes,
// otherwise every alpha becomes alpha. 0; 1 when the target cannot be resized; the decoder's code.
long JpegBytesToPicture(CImage &target, const CMemBlock &bytes, int alpha);

// Everything from the first '.' of the leaf name becomes ".jpg" (appended when there is none).
void SetJpegExtension(CFileSp &spec);

}  // namespace player
