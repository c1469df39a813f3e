// The authoring program's one sound manager: plays a page's sound, fades sounds out, lists sound folders.
//
// A sound is a wave file (through the wave player) or an audio CD track (through its CD controller).
// Fades lower the mixer's CD and wave lines in 100 ms steps and block the caller for their whole length,
// then stop the sound and put the line back at its old level. The folder table has the sound folders of
// "win sound folders" in slots 0 .. 5 (categories 0 .. 4 and 6) and the open show's media folder in slot 6,
// stored there by the sound dialog. Main thread only.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"
#include "kelvo/core/CSpoolDynTable.h"
#include "kelvo/io/CFileSp.h"

#include <cstddef>
#include <cstdint>

class CCDController;
class CIxText;
class CMixer;
class CResourceEnv;
class CSoundFxData;
class CTabCell;

class CSoundMgr : public CBaseObject {
public:
    // Slots 0 .. 6; the last belongs to the show's media folder.
    static constexpr size_t kFolderSlots = 7;
    static constexpr size_t kMediaFolderSlot = 6;

    CSoundMgr();
    ~CSoundMgr() override;
    CSoundMgr(const CSoundMgr &) = delete;
    CSoundMgr &operator=(const CSoundMgr &) = delete;

    // Takes the string set (owned from now on) and builds the folder table from it. 0; 9 when the set
    // cannot be held.
    long SetFolders(CIxText *names, long reserved = 0);

    void ClearCells();
    // Lists the ".wav" files of folder slot n as cells in name order. 9 for a slot that holds no folder;
    // 6 for a folder that cannot be listed, which also makes the manager invalid.
    long MakeWaveCells(long n);
    // "Track 01" .. one cell per track of the CD.
    long MakeCDTrackCells();

    long FileCount() const;
    // 0, or 9 when n is not a found file.
    long GetFile(long n, CFileSp *out) const;
    // The index of the first cell named as the file spec's base name (case counts); -1 for none; 9 when the
    // cells cannot be held.
    long FindCell(const CFileSp &spec) const;

    // 0, or 6 for a CD sound whose track is not an audio track. Other failures are not reported.
    long Play(const CSoundFxData &sound, uint8_t fadePrevious);
    long PlayForMovie(const CSoundFxData &sound, void *recorder);

    long FadeOutCD(float seconds);
    long FadeOutWave(float seconds);
    long FadeOutAll(float seconds);

    // Looks for a moved sound of categories 0 .. 4 by its leaf name in its category's folder. 0 and the
    // file replaced; 6 another category; -43 not there; 9 the path would be too long.
    long RelocateFile(CSoundFxData &sound);

    // The number of 100 ms steps a fade of that length takes (19 for 2 s: 0.01 is not exact in floats).
    static long FadeSteps(float seconds);

    CCDController *CD() const { return cd_; }
    CMixer *Mixer() const { return mixer_; }
    // The dialog stores the show's media folder into slot 6 with SetAtGrow.
    CDynTable<CFileSp> &Folders() { return folders_; }
    CSpoolDynTable<CTabCell *> *Cells() const { return cells_; }
    uint8_t WaveContinuing() const { return waveContinuing_; }

private:
    // The file a sound plays or relocates: its archived copy (through the open show) or its file.
    static CFileSp CurrentFile(const CSoundFxData &sound);
    void EmptyFoundFiles();
    void StopCD();
    void StopWave();

    uint8_t waveContinuing_ = 0;
    CCDController *cd_ = nullptr;
    CMixer *mixer_ = nullptr;
    CSpoolDynTable<CFileSp> *foundFiles_ = nullptr;
    CDynTable<CFileSp> folders_;
    CSpoolDynTable<CTabCell *> *cells_ = nullptr;
    CIxText *folderNames_ = nullptr;
};

// Makes the program's sound manager from "ornaos\data\soundmgr.dat"; 0, or 9 and no manager.
long CreateSoundMgr();
// Deletes the manager (which fades its sounds out) and its resource file; 0.
long DestroySoundMgr();
CSoundMgr *GetSoundMgr();
CResourceEnv *GetSoundResourceEnv();

// The path's leaf name (base name and extension) into out, cut to fit; 0.
long FileLeafName(const CFileSp &spec, char *out, size_t outSize);
