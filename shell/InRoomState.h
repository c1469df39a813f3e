// The "in room" state block: the show builder's 288-byte record and the 64-byte version text
// "version 0.20" on top, as one CStack in the persistent store.
//
// A block is taken only whole: exactly 352 bytes with the version text on top and a record the builder
// accepts. Anything else leaves the builder as it is, without a message.
#pragma once

#include <cstddef>

class CResourceEnv;
class CSSCWidget;
class CStack;

constexpr const char *kInRoomAtom = "in room";
constexpr const char *kInRoomAtomType = "CStack";
constexpr const char *kInRoomVersion = "version 0.20";
constexpr size_t kInRoomVersionBytes = 64;
constexpr size_t kInRoomBlockBytes = 288 + kInRoomVersionBytes;

// Without a builder nothing is stored. 0, 9 without memory, or the push's or the store's code (nothing
// stored then).
long SaveInRoomBlock(const CSSCWidget *builder, CResourceEnv *env);
// 0 (a missing or unusable block included), or 9 when no stack can be made.
long LoadInRoomBlock(CSSCWidget *builder, CResourceEnv *env);

// The block onto a stack, and taken off one: 0 when taken, 2 when it is not a whole block of this
// version or the builder refused its record (nothing changes then).
long PushInRoomBlock(const CSSCWidget &builder, CStack &stack);
long PopInRoomBlock(CSSCWidget &builder, CStack &stack);
