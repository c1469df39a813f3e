// A layout page of the authoring program: text elements with in- and out-animations over a background
// colour and picture, kept in a show page file; drawn still, at an animation time, or animated full
// screen (the body both programs share), edited and saved.
//
// A page bound to its file (SetPageFile) reads it lazily in Prepare and forgets it again in Release. The
// page never shows a message off the main thread or while quiet; the code is returned instead.
#pragma once

#include "engine/common/CLayoutPageBody.h"
#include "engine/common/ShowPageFile.h"
#include "engine/studio/CPage.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/io/CFileSp.h"

#include <cstdint>

class CElem;
class CImArchive;
class CImLink;

// What the page asks of the application shell. Left null, each does the least and says so once: a new
// page file goes into the process's temporary folder (removed at exit), and messages go to NotifyError.
struct CLayoutPageServices {
    // A fresh spec for a temporary page file; 0 or a code.
    long (*makeTempPageSpec)(CFileSp &spec) = nullptr;
    // Records a file to be deleted when the program ends.
    void (*recordTempFile)(const CFileSp &spec) = nullptr;
    // The ask tablet with OK only.
    void (*tell)(const char *text) = nullptr;
};
void SetLayoutPageServices(const CLayoutPageServices &services);

// A layout page of the size on colour 0, bound to the link's show page file for playback (read permission,
// fonts as stored, glyphs read); null without a link or when it cannot be made.
CPage *MakeShowLayoutPage(CImLink *link, const char *transitionName, float speed, int32_t width, int32_t height);

// Everything from the first "." of the file spec's leaf name becomes ".shp"; a leaf without "." gets it added.
void ForceShpExtension(CFileSp &spec);

// The authoring program's layout page: the shared body bound to its page file through the open show,
// with the page file's messages, saving, and the animate room's background editing.
class CLayoutPage : public CPage, public CLayoutPageBody {
public:
    // Application strings of the page file messages.
    enum : long { kStrCannotOpen = 35, kStrReadOnly = 36, kStrPageNotRead = 118 };
    using CLayoutPageBody::kAnimationRate;

    CLayoutPage(const CImVector &colour, int32_t width, int32_t height);
    CLayoutPage(uint32_t colour, int32_t width, int32_t height);
    ~CLayoutPage() override;

    // Binding and files.
    long SetPageFile(const CFileSp &spec, long permission, const char *transitionName, float speed,
                     uint8_t resolveFonts, uint8_t readGlyphs);
    long LoadFromFile(const CFileSp &spec, long permission, const char *transitionName, float speed,
                      uint8_t resolveFonts, uint8_t readGlyphs);
    // The archive, which the caller deletes; 1 after the message when the file cannot be opened, -43 when
    // neither the file nor its media-folder copy exists, 9.
    long OpenArchive(CImArchive *&archive, const CFileSp &spec, long permission) override;
    long CreatePageFile();
    long Save();
    // The new items, header and list go in before the old element items are freed, so a failed write
    // leaves the file as it was.
    long WriteArchive(CImArchive &archive);

    // Background.
    // The colour becomes the previous one and the new one the page's colour.
    void SetBackgroundColor(uint32_t colour)
    {
        previousBackgroundColour = backgroundColour;
        backgroundColour = ShowPageColour(colour);
    }
    uint32_t BackgroundColor() const { return backgroundColour.Word(); }
    long SetBackgroundImage(const CImage *picture);
    long RemoveBackground(uint8_t keepEntries);
    // Both files are opened first: when either cannot be, the background stays and the result is 1.
    long CopyBackgroundFrom(CLayoutPage &other);
    long ReadBackgroundImage(CImage *&picture);
    long FitLinkedPicture(CImage *&picture);

    // Playback: the body draws and animates.
    bool IsAnimated() override { return true; }
    long Animate(CImage *output, void *destination, C2iVector *position, bool in) override
    {
        return CLayoutPageBody::Animate(output, destination, position, in);
    }
    // Both note why they failed (the file cannot be opened, or read), for the playback's caller to tell.
    long Prepare() override;
    long Release() override { return CLayoutPageBody::Release(); }
    float Progress() override { return progress; }
    bool IsMovie() override { return false; }
    int CountInAnimations() override { return CLayoutPageBody::CountInAnimations(); }
    int CountOutAnimations() override { return CLayoutPageBody::CountOutAnimations(); }
    long Render(CImage *output, float t, bool in) override;

    // No messages at all, whatever the thread (the image library's readers).
    void SetQuiet(bool quiet) { quiet_ = quiet; }

    CImVector previousBackgroundColour;
    CImLink *linkedPicture = nullptr;   // set by the animate room; not owned
    CImage *newBackground = nullptr;

protected:
    // The linked picture, oriented and fitted over the colour.
    long MakeUnstoredBackground() override;
    void BlitToDestination(void *destination, const CImage &picture, const CiRect &from, const CiRect &to) override;

private:
    void Tell(long stringNumber);
    long StoreBackground(CImArchive &archive, CImage &picture);
    // The linked picture, oriented and fitted into the picture over the colour, at the factor for small
    // pictures.
    long DrawLinkedPicture(CImage &into, float smallFactor);

    bool quiet_ = false;
};
