/*
 * Keeps the pebbles that lie on one surface element: selects, counts and deletes them, takes in
 * pebbles dragged from another parent, and moves them to and from a CStack. An element is
 * recognised as a pebble by the record in its user data slot 2, while slot 3 of the surface holds
 * the selection count. Flatten pushes record, desktop record and link for a pebble and the count
 * after the last one; Expand pops in the opposite order, so the two have to change together.
 * CDesktop adds the two drop phases: capture at the start, adoption at the end.
 */
#include "collect/CPebbleNet.h"

#include "collect/CPebbleInfo.h"
#include "collect/PebbleCreation.h"
#include "collect/PebbleGlobals.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/common/CStack.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CProgress.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "pixwell/CImLink.h"
#include "shell/kit/AppString.h"
#include "shell/kit/CAskTablet.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Offsets of the desktop pebble record's fields.
enum : size_t { kRelX = 32, kRelY = 36, kOffX = 40, kOffY = 44, kRelW = 48, kRelH = 52, kFurther0 = 56,
                kFurther1 = 60, kBaseW = 64, kBaseH = 68, kScale = 72, kKind = 76 };

// The comparisons are strict, so rectangles that only touch do not overlap: a bottom of 10 against
// a top of 10 gives 10 < 10, which is false. An empty rectangle overlaps nothing.
bool Overlap(const CiRect &a, const CiRect &b)
{
    return std::max(a.top, b.top) < std::min(a.bottom, b.bottom) && std::max(a.left, b.left) < std::min(a.right, b.right);
}

// Turns NaN and the infinities into 0, so that a damaged stored float cannot reach a positioner.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

} // namespace

CPebbleInfo *GetPebbleInfo(const CElement *element)
{
    // The slot holds a bare pointer stored as an integer, with no check of its type. Slot 2 of an
    // element passed here must therefore hold nothing but a CPebbleInfo or 0.
    return element ? reinterpret_cast<CPebbleInfo *>(element->UserData(2)) : nullptr;
}

long SetPebbleInfo(CPebbleInfo *info, CElement *element)
{
    if (!element) return kErrBadData;
    // The earlier pointer is overwritten, not freed; whoever replaces a record deletes the old one
    // first, as DestroyPebble does.
    element->SetUserData(2, reinterpret_cast<intptr_t>(info));
    return kNoErr;
}

CImElement *AsPebble(CElement *element)
{
    // A null element gives a null cast, so callers can pass the result of Element(i) straight in.
    auto *im = dynamic_cast<CImElement *>(element);
    if (!im || !im->IsValid()) return nullptr;
    CPebbleInfo *info = GetPebbleInfo(im);
    return info && info->IsValid() ? im : nullptr;
}

void ClampRectInto(CiRect &out, const CiRect &rect, const CiRect &bounds)
{
    // Works on a copy, so out may be the same object as rect. Moving comes before cutting: in
    // bounds 0 to 100, a span of 90 to 130 moves to 60 to 100 at full width. A span of 0 to 150
    // first moves to -50 to 100 and is then cut to 0 to 100.
    CiRect r = rect;
    if (r.top < bounds.top) r.Offset(0, bounds.top - r.top);
    if (r.left < bounds.left) r.Offset(bounds.left - r.left, 0);
    if (r.bottom > bounds.bottom) r.Offset(0, bounds.bottom - r.bottom);
    if (r.right > bounds.right) r.Offset(bounds.right - r.right, 0);
    r.bottom = std::min(r.bottom, bounds.bottom);
    r.left = std::max(r.left, bounds.left);
    r.top = std::max(r.top, bounds.top);
    r.right = std::min(r.right, bounds.right);
    out = r;
}

void ScalePositioner(CElement *pebble, float factor, const CiRect &rect)
{
    CPebbleInfo *info = GetPebbleInfo(pebble);
    if (!info || !info->IsValid() || !pebble->Positioner()) return;
    CPositioner *p = pebble->Positioner();
    // The size is cut to whole pixels before it becomes a fraction. Base width 160, factor 1 and
    // scale 1.25 give 200 pixels, which on a rectangle 800 wide is a relative width of 0.25.
    int32_t w = int32_t(std::trunc(float(info->baseWidth) * factor * info->scale));
    int32_t h = int32_t(std::trunc(float(info->baseHeight) * factor * info->scale));
    p->further = C2Vector{};
    float rw = float(rect.right - rect.left), rh = float(rect.bottom - rect.top);
    // An empty rectangle would mean a division by zero; the old relative size then stays.
    if (rw > 0 && rh > 0) p->relSize = C2Vector{float(w) / rw, float(h) / rh};
}

CPebbleNet::CPebbleNet(CElement *surface, float sizeFactor, float shadowFactor)
    : surface_(surface), sizeFactor_(sizeFactor), shadowFactor_(shadowFactor)
{
    valid = 1;
}

CPebbleNet::~CPebbleNet() { valid = 0; }

long CPebbleNet::SelectAll(uint8_t select)
{
    CElSystem *system = surface_ ? surface_->Descendency() : nullptr;
    if (!system) return kNoErr;
    intptr_t selected = 0;
    for (int32_t i = 0; i < system->Count(); ++i) {
        CElement *e = system->Element(i);
        if (!e || !e->Visible()) continue;
        e->SetState0(select != 0, 1);
        selected += select != 0;
    }
    // The count is the number really selected, so it always equals the pebbles in state 1.
    surface_->SetUserData(3, selected);
    return kNoErr;
}

long CPebbleNet::CountSelected(int32_t &count)
{
    // Counts afresh from the elements' states and does not read the surface's slot 3. Any state
    // but 0 counts.
    count = 0;
    CElSystem *system = surface_ ? surface_->Descendency() : nullptr;
    if (!system) return kNoErr;
    for (int32_t i = 0; i < system->Count(); ++i)
        if (CImElement *p = AsPebble(system->Element(i)); p && p->State0() != 0) ++count;
    return kNoErr;
}

void CPebbleNet::DestroyPebble(CImElement *pebble)
{
    // The record goes first and the slot is cleared at once, so nothing that runs while the
    // element is destroyed can reach a freed record. The image link is left alone, since the link
    // table owns it.
    delete GetPebbleInfo(pebble);
    SetPebbleInfo(nullptr, pebble);
    if (CElement *parent = pebble->Parent()) parent->DestroyDescendent(pebble, 1, 0);
    else delete pebble;
}

long CPebbleNet::DeleteSelected()
{
    CElSystem *system = surface_ ? surface_->Descendency() : nullptr;
    if (!system) return kNoErr;
    // The index moves on only past an element that stays, because a removal brings the next one
    // down to the same index. With A, B, C and only B selected, the rounds look at index 0 (A), 1
    // (B, deleted) and 1 again (now C). The number of rounds is fixed beforehand, so each element
    // is seen once.
    int32_t n = system->Count(), index = 0;
    for (int32_t k = 0; k < n; ++k) {
        CElement *e = system->Element(index);
        auto *im = dynamic_cast<CImElement *>(e);
        if (im && GetPebbleInfo(im) && im->State0() != 0) {
            DestroyPebble(im);
            // Removing an element can leave the surface without a descendent system, and the local
            // pointer must not be used after that.
            if (!surface_->Descendency()) break;
            continue;
        }
        ++index;
    }
    surface_->SetUserData(3, 0);
    return kNoErr;
}

long CPebbleNet::DeleteAll()
{
    CElSystem *system = surface_ ? surface_->Descendency() : nullptr;
    if (!system) return kNoErr;
    int32_t n = system->Count();
    for (int32_t k = 0; k < n; ++k) {
        // Takes the first element each round, whatever it is, and asks for the system anew because
        // the previous removal may have ended it.
        system = surface_->Descendency();
        if (!system) break;
        CElement *e = system->Element(0);
        if (CImElement *p = AsPebble(e)) DestroyPebble(p);
        else if (e) surface_->DestroyDescendent(e, 1, 0);
    }
    return kNoErr;
}

long CPebbleNet::CountPebblesOfLink(const CImLink *link)
{
    long count = 0;
    CElSystem *system = surface_ ? surface_->Descendency() : nullptr;
    if (!system) return 0;
    // Links are compared by address, so two links to the same picture count as different.
    for (int32_t i = 0; i < system->Count(); ++i)
        if (CImElement *p = AsPebble(system->Element(i)); p && GetPebbleInfo(p)->link == link) ++count;
    return count;
}

long CPebbleNet::RemovePebblesOfLink(const CImLink *link)
{
    CElSystem *system = surface_ ? surface_->Descendency() : nullptr;
    if (!system) return kNoErr;
    // The same walk as in DeleteSelected: the index stands still after a removal. Only the pebbles
    // go; the link itself is not freed here.
    int32_t n = system->Count(), index = 0;
    for (int32_t k = 0; k < n; ++k) {
        CImElement *p = AsPebble(system->Element(index));
        if (p && GetPebbleInfo(p)->link == link) {
            DestroyPebble(p);
            if (!surface_->Descendency()) break;
            continue;
        }
        ++index;
    }
    return kNoErr;
}

long CPebbleNet::ApplyShadow(float factor, CElement *pebble)
{
    auto *im = dynamic_cast<CImElement *>(pebble);
    CPebbleInfo *info = GetPebbleInfo(pebble);
    if (!im || !info || !info->IsValid()) return kNoErr;
    CShadowData shadow = im->ImShadowData();
    // Truncation goes towards zero, so the sum is lifted by 1024 to round negative offsets
    // properly as well. Offset -9 at factor 0.2 is -1.8; plus 1024.5 that is 1022.7, cut to 1022,
    // and less 1024 it gives -2. Adding only 0.5 would give -1.
    shadow.offsetX = int32_t(std::trunc(float(info->shadowX) * factor + 1024.5f)) - 1024;
    shadow.offsetY = int32_t(std::trunc(float(info->shadowY) * factor + 1024.5f)) - 1024;
    // The softness is unsigned, so adding 0.5 is enough to round it.
    shadow.softness = int32_t(uint32_t(std::trunc(float(info->shadowSoftness) * factor + 0.5f)));
    im->SetImShadowData(shadow, 0);
    im->ResetImShadow();
    im->ResizeAroundIm(1, 0, 0, C2iVector{0, 0}, C2iVector{0, 0});
    return kNoErr;
}

long CPebbleNet::AdoptPebble(CElement *pebble, CElement *oldParent)
{
    CPebbleInfo *info = GetPebbleInfo(pebble);
    if (!pebble || !info || !info->IsValid() || !oldParent || !surface_) return kNoErr;
    // The shift between the two parents and both old rectangles are read before the pebble is
    // detached, because they describe its place under the old parent.
    C2iVector t = oldParent->Translate(C2iVector{0, 0}, surface_);
    CiRect r = pebble->Location();
    CiRect w = pebble->PhLocation();
    pebble->Hide(0);
    // The first 0 detaches the pebble without deleting it; the same element is added to the
    // surface below.
    oldParent->DestroyDescendent(pebble, 0, 0);
    CAppl::PointerHeart(1);
    CiRect a(0, 0, surface_->Location().Height(), surface_->Location().Width());
    // A rectangle without size at the pebble's top left corner. Clamping it keeps that corner on
    // the surface, while the pebble itself may still reach over the right or bottom edge.
    CiRect corner(r.top + t.y, r.left + t.x, r.top + t.y, r.left + t.x);
    CiRect p;
    ClampRectInto(p, corner, a);
    CPositioner &pos = EnsurePositioner(pebble);
    // The position is stored as a fraction: left 200 on a surface 800 wide gives 0.25. The pixel
    // offset is cleared below so that it is not added on top.
    if (a.Width() > 0 && a.Height() > 0)
        pos.relPos = C2Vector{float(p.left) / float(a.Width()), float(p.top) / float(a.Height())};
    pos.offset = C2Vector{};
    ScalePositioner(pebble, sizeFactor_, surface_->Location());
    CExSysCreation creation(CAppl::SpObjectsEnv(), CDynParms(0, 32, 1.0f));
    if (long rc = surface_->AddDescendent(pebble, 8192, 0, nullptr, &creation)) return rc;
    pebble->SetHighestPriority(1);
    ApplyShadow(shadowFactor_, pebble);
    pebble->Show(0);
    // Physical rectangles are the root's own co-ordinates.
    CiRect v = pebble->PhLocation();
    CElement *root = surface_->Root();
    // Old and new place are repainted as one joined rectangle when they overlap, and separately
    // when they do not, which spares the area between them.
    if (Overlap(w, v)) {
        CiRect both = w;
        both.Union(v);
        root->Invalidated(both, 1);
    } else {
        root->Invalidated(w, 1);
        root->Invalidated(v, 1);
    }
    return kNoErr;
}

long CPebbleNet::AdoptDropped(std::vector<CDragItem> &items, intptr_t)
{
    for (CDragItem &item : items) {
        auto *im = dynamic_cast<CImElement *>(item.element);
        // An item whose element no longer lies under its start parent is passed over. The first
        // failing adoption ends the loop, and the pebbles adopted before it stay.
        if (!im || !CElement::IsLive(im) || im->Parent() != item.startParent) continue;
        if (long rc = AdoptPebble(im, item.startParent)) {
            err_ = rc;
            return rc;
        }
    }
    return kNoErr;
}

void CPebbleNet::EncodeDesktopRecord(CImElement *pebble, uint8_t (&bytes)[kDesktopRecordBytes])
{
    // Bytes that no field below covers are stored as zeros.
    std::memset(bytes, 0, kDesktopRecordBytes);
    CPebbleInfo *info = GetPebbleInfo(pebble);
    CPositioner none;
    const CPositioner &p = pebble->Positioner() ? *pebble->Positioner() : none;
    float s = info ? info->scale : 1.0f;
    // Sizes are stored as at scale 1 and Expand multiplies them back: 0.25 at scale 1.25 is stored
    // as 0.2, and 0.2 x 1.25 is 0.25 again. A scale of 0 leaves the value undivided.
    auto per = [&](float v) { return s == 1.0f || s == 0.0f ? v : v / s; };
    WriteLEFloat(bytes + kRelX, p.relPos.x);
    WriteLEFloat(bytes + kRelY, p.relPos.y);
    WriteLEFloat(bytes + kOffX, p.offset.x);
    WriteLEFloat(bytes + kOffY, p.offset.y);
    WriteLEFloat(bytes + kRelW, per(p.relSize.x));
    WriteLEFloat(bytes + kRelH, per(p.relSize.y));
    WriteLEFloat(bytes + kFurther0, per(p.further.x));
    WriteLEFloat(bytes + kFurther1, per(p.further.y));
    WriteLE32(bytes + kBaseW, uint32_t(info ? info->baseWidth : 0));
    WriteLE32(bytes + kBaseH, uint32_t(info ? info->baseHeight : 0));
    WriteLEFloat(bytes + kScale, s);
    WriteLE32(bytes + kKind, uint32_t(info ? info->kind : 0));
}

long CPebbleNet::Flatten(CStack &stack)
{
    CElSystem *system = surface_ ? surface_->Descendency() : nullptr;
    int32_t n = system ? system->Count() : 0;
    uint32_t written = 0;
    // Goes from last to first because the stack turns the order round: element 0 is pushed last
    // and comes back first.
    for (int32_t i = n - 1; i >= 0; --i) {
        CImElement *p = AsPebble(system->Element(i));
        if (!p) continue;
        CPebbleInfo *info = GetPebbleInfo(p);
        // A pebble whose link has no stored form could not come back; it is left out, not counted.
        uint8_t link[CImLink2::kRecordBytes];
        // The link is encoded before anything is pushed, so a pebble that is left out leaves no
        // half entry on the stack.
        if (!info->link || CImLink2::Flatten(*info->link, link) != kNoErr) continue;
        if (long rc = info->Write(stack)) return rc;
        uint8_t record[kDesktopRecordBytes];
        EncodeDesktopRecord(p, record);
        if (long rc = stack.Push(record, kDesktopRecordBytes)) return rc;
        if (long rc = stack.Push(link, CImLink2::kRecordBytes)) return rc;
        ++written;
    }
    uint8_t count[4];
    // The count is big-endian, unlike the little-endian fields of the desktop record. It is pushed
    // last because Expand needs it first.
    WriteBE32(count, written);
    long rc = stack.Push(count, 4);
    err_ = rc;
    return rc;
}

long CPebbleNet::Expand(CStack &stack)
{
    int32_t count = 0;
    if (stack.Size() >= 1) {
        uint8_t word[4];
        if (long rc = stack.Pop(word, 4)) return rc;
        count = int32_t(ReadBE32(word));
    }
    // A word with its top bit set reads as a negative count and restores nothing, as a count of 0
    // does.
    if (count > kMaxStored) return kErrBadData;
    if (count <= 0 || !surface_) return kNoErr;
    CProgress progress(count);
    long missing = 0;
    for (int32_t i = 0; i < count; ++i) {
        progress.Advance(1);
        // The pointer owns the link until the link manager has taken it, so each early exit and
        // each skipped pebble frees it.
        std::unique_ptr<CImLink> link(new (std::nothrow) CImLink);
        if (!link) return kErrMemory;
        // A link that did not come back whole leaves the records under it out of step: stop here.
        if (CImLink2::ShowExpand(*link, stack) != kNoErr) return kErrBadData;
        uint8_t record[kDesktopRecordBytes];
        if (long rc = stack.Pop(record, kDesktopRecordBytes)) return rc;
        int32_t kind = int32_t(ReadLE32(record + kKind));
        float scale = ReadLEFloat(record + kScale);
        if (!IsPebbleKind(kind) || !std::isfinite(scale) || scale <= 0.0f) {
            // The pebble's own record still lies on the stack. It is read with drop set, just to
            // consume it, so that the next pebble's link is on top again.
            CPebbleInfo dropped;
            if (long rc = dropped.Read(stack, kind, 1)) return rc;
            ++missing;
            continue;
        }
        CImElement *pebble = nullptr;
        long rc = RestorePebble(pebble, surface_, link.get(), kind, stack);
        if (rc != kNoErr || !pebble) {
            ++missing;
            continue;
        }
        CPebbleInfo *info = GetPebbleInfo(pebble);
        CImLinkMgr *mgr = GetImLinkMgr();
        if (info->link != link.get()) {
            // The pebble made its own link (a show pebble): the restored one is nobody's.
        } else if (long added = mgr ? mgr->AddLink(link.get()) : kErrMemory) {
            err_ = added;
            DestroyPebble(pebble);
            return added;
        } else {
            // The link manager has the link now; letting go here prevents a second delete.
            link.release();
        }
        CPositioner &p = EnsurePositioner(pebble);
        // The opposite of the division in EncodeDesktopRecord, with values that are not finite
        // taken as 0.
        p.relSize = C2Vector{Finite(ReadLEFloat(record + kRelW)) * scale, Finite(ReadLEFloat(record + kRelH)) * scale};
        p.further = C2Vector{Finite(ReadLEFloat(record + kFurther0)) * scale,
                             Finite(ReadLEFloat(record + kFurther1)) * scale};
        // The positioner was changed by hand; setting the location to the present corner makes the
        // new values take effect.
        pebble->SetLocation(C2iVector{pebble->Location().left, pebble->Location().top}, 1);
        info->scale = scale;
    }
    if (missing) {
        std::string a = AppStringCopy(127), b = AppStringCopy(128);
        char text[600];
        std::snprintf(text, sizeof text, "%s %ld %s", a.c_str(), missing, b.c_str());
        TellOnAskTablet(text);
    }
    return kNoErr;
}

// Both factors are 1, so an adopted pebble gets its base size times its own scale, and its shadow
// unscaled.
CDesktop::CDesktop(CElement *surface) : CPebbleNet(surface, 1.0f, 1.0f) { desktopValid = 1; }

CDesktop::~CDesktop() { desktopValid = 0; }

long CDesktop::HandleDrop(CElement *target, CElement **dropElement, C2iVector point, CDragRecord &record)
{
    if (record.phase == CDragRecord::kPhaseStart) {
        for (CDragItem &item : record.items) {
            auto *im = dynamic_cast<CImElement *>(item.element);
            CPebbleInfo *info = im ? GetPebbleInfo(im) : nullptr;
            // The first item without a valid record ends the capture; the items after it are not
            // looked at.
            if (!info || !info->IsValid()) break;
            info->CapturePlacement();
        }
    } else if (record.phase == CDragRecord::kPhaseDrop && target) {
        if (target->LocalLocation().Contains(point.x, point.y)) {
            // A failure stays in err_, and the target is still reported as the drop element.
            AdoptDropped(record.items, record.further);
            if (dropElement) *dropElement = target;
        }
    }
    return kNoErr;
}
