// The contents of a show page file (".shp", a page archive of creator "VORN" and type "Oshp"), read and
// written the same way by both programs.
//
// Reserved slot 0: the 80-byte header, big-endian words {width, height, background colour, background
// item id} and 64 zero bytes; the width and height are always written as 640 and 480, and element
// rectangles are stored for that page whatever size the page is shown at. Reserved slot 1: the element
// list, a stack image of the element item ids in page order followed by their count. The background is
// a kind-1 picture item of exactly 640 x 480; elements, their strings and glyph lists are kind-5 items.
#pragma once

#include "kelvo/core/CDynTable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CElem;
class CImArchive;

inline constexpr int32_t kShowPageWidth = 640;
inline constexpr int32_t kShowPageHeight = 480;
inline constexpr unsigned long kShowPageHeaderSlot = 0;
inline constexpr unsigned long kShowPageListSlot = 1;
inline constexpr size_t kShowPageHeaderBytes = 80;
inline constexpr uint32_t kMaxShowPageElements = 1000;
// Largest page side as a multiple of the stored one: a damaged header must not ask for a huge picture.
inline constexpr int32_t kMaxShowPageScale = 8;

struct SShowPageHeader {
    int32_t width = kShowPageWidth;
    int32_t height = kShowPageHeight;
    uint32_t colour = 0;
    int32_t backgroundId = 0;   // 0 or -1 when there is no background item
};

using CElemTable = CDynTable<CElem *>;

// Writes 640, 480, the colour and the id. 9 when the block cannot be made; the archive's code.
long WriteShowPageHeader(CImArchive &archive, const SShowPageHeader &header);
// The header with its size scaled by (sx, sy), truncated. 2 for a header shorter than 16 bytes, a stored
// size that is not positive or larger than 640 x 480, or a scaled size outside 1 .. kMaxShowPageScale
// times the reference page; the archive's code.
long ReadShowPageHeader(CImArchive &archive, SShowPageHeader &header, float sx, float sy);

// Stores every element as a new item, its rectangle converted from the page's size, and gives their ids
// in page order. The first failing element's code.
long WriteShowPageItems(CImArchive &archive, const CElemTable &elements, int32_t pageWidth, int32_t pageHeight,
                        std::vector<long> &ids);
// The element list of the ids. 9 when the stack cannot be made; the archive's code.
long WriteShowPageList(CImArchive &archive, const std::vector<long> &ids);
// Appends the listed text elements in their stored order, their rectangles scaled by (sx, sy). Elements
// that cannot be read or have no characters are left out. 2 for a count above 1000 (nothing is read); a
// list shorter than its count gives its code after the elements it does name are read; 9.
long ReadShowPageElements(CImArchive &archive, CElemTable &elements, uint8_t resolveFonts, uint8_t readGlyphs,
                          float sx, float sy);

// The ids of every kind-5 item, so that a writer can free the old ones only once the new ones are in.
long CollectDataItems(CImArchive &archive, std::vector<long> &ids);
// Frees the items, marking the archive modified; the first failure's code after trying them all.
long FreeDataItems(CImArchive &archive, const std::vector<long> &ids);
// Frees every kind-5 item not among the kept ones (what a failed write added).
long FreeDataItemsExcept(CImArchive &archive, const std::vector<long> &kept);
