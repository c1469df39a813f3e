// The limits every picture reader of both programs keeps, and the check that lets a long decode stop.
#pragma once

#include <cstdint>

// A picture declaring more pixels than this is refused from its header, before anything is allocated.
inline constexpr uint64_t kMaxPicturePixels = 100'000'000;
// A progressive (or multi-scan) JPEG holds all its coefficients while it decodes; more than this is
// refused from the header. About 33 megapixels at 4:2:0, 16 at 4:4:4.
inline constexpr uint64_t kMaxJpegCoefficientBytes = uint64_t(96) << 20;
// Progressive JPEGs with more scans than this are refused: each scan walks the whole coefficient set, and
// no encoder a camera or an editor uses writes more than a few dozen.
inline constexpr int kMaxJpegScans = 100;

// The program's answer to "should a decode under way stop?": the player asks for Esc on its main thread.
// Readers ask between scans and every few rows; none set (the default) never stops a decode.
using DecodeCancelCheck = bool (*)();
void SetDecodeCancelCheck(DecodeCancelCheck check);
bool DecodeCancelRequested();
