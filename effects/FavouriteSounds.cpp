/*
 * Holds one table of sound records for the whole run and moves it to and from a stack. Saving
 * pushes the records in ascending order, so loading pops them in descending order. A load replaces
 * the table first and relocates afterwards, because relocating works on the paths just read.
 */
#include "effects/FavouriteSounds.h"

#include "engine/common/CStack.h"
#include "engine/common/GlobalObjects.h"
#include "engine/common/CSavedFile.h"
#include "engine/studio/CSoundMgr.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"

namespace {

CFavouriteSounds g_sounds;

} // namespace

CSoundFxData *FavouriteSound(long i)
{
    if (i < 0 || i >= long(kFavouriteSoundCount)) return nullptr;
    return &g_sounds[size_t(i)];
}

void ResetFavouriteSounds() { g_sounds = CFavouriteSounds(); }

long PushFavouriteSounds(CStack &stack, const CFavouriteSounds &sounds)
{
    for (const CSoundFxData &sound : sounds)
        if (long err = sound.Write(stack)) return err;
    return kNoErr;
}

long SaveFavouriteSounds(CStack *stack)
{
    if (!stack) return kErrMemory;
    return PushFavouriteSounds(*stack, g_sounds);
}

long PopFavouriteSounds(CStack &stack, CFavouriteSounds &sounds)
{
    // Five records of 1064 bytes need 5320 bytes; a shorter stack is refused before anything is
    // popped.
    if (stack.Size() < kFavouriteSoundsStoredBytes) return kErrBadData;
    CFavouriteSounds read;
    // The test sees 5 and the body gets 4; the last round uses 0, so the unsigned index never goes
    // below it.
    for (size_t k = kFavouriteSoundCount; k-- > 0;)
        if (long err = read[k].Read(stack)) return err;
    sounds = read;
    return kNoErr;
}

void RelocateFavouriteSounds(CFavouriteSounds &sounds)
{
    CSoundMgr *manager = GetSoundMgr();
    for (CSoundFxData &sound : sounds) {
        CFileSp file;
        sound.GetFile(&file, GetSavedFile());
        // Exists answers with a result code, so kNoErr means the file is there.
        if (file.IsEmpty() || CFile::Exists(file) == kNoErr) continue;
        // Not found in its folder either: the favourite keeps its path.
        if (manager) manager->RelocateFile(sound);
    }
}

long LoadFavouriteSounds(CStack *stack)
{
    if (!stack) return kErrMemory;
    if (long err = PopFavouriteSounds(*stack, g_sounds)) return err;
    RelocateFavouriteSounds(g_sounds);
    return kNoErr;
}
