// The link manager and the global image link table: every picture, movie and page the program knows.
//
// The table owns its links; pebbles and slides only point at them, and no link is removed before
// shut-down, so a link repointed in place is seen by all of them. Links are added and repointed on the
// main thread only; another thread (the render thread) may load through links but never changes them.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CSpoolDynTable.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/io/CFileSp.h"
#include "pixwell/CImFile.h"
#include "pixwell/CImLink.h"

#include <cstdint>

using CImLinkTable = CSpoolDynTable<CImLink *>;

class CImLinkMgr : public CBaseObject {
public:
    static constexpr size_t kTableRoom = 64;
    static constexpr size_t kTableStep = 64;

    // Registers the show page and movie readers with the image library; valid when both are.
    CImLinkMgr();
    ~CImLinkMgr() override;

    // The first valid link whose file spec's path equals the file spec's path exactly (letter case counts).
    bool FindLinkByFile(CImLink *&link, const CFileSp &spec);
    // The table owns the link from now on. 0 or 9.
    long AddLink(CImLink *link);
    // True when the table holds this very link.
    bool OwnsLink(const CImLink *link);
    // Adds the link unless the table holds it already. 0 or 9.
    long AddLinkIfNew(CImLink *link);

    // Links to every picture the file or folder names. 0 or the library's code.
    long AcquireFromFileSpec(const CFileSp &spec);
    // The open dialog for several pictures; a failed or cancelled choice adds nothing. 0.
    long AcquireSeveralByDialog();
    // The open dialog for one picture; the link is added and handed out. 0 or the library's code.
    long AcquireOneByDialog(CImLink *&record);
    // One link to one file, added and handed out. 0 or the library's code.
    long AcquireOne(CImLink *&link, const CFileSp &spec);

    // Where the show pages' and movies' readers come from until those readers exist.
    static CImFile *MakeShowPageReader(const CFileSp &spec, long value);
    static CImFile *MakeShowMovieReader(const CFileSp &spec, long value);
};

CImLinkMgr *GetImLinkMgr();
CImLinkTable *GetImLinkTable();

// Start-up of the image layer: library options, identity, the manager and the table. 0 or 9.
long InitImageLinks();
// Deletes every link, the table and the manager. 0, or 9 when the table cannot be held.
long TermImageLinks();

// The whole picture of a link, looking for a moved file where it points, in the open show's media folder
// by leaf, then in the application's "images" folder. A file found elsewhere repoints the link when
// relocation is allowed and this is the main thread; otherwise the found file is only loaded. -43 when
// the file is found nowhere, else the load's code.
long LoadLinkImage(CImage *&picture, CImLink *link, uint8_t allowRelocation = 1);
// The same, decoded and fitted inside wantW x wantH with its aspect kept (0 x 0: the whole picture).
long LoadLinkImage(CImage *&picture, CImLink *link, uint8_t allowRelocation, int32_t wantW, int32_t wantH);
// The same, decoded no larger than its fit inside boxW x boxH needs and not resampled
// (CImLink::LoadImageReduced); the caller fits it.
long LoadLinkImageReduced(CImage *&picture, CImLink *link, uint8_t allowRelocation, int32_t boxW, int32_t boxH);
// The link's thumbnail (100 pixels). A missing file is looked for in the open show's media folder, or,
// with no show open, in the "images" folder.
long LoadLinkThumbnail(CImage *&picture, CImLink *link, uint8_t allowRelocation = 1);

class CSavedFile;
// The open show file the loaders search through (GetSavedFile); null when none is open.
CSavedFile *ImLinkSavedFile();
