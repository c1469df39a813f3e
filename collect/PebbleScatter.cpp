/*
 * Picks points spread out over a rectangle by drawing random candidates and keeping the one
 * farthest from its nearest used point. Init makes the table of used points, PickSpot measures
 * against it and appends its choice, and Clear deletes it. The draws come from the program's
 * shared generator, so each pick also moves that generator on.
 */
#include "collect/PebbleScatter.h"

#include "collect/PebbleCreation.h"
#include "engine/common/CRandSeed.h"

#include <cmath>

namespace {

PebbleScatter *g_scatter = nullptr;

// A fraction in [0, 1) from one step of the program's generator.
float UnitDraw()
{
    return MantissaFraction(NextPlacementRandom(&GlobalRandSeed())) - 1.0f;
}

} // namespace

PebbleScatter *InRoomScatter() { return g_scatter; }
void SetInRoomScatter(PebbleScatter *scatter) { g_scatter = scatter; }

PebbleScatter::~PebbleScatter() { Clear(); }

void PebbleScatter::Init(CElement *on)
{
    Clear();
    surface = on;
    used = new (std::nothrow) CDynTable<C2Vector>(CMemPool::Objects(), 32, 32, 1.0f);
    if (used && !used->IsValid()) {
        delete used;
        used = nullptr;
    }
    top = 0, left = 0, bottom = 1, right = 1;
    valid = used ? 1 : 0;
}

void PebbleScatter::Clear()
{
    delete used;
    used = nullptr;
    valid = 0;
}

long PebbleScatter::PickSpot(C2Vector &spot)
{
    if (!used) return kErrMemory;
    const float wa = right - left, ha = bottom - top;
    // The height fraction is drawn before the width fraction; swapping the two would change the
    // layout a given seed produces.
    auto draw = [&] {
        float u = UnitDraw();
        float v = UnitDraw();
        return C2Vector{left + v * wa, top + u * ha};
    };
    C2Vector chosen;
    if (used->Count() == 0) {
        chosen = draw();
    } else {
        float best = 0.0f;
        bool have = false;
        for (int k = 0; k < kCandidates; ++k) {
            C2Vector c = draw();
            // Larger than any distance in the unit area Init sets, whose diagonal is about 1.41,
            // so the first used point always replaces it.
            float nearest = 10.0f;
            for (size_t i = 0; i < used->Count(); ++i) {
                const C2Vector &p = (*used)[i];
                float d = std::sqrt((c.x - p.x) * (c.x - p.x) + (c.y - p.y) * (c.y - p.y));
                if (d < nearest) nearest = d;
            }
            // The first candidate is kept unless a later one is strictly better.
            if (!have || nearest > best) {
                chosen = c;
                best = nearest;
                have = true;
            }
        }
    }
    // Appended before the result is handed over: when the table cannot grow, the caller's spot is
    // left as it was.
    if (!used->Append(chosen)) return kErrMemory;
    spot = chosen;
    return 0;
}
