// The build behind the show builder's "doit": pebbles gathered from the pebble surface by the source
// row replace the show in the chosen order; transitions, delays, sound and the ending go into the slides
// and the sequence strip; then a deferred call plays the show.
//
// Rows, in the order the builder's panel adds them: 0 source, 1 order, 2 transitions, 3 delay, 4 sound,
// 5 ending. The per-slide draws and the transition shuffle use the program's rand; the random order the
// program's shared generator; the CD track a generator of the build's own, seeded from the clock.
#pragma once

#include "kelvo/core/CDynTable.h"

#include <cstdint>

class CElement;
class CImElement;
class CNanoFilmstrip;
class CSSCWidget;
struct CCFEntryParms;

using CPebbleTable = CDynTable<CImElement *>;

enum : long {
    kStrNothingToBuild = 89,
};

// The size limits of source choices 4 and 5.
constexpr uint64_t kBuilderSmallFileBytes = 2ull * 1024 * 1024;
constexpr uint64_t kBuilderMediumFileBytes = 5ull * 1024 * 1024;

// The build callback of the builder's panel. 0, 1 for a source value it does not know (nothing changed),
// 9 out of memory (nothing changed). Nothing gathered tells string 89 and leaves the show; a cancelled
// save question leaves it too.
long BuildShowAutomatically(CSSCWidget *widget);
// The same with the six row values given (rows it is not given count as 0).
long BuildShowFromRows(const long (&rows)[6], CSSCWidget *widget);

// What rows 2 (transitions), 3 (delay), 4 (sound) and 5 (ending, with the number of pebbles gathered)
// write into the sequence strip for the value; another row changes nothing.
void ApplyBuildRow(CNanoFilmstrip &strip, long row, long value, long gathered);

// The deferred call the build posts: plays a show with a used slide, then goes to the room the ending
// asked for. 0.
long PlayBuiltShow(CCFEntryParms *parms);

// Source choices 0 .. 2 (every pebble not in state 0x20; selected ones; unselected ones) and 3 (show
// pages), appended in the surface's element order. 0; 1 for another source.
long GatherPebblesByState(CElement *surface, long source, CPebbleTable &table);
// Pebbles with a link whose file is smaller than the limit in bytes; a file that is not there is left out. 0.
long GatherPebblesUnderSize(CElement *surface, CPebbleTable &table, uint64_t limit);

// What the last build asked of the play: the room it goes to afterwards (1 seq room, 2 animate room),
// else -1.
long BuiltShowRoomAfterPlay();

// The track of sound choice 2: ((r x count) >> 32) + 1, r the first value of a generator seeded with
// the clock's milliseconds; 1 without tracks.
long BuilderCDTrack(uint32_t milliseconds, long trackCount);
