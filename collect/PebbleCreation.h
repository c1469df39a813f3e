// Making pebbles: image and show pebbles from links and show files, pebbles restored from the stored
// desktop, an import batch for every link added since the import mark, and where new pebbles land (a
// loose cluster round a spot far from earlier imports, or a random point in the middle). Also the pebble
// hover that fills the in room's info panel. (The pebble's button callback is the seq room's PebbleClick.)
#pragma once

#include "kelvo/core/Geometry.h"
#include "kelvo/core/KelvoEvents.h"
#include "kelvo/io/CFileSp.h"

#include <cstdint>

class CElement;
class CImElement;
class CImLink;
class CRandSeed;
class CStack;

// Set by the import paths just before their pebbles are made; the next cluster placement then chooses a
// new centre and clears it.
extern uint8_t ImportStartFlag;
inline uint8_t &NewClusterFlag = ImportStartFlag;

// The z-priority the next pebble gets (8192 at start; every pebble made or restored takes one).
int32_t PebbleCreationCounter();
// The number of links in the global link table when the current import began.
uint32_t ImportMark();
void SetImportMark(uint32_t mark);
// The centre the current import's pebbles gather round (relative surface co-ordinates).
C2Vector ClusterCentre();
// Set when a pebble has filled the info panel in this heartbeat; the in room's heartbeat clears it.
extern uint8_t PebbleHoverFlag;

// The low 23 bits of a draw as the mantissa of a float in [1, 2).
float MantissaFraction(uint32_t draw);
// A signed uniform draw from the program's generator: in [-1, 0) or (0, 1].
float SignedPlacementDraw();

long CreateImagePebble(CImElement *&out, CElement *surface, CImLink *link, float size, int32_t kind, uint8_t cluster);
// The element and its record only, from the resource "in pebble" of the surface's environment.
long CreateImagePebbleElement(CImElement *&out, CImLink *link, CElement *surface = nullptr);
long CreateShowPebble(CImElement *&out, CElement *surface, const CFileSp &show, float size, int32_t kind, uint8_t cluster);
long CreateShowPebbleElement(CImElement *&out, const CFileSp &show, CElement *surface = nullptr);
// Re-creates a stored pebble from its restored link; the 176-byte record on top of the stack is consumed
// in every case. On failure nothing of the pebble is left and the link is not referred to by any pebble.
long RestorePebble(CImElement *&out, CElement *surface, CImLink *link, int32_t kind, CStack &stack);

void MarkImportStart();
// A pebble for every link added since the import mark, selected when select is set. 0, or 9.
long CreatePebblesForNewLinks(uint8_t select);

long PlacePebble(CElement *surface, CElement *pebble);
long PlacePebbleInCluster(CElement *surface, CElement *pebble);

// Heartbeat callback of every pebble.
long PebbleHover(CElement *pebble, C2iVector local);
