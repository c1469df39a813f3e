/*
 * Holds the elements and background of one show page and draws them as a still, as a single frame
 * at a given time or as a timed animation. Prepare reads the page from its archive when first
 * needed, and elementsLoaded stops a second read until ReleaseElements clears it. The background
 * is laid down first and the elements follow in list order, so a later one is drawn over an
 * earlier one. Render loads the page itself, while DrawStatic and Animate work with the elements
 * already held.
 */
#include "engine/common/CLayoutPageBody.h"

#include "engine/common/CImArchive.h"
#include "engine/common/CTxElem.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CSgStSaver.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr long kReadPermission = 1;
// Below this the first frame is shown whole.
constexpr float kFirstFrameTime = 0.0001f;

// OpenArchive fills the raw pointer, and the destructor closes the archive on every way out, early
// error returns included.
struct ArchiveOwner {
    CImArchive *archive = nullptr;
    ~ArchiveOwner() { delete archive; }
};

} // namespace

CImVector ShowPageColour(uint32_t word)
{
    return CImVector::FromWord(word);
}

CLayoutPageBody::CLayoutPageBody(const CImVector &colour, int32_t width_, int32_t height_)
    : backgroundColour(colour), width(width_), height(height_), elements_(CMemPool::Objects(), 8, 8, 1.0f)
{
}

CLayoutPageBody::~CLayoutPageBody()
{
    if (elements_.IsValid()) ReleaseElements();
    delete madeBackground;
}

// ---- reading

long CLayoutPageBody::ReadArchive(CImArchive &archive, uint8_t resolveFonts_, uint8_t readGlyphs_, float sx, float sy)
{
    if (elementsLoaded) return kNoErr;
    SShowPageHeader header;
    if (long code = ReadShowPageHeader(archive, header, sx, sy)) return code;
    width = header.width;
    height = header.height;
    backgroundColour = ShowPageColour(header.colour);
    backgroundId = header.backgroundId;
    // A damaged list may still give some elements before it fails: the page keeps them and counts as
    // loaded, so that no later Prepare reads the list again and holds them twice. A list that gave
    // nothing leaves the page unloaded. The code is returned either way.
    const size_t before = elements_.Count();
    const long code = ReadShowPageElements(archive, elements_, resolveFonts_, readGlyphs_, sx, sy);
    if (code == kNoErr || elements_.Count() > before) elementsLoaded = 1;
    if (code) return code;
    return kNoErr;
}

// After a list that broke off partway, the first call returns the error, but the next finds
// elementsLoaded set and succeeds with the elements that were read.
long CLayoutPageBody::Prepare()
{
    if (elementsLoaded || boundFile.IsEmpty()) return kNoErr;
    ArchiveOwner owner;
    if (long code = OpenArchive(owner.archive, boundFile, readPermission)) return code;
    // The scale comes from the size the page has now, before ReadArchive puts the header's size in
    // its place.
    return ReadArchive(*owner.archive, resolveFonts, readGlyphs, float(width) / float(kShowPageWidth),
                       float(height) / float(kShowPageHeight));
}

long CLayoutPageBody::Release()
{
    if (elementsLoaded) ReleaseElements();
    return kNoErr;
}

// ---- elements

CElem *CLayoutPageBody::GetElement(long index) const
{
    return index >= 0 && size_t(index) < elements_.Count() ? elements_[size_t(index)] : nullptr;
}

// On success the page owns the element and will delete it; on failure it stays with the caller.
long CLayoutPageBody::AppendElement(CElem *element) { return elements_.Append(element) ? kNoErr : kErrMemory; }

// An element that is not on the page is not deleted, and the result is still kNoErr.
long CLayoutPageBody::DeleteElement(CElem *element)
{
    for (size_t i = 0; i < elements_.Count(); ++i)
        if (elements_[i] == element) {
            delete element;
            elements_.Remove(i);
            break;
        }
    return kNoErr;
}

void CLayoutPageBody::RemoveElement(CElem *element)
{
    for (size_t i = 0; i < elements_.Count(); ++i)
        if (elements_[i] == element) {
            elements_.Remove(i);
            return;
        }
}

// elementsLoaded is left as it is, so a loaded page emptied here is not read again by Prepare.
long CLayoutPageBody::DeleteAllElements()
{
    for (size_t i = elements_.Count(); i-- > 0;) delete elements_[i];
    elements_.Clear();
    return kNoErr;
}

void CLayoutPageBody::ReleaseElements()
{
    elementsLoaded = 0;
    DeleteAllElements();
    if (madeByPage) DeleteMadeBackground();
}

long CLayoutPageBody::SetElementMarks()
{
    for (size_t i = 0; i < elements_.Count(); ++i) elements_[i]->mark = 1;
    return kNoErr;
}

long CLayoutPageBody::ToggleElementMarks()
{
    for (size_t i = 0; i < elements_.Count(); ++i) elements_[i]->mark = !elements_[i]->mark;
    return kNoErr;
}

int CLayoutPageBody::CountInAnimations() const
{
    int n = 0;
    for (size_t i = 0; i < elements_.Count(); ++i) n += !elements_[i]->inSettings.IsNoAnimation();
    return n;
}

int CLayoutPageBody::CountOutAnimations() const
{
    int n = 0;
    for (size_t i = 0; i < elements_.Count(); ++i)
        n += std::strcmp(elements_[i]->outSettings.name, kNoAnimationName) != 0;
    return n;
}

// ---- background

void CLayoutPageBody::DeleteMadeBackground()
{
    delete madeBackground;
    madeBackground = nullptr;
    madeByPage = 0;
}

long CLayoutPageBody::LoadBackgroundItem()
{
    CImage *read = nullptr;
    {
        // A page without a file, or with one that cannot be opened, is no error: no picture is
        // made, and FillFromBackground then paints backgroundColour. A picture that fails to read
        // does return its code.
        if (!hasFile) return kNoErr;
        ArchiveOwner owner;
        if (OpenArchive(owner.archive, pageFile, kReadPermission)) return kNoErr;
        auto picture = std::make_unique<CImage>();
        // The background item is always a whole reference page; any other size is damage.
        if (long code = owner.archive->ReadPicture(*picture, backgroundId, kShowPageWidth, kShowPageHeight))
            return code;
        read = picture.release();
    }
    madeByPage = 1;
    if (read->Width() == width && read->Height() == height) {
        madeBackground = read;
        return kNoErr;
    }
    std::unique_ptr<CImage> owned(read);
    auto *sized = new (std::nothrow) CImage(width, height);
    if (!sized || !sized->IsValid()) {
        delete sized;
        return kErrMemory;
    }
    read->ResetActiveArea();
    sized->ResetActiveArea();
    if (long code = sized->Resample(*read, 0)) {
        delete sized;
        return code;
    }
    matrix = C22Matrix();
    madeBackground = sized;
    return kNoErr;
}

long CLayoutPageBody::EnsureBackground()
{
    if (madeBackground && madeBackground->IsValid()) return kNoErr;
    if (backgroundId > 0) return LoadBackgroundItem();
    return MakeUnstoredBackground();
}

// ---- drawing

void CLayoutPageBody::FillFromBackground(CImage &output, const CiRect &area)
{
    // Narrowing the active area confines the fill to one rectangle, which lets AnimationFrames
    // wipe just the parts the last frame dirtied.
    CSgStSaver keep(output);
    output.SetActiveArea(area);
    if (madeBackground)
        output.CopyIVs(*madeBackground);
    else
        output.SetIVs(backgroundColour);
}

long CLayoutPageBody::DrawStatic(CImage *output)
{
    if (!output) return kErrGeneric;
    if (long code = EnsureBackground()) return code;
    CSgStSaver keep(output);
    FillFromBackground(*output, output->ActiveArea());
    for (size_t i = 0; i < elements_.Count(); ++i) {
        CElem *element = elements_[i];
        output->origin = {-element->rect.left, -element->rect.top};
        element->Draw(output);
    }
    return kNoErr;
}

long CLayoutPageBody::Render(CImage *output, float t, bool in)
{
    if (!output) return kErrGeneric;
    if (long code = Prepare()) return code;
    if (long code = EnsureBackground()) return code;
    CDynTable<CiRect> dirty(CMemPool::Objects(), 8, 8, 1.0f);
    if (!dirty.IsValid()) return kErrMemory;
    CSgStSaver keep(output);
    FillFromBackground(*output, output->ActiveArea());
    // A missing animation leaves its element out of the picture; the others still draw.
    for (size_t i = 0; i < elements_.Count(); ++i) {
        elements_[i]->Animate(output, t, &dirty, in);
        // The whole background was refilled above, so the rectangles Animate reports serve no
        // purpose for a single frame.
        dirty.Clear();
    }
    return kNoErr;
}

// ---- full-screen animation

long CLayoutPageBody::Animate(CImage *output, void *destination, C2iVector *position, bool in)
{
    if (!output) return kErrGeneric;
    if (CountInAnimations() == 0 && CountOutAnimations() == 0) return kNoErr;
    if (long code = EnsureBackground()) return code;
    CDynTable<CiRect> dirty(CMemPool::Objects(), 8, 8, 1.0f);
    // The whole page is the first dirty rectangle, so the first pass of AnimationFrames lays the
    // background everywhere.
    if (!dirty.IsValid() || !dirty.Append(CiRect(0, 0, height, width))) return kErrMemory;
    for (size_t i = 0; i < elements_.Count(); ++i) elements_[i]->BeginAnimation();
    const long code = AnimationFrames(output, destination, position ? *position : C2iVector{0, 0}, in, dirty);
    for (size_t i = 0; i < elements_.Count(); ++i) elements_[i]->EndAnimation();
    return code;
}

long CLayoutPageBody::AnimationFrames(CImage *output, void *destination, const C2iVector &position, bool in,
                                      CDynTable<CiRect> &dirty)
{
    CTimer timer;
    // The click that started the page must not end its animation.
    while (CPlatform::ButtonDown()) CTimer::DelayMilliSeconds(1);
    const CiRect picture = output->TotalArea();
    auto blit = [&](const CiRect &source) {
        // Clipping comes before the offset, so both rectangles keep the same size. Without a
        // destination, or while the modality is not 0, frames are still drawn into output but not
        // shown.
        CiRect from = source.Intersect(picture);
        if (from.IsEmpty() || !destination || CAppl::Modality() != 0) return;
        CiRect to = from;
        to.Offset(position.x, position.y);
        BlitToDestination(destination, *output, from, to);
    };
    bool done = false;
    while (!done) {
        // A press ends the loop after this pass, at the time reached; it does not jump to the end
        // state.
        if (CPlatform::ButtonDown()) done = true;
        float t = float(timer.DeltaMicroSeconds()) * kAnimationRate;
        if (t > 1.0f) {
            done = true;
            // The clamp makes the last frame of a full run land exactly on 1, however late it
            // comes.
            t = 1.0f;
        }
        progress = t;
        for (size_t i = 0; i < dirty.Count(); ++i) FillFromBackground(*output, dirty[i]);
        dirty.Clear();
        for (size_t i = 0; i < elements_.Count(); ++i) {
            // A nonzero result ends the animation: the elements after this one are left out of the
            // frame, yet what was drawn is still shown and the method returns kNoErr.
            if (elements_[i]->Animate(output, t, &dirty, in)) {
                done = true;
                break;
            }
            elements_[i]->AfterFrame();
        }
        if (t < kFirstFrameTime) {
            blit(output->ActiveArea());
            // The dirty list is kept, so the next pass wipes what this frame drew.
            continue;
        }
        CiRect all;
        int64_t sum = 0;
        for (size_t i = 0; i < dirty.Count(); ++i) {
            all.Union(dirty[i]);
            if (!dirty[i].IsEmpty()) sum += int64_t(dirty[i].Width()) * dirty[i].Height();
        }
        // One blit replaces several when the parts add up to more than three quarters of their
        // union. Two strips of 100 x 40 in a union of 100 x 100 sum to 8000, above 7500, and are
        // merged; two of 100 x 30 give 6000 and go separately. Overlaps count twice. The merged
        // rectangle is also what the next pass wipes.
        if (!all.IsEmpty() && int64_t(all.Width()) * all.Height() * 3 / 4 < sum) {
            dirty.Clear();
            dirty.Append(all);
        }
        for (size_t i = 0; i < dirty.Count(); ++i) blit(dirty[i]);
    }
    return kNoErr;
}
