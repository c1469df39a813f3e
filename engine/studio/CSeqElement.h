// One slide of the show: its picture link and media-folder copy, thumbnail, timing, orientation,
// transition to the next slide and sound, drawn into filmstrip cells and stored as one record.
//
// Stored form, pushed in this order: the 328-byte slide block (transition name in 256 bytes, then the
// big-endian speed, delay and m00, m01, m10, m11, then 48 zero bytes); the picture link's 608-byte record
// when there is one and its little-endian presence word; the same for the archived link; the sound record
// when the sound is set and its little-endian presence word. Links belong to the global link table.
#pragma once

#include "engine/common/CSoundFxData.h"
#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/io/CFileSp.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CImLink;
class CSavedFile;
class CSpoolSys;
class CStack;

// What slides ask of the authoring program's shell, which installs all three at start-up. Left null (tests,
// tools) an entry does the least: the error notification instead of the ask tablet, no sound search, no
// change mark.
struct CSeqElementServices {
    // OK-only message on the ask tablet.
    void (*askTablet)(const std::string &text) = nullptr;
    // The sequence strip's search for a missing sound file, asking the user when ask is set; spec gets the
    // file found. 0, or the search's code (24 when the user gave up).
    long (*locateSoundFile)(CFileSp &spec, bool ask) = nullptr;
    // The sequence changed (the sequence strip's changed flag).
    void (*sequenceChanged)() = nullptr;
};
void SetSeqElementServices(const CSeqElementServices &services);

class CSeqElement : public CBaseObject {
public:
    enum : uint8_t { kNotSelected = 0, kSelected = 2 };
    static constexpr size_t kBlockBytes = 328;
    static constexpr size_t kNameField = 256;
    // The editing dialogs hold names in 64 bytes; only those are read back.
    static constexpr size_t kNameRead = 64;

    // The slide owns the thumbnail it is given.
    explicit CSeqElement(CImage *thumbnail = nullptr);

    // While one is alive on this thread, slides that load the thumbnail of the same link to the same file
    // share one picture instead of each reading the file again; a show being read holds one. Slides set up
    // under it share also when their thumbnails are made later, on first use. The picture goes with the
    // last slide holding it. Failed loads are not shared: each slide tries and tells.
    class ThumbnailSharing {
    public:
        ThumbnailSharing();
        ~ThumbnailSharing();
        ThumbnailSharing(const ThumbnailSharing &) = delete;
        ThumbnailSharing &operator=(const ThumbnailSharing &) = delete;
    };
    ~CSeqElement() override;
    CSeqElement(const CSeqElement &) = delete;
    CSeqElement &operator=(const CSeqElement &) = delete;

    // The archived link when the slide uses it, else the picture link; null for an empty slot.
    CImLink *ImageLink() const;
    // The thumbnail, made now when the slide's link left it due (see SetImageLink); null when there is none.
    CImage *CachedImage();
    // A thumbnail is due: it is made the first time the slide is drawn or asked for it.
    bool ThumbnailDue() const { return thumbnailDue_ != nullptr; }

    // M := M x R for the quarter turns and mirrorings of the filmstrip edit menu.
    void Rotate90();
    void Rotate270();
    void FlipHorizontal();
    void FlipVertical();

    // Deletes the thumbnail, deselects and empties the slot.
    void ResetImage();
    // Rebuilds the thumbnail: a copy of source, else the thumbnail of link (the effective link when none).
    long LoadImage(CImage *source = nullptr, CImLink *link = nullptr);
    // Sets the picture link and its thumbnail: a copy of source at once; without one the thumbnail is made
    // when the slide is first drawn or asked for it, so reading a long show decodes no picture. A file that
    // exists but cannot be loaded drops the link and tells the user when that is found (a failure found on
    // first use is told after the drawing, once). A link to a missing file is kept without a thumbnail; a
    // file gone between the two is told once and its link kept.
    long SetImageLink(CImLink *link, CImage *source = nullptr);
    // Sets the media-folder copy and its thumbnail as above; a copy that cannot be loaded is dropped, and
    // the picture link's thumbnail is made instead.
    long SetArchivedImageLink(CImLink *link, CImage *source = nullptr);

    void SetSoundFx(const CSoundFxData &from) { sound = from; }
    void GetSoundFx(CSoundFxData &to) const { to = sound; }

    // Writes the slide; a save first stores the show pages it uses in the media folder, a stand-alone
    // save also its picture, movie and sound. 0 or the first failing code.
    long Push(CStack &stack, uint8_t standAlone, uint8_t resolveArchived);
    // Reads one slide written by Push. Links already in the link table are reused. 0 or a code.
    long Pop(CStack &stack);

    // 0 when the slide's files are there; 1 picture, 2 sound file, 3 CD track missing.
    long CheckFiles(CSavedFile *show);
    // Resolves the archived link against the show at spec; 0 when not used, 2 without a spec.
    long ResolveArchivedFromShow(const CFileSp *spec);
    // Makes the media-folder copy the slide's plain picture. 0; -43 for a show file that is not usable.
    long ResolveArchived(CSavedFile *show);
    // Finds missing picture and sound files again, asking the user; 24 when the picture was given up.
    long RelocateFiles();
    // Copies the slide's wave file into the media folder and records the copy.
    long CopySoundToMedia(CSavedFile *show, uint8_t resolveArchived);

    // Draws the slide into a filmstrip cell (reason 1 only): the sequence strip on the empty-slot colour,
    // the big filmstrip on the empty frame with the frame overlay. Greyed slides are desaturated,
    // selected ones tinted.
    long RenderThumbnail(long reason, CImage *target, uint8_t sequenceStrip);
    // The cyan tint of a selected cell, opaque. 9 when the pixels cannot be reached.
    static long TintSelected(CImage *target);

    // The slide block alone, for the record's readers and tests.
    void WriteBlock(uint8_t (&block)[kBlockBytes]) const;
    void ReadBlock(const uint8_t (&block)[kBlockBytes]);

    // Whether a stand-alone save may copy the picture unchanged: a ".jpg" or ".jpeg" leaf (any case) of a
    // file that starts like a JPEG, 640 wide and at most 480 high, or 480 wide.
    static bool CopiesUnchanged(const CFileSp &spec, C2iVector size);
    // The selection tint's gamma table: trunc(255 x (i / 255) ^ 0.5555555702727522).
    static const uint8_t *SelectionGamma();

    // The delay and speed as playback uses them: a delay that is not a number or below 0 is 0, a speed
    // that is not a number is 0.5 and any other is kept within 0 .. 1. The stored words stay as read.
    float PlayDelay() const;
    float PlaySpeed() const;

    uint8_t selectionState = kNotSelected;
    float displayDelay = 5.0f;
    C22Matrix matrix;
    CImLink *link = nullptr;           // where the picture was found
    // Owned, perhaps with other slides of the same link (see ThumbnailSharing); drawing leaves it as it was.
    std::shared_ptr<CImage> thumbnail;
    CImLink *archivedLink = nullptr;   // the copy in the show's media folder
    uint8_t usesArchived = 0;
    // Drawing state of the filmstrips: redraw the cell; draw it greyed (while the slide is dragged).
    uint8_t redraw = 0;
    uint8_t greyed = 0;
    // Sequencing's ownership mark: held by only one of the slide table and its undo copy. Drawing never
    // touches it.
    uint8_t unsharedMark = 0;
    char transitionName[kNameField] = {};
    float transitionSpeed = 0.5f;
    CSoundFxData sound;
    // The archived copy could not be loaded when the slide was read.
    uint8_t archivedFailed = 0;
    // The page editor's undo of a page commit: the links and flag as they were.
    CImLink *undoLink = nullptr;
    CImLink *undoArchivedLink = nullptr;
    uint8_t undoUsesArchived = 0;

    // The thumbnails one sharing made (the sharing and the slides due under it hold it).
    struct SharedBatch;

private:
    long StoreInMedia(CSavedFile *show, CImLink *&copy);
    void TellUnloadable(const CImLink &link);
    long LoadThumbnail(CImLink *which, SharedBatch *batch);
    // Leaves the thumbnail of which to be made on first use (under the sharing alive now, if any).
    void MakeLater(CImLink *which);
    void MakeDueThumbnail();

    CImLink *thumbnailDue_ = nullptr;
    std::shared_ptr<SharedBatch> dueBatch_;
};

// The slides' shared frame pictures (resource images 6025 and 6026) and the empty-slot colour taken from
// the first pixel of the empty frame.
long LoadSlideFrameImages(CSpoolSys *spool);
void FreeSlideFrameImages();
// A picture made from resource image number of the slide frame resources. 15 no or no valid spool system,
// 16 a spool system other than the application's, 9 no memory, 13 no valid picture or resource file,
// 14 no such image. The pointer is null unless the result is 0.
long LoadResourceImage(CImage **picture, CSpoolSys *spool, int32_t number);
// The empty-slot colour (0xFF3F3F3F until the frames are loaded) and the two frame pictures (or null).
uint32_t SlideEmptySlotColour();
CImage *SlideEmptyFrameImage();
CImage *SlideFrameOverlayImage();
// Where the frame resources are read from (an application-relative path); tests point it elsewhere.
void SetSlideFrameResourcePath(const std::string &path);
