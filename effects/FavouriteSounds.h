// The five favourite sounds of the "sound fx" dots, kept for the whole run and stored in the "edit room"
// block: each a sound record, 1064 bytes in its stored form.
#pragma once

#include "engine/common/CSoundFxData.h"

#include <array>
#include <cstddef>

class CStack;

constexpr size_t kFavouriteSoundCount = 5;
constexpr size_t kFavouriteSoundsStoredBytes = kFavouriteSoundCount * CSoundFxData::kRecordSize;
using CFavouriteSounds = std::array<CSoundFxData, kFavouriteSoundCount>;

// Favourite i for i in 0 .. 4, else null.
CSoundFxData *FavouriteSound(long i);
// Every favourite back to no sound (category 5, the default flags), as at program start.
void ResetFavouriteSounds();

// Pushes the five records, favourite 0 first. 0 or the first failing write's code.
long SaveFavouriteSounds(CStack *stack);
long PushFavouriteSounds(CStack &stack, const CFavouriteSounds &sounds);
// Pops five records, favourite 4 first, into the table given; the table is left as it was unless all
// five were read. 0 or the failing read's code.
long PopFavouriteSounds(CStack &stack, CFavouriteSounds &sounds);
// A favourite whose wave file is gone is looked for by its name in its category's folder and pointed at
// the file found there; one not found keeps its path.
void RelocateFavouriteSounds(CFavouriteSounds &sounds);
// Pops into the program's own table and relocates; 0 or the failing read's code.
long LoadFavouriteSounds(CStack *stack);
