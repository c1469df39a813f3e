// The one table of five transition favourites that the transition dialogs, their favourite dots and the
// show builder share, and its stored form.
//
// Stored form, pushed for favourites 0 .. 4: the 64-byte name buffer as held (a name of 64 characters has
// no terminator there), then the speed as a big-endian IEEE single. Five entries make 340 bytes.
#pragma once

#include "kelvo/core/CBaseObject.h"

#include <array>
#include <cstddef>

class CStack;

class CTransFav : public CBaseObject {
public:
    static constexpr size_t kStoredName = 64;
    static constexpr size_t kStoredBytes = kStoredName + 4;

    CTransFav();
    explicit CTransFav(const char *name, float speed = 0.5f);

    // At most 64 characters are kept; the buffer always ends in a zero byte.
    void SetName(const char *text);
    // The speed a stored or typed value stands for: not finite gives 0.5, the rest is held to 0 .. 1.
    static float BoundedSpeed(float speed);

    // 64 significant characters and a terminator.
    char name[kStoredName + 1] = {};
    float speed = 0.5f;
};

constexpr size_t kTransFavCount = 5;
constexpr size_t kTransFavStoredBytes = kTransFavCount * CTransFav::kStoredBytes;
using CTransFavTable = std::array<CTransFav, kTransFavCount>;

// Favourite i for i in 0 .. 4; any other i is held to that range.
CTransFav &TransitionFavourite(long i);
// Every favourite back to "Dissolve" at 0.5, as at program start.
void ResetTransitionFavourites();

// Pushes the five entries of the table (the program's own when none is given). 0, or the first failing
// push's code, which is also left in the framework's error global.
long SaveTransitionFavourites(CStack *stack);
long PushTransitionFavourites(CStack &stack, const CTransFavTable &table);
// Pops five entries into the table given, favourite 4 first and its speed before its name, bounded as
// they are read. 0, or the failing pop's code: the table is then left as it was.
long PopTransitionFavourites(CStack &stack, CTransFavTable &table);
// The same into the program's own table.
long LoadTransitionFavourites(CStack *stack);
