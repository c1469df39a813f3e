/*
 * Holds five name-and-speed pairs for the whole program and moves them to and from a CStack as
 * fixed 68-byte entries. Saving pushes each name before its speed, so loading has to walk the
 * table backwards and take the speed first.
 */
#include "effects/CTransFav.h"

#include "engine/common/CStack.h"
#include "kelvo/core/ResultCodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

CTransFavTable g_favourites;

} // namespace

CTransFav::CTransFav() : CTransFav("Dissolve", 0.5f) {}

CTransFav::CTransFav(const char *text, float speed_) : speed(BoundedSpeed(speed_))
{
    SetName(text);
    valid = 1;
}

void CTransFav::SetName(const char *text)
{
    std::memset(name, 0, sizeof name);
    if (text) std::memcpy(name, text, strnlen(text, kStoredName));
}

float CTransFav::BoundedSpeed(float value)
{
    // Tested before the clamp because std::clamp hands a NaN back unchanged, and an infinity would
    // become 0 or 1 instead of the default.
    if (!std::isfinite(value)) return 0.5f;
    return std::clamp(value, 0.0f, 1.0f);
}

CTransFav &TransitionFavourite(long i)
{
    // Clamped while still signed: -1 gives entry 0 and 7 gives entry 4, whereas -1 cast to size_t
    // first would be a huge index.
    return g_favourites[size_t(std::clamp<long>(i, 0, long(kTransFavCount) - 1))];
}

void ResetTransitionFavourites() { g_favourites = CTransFavTable(); }

long PushTransitionFavourites(CStack &stack, const CTransFavTable &table)
{
    for (const CTransFav &fav : table) {
        if (long err = stack.Push(fav.name, CTransFav::kStoredName)) return KelvoSetError_(err);
        if (long err = stack.PushFloat(fav.speed)) return KelvoSetError_(err);
    }
    return kNoErr;
}

long SaveTransitionFavourites(CStack *stack)
{
    if (!stack) return kErrMemory;
    return PushTransitionFavourites(*stack, g_favourites);
}

long PopTransitionFavourites(CStack &stack, CTransFavTable &table)
{
    // Five entries of 68 bytes need 340. A larger stack is accepted, and what lies below the
    // entries stays for the caller.
    if (stack.Size() < kTransFavStoredBytes) return KelvoSetError_(kErrBadData);
    CTransFavTable read;
    for (size_t k = kTransFavCount; k-- > 0;) {
        float speed = 0;
        char stored[CTransFav::kStoredName + 1] = {};
        if (long err = stack.PopFloat(speed)) return KelvoSetError_(err);
        if (long err = stack.Pop(stored, CTransFav::kStoredName)) return KelvoSetError_(err);
        read[k].SetName(stored);
        read[k].speed = CTransFav::BoundedSpeed(speed);
    }
    table = read;
    return kNoErr;
}

long LoadTransitionFavourites(CStack *stack)
{
    if (!stack) return kErrMemory;
    return PopTransitionFavourites(*stack, g_favourites);
}
