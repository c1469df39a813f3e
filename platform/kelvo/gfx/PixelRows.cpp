/*
 * Mixes two rows of pixels by a weight, or copies a row while making it opaque, with the widest
 * vector instructions the processor offers. The public functions go through one shared pointer to
 * a kernel, a matched pair of blend and copy routines, chosen on first use and replaceable by name
 * through UseKernel. Each vector routine handles whole blocks and passes the remainder to a
 * narrower one, ending at the plain loops. All kernels compute the same bytes, so the choice
 * affects speed only.
 */
#include "kelvo/gfx/PixelRows.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The target attributes and processor checks below are GCC and Clang features; other builds have
// the plain kernel alone.
#define VORN_PIXEL_X86 1
#include <immintrin.h>
#endif

namespace PixelRows {
namespace {

using BlendFn = void (*)(const uint32_t *, const uint32_t *, uint32_t *, size_t, uint32_t);
using CopyFn = void (*)(const uint32_t *, uint32_t *, size_t);

// Every byte on its own in 16-bit arithmetic: a x v + b x w is at most 255 x 256, so it fits.
void BlendPlain(const uint32_t *a32, const uint32_t *b32, uint32_t *o32, size_t n, uint32_t w)
{
    const auto *a = reinterpret_cast<const uint8_t *>(a32);
    const auto *b = reinterpret_cast<const uint8_t *>(b32);
    auto *o = reinterpret_cast<uint8_t *>(o32);
    // The weights add up to 256, so w = 0 gives a exactly and w = 256 gives b. With a = 200, b =
    // 100 and w = 64 the sum is 200 x 192 + 100 x 64 = 44800, and the shift gives 175. Fractions
    // are dropped, not rounded.
    const uint32_t v = 256 - w;
    for (size_t i = 0; i < n * 4; ++i) o[i] = uint8_t((a[i] * v + b[i] * w) >> 8);
}

void CopyPlain(const uint32_t *from, uint32_t *to, size_t n)
{
    for (size_t i = 0; i < n; ++i) to[i] = from[i] | 0xFF000000u;
}

#ifdef VORN_PIXEL_X86

// Four pixels: bytes widened to 16 bits against zero, weighted, summed, narrowed back.
inline __m128i Blend4(__m128i a, __m128i b, __m128i v, __m128i w)
{
    const __m128i z = _mm_setzero_si128();
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, z), v), _mm_mullo_epi16(_mm_unpacklo_epi8(b, z), w));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, z), v), _mm_mullo_epi16(_mm_unpackhi_epi8(b, z), w));
    // The shift must be logical: sums reach 65280, which a signed shift would treat as negative.
    // Afterwards each value is at most 255, so the saturating pack changes nothing.
    return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}

// For n = 10, two blocks cover pixels 0 to 7 and BlendPlain does the last two. Loads and stores
// are unaligned, so rows may start at any pixel.
void BlendSse2(const uint32_t *a, const uint32_t *b, uint32_t *o, size_t n, uint32_t w)
{
    const __m128i wv = _mm_set1_epi16(int16_t(w)), vv = _mm_set1_epi16(int16_t(256 - w));
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o + i), Blend4(x, y, vv, wv));
    }
    if (i < n) BlendPlain(a + i, b + i, o + i, n - i, w);
}

void CopySse2(const uint32_t *from, uint32_t *to, size_t n)
{
    // As a little-endian word, the top byte is alpha; OR sets it to 255 and leaves the colour
    // bytes alone.
    const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_or_si128(x, alpha));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i + 4), _mm_or_si128(y, alpha));
    }
    if (i < n) CopyPlain(from + i, to + i, n - i);
}

// The attribute enables AVX2 for this function only, so the file still builds for any x86-64
// processor. Code marked this way may run only after the processor check in Find or Best.
__attribute__((target("avx2"))) inline __m256i Blend8(__m256i a, __m256i b, __m256i v, __m256i w)
{
    // Unpacking and packing both work within each 128-bit lane, so the pixels come back in order.
    const __m256i z = _mm256_setzero_si256();
    const __m256i lo =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, z), v), _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, z), w));
    const __m256i hi =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, z), v), _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, z), w));
    return _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
}

__attribute__((target("avx2"))) void BlendAvx2(const uint32_t *a, const uint32_t *b, uint32_t *o, size_t n, uint32_t w)
{
    const __m256i wv = _mm256_set1_epi16(int16_t(w)), vv = _mm256_set1_epi16(int16_t(256 - w));
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        // Both blocks are loaded before either is stored, so o may be the same row as a or b. Rows
        // that overlap with a shift would give results depending on the block size.
        const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i));
        const __m256i y0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i));
        const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i + 8));
        const __m256i y1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(o + i), Blend8(x0, y0, vv, wv));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(o + i + 8), Blend8(x1, y1, vv, wv));
    }
    // At most 15 pixels remain here. For n = 29 the loop takes 16, this step 8 and BlendPlain 5.
    if (i + 8 <= n) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(o + i), Blend8(x, y, vv, wv));
        i += 8;
    }
    if (i < n) BlendPlain(a + i, b + i, o + i, n - i, w);
}

__attribute__((target("avx2"))) void CopyAvx2(const uint32_t *from, uint32_t *to, size_t n)
{
    const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + i + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + i), _mm256_or_si256(x, alpha));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + i + 8), _mm256_or_si256(y, alpha));
    }
    if (i < n) CopyPlain(from + i, to + i, n - i);
}

__attribute__((target("avx512bw"))) void BlendAvx512(const uint32_t *a, const uint32_t *b, uint32_t *o, size_t n,
                                                      uint32_t w)
{
    // The even bytes of each 16-bit lane and the odd ones apart, so no byte needs moving across lanes.
    const __m512i wv = _mm512_set1_epi16(int16_t(w)), vv = _mm512_set1_epi16(int16_t(256 - w));
    const __m512i low = _mm512_set1_epi16(0x00FF), high = _mm512_set1_epi16(int16_t(0xFF00));
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i x = _mm512_loadu_si512(a + i), y = _mm512_loadu_si512(b + i);
        // Masking leaves blue and red, each alone in a 16-bit lane; the shift by 8 below does the
        // same for green and alpha.
        const __m512i even = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(x, low), vv),
                                              _mm512_mullo_epi16(_mm512_and_si512(y, low), wv));
        const __m512i odd = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_srli_epi16(x, 8), vv),
                                             _mm512_mullo_epi16(_mm512_srli_epi16(y, 8), wv));
        // An odd byte's result already sits in the high half of its lane, so masking replaces a
        // shift down and back up: a sum of 0xAF40 becomes 0xAF00, the byte 0xAF in place.
        _mm512_storeu_si512(o + i, _mm512_or_si512(_mm512_srli_epi16(even, 8), _mm512_and_si512(odd, high)));
    }
    // Processors with AVX-512BW also have AVX2, so the remainder of up to 15 pixels can still go
    // eight at a time.
    if (i < n) BlendAvx2(a + i, b + i, o + i, n - i, w);
}

__attribute__((target("avx512bw"))) void CopyAvx512(const uint32_t *from, uint32_t *to, size_t n)
{
    const __m512i alpha = _mm512_set1_epi32(int32_t(0xFF000000u));
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        _mm512_storeu_si512(to + i, _mm512_or_si512(_mm512_loadu_si512(from + i), alpha));
        _mm512_storeu_si512(to + i + 16, _mm512_or_si512(_mm512_loadu_si512(from + i + 16), alpha));
    }
    // Up to 31 pixels remain; CopyAvx2 takes 16 of them if it can and leaves the rest to
    // CopyPlain.
    if (i < n) CopyAvx2(from + i, to + i, n - i);
}

#endif

// Name, blend and copy travel together, so swapping one pointer switches both routines at once.
struct Kernels {
    const char *name;
    BlendFn blend;
    CopyFn copy;
};

constexpr Kernels kPlain{"plain", BlendPlain, CopyPlain};
#ifdef VORN_PIXEL_X86
constexpr Kernels kSse2{"sse2", BlendSse2, CopySse2};
constexpr Kernels kAvx2{"avx2", BlendAvx2, CopyAvx2};
constexpr Kernels kAvx512{"avx512", BlendAvx512, CopyAvx512};
#endif

// Null for an unknown name and for a kernel this processor cannot run; names must match exactly,
// including case.
const Kernels *Find(const char *name)
{
    if (std::strcmp(name, "plain") == 0) return &kPlain;
#ifdef VORN_PIXEL_X86
    // SSE2 is part of every x86-64 processor.
    if (std::strcmp(name, "sse2") == 0) return &kSse2;
    if (std::strcmp(name, "avx2") == 0 && __builtin_cpu_supports("avx2")) return &kAvx2;
    if (std::strcmp(name, "avx512") == 0 && __builtin_cpu_supports("avx512bw")) return &kAvx512;
#endif
    return nullptr;
}

const Kernels *Best()
{
#ifdef VORN_PIXEL_X86
    // Prepares the data __builtin_cpu_supports reads, in case the first blend comes very early in
    // start-up.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw")) return &kAvx512;
    return __builtin_cpu_supports("avx2") ? &kAvx2 : &kSse2;
#else
    return &kPlain;
#endif
}

std::atomic<const Kernels *> &Current()
{
    // A local static runs Best once, on first use, even when several threads arrive together or
    // another file's static initialiser calls in.
    static std::atomic<const Kernels *> current{Best()};
    return current;
}

}  // namespace

void Blend(const uint32_t *a, const uint32_t *b, uint32_t *out, size_t n, uint32_t w)
{
    // A larger weight would make 256 - w wrap around, so 300 counts as 256 and yields b.
    if (w > 256) w = 256;
    // Relaxed order is enough: the tables are constants, so no other data has to become visible
    // with the pointer.
    Current().load(std::memory_order_relaxed)->blend(a, b, out, n, w);
}

void CopyOpaque(const uint32_t *from, uint32_t *to, size_t n) { Current().load(std::memory_order_relaxed)->copy(from, to, n); }

const char *Kernel() { return Current().load(std::memory_order_relaxed)->name; }

bool UseKernel(const char *name)
{
    // A null name is stopped here, before strcmp could read it. On failure the kernel in use
    // stays.
    const Kernels *k = name ? Find(name) : nullptr;
    if (!k) return false;
    // Calls already running finish with the kernel they loaded; later ones pick up the new
    // pointer.
    Current().store(k, std::memory_order_relaxed);
    return true;
}

}  // namespace PixelRows
