/*
 * Shows one slide of the sequence strip at a time through two picture elements: one gets the
 * linked image, loaded and fitted to the background, the other a quick version made from the
 * cached thumbnail while the user drags. The static handlers get back to the object through user
 * data 0 of the pressed element, and the showing methods use the elements Init found without
 * checking them, so Init must succeed first. Input moves currentIndex, and ShowRank turns it into
 * a slot, a picture and a caption. The strip is asked afresh on each call, so slides may come and
 * go in between.
 */
#include "collect/CMiniTv.h"

#include "collect/CNanoFilmstrip.h"
#include "engine/common/CImFlip.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTxElement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

namespace {

const CImVector kWhite(255, 255, 255, 255);

// The result is non-zero on failure, so calls chained with || stop at the first missing element.
// An element of the wrong type counts as missing, because the cast gives null.
template <typename T> long Find(CElement *parent, const char *path, T *&out)
{
    out = parent ? dynamic_cast<T *>(parent->FindByPathName(path)) : nullptr;
    return out ? kNoErr : kErrNotFound;
}

bool Used(const CSeqElement *slide) { return slide && slide->ImageLink(); }

C2iVector TopLeft(const CElement *e) { return C2iVector{e->Location().left, e->Location().top}; }

} // namespace

CMiniTv::CMiniTv() { valid = 1; }

CMiniTv::~CMiniTv()
{
    // The elements may outlive the mini TV: their handlers then find nothing and do nothing.
    for (CElement *e : {preview, static_cast<CElement *>(leftArrow), static_cast<CElement *>(rightArrow)})
        if (e && CElement::IsLive(e) && e->UserData(0) == reinterpret_cast<intptr_t>(this)) e->SetUserData(0, 0);
    valid = 0;
}

CMiniTv *CMiniTv::Of(CElement *element)
{
    // User data 0 holds the address Init stored, or 0 once the destructor has cleared it. A null
    // result makes each handler return without claiming the event.
    auto *tv = element ? reinterpret_cast<CMiniTv *>(element->UserData(0)) : nullptr;
    return tv && tv->IsValid() ? tv : nullptr;
}

long CMiniTv::Init(CElement *rootElement)
{
    if (!rootElement) return kErrMemory;
    CResourceEnv *env = nullptr;
    if (long err = rootElement->LastSetupResEnv(env)) return err;
    if (!rootElement->Descendency()) return kErrNothing;
    root = rootElement;
    if (Find(root, "mtv|slideBackground", background) || Find(root, "mtv|_strings", texts)) return kErrNotFound;
    if (Find(background, "slideImage", slidePicture) || Find(background, "slideImageFast", quickPicture))
        return kErrNotFound;
    if (Find(root, "mtv|slidePreview", preview)) return kErrNotFound;
    if (Find(preview, "leftArrow", leftArrow) || Find(preview, "rightArrow", rightArrow) ||
        Find(preview, "frame", caption))
        return kErrNotFound;

    // Handlers go in only after every element is found, so a failed search leaves none installed.
    // A missing strip is noticed later, with the handlers already in place; they then see a used
    // count of 0 and show nothing.
    const auto self = reinterpret_cast<intptr_t>(this);
    preview->SetButtonHandler(PreviewPress);
    preview->SetKeyHandler(PreviewKey);
    leftArrow->SetButtonHandler(LeftArrowPress);
    rightArrow->SetButtonHandler(RightArrowPress);
    for (CElement *e : {preview, static_cast<CElement *>(leftArrow), static_cast<CElement *>(rightArrow)})
        e->SetUserData(0, self);

    if (!NanoFilmstrip()) return kErrGeneric;
    if (UsedCount() > 0) CaptionForRank(currentIndex);
    else SetCaption(Text(0));
    return kNoErr;
}

long CMiniTv::UsedCount() const
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    return strip ? strip->CountUsedSlides() : 0;
}

std::string CMiniTv::Text(int32_t n) const
{
    const char *text = texts ? texts->ListText("_strings", n) : nullptr;
    return text ? text : "";
}

void CMiniTv::SetCaption(const std::string &text)
{
    if (!caption) return;
    caption->SetText(text, 0);
    caption->TxChanged(1, 1, 1);
}

// Ranks count from 0 and the caption from 1, so rank 2 reads as text 1 followed by 3.
void CMiniTv::CaptionForRank(long rank)
{
    char line[600];
    std::snprintf(line, sizeof line, "%s %ld", Text(1).c_str(), rank + 1);
    SetCaption(line);
}

void CMiniTv::RepaintBackground()
{
    if (background) background->Invalidated(1);
}

// Counts the used slides before slot. With pictures in slots 1 and 3, slot 2 has one before it and
// gives rank 1, which is slot 3; slot 5 has two before it and is held to the last rank, 1. A table
// without used slides also gives 0, so 0 alone does not prove there is a slide.
long CMiniTv::RankOfSlot(const CFilmstrip &strip, long slot)
{
    long before = 0, used = 0;
    for (long i = 0; i < strip.SlotCount(); ++i)
        if (Used(strip.SlideAt(i))) {
            ++used;
            if (i < slot) ++before;
        }
    return used == 0 ? 0 : std::min(before, used - 1);
}

// Walks the used slides while counting rank down. With pictures in slots 1 and 3, rank 1 gives
// slot 3, a rank of 9 runs out and gives the last used slot, 3, and a negative rank gives the
// first, 1.
long CMiniTv::SlotOfRank(const CFilmstrip &strip, long rank)
{
    long last = -1;
    for (long i = 0; i < strip.SlotCount(); ++i)
        if (Used(strip.SlideAt(i))) {
            last = i;
            if (rank-- <= 0) return i;
        }
    return last;
}

long CMiniTv::CurrentSlot() const
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    return strip ? SlotOfRank(*strip, std::max<long>(currentIndex, 0)) : -1;
}

bool CMiniTv::FitSize(int32_t W, int32_t H, int32_t w, int32_t h, int32_t &outW, int32_t &outH)
{
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0) return false;
    // The width the picture would have at full height decides which side limits it. Fitting 400 x
    // 200 into 320 x 240 gives t = 480, too wide, so the result is 320 x 160; 200 x 400 gives t =
    // 120 and the result 120 x 240.
    const float t = float(w) / float(h) * float(H);
    if (t >= float(W)) {
        outW = W;
        outH = int32_t(std::lround(double(W) * h / w));
    } else {
        outW = int32_t(std::lround(t));
        outH = H;
    }
    // A very long, thin picture can round to a side of 0, which could not be made into an image.
    outW = std::max(outW, 1);
    outH = std::max(outH, 1);
    return true;
}

long CMiniTv::ShowSlide(long slot)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    return ShowRank(strip ? RankOfSlot(*strip, slot) : 0);
}

long CMiniTv::ShowRank(long rank)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip || strip->SlotCount() == 0) return ShowEmpty();
    const long used = strip->CountUsedSlides();
    // With slots but no used slide the empty screen is drawn only if a slide was showing, so
    // repeated calls do not redraw it.
    if (used == 0) {
        if (showing) ShowEmpty();
        return kNoErr;
    }
    rank = std::clamp<long>(rank, 0, used - 1);
    if (quickPicture->Visible()) quickPicture->Hide(0);

    CSeqElement *slide = strip->SlideAt(SlotOfRank(*strip, rank));
    CImage *loaded = nullptr;
    if (!slide || LoadLinkImage(loaded, slide->ImageLink()) != kNoErr || !loaded || !loaded->IsValid()) {
        delete loaded;
        return kErrMemory;
    }
    std::unique_ptr<CImage> picture(loaded);
    CImFlip flip;
    // The slide's matrix is applied before the picture is measured, so the fit below uses the
    // sides of the turned picture.
    if (long err = flip.Render(picture.get(), picture.get(), kWhite, slide->matrix)) return err;

    int32_t w = 0, h = 0;
    const CiRect box = background->Location();
    if (FitSize(box.Width(), box.Height(), picture->Width(), picture->Height(), w, h)) {
        auto shown = std::make_unique<CImage>(w, h);
        if (!shown->IsValid()) return kErrMemory;
        shown->ResetActiveArea();
        picture->ResetActiveArea();
        if (long err = shown->Resample(*picture, CImage::kFilterSmooth)) return err;
        shown->ResetActiveArea();
        shown->SetIVsA(255);
        // The element takes the image over, hence the release. Until this line shown still owns
        // it, and an early return frees it.
        slidePicture->SetImage(shown.release(), 0, 1, 1, 1, 0);
        slidePicture->ResizeAroundIm(0, 0, 0, C2iVector{0, 0}, C2iVector{0, 0});
        slidePicture->SetLocation(TopLeft(quickPicture), 0);
        RepaintBackground();
    }
    CaptionForRank(rank);
    showing = 1;
    // The index is stored only here, after every step that can fail, so a failed load leaves the
    // old picture, caption and index together.
    currentIndex = int32_t(rank);
    return kNoErr;
}

// Works from the cached thumbnail without loading the linked file, which keeps dragging quick. A
// 160 x 120 thumbnail becomes 120 x 90. Neither currentIndex nor the caption is touched, and a
// slide without a thumbnail leaves the previous quick picture up and still returns 0.
long CMiniTv::ShowSlideQuick(long rank)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip || strip->SlotCount() == 0) return kNoErr;
    const long used = strip->CountUsedSlides();
    if (used == 0) return kNoErr;
    rank = std::clamp<long>(rank, 0, used - 1);
    CSeqElement *slide = strip->SlideAt(SlotOfRank(*strip, rank));
    const CImage *cached = slide ? slide->CachedImage() : nullptr;
    if (cached && cached->Width() > 0 && cached->Height() > 0) {
        const int32_t w = std::max(int32_t(cached->Width() * 0.75), 1);
        const int32_t h = std::max(int32_t(cached->Height() * 0.75), 1);
        auto quick = std::make_unique<CImage>(w, h);
        if (!quick->IsValid()) return kErrMemory;
        if (long err = quick->Resample(*cached, CImage::kFilterSmooth)) return err;
        CImFlip flip;
        if (long err = flip.Render(quick.get(), quick.get(), kWhite, slide->matrix)) return err;
        quick->SetIVsA(255);
        quickPicture->SetImage(quick.release(), 0, 1, 1, 1, 0);
        quickPicture->ImChanged(1, 1, 1);
        quickPicture->ResizeAroundIm(0, 0, 0, C2iVector{0, 0}, C2iVector{0, 0});
        quickPicture->SetLocation(TopLeft(quickPicture), 0);
        RepaintBackground();
    }
    showing = 1;
    return kNoErr;
}

long CMiniTv::ShowEmpty()
{
    if (const CImage *screen = background ? background->Image() : nullptr) {
        // Each element owns its image, so each needs its own copy of the background. If a copy
        // cannot be made, that element keeps what it had.
        for (CImElement *picture : {quickPicture, slidePicture}) {
            auto copy = std::make_unique<CImage>(screen->Width(), screen->Height());
            if (!copy->IsValid()) continue;
            copy->CopyIVs(*screen);
            copy->ResetActiveArea();
            picture->SetImage(copy.release(), 0, 1, 1, 1, 0);
            picture->ResizeAroundIm(0, 0, 0, C2iVector{0, 0}, C2iVector{0, 0});
            picture->SetLocation(TopLeft(picture), 0);
            picture->ImChanged(1, 1, 1);
        }
    }
    RepaintBackground();
    SetCaption(Text(0));
    showing = 0;
    return kNoErr;
}

long CMiniTv::PreviewPress(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &event)
{
    CMiniTv *tv = Of(element);
    // The right button is the room's: it opens the main menu.
    if (!tv || event.message == kMsgRButtonDown) return kNoErr;
    if (taken) *taken = element;
    if (tv->UsedCount() == 0) return kNoErr;
    tv->scrubDistance = 0;
    int32_t x0 = CPlatform::PointerLoc().x;
    tv->ShowSlideQuick(tv->currentIndex);
    tv->quickPicture->Show(1);
    // The handler keeps control until the button is released. The used count is read again on each
    // pass, since the strip may change while input is awaited.
    while (CPlatform::ButtonDown()) {
        const int32_t x = CPlatform::PointerLoc().x;
        tv->scrubDistance += x - x0;
        const long used = tv->UsedCount();
        if (used > 0 && tv->currentIndex >= 0 && tv->currentIndex < used) {
            // Division drops the remainder, so less than 15 pixels either way moves nothing and 32
            // pixels move two slides. A step sets the distance back to 0, so the 2 pixels left
            // over are not carried on.
            const long next = std::clamp<long>(tv->currentIndex + tv->scrubDistance / kScrubStep, 0, used - 1);
            if (next != tv->currentIndex) {
                tv->currentIndex = int32_t(next);
                tv->ShowSlideQuick(next);
                tv->scrubDistance = 0;
            }
        }
        x0 = x;
        CAppl::WaitForInput(CAppl::kIdleMicros);
    }
    tv->quickPicture->Hide(0);
    // The thumbnail was only for the drag; the linked picture is loaded once, for the slide the
    // drag ended on.
    tv->ShowRank(tv->currentIndex);
    tv->scrubDistance = 0;
    return kNoErr;
}

long CMiniTv::ArrowPress(CImElement *arrow, int step)
{
    if (UsedCount() == 0) return kNoErr;
    arrow->SetImOpacity(0.0f, 1);
    // The step comes before the button test, so even the shortest click moves one slide. The
    // button is looked at again only after the 500 ms wait, and a click released within it steps
    // once.
    do {
        if (step < 0 && currentIndex > 0) --currentIndex;
        else if (step > 0) ++currentIndex;
        ShowRank(currentIndex);
        // A slide that could not be shown leaves the index where the step put it, within the slides.
        currentIndex = int32_t(std::clamp<long>(currentIndex, 0, std::max<long>(UsedCount() - 1, 0)));
        CTimer::DelayMilliSeconds(kArrowRepeatMs);
    } while (CPlatform::ButtonDown());
    arrow->SetImOpacity(1.0f, 1);
    return kNoErr;
}

long CMiniTv::LeftArrowPress(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &event)
{
    CMiniTv *tv = Of(element);
    if (!tv || event.message == kMsgRButtonDown) return kNoErr;
    if (taken) *taken = element;
    return tv->ArrowPress(tv->leftArrow, -1);
}

long CMiniTv::RightArrowPress(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &event)
{
    CMiniTv *tv = Of(element);
    if (!tv || event.message == kMsgRButtonDown) return kNoErr;
    if (taken) *taken = element;
    return tv->ArrowPress(tv->rightArrow, 1);
}

long CMiniTv::PreviewKey(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    CMiniTv *tv = Of(element);
    if (!tv || key.message != kMsgKeyDown || (key.vk != kVkLeft && key.vk != kVkRight)) return kNoErr;
    const long used = tv->UsedCount();
    if (used == 0) return kNoErr;
    if (taken) *taken = element;
    const long next = std::clamp<long>(tv->currentIndex + (key.vk == kVkLeft ? -1 : 1), 0, used - 1);
    // The index is set before the slide is shown, so a slide that cannot be loaded does not hold
    // up the keys: the next press goes on from it.
    tv->currentIndex = int32_t(next);
    return tv->ShowRank(next);
}
