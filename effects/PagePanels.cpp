/*
 * Draws slides of the sequence strip into the animate room's panel pictures and plays transitions
 * inside those pictures. A refresh sets the hot slide and then renders the panels in turn; posting
 * it defers the same work to the application's queue. A preview works on scaled copies of the
 * panel pictures and runs two halves, each stepping a plug-in by the clock and merging its update
 * table into the panel. Pictures carry an origin and an active area that change what a copy
 * touches, so the code resets them around its copies.
 */
#include "effects/PagePanels.h"

#include "collect/CFilmstrip.h"
#include "collect/CNanoFilmstrip.h"
#include "engine/common/CImFlip.h"
#include "engine/common/FitPicture.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CImTransMgr.h"
#include "engine/studio/CSeqElement.h"
#include "engine/studio/TransitionClip.h"
#include "effects/RoomElements.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/ui/CImElement.h"
#include "vorn/plugin/CBaseTransition.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int32_t kPresentationWidth = 640;
constexpr int32_t kPresentationHeight = 480;
// A preview draws at most this often; its progress follows the clock, not the frames drawn.
constexpr int64_t kFrameMicros = 10000;

CPagePanels g_panels;
CCFEntryParms g_refreshParms;

// The picture's offset and active area, as they were, at the end of the scope.
class CKeepPlacement {
public:
    explicit CKeepPlacement(CImage *picture) : picture_(picture), origin_(picture->origin), area_(picture->ActiveArea()) {}
    ~CKeepPlacement()
    {
        picture_->origin = origin_;
        picture_->SetActiveArea(area_);
    }
    CKeepPlacement(const CKeepPlacement &) = delete;
    CKeepPlacement &operator=(const CKeepPlacement &) = delete;

private:
    CImage *picture_;
    C2iVector origin_;
    CiRect area_;
};

void SetTime(CBaseTransition *transition, float t)
{
    // Plug-in code allocates from the data pool.
    CMemPool::Data()->Select();
    transition->SetTime(t);
    CMemPool::Deselect();
}

// An image that comes out invalid is turned into null, so the caller has a single test to make.
std::unique_ptr<CImage> PanelSized(const CImage &like)
{
    auto made = std::make_unique<CImage>(like.Width(), like.Height());
    if (!made->IsValid()) return nullptr;
    return made;
}

} // namespace

CPagePanels &PagePanels() { return g_panels; }

long RenderPagePanel(CImElement *panel, CSeqElement *slide)
{
    CImage *image = panel ? panel->Image() : nullptr;
    if (!image) return kErrNotFound;
    // Puts the offset and area back on each return below, the failed load included.
    CKeepPlacement keep(image);
    image->SetOrigin(0, 0);
    image->ResetActiveArea();
    if (!slide || !slide->IsValid() || !slide->ImageLink()) {
        image->SetIVs(0);
        return kNoErr;
    }
    CImage *loaded = nullptr;
    long err = LoadLinkImage(loaded, slide->ImageLink());
    // Ownership is taken before the error test, so a picture handed back along with an error is
    // freed too.
    std::unique_ptr<CImage> picture(loaded);
    if (err) return err;
    if (!picture) return kErrMemory;
    const CImVector black;
    CImFlip flip;
    // One side reaching the limit is enough: 800 x 300 is fitted to the panel, while 320 x 240
    // goes on to the scaled path.
    if (picture->Width() >= kPresentationWidth || picture->Height() >= kPresentationHeight)
        return flip.Render(image, picture.get(), black, slide->matrix);
    // A small picture keeps its size relative to the presentation area instead of filling the panel.
    CImage *turned = nullptr;
    if ((err = flip.MakeOrientedImage(&turned, picture.get(), slide->matrix))) return err;
    std::unique_ptr<CImage> oriented(turned);
    // One factor serves both axes and comes from the width: a panel 160 wide gives 160 / 640 =
    // 0.25, so a 320 x 240 page is drawn 80 x 60.
    err = ScaleAndCentre(image, oriented.get(), &black, float(image->Width()) / float(kPresentationWidth));
    image->ResetActiveArea();
    image->SetOrigin(0, 0);
    return err;
}

void MakeCurrentSlideHot()
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return;
    if (CFilmstrip *big = GetFilmstrip()) {
        big->SetHotSlide(strip->CurrentIndex());
        return;
    }
    if (LiveElement(g_panels.room) && g_panels.room->Visible()) strip->SetHotSlide(strip->CurrentIndex());
}

long RefreshAnimatePanels(uint8_t redraw)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    // Comes before the room test, so the big filmstrip's hot slide follows the current one even
    // while the room is hidden.
    MakeCurrentSlideHot();
    CPointerBusy busy;
    CAppl::PointerHeart(0);
    if (!LiveElement(g_panels.room) || !g_panels.room->Visible()) return kNoErr;
    struct Panel {
        CImElement *element;
        CSeqElement *slide;
    };
    const Panel panels[] = {{g_panels.current, strip ? strip->CurrentSlide() : nullptr},
                            {g_panels.previous, strip ? strip->PreviousSlide() : nullptr},
                            {g_panels.next, strip ? strip->NextSlide() : nullptr}};
    for (const Panel &p : panels) {
        if (long err = RenderPagePanel(p.element, p.slide)) return err;
        // A null panel has already returned kErrNotFound from the render, so the element needs no
        // test here.
        if (redraw) p.element->Invalidated(0);
    }
    return kNoErr;
}

long DeferredPanelRefresh(CCFEntryParms *) { return RefreshAnimatePanels(1); }

// The posts share one static parameter block, which outlives this call; the deferred function does
// not read it.
void PostPanelRefresh() { CAppl::PostToASQ(DeferredPanelRefresh, &g_refreshParms); }

long DrawTransitionStep(CImage *panel, CImage *from, CImage *to, CBaseTransition *transition)
{
    if (!panel || !transition || !transition->updates) return kNoErr;
    const CTransUpdateTable &updates = *transition->updates;
    // Records are applied in table order, so a later one draws over an earlier one where they
    // overlap.
    for (size_t i = 0; i < updates.Count(); ++i) {
        const STransUpdate &entry = updates[i];
        switch (entry.kind) {
        case STransUpdate::kOutput:
            // The plug-in drew into the panel's picture itself.
            break;
        case STransUpdate::kFrom:
        case STransUpdate::kTo: {
            CImage *source = entry.kind == STransUpdate::kFrom ? from : to;
            // A missing source or a rectangle clipped away skips this record only: the break
            // leaves the switch and the loop goes on.
            CiRect src, dst;
            if (!source || !ClipUpdate(entry.source, entry.destination, C2iVector{0, 0}, source->TotalArea(),
                                       panel->TotalArea(), src, dst))
                break;
            source->SetActiveArea(src);
            // Shifts the source so that its clipped part lands on the destination: src.left 10 and
            // dst.left 50 give an offset of 40.
            source->SetOrigin(dst.left - src.left, dst.top - src.top);
            panel->CopyIVs(*source);
            // The same picture is read again by later records and steps, so its placement returns
            // to the whole picture.
            source->SetOrigin(0, 0);
            source->ResetActiveArea();
            break;
        }
        case STransUpdate::kSolid: {
            const CiRect area = entry.destination.Intersect(panel->TotalArea());
            if (area.IsEmpty()) break;
            const CiRect keep = panel->ActiveArea();
            panel->SetActiveArea(area);
            const uint32_t c = uint32_t(entry.colour);
            // The top byte of the colour is dropped and 255 takes its place: 0x12FF8000 becomes
            // 255, 255, 128, 0.
            panel->SetIVs(CImVector(255, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)));
            panel->SetActiveArea(keep);
            break;
        }
        default:
            return kNoErr;
        }
    }
    return kNoErr;
}

long PlayPanelTransition(CImElement *panel, const char *name, float speed, CImage *from, CImage *to)
{
    CImage *output = panel ? panel->Image() : nullptr;
    if (!output || !from || !to) return kErrNotFound;
    output->SetOrigin(0, 0);
    output->ResetActiveArea();
    // The starting page is on the panel before the transition exists, so a missing manager or a
    // failed creation leaves that page showing.
    output->CopyIVs(*from);
    panel->Invalidated(1);
    CImTransMgr *manager = GetImTransMgr();
    if (!manager) return kErrNothing;
    CBaseTransition *transition = nullptr;
    if (long err = manager->CreateTransition(&transition, output, from, to, name)) return err;

    CTimer timer;
    const double duration = CImTransMgr::ScaledDuration(transition->baseDuration, speed);
    SetTime(transition, 0.0f);
    DrawTransitionStep(output, from, to, transition);
    panel->Invalidated(1);
    // A length of 0 or less (or none at all) goes straight to the end.
    if (std::isfinite(duration) && duration > 0 && !CPlatform::InterruptionInQueue()) {
        for (;;) {
            const int64_t frameStart = timer.DeltaMicroSeconds();
            const double elapsed = double(frameStart) * 1e-6;
            output->ResetActiveArea();
            // With a duration of 2 seconds, a frame that starts at 0.5 is drawn at progress 0.25;
            // the clamp keeps a late last frame at 1.0.
            SetTime(transition, float(std::clamp(elapsed / duration, 0.0, 1.0)));
            DrawTransitionStep(output, from, to, transition);
            panel->Invalidated(1);
            // Tested after drawing, so the frame that reaches the full duration is still shown
            // before the loop ends.
            if (elapsed >= duration || CPlatform::InterruptionInQueue()) break;
            // A frame that took 4000 microseconds waits 6000 more; one that took 10000 or longer
            // is followed at once by the next.
            const int64_t spent = timer.DeltaMicroSeconds() - frameStart;
            if (spent < kFrameMicros) CTimer::DelayMicroSeconds(kFrameMicros - spent);
        }
    }
    output->ResetActiveArea();
    // Finished, interrupted and zero-length runs all come through here: the plug-in is set to its
    // end and the target page is copied whole, so the panel does not stay on a half-way frame.
    SetTime(transition, 1.0f);
    output->CopyIVs(*to);
    panel->Invalidated(1);
    DeleteAndClear(&transition);
    return kNoErr;
}

long PlayTransitionPreview(CImElement *panel, const char *name, float speed)
{
    CImage *own = panel ? panel->Image() : nullptr;
    // The previous panel's picture is the side page only when the preview runs in that panel; for
    // another panel it is the next panel's picture.
    CImage *sidePicture = panel == g_panels.previous && g_panels.previous ? g_panels.previous->Image()
                          : g_panels.next                                ? g_panels.next->Image()
                                                                         : nullptr;
    CImage *currentPicture = g_panels.current ? g_panels.current->Image() : nullptr;
    if (!own || !sidePicture || !currentPicture) return kNoErr;
    std::unique_ptr<CImage> side = PanelSized(*own), current = PanelSized(*own), back = PanelSized(*own);
    if (!side || !current || !back) return kNoErr;
    sidePicture->ResetActiveArea();
    currentPicture->ResetActiveArea();
    FitPictureTiled(side.get(), sidePicture, g_panels.borderTile, CImage::kFilterSmooth);
    FitPictureTiled(current.get(), currentPicture, g_panels.borderTile, CImage::kFilterSmooth);
    own->SetOrigin(0, 0);
    own->ResetActiveArea();
    // Saved before playing, because the first half draws over the panel. The second half ends on
    // this copy, which brings the panel's own page back.
    back->CopyIVs(*own);
    side->ResetActiveArea();
    current->ResetActiveArea();
    PlayPanelTransition(panel, name, speed, side.get(), current.get());
    PlayPanelTransition(panel, name, speed, current.get(), back.get());
    return kNoErr;
}
