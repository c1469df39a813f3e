/*
 * Routes pointer, key and heartbeat events to elements and runs the dragging of children of a drag
 * source. A press finds the canvas under the pointer and walks its elements from the top; whoever
 * takes it becomes holder_ and hears of the release. A press on a draggable child also prepares
 * drag_, which turns into a real drag once the pointer has moved far enough. Handlers may delete
 * elements, so lists are gathered beforehand and each pointer is checked with IsLive before it is
 * used. What is in front comes first throughout, which is why the drawing order is walked
 * backwards.
 */
#include "kelvo/ui/CUiRouter.h"

#include "kelvo/backend/CBackend.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CElement.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CScreen.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// A child of a drag source is grabbed where it is opaque (an image element) or anywhere in it.
bool Draggable(CElement *e, C2iVector local)
{
    // Pictures are grabbed by their visible pixels, so a press on a transparent spot goes on to
    // what lies beneath. An image element without an image is grabbed anywhere, like other
    // elements.
    CElement *parent = e->Parent();
    if (!parent || !parent->DragSource() || !e->Visible()) return false;
    auto *im = dynamic_cast<CImElement *>(e);
    return !im || !im->Image() || im->TestOpacity(local, 1);
}

// The element the press lands on, topmost first: children before their parent, and every element
// hit only inside its parent's rectangle. Targets are re-checked after each handler ran. A draggable
// element whose handler declined is taken by the framework and reported in *drag.
CElement *PressWalk(CElement *e, C2iVector canvasPt, const CPlatformEvent &event, CElement **drag)
{
    // IsLive has to come first, since the handler of an element visited earlier may have deleted
    // this one.
    if (!CElement::IsLive(e) || !e->Visible() || !e->PhLocation().Contains(canvasPt.x, canvasPt.y)) return nullptr;
    std::vector<CElement *> order = e->DrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (CElement *hit = PressWalk(*it, canvasPt, event, drag)) return hit;
    // The children's handlers have run by now and may have deleted their parent. The rectangle is
    // read only after this, in case they moved it.
    if (!CElement::IsLive(e)) return nullptr;
    CiRect ph = e->PhLocation();
    C2iVector local{canvasPt.x - ph.left, canvasPt.y - ph.top};
    if (e->ButtonHandler()) {
        CElement *taken = nullptr;
        e->ButtonHandler()(e, &taken, local, event);
        // The handler may name an element other than its own as the taker. If it took nothing but
        // deleted its element, null lets the walk go on with what lies below.
        if (taken || !CElement::IsLive(e)) return taken;
    }
    if (event.message == kMsgLButtonDown && Draggable(e, local)) {
        *drag = e;
        return e;
    }
    return nullptr;
}

// Elements under the canvas point, topmost first, children before their parent, leaving out the skipped
// elements and everything below them.
void HitOrder(CElement *e, C2iVector canvasPt, const std::vector<CElement *> &skip, std::vector<CElement *> &out)
{
    if (!CElement::IsLive(e) || !e->Visible() || !e->PhLocation().Contains(canvasPt.x, canvasPt.y)) return;
    // Returning here leaves out the whole branch, so a dragged element's own children cannot
    // receive its drop.
    if (std::find(skip.begin(), skip.end(), e) != skip.end()) return;
    std::vector<CElement *> order = e->DrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) HitOrder(*it, canvasPt, skip, out);
    out.push_back(e);
}

// Shown elements below root in reverse drawing order, children before their parent.
void TopmostFirst(CElement *e, std::vector<CElement *> &out)
{
    if (!e->Visible()) {
        // Only its own heartbeat: nothing below a hidden element is walked.
        if (e->Wants(kWantHiddenHeartbeat)) out.push_back(e);
        return;
    }
    std::vector<CElement *> order = e->DrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) TopmostFirst(*it, out);
    out.push_back(e);
}

C2iVector PointerNow(C2iVector fallback)
{
    CBackend *b = CBackend::Get();
    return b ? b->PointerLoc() : fallback;
}

}  // namespace

CUiRouter &CUiRouter::Get()
{
    static CUiRouter router;
    return router;
}

void CUiRouter::Install()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    CUiDispatcher::SetUiDispatcher(&Get());
}

CCanvas *CUiRouter::CanvasAt(C2iVector p)
{
    const auto &all = CScreen::Get().Canvases();
    // The list runs back to front, so the first match from its end is the topmost canvas.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->Visible() && (*it)->Destination().Contains(p.x, p.y)) return *it;
    return nullptr;
}

CElement *CUiRouter::PointerHolder() const { return CElement::IsLive(holder_) ? holder_ : nullptr; }

bool CUiRouter::DeliverPointer(const BackendEvent &event)
{
    lastPointer_ = C2iVector{event.x, event.y};
    CPlatformEvent pe;
    pe.where = lastPointer_;
    CElDispatchScope scope;
    if (event.kind == BackendEvent::Kind::ButtonDown) {
        pe.message = event.button == 3 ? kMsgRButtonDown : kMsgLButtonDown;
        holder_ = nullptr;
        CCanvas *canvas = CanvasAt(pe.where);
        if (!canvas) return false;
        C2iVector local{pe.where.x - canvas->Destination().left, pe.where.y - canvas->Destination().top};
        drag_.reset();
        CElement *dragged = nullptr;
        if (CElement *taken = PressWalk(canvas->RootElement(), local, pe, &dragged)) {
            // The taker stays the holder until the button comes up, wherever the pointer goes
            // meanwhile.
            holder_ = taken;
            holderButton_ = event.button;
            // The handlers of the walk may have ended the element, and a press is prepared only
            // for one that still exists.
            if (dragged && CElement::IsLive(dragged)) BeginPress(dragged, pe.where, event.button);
            return true;
        }
        // A handler may have removed the canvas during the walk. Contains only compares pointers,
        // so it can be asked before the canvas is touched.
        return CScreen::Get().Contains(canvas) && canvas->HandleButtonDown(pe) != 0;
    }
    if (event.kind == BackendEvent::Kind::PointerMove) {
        if (drag_) FollowPointer(pe.where);
        return false;
    }
    if (event.kind == BackendEvent::Kind::ButtonUp) {
        if (drag_ && event.button == drag_->button) {
            // A press that never moved far enough has no drop to report; it merely ends, and the
            // release is still used up.
            if (drag_->started) {
                FollowPointer(pe.where);
                Drop(pe.where);
            }
            drag_.reset();
            holder_ = nullptr;
            return true;
        }
        CElement *h = PointerHolder();
        // Cleared before the handler runs, so a press begun from inside it is not wiped out
        // afterwards.
        holder_ = nullptr;
        if (!h) return false;
        pe.message = event.button == 3 ? kMsgRButtonUp : kMsgLButtonUp;
        if (h->Wants(kWantRelease) && h->ButtonHandler()) {
            // The release may fall outside the element, so the local point can be negative or past
            // its size: a release at x 90 for an element at 100 gives -10.
            C2iVector d = h->LocalToKelvoDesktop(C2iVector{0, 0});
            CElement *taken = nullptr;
            h->ButtonHandler()(h, &taken, C2iVector{pe.where.x - d.x, pe.where.y - d.y}, pe);
        }
        return true;
    }
    return false;
}

bool CUiRouter::DeliverKey(CKeyEvent &key, const CPlatformEvent &event)
{
    CElDispatchScope scope;
    // With a key focus, the key climbs from the focused element through its parents and nobody
    // else is asked. Without one, the elements of the front shown canvas are asked from the top
    // down.
    if (CElement *focus = CElement::KeyFocus()) {
        for (CElement *e = focus; e && CElement::IsLive(e);) {
            // Fetched before the handler runs, because the handler may delete the element and its
            // parent could no longer be read from it.
            CElement *parent = e->Parent();
            if (e->KeyHandler()) {
                CElement *taken = nullptr;
                e->KeyHandler()(e, &taken, key, event);
                if (taken || key.taken) return true;
            }
            e = CElement::IsLive(parent) ? parent : nullptr;
        }
        return false;
    }
    const auto &all = CScreen::Get().Canvases();
    CCanvas *front = nullptr;
    for (auto it = all.rbegin(); it != all.rend() && !front; ++it)
        if ((*it)->Visible()) front = *it;
    if (!front) return false;
    std::vector<CElement *> order;
    TopmostFirst(front->RootElement(), order);
    for (CElement *e : order) {
        // Shown also drops the hidden elements that TopmostFirst lists for their heartbeat; they
        // get no keys.
        if (!CElement::IsLive(e) || !e->Shown() || !e->KeyHandler()) continue;
        CElement *taken = nullptr;
        e->KeyHandler()(e, &taken, key, event);
        if (taken || key.taken) return true;
    }
    return false;
}

void CUiRouter::BeginPress(CElement *child, C2iVector desktop, int32_t button)
{
    CElement *container = child->Parent();
    const CDragSource *source = container ? container->DragSource() : nullptr;
    if (!source) return;
    // A press on an unselected child makes it the only selected one, through the container's own
    // operations, so whatever the container counts stays right.
    if (child->State0() == 0) {
        if (source->selectNone) source->selectNone(container);
        else
            for (CElement *c : container->Children()) c->SetState0(0, 1);
        // Clearing the selection runs code of the container, which may have deleted or moved the
        // child.
        if (CElement::IsLive(child) && child->Parent() == container) {
            if (source->select) source->select(container, child);
            else child->SetState0(1, 1);
        }
    }
    // Only the press is recorded here; the items are gathered in StartDrag, once the pointer has
    // gone the distance.
    drag_ = std::make_unique<Drag>();
    drag_->container = container;
    drag_->pressAt = desktop;
    drag_->button = button;
}

void CUiRouter::StartDrag()
{
    Drag &d = *drag_;
    d.started = true;
    d.record = CDragRecord();
    const CDragSource *source = d.container->DragSource();
    d.record.kind = source ? source->kind : 0;
    d.record.subtype = source ? source->subtype : 0;
    d.record.source = d.container;
    for (CElement *c : d.container->Children()) {
        if (!c->Visible() || c->State0() == 0) continue;
        // FollowPointer pairs items[i] with starts[i], so each item pushed here needs its start
        // pushed as well.
        d.record.items.push_back(CDragItem{c, d.container, 0});
        DragStart start;
        start.rect = c->Location();
        if (CPositioner *p = c->Positioner()) {
            start.positioned = true;
            start.relPos = p->relPos;
        }
        d.starts.push_back(start);
    }
    d.record.further = intptr_t(d.record.items.size());
    d.record.phase = CDragRecord::kPhaseStart;
    // The start is announced where the button went down, not where the pointer is now, and every
    // drop handler there hears it.
    TellDropHandlers(d.pressAt, false);
}

void CUiRouter::FollowPointer(C2iVector desktop)
{
    if (!drag_ || !CElement::IsLive(drag_->container)) {
        drag_.reset();
        return;
    }
    Drag &d = *drag_;
    int32_t dx = desktop.x - d.pressAt.x, dy = desktop.y - d.pressAt.y;
    if (!d.started) {
        // Comparing squares avoids a root, and 64 bits keep the products from overflowing. A move
        // of 3 and 4 gives 25, which starts the drag if kDragDistance is 5 or less.
        if (int64_t(dx) * dx + int64_t(dy) * dy < int64_t(kDragDistance) * kDragDistance) return;
        StartDrag();
        // The drop handlers told in StartDrag may have led to the drag being ended.
        if (!drag_) return;
    }
    // At least 1, as both are divisors below and a container may be empty.
    const int32_t w = std::max(1, d.container->Location().Width()), h = std::max(1, d.container->Location().Height());
    for (size_t i = 0; i < d.record.items.size(); ++i) {
        CElement *e = d.record.items[i].element;
        // Elements deleted or moved to another parent during the drag are passed over, keeping the
        // indices of the rest in step.
        if (!CElement::IsLive(e) || e->Parent() != d.container) continue;
        const DragStart &start = d.starts[i];
        CPositioner *p = e->Positioner();
        if (start.positioned && p) {
            // The position is a fraction of the container: 20 pixels in a width of 200 take 0.25
            // to 0.35. Counting from the start and not from the last move keeps rounding errors
            // from adding up.
            p->relPos = C2Vector{start.relPos.x + float(dx) / float(w), start.relPos.y + float(dy) / float(h)};
            e->SetLocation(C2iVector{e->Location().left, e->Location().top}, 1);
        } else {
            CiRect r = start.rect;
            r.Offset(dx, dy);
            e->SetLocation(r, 1);
        }
    }
}

void CUiRouter::Drop(C2iVector desktop)
{
    drag_->record.phase = CDragRecord::kPhaseDrop;
    // Nobody taking the drop leaves the dragged elements where they are now.
    TellDropHandlers(desktop, true);
}

long CUiRouter::TellDropHandlers(C2iVector desktop, bool untilTaken)
{
    CCanvas *canvas = CanvasAt(desktop);
    if (!canvas || !drag_) return 0;
    std::vector<CElement *> skip;
    // The dragged elements lie under the pointer themselves and would otherwise be found ahead of
    // the real target.
    for (const CDragItem &item : drag_->record.items) skip.push_back(item.element);
    C2iVector local{desktop.x - canvas->Destination().left, desktop.y - canvas->Destination().top};
    std::vector<CElement *> order;
    HitOrder(canvas->RootElement(), local, skip, order);
    // Handlers may end the drag's container; the record is kept by value meanwhile.
    CDragRecord record = drag_->record;
    for (CElement *e : order) {
        if (!CElement::IsLive(e) || !e->DropHandler()) continue;
        CiRect ph = e->PhLocation();
        CElement *dropElement = nullptr;
        e->DropHandler()(e, &dropElement, C2iVector{local.x - ph.left, local.y - ph.top}, record);
        // The start goes to all handlers under the point, a drop only as far as the first one that
        // names a drop element.
        if (untilTaken && dropElement) break;
    }
    // Only the items are carried back from the copy; other changes a handler makes to the record
    // are lost after this call.
    if (drag_) drag_->record.items = record.items;
    return 0;
}

void CUiRouter::RunHeartbeats()
{
    CElDispatchScope scope;
    // Gathered in full before any handler runs, since a handler may add or remove canvases and
    // elements.
    std::vector<CElement *> beating;
    for (CCanvas *c : CScreen::Get().Canvases()) {
        if (!c->Visible()) continue;
        std::vector<CElement *> order;
        TopmostFirst(c->RootElement(), order);
        for (CElement *e : order)
            if (e->HeartbeatHandler()) beating.push_back(e);
    }
    C2iVector p = PointerNow(lastPointer_);
    for (CElement *e : beating) {
        if (!CElement::IsLive(e) || !e->HeartbeatHandler()) continue;
        // A hidden element beats only if it asked to and its parent is shown; inside a hidden
        // branch it stays silent.
        const bool hiddenWanted = !e->Visible() && e->Wants(kWantHiddenHeartbeat) && e->Parent() && e->Parent()->Shown();
        if (!e->Shown() && !hiddenWanted) continue;
        e->HeartbeatHandler()(e, e->KelvoDesktopToLocal(p));
    }
}

void CUiRouter::RepaintAndPresent()
{
    // A copy, because repainting may change the list; Contains then skips canvases removed in the
    // meantime.
    std::vector<CCanvas *> all = CScreen::Get().Canvases();
    for (CCanvas *c : all)
        if (CScreen::Get().Contains(c)) c->RepaintInvalid();
}
