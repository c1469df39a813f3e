// The sequence strip's side of the show files: writing its slides and settings as the show stream,
// reading a stream back as the whole show or as slides inserted into it, the show's current file, new
// temporary page names and the search for missing sound files. Main thread only.
#pragma once

#include "engine/studio/ShowStream.h"
#include "kelvo/io/CFileSp.h"

#include <cstdint>

class CNanoFilmstrip;
class CStack;

namespace SequenceFile {

enum : long { kStrTempPagePrefix = 126 };

// The strip's show settings as a file stores them, and back (loading marks the settings as known).
CShowSettings SettingsOf(const CNanoFilmstrip &strip);
void TakeSettings(CNanoFilmstrip &strip, const CShowSettings &settings);

// Pushes the whole stream; with saveAs, slides using archived copies resolve them against previous.
long SaveSequence(CNanoFilmstrip &strip, CStack &stack, uint8_t saveAs, const CFileSp &previous);

// The header and every slide of a stream into a side table, touching nothing of the strip but its page
// counter. 2 for a bad version or count (the table is then empty) or a damaged record (the table then
// holds the slides read before it), 9 no memory. headerRead says whether the header was whole.
long ReadSequence(CNanoFilmstrip &strip, CStack &stack, long index, const CFileSp *spec,
                  CShowSettings &settings, CShowSlides &read, bool *headerRead = nullptr);
// Moves slides read by ReadSequence into the strip at index (-1: a whole show, whose settings the strip
// takes and whose file it is bound to unchanged), checks their files and redraws both strips. 0, 9 when
// the table cannot grow (the slides are then deleted), or 24 when a slide lost its picture.
long ApplySequence(CNanoFilmstrip &strip, const CShowSettings &settings, CShowSlides &read, long index);
// Both together. Opening (-1) with a bad header makes the show untitled and loads nothing; a damaged
// record still loads the slides read before it and gives the record's code.
long LoadSequence(CNanoFilmstrip &strip, CStack &stack, long index, const CFileSp *spec);

// Reads a show file and inserts its slides at index, telling the user what went wrong (strings 2, 3):
// -43 missing or not opened, 9 unreadable, 2 empty, short, bad checksum or bad stream.
long InsertShowFile(CNanoFilmstrip &strip, const CFileSp &spec, long index);

// Closes the open show file and makes spec the show's file: created (with creator and type) and opened
// for writing with create set, else opened read-only. The opening's code; the untitled flag is cleared.
long SetShowFile(CNanoFilmstrip &strip, const CFileSp &spec, uint8_t create, const char *creator,
                 const char *type);
// The show gets its untitled file (application string 28); the dialogs start from that name in the last
// folder of the run or the user's home.
void ResetShowFile(CNanoFilmstrip &strip);

// A new temporary page file name, numbered from the strip's page counter.
long MakeTempPageSpec(CNanoFilmstrip &strip, CFileSp &spec);

// Looks for a missing sound file in the remembered sound folders, then (with ask) lets the user find it.
// 0 with spec updated; -43 not found; 24 cancelled; 9 no dialog.
long LocateSoundFile(CNanoFilmstrip &strip, CFileSp &spec, uint8_t ask);

} // namespace SequenceFile
