// The out room's mini TV: one used slide of the sequence fitted into a small screen with a caption,
// stepped by the arrows and the Left and Right keys, and scrubbed by dragging across it.
//
// Its current index is a rank among the used slides (0 the first slide that holds a picture), so empty
// slots anywhere in the table never hide a slide. Callers that speak of slots go through ShowSlide and
// CurrentSlot.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/KelvoEvents.h"

#include <cstdint>
#include <string>

class CElement;
class CFilmstrip;
class CImElement;
class CSeqElement;
class CTxElement;

class CMiniTv : public CBaseObject {
public:
    // Pixels of sideways drag for one slide; the time a held arrow waits between steps.
    static constexpr int32_t kScrubStep = 15;
    static constexpr int64_t kArrowRepeatMs = 500;

    CMiniTv();
    ~CMiniTv() override;
    CMiniTv(const CMiniTv &) = delete;
    CMiniTv &operator=(const CMiniTv &) = delete;

    // Finds "mtv|slidePreview" (its "leftArrow", "rightArrow", "frame"), "mtv|slideBackground" (its
    // "slideImage", "slideImageFast") and "mtv|_strings" below root, installs the handlers and writes the
    // caption. 0; 9 no root; the resource query's code; 6 a root without children; 14 a missing element;
    // 1 without the sequence strip.
    long Init(CElement *root);

    // Shows the used slide that slot stands for: the slot's own slide, for an empty slot the next used
    // slide, past the last the last one. 0; 9 when the picture cannot be loaded (picture, caption and
    // index then stay); the orientation's code.
    long ShowSlide(long slot);
    // The same by rank among the used slides, limited to 0 .. used count - 1.
    long ShowRank(long rank);
    // The slide's cached thumbnail at three quarters of its size in the quick picture. 0 or a code.
    long ShowSlideQuick(long rank);
    // The background's picture in both slide pictures, caption text 0. 0.
    long ShowEmpty();

    // The slot of the slide shown (of the current rank); -1 when no slide is used.
    long CurrentSlot() const;
    long CurrentIndex() const { return currentIndex; }
    bool Showing() const { return showing != 0; }

    // The size a w x h picture takes fitted into W x H, aspect kept, sides rounded half away from zero.
    // False (nothing to fit) for a picture or background with a side of 0.
    static bool FitSize(int32_t W, int32_t H, int32_t w, int32_t h, int32_t &outW, int32_t &outH);
    // Rank and slot of the table's used slides (those holding a picture link).
    static long RankOfSlot(const CFilmstrip &strip, long slot);
    static long SlotOfRank(const CFilmstrip &strip, long rank);

    static long PreviewPress(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long PreviewKey(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &event);
    static long LeftArrowPress(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long RightArrowPress(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);

    CElement *root = nullptr;
    CElement *preview = nullptr;
    CImElement *background = nullptr;
    CImElement *slidePicture = nullptr;
    CImElement *quickPicture = nullptr;
    CImElement *leftArrow = nullptr;
    CImElement *rightArrow = nullptr;
    CTxElement *caption = nullptr;
    CElement *texts = nullptr;
    uint8_t showing = 0;
    int32_t currentIndex = 0;
    int32_t scrubDistance = 0;

private:
    static CMiniTv *Of(CElement *element);
    long UsedCount() const;
    std::string Text(int32_t n) const;
    void SetCaption(const std::string &text);
    void CaptionForRank(long rank);
    long ArrowPress(CImElement *arrow, int step);
    void RepaintBackground();
};
