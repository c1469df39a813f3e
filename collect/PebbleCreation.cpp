/*
 * Builds pebbles for the pebble surface, sizes and places them, and hooks up their click and hover
 * callbacks. Each is made in stages: the element with its CPebbleInfo record, then its entry on
 * the surface, then size, position and callbacks, with Discard undoing a pebble that fails after
 * the first stage. For an import, MarkImportStart runs before the links are added and
 * CreatePebblesForNewLinks afterwards. ImportStartFlag makes the first placement choose a new
 * g_centre, which the rest of the batch shares. RestorePebble follows the same stages but reads
 * the record from a stack instead of choosing a place.
 */
#include "collect/PebbleCreation.h"

#include "collect/CPebbleInfo.h"
#include "collect/CPebbleNet.h"
#include "collect/CPebbleSysOps.h"
#include "collect/FileKinds.h"
#include "collect/PebbleGlobals.h"
#include "collect/PebbleScatter.h"
#include "collect/CSeqRoom.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/common/CRandSeed.h"
#include "engine/common/CStack.h"
#include "engine/common/FitPicture.h"
#include "engine/studio/ShowStream.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CProgress.h"
#include "kelvo/core/CMath.h"
#include "kelvo/core/CSpoolMem.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "pixwell/CImLink.h"
#include "shell/kit/AppString.h"
#include "shell/kit/CAskTablet.h"

#include <cmath>
#include <cstring>
#include <memory>

uint8_t ImportStartFlag = 0;
uint8_t PebbleHoverFlag = 0;

namespace {

int32_t g_counter = 8192;
uint32_t g_importMark = 0;
C2Vector g_centre;

// Boxes of the show pebble's three slides in its picture: top, left, bottom, right.
const CiRect kShowBoxes[3] = {CiRect(4, 6, 29, 40), CiRect(4, 42, 29, 76), CiRect(4, 78, 29, 112)};

CElement *SurfaceOr(CElement *surface) { return surface ? surface : PebbleSurfaceElement(); }

// A null result comes with a code in rc, err_ when it is set and kErrNotFound otherwise, so
// callers can return rc as it stands.
CImElement *FromResource(CElement *surface, const char *name, long &rc)
{
    CResourceEnv *env = nullptr;
    rc = surface ? surface->LastSetupResEnv(env) : kErrResource;
    if (rc) return nullptr;
    CImElement *e = CImElement::CreateFromRes(name, env);
    if (!e) rc = err_ ? err_ : kErrNotFound;
    return e;
}

// A pebble that never reached the user: its record and element go, the link stays where it was.
void Discard(CImElement *pebble)
{
    if (!pebble) return;
    // The record is deleted by hand and the element's pointer to it cleared before the element is
    // destroyed. An element that never joined a surface has no parent and is deleted directly.
    // RestorePebble relies on null being accepted.
    delete GetPebbleInfo(pebble);
    SetPebbleInfo(nullptr, pebble);
    if (CElement *parent = pebble->Parent()) parent->DestroyDescendent(pebble, 1, 0);
    else delete pebble;
}

long AddToSurface(CElement *surface, CImElement *pebble)
{
    CExSysCreation creation(CAppl::SpObjectsEnv(), CDynParms(0, 32, 1.0f));
    // The counter moves on even when the add fails, so a priority is not given out twice.
    return surface->AddDescendent(pebble, g_counter++, 0, nullptr, &creation);
}

void TakeShadow(CPebbleInfo *info, CImElement *pebble)
{
    const CShadowData &s = pebble->ImShadowData();
    info->shadowX = s.offsetX;
    info->shadowY = s.offsetY;
    info->shadowSoftness = uint32_t(s.softness);
}

// The last stage for a new pebble. It resets the shadow, so TakeShadow has to run earlier, and the
// pebble gets its callbacks and is shown only once the resize has succeeded.
long FinishPebble(CImElement *pebble)
{
    pebble->ResetImShadow();
    pebble->ResetImGlow();
    if (long rc = pebble->ResizeAroundIm(1, 0, 1, C2iVector{0, 0}, C2iVector{0, 0})) return rc;
    pebble->SetButtonHandler(PebbleClick);
    pebble->SetHeartbeatHandler(PebbleHover);
    pebble->Show(1);
    return kNoErr;
}

// Sets the pebble to a zero position and applies the positioner, so that Location gives the size
// the caller records as the base size. With size set, the further part is zeroed too.
void ZeroPositioner(CImElement *pebble, bool size)
{
    CPositioner &p = EnsurePositioner(pebble);
    p.relPos = C2Vector{};
    p.C2Vector_(C2Vector{0, 0});
    if (size) p.further = C2Vector{};
    pebble->SetLocation_(pebble->Location(), 0);
}

// Anything that is neither a movie nor a show page by its extension counts as a picture.
int32_t KindOfLink(const CImLink *link)
{
    if (IsMovieLink(link)) return kPebbleMovie;
    if (IsShowPageLink(link)) return kPebblePage;
    return kPebblePicture;
}

} // namespace

int32_t PebbleCreationCounter() { return g_counter; }
uint32_t ImportMark() { return g_importMark; }
void SetImportMark(uint32_t mark) { g_importMark = mark; }
C2Vector ClusterCentre() { return g_centre; }

float MantissaFraction(uint32_t draw)
{
    // 0x3F800000 is the bit pattern of 1.0f, and the draw fills only the mantissa below it: 0
    // gives 1.0 and 0x400000 gives 1.5.
    uint32_t bits = 0x3F800000u | (draw & 0x007FFFFFu);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

float SignedPlacementDraw()
{
    uint32_t r = NextPlacementRandom(&GlobalRandSeed());
    // The top bit chooses the sign and the low 23 bits the size, so the two do not share bits.
    // With f = 1.25 the result is 0.75 or -0.75; 0 cannot come out.
    float f = MantissaFraction(r);
    return (r & 0x80000000u) ? 2.0f - f : f - 2.0f;
}

long CreateImagePebbleElement(CImElement *&out, CImLink *link, CElement *surface)
{
    out = nullptr;
    surface = SurfaceOr(surface);
    std::unique_ptr<CPebbleInfo> info(new (std::nothrow) CPebbleInfo);
    if (!info || !info->IsValid()) return kErrMemory;
    CImage *picture = nullptr;
    if (long rc = LoadLinkThumbnail(picture, link, 1)) {
        // Frees whatever a failed load left behind; deleting null does nothing.
        delete picture;
        return rc;
    }
    std::unique_ptr<CImage> thumb(picture);
    info->link = link;
    if (!thumb) return kErrMemory;
    long rc = kNoErr;
    CImElement *e = FromResource(surface, "in pebble", rc);
    if (!e) return rc;
    SetPebbleInfo(info.get(), e);
    e->SetState0(0, 1);
    e->callbackOption = 1;
    thumb->SetIVsA(255);
    e->SetImage(thumb.release(), 0, 0, 1, 1, 1);
    e->SetImFitH(1, 1);
    e->SetImFitV(1, 1);
    info->element = e;
    // From here the record belongs to the pebble, and Discard is what deletes it. Until this line
    // the unique_ptr still owned it.
    SetPebbleInfo(info.release(), e);
    out = e;
    return kNoErr;
}

long CreateImagePebble(CImElement *&out, CElement *surface, CImLink *link, float size, int32_t kind, uint8_t cluster)
{
    out = nullptr;
    surface = SurfaceOr(surface);
    if (!surface || !link) return kErrBadData;
    // Movies are checked before anything is built. One of 640 by 480 passes; one of 641 by 480 is
    // refused with a notice, and one with a zero side is refused silently.
    if (IsMovieLink(link)) {
        C2iVector s = link->ImageSize();
        if (s.x == 0 || s.y == 0) return kErrBadData;
        if (s.x > 640 || s.y > 480) {
            CAppl::Notify(AppStringCopy(155).c_str());
            return kErrBadData;
        }
    }
    CImElement *e = nullptr;
    if (long rc = CreateImagePebbleElement(e, link, surface)) return rc;
    e->callbackOption = 1;
    // The pebble has to be on the surface before it is sized, because its relative size and
    // position are worked out against its parent.
    if (long rc = AddToSurface(surface, e)) {
        Discard(e);
        return rc;
    }
    const float W = float(surface->Location().Width()), H = float(surface->Location().Height());
    const CImage *pic = e->Image();
    const float w = pic ? float(pic->Width()) : 0.0f, h = pic ? float(pic->Height()) : 0.0f;
    CPositioner &p = EnsurePositioner(e);
    if (W > 0 && H > 0 && w > 0 && h > 0) {
        // The longer side becomes size times the surface width, and W / H turns that into a share
        // of the height so the picture keeps its shape. On a 1000 by 500 surface with size 0.05, a
        // 200 by 100 picture gets (0.05, 0.05), or 50 by 25 pixels, and a 100 by 200 one gets
        // (0.025, 0.1), or 25 by 50.
        if (w > h) p.relSize = C2Vector{size, size * (W / H) * (h / w)};
        else p.relSize = C2Vector{size * (w / h), size * (W / H)};
    }
    ZeroPositioner(e, true);
    CPebbleInfo *info = GetPebbleInfo(e);
    // The shadow is recorded here because FinishPebble resets it on the element.
    TakeShadow(info, e);
    info->baseWidth = e->Location().Width();
    info->baseHeight = e->Location().Height();
    info->element = e;
    info->kind = kind;
    long rc = kNoErr;
    if (kind == kPebbleMovie) rc = e->ConstructDescendents(1, 1);
    // Placement comes after sizing, since PlacePebble reads the pebble's width and height to
    // centre it.
    if (!rc) rc = cluster == 1 ? PlacePebbleInCluster(surface, e) : PlacePebble(surface, e);
    if (!rc) rc = FinishPebble(e);
    if (rc) {
        Discard(e);
        return rc;
    }
    out = e;
    return kNoErr;
}

// Makes a show pebble whose picture carries up to three slide thumbnails. The record and the new
// link stay in their unique_ptrs until the end, so an early return frees both; the paths that
// delete the element first clear its pointer to the record.
long CreateShowPebbleElement(CImElement *&out, const CFileSp &show, CElement *surface)
{
    out = nullptr;
    surface = SurfaceOr(surface);
    std::unique_ptr<CPebbleInfo> info(new (std::nothrow) CPebbleInfo);
    if (!info || !info->IsValid()) return kErrMemory;
    std::unique_ptr<CImLink> made(new (std::nothrow) CImLink);
    CImLinkMgr *mgr = GetImLinkMgr();
    if (!made || !mgr) return kErrMemory;
    made->SetFileSpec(show);
    if (!made->IsValid()) return kErrMemory;
    // The link joins the table only with a pebble to hold it; a show that does not read takes it along.
    info->link = made.get();
    long rc = kNoErr;
    CImElement *e = FromResource(surface, "show pebble", rc);
    if (!e) return rc;
    SetPebbleInfo(info.get(), e);
    e->SetState0(0, 1);
    e->callbackOption = 1;
    CImLink *slides[3] = {};
    rc = ReadShowPreview(show, slides[0], slides[1], slides[2]);
    // A show with nothing to preview still gets its pebble: the user is told, the slide pointers
    // stay null and the resource's picture is used as it is.
    if (rc == kErrNothing) {
        TellOnAskTablet(AppStringCopy(27).c_str());
    } else if (rc) {
        SetPebbleInfo(nullptr, e);
        delete e;
        return rc;
    }
    CImage *face = e->Image();
    for (int k = 0; k < 3; ++k) {
        if (!slides[k]) continue;
        CImage *picture = nullptr;
        // A slide that fails to load gives up the whole pebble, whereas one that loads without a
        // picture just leaves its box as it was.
        if (long err = LoadLinkThumbnail(picture, slides[k], 1)) {
            delete picture;
            SetPebbleInfo(nullptr, e);
            delete e;
            return err;
        }
        std::unique_ptr<CImage> thumb(picture);
        if (!thumb || !face) continue;
        const CImVector black(255, 0, 0, 0);
        // The active area confines the drawing to one slide's box. It is set again after
        // FitPicture so that SetIVsA covers the same box whatever FitPicture left, and is reset
        // before the next slide.
        face->SetActiveArea(kShowBoxes[k]);
        FitPicture(face, thumb.get(), true, &black, CImage::kFilterSmooth);
        face->SetActiveArea(kShowBoxes[k]);
        face->SetIVsA(255);
        face->ResetActiveArea();
    }
    // Joining the table is the last step that can fail. On failure made still owns the link and
    // frees it; on success the release below leaves it to the table.
    if (mgr->AddLink(made.get()) != kNoErr) {
        SetPebbleInfo(nullptr, e);
        delete e;
        return kErrMemory;
    }
    made.release();
    info->element = e;
    SetPebbleInfo(info.release(), e);
    out = e;
    return kNoErr;
}

// The size argument is unused: the pebble keeps the size it gets from its resource, so
// ZeroPositioner is told to leave the further part alone.
long CreateShowPebble(CImElement *&out, CElement *surface, const CFileSp &show, float, int32_t kind, uint8_t cluster)
{
    out = nullptr;
    surface = SurfaceOr(surface);
    if (!surface) return kErrBadData;
    CImElement *e = nullptr;
    if (long rc = CreateShowPebbleElement(e, show, surface)) return rc;
    e->callbackOption = 1;
    if (long rc = AddToSurface(surface, e)) {
        Discard(e);
        return rc;
    }
    ZeroPositioner(e, false);
    CPebbleInfo *info = GetPebbleInfo(e);
    TakeShadow(info, e);
    info->baseWidth = e->Location().Width();
    info->baseHeight = e->Location().Height();
    info->element = e;
    info->kind = kind;
    long rc = cluster == 1 ? PlacePebbleInCluster(surface, e) : PlacePebble(surface, e);
    if (!rc) rc = FinishPebble(e);
    if (rc) {
        Discard(e);
        return rc;
    }
    out = e;
    return kNoErr;
}

long RestorePebble(CImElement *&out, CElement *surface, CImLink *link, int32_t kind, CStack &stack)
{
    out = nullptr;
    long rc = kNoErr;
    CImElement *e = nullptr;
    // Even with no usable link or surface the function does not return here, because the record
    // still has to come off the stack below.
    if (!link || link->FileSpec().path[0] == 0 || !surface) {
        rc = kErrFileNotFound;
    } else if (kind == kPebbleShow) {
        // Only the file spec is taken from link; CreateShowPebbleElement makes a link of its own
        // and adds it to the table.
        rc = CreateShowPebbleElement(e, link->FileSpec(), surface);
    } else {
        rc = CreateImagePebbleElement(e, link, surface);
        if (!rc && kind == kPebbleMovie) rc = e->ConstructDescendents(1, 1);
    }
    if (!rc) {
        e->callbackOption = 1;
        rc = AddToSurface(surface, e);
    }
    if (rc) {
        // The record is consumed whatever failed, so the pebbles after it stay in step.
        Discard(e);
        CPebbleInfo dropped;
        // A failure to take the record off outranks the first error, since the stack can then no
        // longer be trusted to be in step for the next pebble.
        if (long popped = dropped.Read(stack, kind, 1)) return popped;
        return rc;
    }
    CPebbleInfo *info = GetPebbleInfo(e);
    info->element = e;
    if ((rc = info->Read(stack, kind, 0)) != kNoErr) {
        Discard(e);
        return rc;
    }
    // Taken after Read, so the record ends up with the fresh element's shadow, and before
    // FinishPebble resets that shadow.
    TakeShadow(info, e);
    info->kind = kind;
    // A show pebble skips FinishPebble, so its shadow and glow are not reset and it is not resized
    // around its image; the callbacks are therefore set here.
    if (kind == kPebbleShow) {
        e->SetLocation(C2iVector{e->Location().left, e->Location().top}, 1);
        e->SetButtonHandler(PebbleClick);
        e->SetHeartbeatHandler(PebbleHover);
        e->Show(1);
    } else if ((rc = FinishPebble(e)) != kNoErr) {
        Discard(e);
        return rc;
    }
    out = e;
    return kNoErr;
}

void MarkImportStart()
{
    CImLinkTable *table = GetImLinkTable();
    // The count before the import is also the index of its first new link. Without a table the
    // mark is 0.
    g_importMark = table ? uint32_t(table->Count()) : 0;
}

long CreatePebblesForNewLinks(uint8_t select)
{
    const bool wasBusy = CAppl::PointerBusy();
    if (!wasBusy) CAppl::SetPointerBusy();
    CAppl::PointerHeart(0);
    // Makes the pointer ready again on each way out, but only if it was not already busy on entry.
    struct Restore {
        bool busy;
        ~Restore() { if (!busy) CAppl::SetPointerReady(); }
    } restore{wasBusy};

    CImLinkTable *table = GetImLinkTable();
    // A mark beyond the end means the table has shrunk since it was taken, so there is nothing to
    // add.
    if (!table || table->Count() == 0 || g_importMark > table->Count()) return kNoErr;
    // Fixed before the loop, so links added while it runs are not visited.
    const size_t count = table->Count();
    CProgress progress{long(count)};
    CPebbleSysOps *ops = PebbleOps();
    if (ops) ops->SelectAll(0);
    CHolder hold(table);
    if (!hold) return kErrMemory;
    CElement *surface = PebbleSurfaceElement();
    CAppl *app = CAppl::Appl();
    for (size_t i = g_importMark; i < count; ++i) {
        CAppl::PointerHeart(1);
        // Cancelling keeps the pebbles made so far and still returns 0.
        if (app && app->UserCancelDown()) break;
        CImLink *link = (*table)[i];
        if (!link || !link->IsValid()) continue;
        CImElement *e = nullptr;
        long rc = CreateImagePebble(e, surface, link, 0.05f, KindOfLink(link), 1);
        if (rc == kErrCancelled) break;
        // A link that cannot become a pebble is skipped and the batch goes on; only kErrCancelled,
        // above, ends it.
        if (rc) continue;
        if (!e) break;
        if (select) {
            if (ops) ops->SetPebbleSelected(e, 1);
            else e->SetState0(1, 1);
        }
        progress.Advance(1);
    }
    return kNoErr;
}

// Puts the pebble's centre at a random point within a circle round the middle of the surface. The
// first argument is ignored in favour of the global surface, with the pebble's parent as fallback.
long PlacePebble(CElement *, CElement *pebble)
{
    CElement *surface = PebbleSurfaceElement();
    if (!surface) surface = pebble->Parent();
    if (!surface) return kNoErr;
    const CiRect L = surface->LocalLocation();
    const int32_t W = L.Width(), H = L.Height();
    const int32_t w = pebble->Location().Width(), h = pebble->Location().Height();
    if (W <= 0 || H <= 0) return kNoErr;
    // The radius as a share of the height, less half the pebble. With a surface from 0 to 600 and
    // a pebble 60 high it is (300 - 30) / 600 = 0.45.
    const float r = float((L.bottom - H / 2) - h / 2) / float(H);
    float fx = 0, fy = 0;
    for (int draw = 1;; ++draw) {
        float u = MantissaFraction(CMath::randomu_(CMath::gs)) - 1.0f;
        float v = MantissaFraction(CMath::randomu_(CMath::gs)) - 1.0f;
        int32_t y = L.top + int32_t(std::trunc(u * float(H)));
        int32_t x = L.left + int32_t(std::trunc(v * float(W)));
        fx = float(x) / float(W);
        fy = float(y) / float(H);
        // After 101 misses the next point is taken wherever it lies.
        if ((fx - 0.5f) * (fx - 0.5f) + (fy - 0.5f) * (fy - 0.5f) < r * r || draw == 102) break;
    }
    CPositioner &p = EnsurePositioner(pebble);
    p.relPos = C2Vector{fx, fy};
    // Shifts the pebble back by half its size, so its centre rather than its corner sits on the
    // drawn point.
    p.C2Vector_(C2Vector{float(-(w / 2)), float(-(h / 2))});
    pebble->SetLocation_(pebble->Location(), 0);
    return kNoErr;
}

long PlacePebbleInCluster(CElement *, CElement *pebble)
{
    CElement *surface = PebbleSurfaceElement();
    if (!surface) surface = pebble->Parent();
    if (!surface) return kNoErr;
    const float W = float(surface->Location().Width()), H = float(surface->Location().Height());
    if (ImportStartFlag == 1) {
        if (PebbleScatter *scatter = InRoomScatter(); scatter && scatter->IsValid()) {
            // On failure ImportStartFlag stays set, so the next pebble tries again for a new
            // centre.
            if (long rc = scatter->PickSpot(g_centre)) return rc;
        } else {
            float x = SignedPlacementDraw();
            float y = SignedPlacementDraw();
            g_centre = C2Vector{x, y};
        }
    }
    float d1 = SignedPlacementDraw();
    float d2 = SignedPlacementDraw();
    // Dividing by the surface size keeps the spread at up to 40 pixels each way on any surface.
    // With W = 1000 and d1 = 0.5, dx is 0.5 * 0.1 * 0.4 = 0.02, or 20 pixels.
    float dx = W > 0 ? d1 * (100.0f / W) * 0.4f : 0.0f, dy = H > 0 ? d2 * (100.0f / H) * 0.4f : 0.0f;
    CPositioner &p = EnsurePositioner(pebble);
    p.relPos = C2Vector{g_centre.x + dx, g_centre.y + dy};
    p.C2Vector_(C2Vector{0, 0});
    pebble->SetLocation_(pebble->Location(), 0);
    ImportStartFlag = 0;
    return kNoErr;
}

long PebbleHover(CElement *pebble, C2iVector local)
{
    // The first pebble to pass the test below takes the panel, and the others return here until
    // the flag is cleared.
    if (PebbleHoverFlag) return kNoErr;
    CHolder hold(GetImLinkTable());
    if (!hold) return kErrMemory;
    CPebbleInfo *info = GetPebbleInfo(pebble);
    auto *im = dynamic_cast<CImElement *>(pebble);
    // The link is used only after both it and the record prove valid. A pebble that fails the
    // opacity test at this point leaves the flag clear, so another one under the pointer can still
    // fill the panel.
    if (im && info && info->IsValid() && info->link && info->link->IsValid() && im->TestOpacity(local, 127)) {
        FillPebbleInfoPanel(info->link);
        PebbleHoverFlag = 1;
    }
    return kNoErr;
}
