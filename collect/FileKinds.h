// Telling files apart by kind, and the facts of a pebble's file that the sort keys and the info panel show.
#pragma once

#include "kelvo/core/Geometry.h"
#include "kelvo/io/CFileSp.h"

#include <cstdint>
#include <string>

class CElement;
class CImLink;

// File facts in memory: creation and last-write FILETIMEs as low and high words, then the size's high
// and low words.
struct CFileInfoRecord {
    uint32_t creationLow = 0, creationHigh = 0;
    uint32_t lastWriteLow = 0, lastWriteHigh = 0;
    uint32_t sizeHigh = 0, sizeLow = 0;

    uint64_t LastWrite() const { return (uint64_t(lastWriteHigh) << 32) | lastWriteLow; }
    uint64_t Size() const { return (uint64_t(sizeHigh) << 32) | sizeLow; }
};

// 1 when the file spec's extension (dot and three characters, any case) equals ext (lower case, with its dot).
uint8_t HasExtension(const CFileSp &spec, const char *ext);
uint8_t IsShowFile(const CFileSp &spec);
uint8_t IsStandAloneShowFile(const CFileSp &spec);
uint8_t IsShowPageFile(const CFileSp &spec);
uint8_t IsMovieFile(const CFileSp &spec);
uint8_t IsShowPageLink(const CImLink *link);
uint8_t IsMovieLink(const CImLink *link);

// Sort keys of a pebble's link. A file that cannot be found gives the size 0 and the date key 0.
std::string PebbleKeyImageType(const CImLink *link);
C2iVector PebbleKeyImageSize(const CImLink *link);
int32_t PebbleKeyFileSize(const CImLink *link);
// Minus the seconds since 1 January 1904, in 32 bits: ascending puts newer files first, but only for
// files written between 1972 and 2040. Comparators use CompareFileDates.
int32_t PebbleKeyFileDate(const CImLink *link);
// The key of a FILETIME.
int32_t FileDateKey(uint64_t lastWrite);
// Three-way compares of last-write times and sizes in 64 bits: -1, 0, 1; newer files first.
int CompareFileDates(const CImLink *a, const CImLink *b);
int CompareFileSizes(const CImLink *a, const CImLink *b);

// Fills the record; a missing file leaves it zeroed and gives -43.
long QueryFileInfo(const CFileSp &spec, CFileInfoRecord &record);

// Where FillPebbleInfoPanel writes: the in room's "info panel" (null until the room is set up).
void SetPebbleInfoPanel(CElement *panel);
// Writes the link's name, size, channels and type into the info panel while it is shown. 0.
long FillPebbleInfoPanel(const CImLink *link);

// The one do-nothing hook: ignores its argument and answers 0.
intptr_t ReturnZero(void *ignored);
inline intptr_t EmptyHandler(void *ignored) { return ReturnZero(ignored); }
inline intptr_t NoOpHandler(void *ignored) { return ReturnZero(ignored); }
