#include "kelvo/ui/CUiRouter.h"

#include "kelvo/backend/CBackend.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CElement.h"
#include "kelvo/ui/CScreen.h"

#include <functional>
#include <vector>

namespace {

// The element the press lands on, topmost first: children before their parent, and every element
// hit only inside its parent's rectangle. Targets are re-checked after each handler ran.
CElement *PressWalk(CElement *e, C2iVector canvasPt, const CPlatformEvent &event)
{
    if (!CElement::IsLive(e) || !e->Visible() || !e->PhLocation().Contains(canvasPt.x, canvasPt.y)) return nullptr;
    std::vector<CElement *> order = e->DrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (CElement *hit = PressWalk(*it, canvasPt, event)) return hit;
    if (!CElement::IsLive(e) || !e->ButtonHandler()) return nullptr;
    CiRect ph = e->PhLocation();
    CElement *taken = nullptr;
    e->ButtonHandler()(e, &taken, C2iVector{canvasPt.x - ph.left, canvasPt.y - ph.top}, event);
    return taken;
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
        if (CElement *taken = PressWalk(canvas->RootElement(), local, pe)) {
            holder_ = taken;
            holderButton_ = event.button;
            return true;
        }
        return CScreen::Get().Contains(canvas) && canvas->HandleButtonDown(pe) != 0;
    }
    if (event.kind == BackendEvent::Kind::ButtonUp) {
        CElement *h = PointerHolder();
        holder_ = nullptr;
        if (!h) return false;
        pe.message = event.button == 3 ? kMsgRButtonUp : kMsgLButtonUp;
        if (h->Wants(kWantRelease) && h->ButtonHandler()) {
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
    if (CElement *focus = CElement::KeyFocus()) {
        for (CElement *e = focus; e && CElement::IsLive(e);) {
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
        if (!CElement::IsLive(e) || !e->Shown() || !e->KeyHandler()) continue;
        CElement *taken = nullptr;
        e->KeyHandler()(e, &taken, key, event);
        if (taken || key.taken) return true;
    }
    return false;
}

void CUiRouter::RunHeartbeats()
{
    CElDispatchScope scope;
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
        const bool hiddenWanted = !e->Visible() && e->Wants(kWantHiddenHeartbeat) && e->Parent() && e->Parent()->Shown();
        if (!e->Shown() && !hiddenWanted) continue;
        e->HeartbeatHandler()(e, e->KelvoDesktopToLocal(p));
    }
}

void CUiRouter::RepaintAndPresent()
{
    std::vector<CCanvas *> all = CScreen::Get().Canvases();
    for (CCanvas *c : all)
        if (CScreen::Get().Contains(c)) c->RepaintInvalid();
}
