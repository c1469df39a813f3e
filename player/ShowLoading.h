// Opening a stand-alone show: its checks, its messages, and the slides it puts in the player's table.
//
// A show is played only when every slide's picture is stored in the show's media folder and at least one
// slide has a picture; anything else is a failed load that leaves the table empty.
#pragma once

#include "kelvo/core/CDynTable.h"
#include "kelvo/io/CFileSp.h"

#include <cstddef>
#include <cstdint>

class CStack;

namespace player {

class CSeqElement;

using SlideTable = CDynTable<CSeqElement *>;

// The two settings of the show file the player uses.
struct ShowFlags {
    uint8_t loop = 0;
    uint8_t clickToAdvance = 0;
};

inline constexpr const char *kShowVersion = "version 0.24";
inline constexpr size_t kVersionField = 64;
inline constexpr int32_t kMaxSlides = 100000;

// 0 when the show is in the table. 1 without a spec; the file layer's code when it cannot be read;
// 2 for a folder, an empty, short, damaged or incompatible file, a refused link record, a slide whose
// picture has no stored copy, or a show with nothing to play; 9 out of memory; a failed pop's code. The
// stored copies are not looked for here.
// The table is empty after every failure. The flags change only on success.
long LoadStandAloneShow(const CFileSp *spec, SlideTable &table, ShowFlags &flags);
// The same into the playback's table and flags.
long LoadStandAloneShow(const CFileSp *spec);

// The stream after the checksum word.
long ParseShowStream(CStack *stack, SlideTable &table, ShowFlags &flags);
long PopShowHeader(CStack &stack, ShowFlags &flags);
// Reads the count and the slides onto the end of the table; *tooMany is set for a count over the limit.
long PopSlides(CStack &stack, SlideTable &table, bool *tooMany = nullptr);

// The show checksum of a whole file image (the first word is not summed), as stored little-endian.
uint32_t ShowChecksum(const uint8_t *image, size_t length);

// Deletes every slide with its links and empties the table.
void DeleteSlides(SlideTable &table);

}  // namespace player
