// Pictures in page archives: packed picture lists (glyphs and shadows) and pictures as JPEG bytes.
//
// A packed list is a table of sizes followed by each picture's run-length stream, all words big-endian:
// n at 0; {width, height, length} at 4 + 12 i; a reserved word at 12 n + 4; the streams back to back from
// 12 n + 8. A list may carry a stale tail behind its last stream, which readers ignore. JPEG bytes are a
// complete JPEG file with no framing, encoded and decoded in memory (no temporary files).
#pragma once

#include "kelvo/core/CDynTable.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/CRefImage.h"

#include <cstdint>

// Sides of a listed picture above this are refused as damage: text is laid out at a quarter of the
// 2560 x 1920 drawing surface, so a glyph cell (its advance plus a third of its height, by its height) or
// its shadow stays within 800 x 480.
inline constexpr int32_t kMaxListPictureSide = 1024;
// All pictures of one list together: far more than the glyphs of any text a page can show.
inline constexpr uint64_t kMaxListPixels = uint64_t(64) * 640 * 480;
// The quality every JPEG the program makes is saved at (the save option 3 of the image library).
inline constexpr int kArchiveJpegQuality = 85;

// Writes the list of the table's pictures at the start of the block, which only ever grows. A null
// entry (a character without a shadow) is packed as a 0 x 0 picture. 0 also for a missing or empty
// table, which writes nothing; 9 when the block or work buffer cannot be had; the codec's code.
long PackPictureList(CMemBlock &out, const CDynTable<CImage *> *table);

// Appends one picture per listed picture to the table; without append the table and its pictures are
// deleted first and a new table made. 0; 2 for a block shorter than 4 bytes, a size out of bounds (a
// side, the list's total, or more pixels than the picture's stream can fill) or a stream past the block;
// 1 for a table entry past the block; 9; the codec's code. Pictures made before a failure stay in the
// table. Nothing is allocated for a size the checks refuse.
long UnpackPictureList(CDynTable<CImage *> *&table, const CMemBlock &list, uint8_t append);
long UnpackRefPictureList(CDynTable<CRefImage *> *&table, const CMemBlock &list, uint8_t append);

// A table of the kind the unpackers make: objects pool, initial size 0, grow step 32.
template <typename T>
CDynTable<T *> *NewPictureTable()
{
    auto *t = new CDynTable<T *>(CMemPool::Objects(), 0, 32, 1.0f);
    if (!t->IsValid()) {
        delete t;
        return nullptr;
    }
    return t;
}
// Deletes every picture of the table and the table.
template <typename T>
void DeletePictureTable(CDynTable<T *> *&table)
{
    if (!table) return;
    for (size_t i = 0; i < table->Count(); ++i) delete (*table)[i];
    delete table;
    table = nullptr;
}

// The picture's JPEG bytes into the block (its header area, if any, is kept in front). 0; 2 for an
// empty picture; 9.
long PictureToJpegBytes(CMemBlock &out, const CImage &picture);
// Decodes the block's bytes (after its header area) into the picture, resized to the decoded size (1
// when that fails), colour copied and alpha set to `alpha` unless it is -1. 2 for bytes that are not
// a readable JPEG, a picture too large, or one not of the required size (when one is given); the size is
// checked before anything is allocated.
long JpegBytesToPicture(CImage &picture, const CMemBlock &bytes, long alpha, int32_t requiredWidth = 0,
                        int32_t requiredHeight = 0);
long JpegBytesToPicture(CImage &picture, const uint8_t *bytes, size_t count, long alpha, int32_t requiredWidth = 0,
                        int32_t requiredHeight = 0);
