// The "edit room" state block: the transition favourites (twice), an empty part, the five favourite
// sounds and a 64-byte version text, in push order, as one CStack in the persistent store.
//
// A block is taken only whole: it must be exactly 6064 bytes with the version text on top, and every
// part is popped into temporaries before any favourite changes. Anything else leaves the defaults.
#pragma once

#include <cstddef>
#include <cstdint>

class CResourceEnv;
class CStack;

constexpr const char *kEditRoomAtom = "edit room";
constexpr const char *kEditRoomAtomType = "CStack";
constexpr const char *kEditRoomVersion = "version 0.01";
constexpr size_t kEditRoomVersionBytes = 64;
// 340 + 340 + 5 x 1064 + 64.
constexpr size_t kEditRoomBlockBytes = 6064;

// Stores the block as atom "edit room" when the animate room was set up in this run; otherwise the block
// stored earlier is left alone. 0 or the failing step's code.
long SaveEditRoomState(CResourceEnv *env);
// Reads the block once a run; a missing block, another version or a block that is not whole leaves the
// defaults and is read again on the next call. 0, or 9 without memory.
long LoadEditRoomState(CResourceEnv *env);
// The block has been read (and taken) in this run.
uint8_t EditRoomStateLoaded();

// The block's parts pushed onto the stack, version text last.
long PushEditRoomBlock(CStack &stack);
// Takes a block image off the stack: 0 when taken whole, 2 when it is not a whole block of this
// version (nothing changes then).
long PopEditRoomBlock(CStack &stack);
// Forgets that the block was read (a new run, for tests).
void ForgetEditRoomState();
