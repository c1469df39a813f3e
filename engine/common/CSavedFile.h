// The open show file of the authoring program, with its media folder and the files queued for deletion.
//
// Beside every show file lies its media folder ("Trip.sas" has "TripMedia"), into which saves copy the
// pages, pictures, movies and sounds that the show uses. This file also offers the plain whole-file helpers
// the show reader and writer use. Main thread only.
#pragma once

#include "kelvo/core/CDynTable.h"
#include "kelvo/io/CFile.h"
#include "kelvo/io/CFileSp.h"

#include <cstdint>
#include <string>

class CImLink;
class CMemBlock;

class CSavedFile : public CFile {
public:
    // Names in the media folder are at most this long; a picture saved anew as JPEG may take 31.
    static constexpr size_t kMediaNameChars = 27;
    static constexpr size_t kJpegMediaNameChars = 31;
    static constexpr int kMediaNameTries = 1024;

    // Opens for reading and writing, creating the file (creator and type default to "VORN" and "Oshw")
    // when it is missing and create is set. A locked file or one on a read-only volume is not opened.
    // Usable only when the file ends up open.
    CSavedFile(const CFileSp &spec, uint8_t create, const char *creator, const char *type);
    // Opens with the permission (the program asks for read-only). Usable whether or not the opening
    // worked: it still resolves references through the media folder; readers test IsOpen().
    CSavedFile(const CFileSp &spec, int permission);
    ~CSavedFile() override;

    bool Usable() const { return usable_ != 0; }

    // The media folder's path text of this show file.
    std::string MediaFolder() const;
    // Creates the media folder when needed and fills spec with a free name in it for the source's leaf.
    long MakeMediaName(CFileSp &spec, const CFileSp &source, uint8_t asJpeg);
    // Deletes every queued file (failures ignored) and empties the queue; 0.
    long DeletePendingFiles();
    // Queues a media-folder file for deletion at the next save; 9 when the queue cannot grow.
    long QueueForDeletion(const CFileSp &spec);
    // Takes every queued entry for that file off the queue; true when one was there.
    bool UnqueueDeletion(const CFileSp &spec);
    size_t PendingCount() const { return pending_.Count(); }
    // The queue itself, so a save can put off the deletions until the new file is in place.
    const CDynTable<CFileSp> &PendingFiles() const { return pending_; }

    // Copies a file into the media folder; spec gets the copy's name.
    long CopyFileToMedia(CFileSp &spec, const CFileSp &source);
    // The reference itself when it exists; else the file of its leaf name in the media folder; else -43
    // with spec set to the reference. Leaves that could leave the folder ("", ".", "..") are refused.
    long ResolveReference(CFileSp &spec, const CFileSp &reference);

    // The media folder of a show file's path text: the leaf's extension dropped, "Media" appended.
    static std::string MediaFolderOf(const std::string &showPath);
    // Candidate `index` (0 first) for a source leaf: a number in front, cut to fit, extension kept.
    static std::string MediaCandidate(const std::string &leaf, int index, bool asJpeg);
    // The size a picture of W x H is saved at: within 640 x 480, aspect kept, never enlarged. 2 for an
    // empty picture.
    static long MediaPictureSize(int32_t W, int32_t H, int32_t &w, int32_t &h);

    // Where the texts around a missing copy source come from (the application's strings 132 and 133).
    using TextProc = std::string (*)(long number, const char *fallback);
    static void SetTextProc(TextProc proc);
    static std::string Text(long number, const char *fallback);

    // Test seam: the lock and read-only-volume tests used when opening for writing (null: the file layer's).
    using AccessTest = bool (*)(const CFileSp &spec);
    static void SetAccessTests(AccessTest locked, AccessTest readOnly);

private:
    CDynTable<CFileSp> pending_;
    uint8_t usable_ = 0;
};

// Copies one file; a missing source is told to the user and gives -43. No partial copy is left behind.
long CopyFile(const CFileSp &destination, const CFileSp &source);
// Replaces the file's whole contents with the block: written beside it, flushed and renamed over it, so a
// failure leaves the old file whole. Once renamed into place the rewrite has happened and the result is 0;
// the file is then reopened for reading and writing, and stays closed when that is refused.
long RewriteFile(CFile &file, const CMemBlock &block, const char *creator, const char *type);
// No show can be larger: 100000 slides of the largest record come to under 300 MB.
inline constexpr uint64_t kMaxShowFileBytes = uint64_t(512) << 20;
// The whole file into the block; -36 when the file ends early, 2 for a file above kMaxShowFileBytes.
long ReadWholeFile(CFile &file, CMemBlock &block);
