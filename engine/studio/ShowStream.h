// The show stream: a whole show (slides and settings) as one byte-stack image behind a checksum word, the
// layout of both show sequence (".shw") and stand-alone show (".sas") files.
//
// Stream, in push order: the slide records of the slots from the last used slot down to slot 0 (empty
// slots between included), the slide count, the stand-alone flag, the delay per slide, click to advance,
// loop (all big-endian), the temporary page counter (little-endian), 12 zero bytes and the 64-byte
// version text "version 0.24". Readers pop it in reverse. Main thread only.
#pragma once

#include "kelvo/core/CDynTable.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/io/CFileSp.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CImLink;
class CSeqElement;
class CStack;

using CShowSlides = CDynTable<CSeqElement *>;

// The settings a show file stores.
struct CShowSettings {
    uint8_t standAlone = 0;
    float delay = 2.0f;
    uint8_t clickToAdvance = 1;
    uint8_t loop = 0;
    int32_t pageCounter = 0;
};

namespace ShowStream {

constexpr const char *kVersion = "version 0.24";
constexpr size_t kVersionBytes = 64;
// Counts up to this are read; one more is refused before any slide is made.
constexpr long kMaxSlides = 100000;
// What follows the records: count, four settings words, counter, three zero words, version text.
constexpr size_t kHeaderBytes = 4 * 9 + kVersionBytes;

// Application strings the reader tells the user.
enum : long {
    kStrNotOpened = 2,
    kStrBadFile = 3,
    kStrBadVersion = 5,
    kStrTooManySlides = 16,
    kStrSlideWord = 123,
    kStrSavingSlide = 125,
};

// What the stream asks of the shell: the OK-only ask tablet. Left null it says so once and falls back on
// the error notification.
struct CServices {
    void (*askTablet)(const std::string &text) = nullptr;
};
void SetServices(const CServices &services);
void Tell(long appString);
// How many texts the stream has told so far: a caller sees whether a refusal was already explained.
long ToldCount();

} // namespace ShowStream

// The checksum word of a whole file image (its first word is not summed; bytes past the last whole word
// are not either). 0 for an image under 4 bytes, which no reader accepts anyway.
uint32_t ShowChecksum(const uint8_t *image, size_t length);
uint32_t ShowChecksum(const CMemBlock &block);
// True when the image is at least 4 bytes and its first word, read little-endian, is its checksum.
bool ShowChecksumMatches(const uint8_t *image, size_t length);

// Used slots hold a picture link; -1 when none does.
long ShowUsedSlides(const CShowSlides &slides);
long ShowLastUsedIndex(const CShowSlides &slides);

// Pushes the whole stream onto the stack under a progress display. With saveAs, slides that use their
// archived link first resolve it against the show as it was (previous). 0 or the first failing code;
// -43 when no show file is open (slides store their pages in its media folder).
long PushShowStream(CStack &stack, CShowSlides &slides, const CShowSettings &settings, uint8_t saveAs,
                    const CFileSp *previous);
// Items 2 to 9 alone: the count and everything after it.
long PushShowHeader(CStack &stack, long count, const CShowSettings &settings);

// Pops the version text (a mismatch tells string 5 and gives 2) down to the stand-alone flag. 0, 2, 9 for
// a stack that is not valid, or a pop's code.
long PopShowHeader(CStack &stack, CShowSettings &settings);
// Pops the count and the records and inserts the slides at index (-1: from slot 0; past the end appends;
// with an index other than -1 each slide's archived link resolves against the show at spec). A record
// that cannot be read (or a table that cannot grow) ends the reading with its code: that slide is
// deleted, and the whole slides read before it are inserted all the same. A count above kMaxSlides
// tells string 16, gives 2 and reads nothing.
long PopSlides(CStack &stack, CShowSlides &slides, long index, const CFileSp *spec);

// The whole file into the block after the checks a reader makes: -43 missing; 2 not opened, empty, under 4
// bytes or checksum mismatch; 9 or the file's code when it cannot be read. Nothing is told.
long ReadShowFileImage(const CFileSp &spec, CMemBlock &block);
// The stream of a checked image (after its checksum word) onto an empty stack. 0 or 9.
long PushShowImage(CStack &stack, const CMemBlock &image);
// The file image of a stream: checksum word, then the stack bottom first. 0 or 9.
long MakeShowFileImage(const CStack &stack, CMemBlock &image);

// Fills the three links with the pictures of slides 0, 1 and 2 (modulo the count). -43 missing file; 2 a
// bad file or a show without slides; 6 when no slide gives a picture; 9 no memory. Filled links are in
// the global link table (added only when not there yet); a pointer left without a picture is cleared, and
// its link deleted unless the table owns it.
long ReadShowPreview(const CFileSp &spec, CImLink *&first, CImLink *&second, CImLink *&third);

// Finds missing files of every slide again; the first slide that lost its picture ends the walk with 24.
long VerifySlideFiles(CShowSlides &slides);

// Deletes every slide of the table and empties it.
void DeleteShowSlides(CShowSlides &slides);
