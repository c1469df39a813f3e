/*
 * Turns the transition and sound favourites into one versioned stack image and back. The version
 * is pushed last, so it lies on top and can be checked before the parts beneath are popped in
 * reverse order. Loading reports only a stack that could not be made; other failures return kNoErr
 * and leave g_loaded clear.
 */
#include "effects/EditRoomState.h"

#include "effects/AnimateRoom.h"
#include "effects/CTransFav.h"
#include "effects/FavouriteSounds.h"
#include "engine/common/CStack.h"
#include "kelvo/core/ResultCodes.h"

#include <cstring>

namespace {

uint8_t g_loaded = 0;

bool VersionMatches(const char (&text)[kEditRoomVersionBytes])
{
    // Compared up to the zero byte only; a text without one is not this version.
    const size_t n = strnlen(text, sizeof text);
    return n < sizeof text && std::strcmp(text, kEditRoomVersion) == 0;
}

} // namespace

uint8_t EditRoomStateLoaded() { return g_loaded; }
void ForgetEditRoomState() { g_loaded = 0; }

long PushEditRoomBlock(CStack &stack)
{
    if (long err = SaveTransitionFavourites(&stack)) return err;
    if (long err = SaveTransitionFavourites(&stack)) return err;
    // The empty part: nothing is written for it.
    if (long err = SaveFavouriteSounds(&stack)) return err;
    // Zero-filled, so the 12 characters of the version are followed by 52 zero bytes, and
    // VersionMatches finds its terminator.
    char version[kEditRoomVersionBytes] = {};
    std::memcpy(version, kEditRoomVersion, std::strlen(kEditRoomVersion));
    return stack.Push(version, sizeof version);
}

long PopEditRoomBlock(CStack &stack)
{
    if (stack.Size() != kEditRoomBlockBytes) return kErrBadData;
    char version[kEditRoomVersionBytes] = {};
    // Read in place from offset 6000, the last 64 of the 6064 bytes, so a block of another version
    // is refused before anything is popped.
    std::memcpy(version, stack.Image() + kEditRoomBlockBytes - sizeof version, sizeof version);
    if (!VersionMatches(version)) return kErrBadData;
    if (long err = stack.Pop(version, sizeof version)) return err;

    CFavouriteSounds sounds;
    // Both copies have to be popped, because the one pushed first lies beneath the other;
    // pushedLast is then dropped.
    CTransFavTable pushedLast, pushedFirst;
    if (PopFavouriteSounds(stack, sounds) != kNoErr) return kErrBadData;
    if (PopTransitionFavourites(stack, pushedLast) != kNoErr) return kErrBadData;
    if (PopTransitionFavourites(stack, pushedFirst) != kNoErr) return kErrBadData;

    // The copy pushed first wins.
    for (size_t i = 0; i < kTransFavCount; ++i) TransitionFavourite(long(i)) = pushedFirst[i];
    RelocateFavouriteSounds(sounds);
    for (size_t i = 0; i < kFavouriteSoundCount; ++i) *FavouriteSound(long(i)) = sounds[i];
    return kNoErr;
}

long SaveEditRoomState(CResourceEnv *env)
{
    if (!AnimateRoomSetUpDone()) return kNoErr;
    CStack stack;
    if (!stack.IsValid()) return kErrMemory;
    if (long err = PushEditRoomBlock(stack)) return err;
    return stack.SaveAtom(env, kEditRoomAtom, kEditRoomAtomType);
}

long LoadEditRoomState(CResourceEnv *env)
{
    if (g_loaded) return kNoErr;
    CStack stack;
    if (!stack.IsValid()) return kErrMemory;
    // No block, or one the store cannot give back whole: the defaults stay, so the room still sets up.
    if (stack.LoadAtom(env, kEditRoomAtom, kEditRoomAtomType) != kNoErr) return kNoErr;
    if (PopEditRoomBlock(stack) != kNoErr) return kNoErr;
    g_loaded = 1;
    return kNoErr;
}
