/*
 * Each row of the active area is shaded by walking the stretched gradient in fixed point,
 * multiplying by the texture and subtracting a dither before the result is cut to eight bits. The
 * first paint loads the gradient, and it stays until ReleaseBackground drops it. The generator is
 * seeded during static initialisation and gives one number per painted row, so repainting the same
 * area gives a different dither. Gradient, margin and generator state are file-level and shared by
 * all calls.
 */
#include "shell/CBackgroundPainter.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/CSgStSaver.h"
#include "kelvo/ui/CElement.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CImResRef.h"
#include "kelvo/ui/CResourceEnv.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

constexpr int32_t kGradientResource = 1009;
// Must stay a power of two, since PaintBackground wraps coordinates with kTileSide - 1 as a bit
// mask.
constexpr int32_t kTileSide = 256;

CR250State r250;
std::unique_ptr<CImage> gradient;
int32_t margin = 50;

// The comma expression exists for its side effect: initialising this constant seeds the generator
// at load.
const bool seeded = (InitBackgroundRandom(), true);

// Every failure leaves gradient null, so the next paint tries the load again.
long LoadGradient(CElement *element)
{
    CResourceEnv *env = nullptr;
    if (long rc = element->LastSetupResEnv(env)) return rc;
    if (!env || !env->IsValid()) return kErrResource;
    CImResRef ref(env, kGradientResource);
    if (long rc = ref.Error()) return rc;
    if (long rc = ref.MakeResident()) return rc;
    // An empty picture would make the scales divide by zero.
    if (ref.Image()->Width() <= 0 || ref.Image()->Height() <= 0) return kErrBadData;
    gradient.reset(new (std::nothrow) CImage(*ref.Image()));
    if (!gradient) return kErrMemory;
    if (!gradient->IsValid()) {
        // PaintBackground tests only for null, so an invalid picture left here would pass for a
        // loaded one.
        gradient.reset();
        return kErrResource;
    }
    return kNoErr;
}

// The texture, or null when the element's picture is too small to be read as a 256 x 256 tile.
const CImage *Tile(CElement *element)
{
    auto *image = dynamic_cast<CImElement *>(element);
    const CImage *tile = image ? image->Image() : nullptr;
    return tile && tile->Width() >= kTileSide && tile->Height() >= kTileSide ? tile : nullptr;
}

} // namespace

// A null source falls back to ProgramRand. The same source sequence always gives the same table,
// because words are filled from 249 down and the three draws are separate initialisers, which C++
// runs in order.
void InitBackgroundRandom(CRandProc rand)
{
    (void)seeded;
    if (!rand) rand = ProgramRand;
    r250.i = 0;
    r250.j = 103;
    for (int w = 249; w >= 0; --w) {
        uint32_t r1 = uint32_t(rand()), r2 = uint32_t(rand()), r3 = uint32_t(rand());
        // The low 8 bits of r1 land in bits 24 to 31, r2 is shifted by 12, and r3 goes in
        // unshifted.
        r250.table[w] = (((r1 << 12) ^ r2) << 12) ^ r3;
    }
    // One word per bit position with that bit as its highest keeps the table's words independent.
    for (int k = 0; k < 32; ++k) {
        // Touches words 3, 10, 17 up to 220. For k = 1 the mask clears bit 31 and the OR sets bit
        // 30, so that word's highest bit is 30.
        uint32_t &word = r250.table[7 * k + 3];
        word = (word & (0xffffffffu >> k)) | (0x80000000u >> k);
    }
    // The successor table replaces a modulo: 249 leads back to 0.
    for (int k = 0; k < 249; ++k) r250.next[k] = uint8_t(k + 1);
    r250.next[249] = 0;
}

// The result overwrites the word at i and so feeds later numbers. Both indices step together,
// which keeps j 103 places ahead of i around the table.
uint32_t BackgroundRandom()
{
    uint32_t v = r250.table[r250.i] ^ r250.table[r250.j];
    r250.table[r250.i] = v;
    r250.i = r250.next[r250.i];
    r250.j = r250.next[r250.j];
    return v;
}

const CR250State &BackgroundRandomState() { return r250; }

// Takes effect at the next paint. A negative margin that uses up the whole canvas width makes the
// scale zero or less, and PaintBackground then draws nothing.
void SetBackgroundMargin(int32_t m) { margin = m; }

long ReleaseBackground()
{
    gradient.reset();
    return kNoErr;
}

long PaintBackground(CElement *element, int32_t skip, CImage &dest)
{
    if (!element) return kErrState;
    if (!gradient)
        if (long rc = LoadGradient(element)) return rc;
    // Checked after the load, so a skipped paint still fetches the gradient and reports its
    // errors.
    if (skip) return kNoErr;

    CSgStSaver keep(dest);
    const CImage &grad = *gradient;
    const CImage *tile = Tile(element);
    const int32_t pw = grad.Width(), ph = grad.Height();
    // Canvas pixels per gradient pixel. A canvas 800 wide with margin 50 and a gradient 85 wide
    // gives 10.
    const float sx = float(dest.Width() + margin) / float(pw);
    const float sy = float(dest.Height()) / float(ph);
    const CiRect area = dest.ActiveArea();
    // The steps below divide by both scales, so this test has to come first.
    if (area.IsEmpty() || sx <= 0 || sy <= 0) return kNoErr;

    // The low byte of a gradient pixel. The upper clamp lets the interpolation ask for c + 1 and n
    // + 1 at the last column or row and get the edge value again.
    auto g = [&](int32_t c, int32_t n) -> int32_t {
        return int32_t(grad.At(std::min(c, pw - 1), std::min(n, ph - 1)) & 0xff);
    };
    const int32_t du = int32_t(65536.0f / sx), dv = int32_t(65536.0f / sy);
    // 16.16 gradient position of the first pixel, shifted by half the margin. With scale 10,
    // margin 50 and area.left 0 it is 2.5 columns: c = 2 and f = 128. Starting from area.left
    // keeps a partial repaint aligned with a full one.
    const int32_t uStart = int32_t(float(area.left + margin / 2) * 65536.0f / sx);
    int32_t v = int32_t(float(area.top) * 65536.0f / sy);

    for (int32_t y = area.top; y < area.bottom; ++y, v += dv) {
        const int32_t n = v >> 16, q = (v >> 8) & 255;
        const uint32_t number = BackgroundRandom();
        int32_t d[16];
        // One 32-bit draw yields sixteen two-bit values, each placed at bit 16, where the grey
        // byte sits in the product of texture and shade. They repeat every 16 pixels along the
        // row.
        for (int k = 0; k < 16; ++k) d[k] = int32_t(((number >> (2 * k)) & 3) << 16);

        int32_t u = uStart, c = u >> 16;
        const int32_t f = (u >> 8) & 255;
        // Shades are held times 256: the two gradient rows are mixed by q, then left and right by
        // f.
        const int32_t left = (g(c, n + 1) - g(c, n)) * q + g(c, n) * 256;
        const int32_t right = (g(c + 1, n + 1) - g(c + 1, n)) * q + g(c + 1, n) * 256;
        int32_t shade = left + (((right - left) * f) >> 8);
        int32_t slope = int32_t(float(right - left) / sx);

        uint32_t *row = &dest.At(0, y);
        const uint32_t *texture = tile ? tile->Pixels() + size_t(y & (kTileSide - 1)) * size_t(tile->Width()) : nullptr;
        int k = 0;
        for (int32_t x = area.left; x < area.right; ++x) {
            // Without a texture the full tile value 256 leaves the shade as it is.
            const int32_t t = texture ? int32_t(texture[x & (kTileSide - 1)] & 0xff) : 256;
            // The stepped shade can overshoot full white by a step where a column is crossed late; held
            // at white it cannot wrap round to black.
            const int32_t level = std::clamp(shade, 0, 0xff00) & 0xff00;
            const uint32_t value = uint32_t(t * level - d[k]) & 0xff0000u;
            const uint32_t grey = value >> 16;
            row[x] = grey | grey << 8 | grey << 16;
            k = (k + 1) & 15;
            shade += slope;
            const int32_t next = u + du;
            if ((next >> 16) != c) {
                // Only the slope is renewed at a column change. The shade runs on from its current
                // value, so the line has no jump there.
                c = next >> 16;
                const int32_t top = g(c + 1, n) - g(c, n), bottom = g(c + 1, n + 1) - g(c, n + 1);
                slope = int32_t(float(top * 256 + (bottom - top) * q) / sx);
            }
            u = next;
        }
    }
    return kNoErr;
}
