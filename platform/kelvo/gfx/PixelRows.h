// Row kernels over 32-bit pixels that run once per frame: the even blend of two pictures and the opaque
// copy to the screen, written with SSE2, AVX2 or AVX-512 instructions as the processor has them.
//
// The kernels are chosen once, on first use, from what the processor reports, so the speed does not hang
// on the optimisation level a file is built at. Every kernel gives the same bytes as the plain one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace PixelRows {

// out = (a x (256 - w) + b x w) / 256 byte by byte, w in 0 .. 256 (0 gives a, 256 gives b). out may be
// a or b; the rows may not overlap otherwise.
void Blend(const uint32_t *a, const uint32_t *b, uint32_t *out, size_t n, uint32_t w);
// to = from with the alpha byte 255. The rows may not overlap.
void CopyOpaque(const uint32_t *from, uint32_t *to, size_t n);

// The kernels in use: "avx512", "avx2", "sse2" or "plain".
const char *Kernel();
// Uses the named kernels from now on; false (and nothing changed) when this processor lacks them. For
// tests and benchmarks that compare the kernels.
bool UseKernel(const char *name);

}  // namespace PixelRows
