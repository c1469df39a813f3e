#include "kelvo/ui/CElement.h"

#include "kelvo/ui/UiError.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CResBuilder.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

namespace {

std::unordered_set<const CElement *> &LiveSet()
{
    static std::unordered_set<const CElement *> live;
    return live;
}

CElement *gKeyFocus = nullptr;
int gDispatchDepth = 0;
std::vector<CElement *> gDeferred;

CElement *FindBelow(const CElement *from, const std::string &name)
{
    // Nearest first, so a direct child wins over a deeper namesake.
    std::deque<const CElement *> queue{from};
    while (!queue.empty()) {
        const CElement *e = queue.front();
        queue.pop_front();
        for (CElement *c : e->Children()) {
            if (c->Name() == name) return c;
            queue.push_back(c);
        }
    }
    return nullptr;
}

}  // namespace

CiRect CPositioner::Place(const CiRect &current, int32_t parentW, int32_t parentH) const
{
    float w = float(current.Width()), h = float(current.Height());
    if (relSize.x > 0) w = relSize.x * float(parentW);
    else if (size.x > 0) w = size.x;
    if (relSize.y > 0) h = relSize.y * float(parentH);
    else if (size.y > 0) h = size.y;
    w *= scale.x;
    h *= scale.y;
    float x = relPos.x * float(parentW) + anchor.x * (float(parentW) - w) + offset.x;
    float y = relPos.y * float(parentH) + anchor.y * (float(parentH) - h) + offset.y;
    auto round = [](float v) { return int32_t(v < 0 ? v - 0.5f : v + 0.5f); };
    int32_t left = round(x), top = round(y);
    return CiRect(top, left, top + round(h), left + round(w));
}

CElement *CElSystem::Element(int32_t index) const
{
    return index >= 0 && index < int32_t(children_.size()) ? children_[size_t(index)] : nullptr;
}

CElement *CElSystem::FindByName(const std::string &name) const { return FindBelow(owner_, name); }

CElement::CElement(const std::string &name, const CiRect &rect) : name_(name), rect_(rect)
{
    LiveSet().insert(this);
    valid = 1;
}

CElement::~CElement()
{
    LiveSet().erase(this);
    if (gKeyFocus == this) gKeyFocus = nullptr;
    if (parent_) {
        auto &sib = parent_->system_.children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        parent_ = nullptr;
    }
    std::vector<CElement *> kids;
    kids.swap(system_.children_);
    for (CElement *c : kids) {
        c->parent_ = nullptr;
        delete c;
    }
}

bool CElement::IsLive(const CElement *element) { return element && LiveSet().count(element) != 0; }

CElement *CElement::KeyFocus() { return IsLive(gKeyFocus) ? gKeyFocus : nullptr; }

void CElement::SetKeyFocus(CElement *element) { gKeyFocus = element; }

CElement *CElement::Root()
{
    CElement *e = this;
    while (e->parent_) e = e->parent_;
    return e;
}

CCanvas *CElement::Canvas() { return Root()->canvas_; }

CElement *CElement::FindByPathName(const std::string &path)
{
    CElement *at = this;
    size_t start = 0;
    while (at) {
        size_t bar = path.find('|', start);
        std::string part = path.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        at = FindBelow(at, part);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return at;
}

long CElement::AddDescendent(CElement *child, long priority, long, CElCustomProc callback, const CExSysCreation *)
{
    if (!child || child == this) return UiFail(kErrBadData);
    for (CElement *a = parent_; a; a = a->parent_)
        if (a == child) return UiFail(kErrBadData);
    if (child->parent_) child->parent_->DestroyDescendent(child, 0, 0);
    child->priority_ = priority;
    if (callback) child->custom_ = callback;
    child->parent_ = this;
    child->mapPage_ = 0;  // a page of one map is not a page of the next parent
    system_.children_.push_back(child);
    child->ApplyPositioner();
    if (child->Shown()) child->Invalidated(0);
    return kNoErr;
}

long CElement::DestroyDescendent(CElement *child, int destroy, long)
{
    auto &kids = system_.children_;
    auto it = std::find(kids.begin(), kids.end(), child);
    if (it == kids.end()) return UiFail(kErrNotFound);
    if (child->Shown()) child->Invalidated(0);
    kids.erase(it);
    child->parent_ = nullptr;
    if (destroy) {
        if (CElDispatchScope::Active()) CElDispatchScope::DeferDelete(child);
        else delete child;
    }
    return kNoErr;
}

void CElement::DestroyDescendents()
{
    std::vector<CElement *> kids = system_.children_;
    for (CElement *c : kids) DestroyDescendent(c, 1, 0);
    constructed_ = 0;
}

long CElement::ConstructDescendents(int, int)
{
    if (!resEnv_ || !resDesc_) return UiFail(kErrResource);
    if (constructed_ || !system_.children_.empty()) return kNoErr;
    long err = CResBuilder::BuildChildren(resEnv_, resDesc_, this);
    if (err) return UiFail(err);
    constructed_ = 1;
    if (Shown()) Invalidated(0);
    return kNoErr;
}

long CElement::LastSetupResEnv(CResourceEnv *&env) const
{
    env = resEnv_;
    return env ? kNoErr : UiFail(kErrResource);
}

CiRect CElement::PhLocation() const
{
    CiRect r = rect_;
    for (const CElement *a = parent_; a; a = a->parent_) r.Offset(a->rect_.left, a->rect_.top);
    return r;
}

void CElement::SetLocation(const CiRect &rect, int redraw)
{
    bool shown = Shown();
    CiRect before = PhLocation();
    int32_t w = rect_.Width(), h = rect_.Height();
    rect_ = rect;
    ApplyPositioner();
    if (rect_.Width() != w || rect_.Height() != h) {
        Resized();
        ChildrenFollow();
    }
    if (!shown) return;
    CCanvas *canvas = Canvas();
    if (!canvas) return;
    CiRect area = before;
    area.Union(PhLocation());
    if (redraw || canvas->ScreenHeld()) canvas->Repaint(&area);
    else canvas->Invalidate(&area);
}

void CElement::SetLocation(const C2iVector &topLeft, int redraw)
{
    CiRect r(topLeft.y, topLeft.x, topLeft.y + rect_.Height(), topLeft.x + rect_.Width());
    SetLocation(r, redraw);
}

void CElement::OffsetLocation(int32_t dx, int32_t dy, int redraw)
{
    CiRect r = rect_;
    r.Offset(dx, dy);
    SetLocation(r, redraw);
}

void CElement::ApplyPositioner()
{
    if (positioner_ && parent_) rect_ = positioner_->Place(rect_, parent_->rect_.Width(), parent_->rect_.Height());
}

void CElement::ChildrenFollow()
{
    for (CElement *c : system_.children_) {
        if (!c->positioner_) continue;
        int32_t w = c->rect_.Width(), h = c->rect_.Height();
        c->ApplyPositioner();
        if (c->rect_.Width() != w || c->rect_.Height() != h) {
            c->Resized();
            c->ChildrenFollow();
        }
    }
}

C2iVector CElement::Translate(C2iVector p, const CElement *ref) const
{
    CiRect ph = PhLocation();
    C2iVector q{p.x + ph.left, p.y + ph.top};
    if (ref) {
        CiRect rp = ref->PhLocation();
        q.x -= rp.left;
        q.y -= rp.top;
    }
    return q;
}

CiRect CElement::Translate(CiRect r, const CElement *ref) const
{
    C2iVector d = Translate(C2iVector{0, 0}, ref);
    r.Offset(d.x, d.y);
    return r;
}

C2iVector CElement::LocalToKelvoDesktop(C2iVector p) const
{
    C2iVector q = Translate(p);
    const CElement *root = this;
    while (root->parent_) root = root->parent_;
    if (root->canvas_) {
        q.x += root->canvas_->Destination().left;
        q.y += root->canvas_->Destination().top;
    }
    return q;
}

CiRect CElement::LocalToKelvoDesktop(CiRect r) const
{
    C2iVector d = LocalToKelvoDesktop(C2iVector{0, 0});
    r.Offset(d.x, d.y);
    return r;
}

C2iVector CElement::KelvoDesktopToLocal(C2iVector p) const
{
    C2iVector d = LocalToKelvoDesktop(C2iVector{0, 0});
    return C2iVector{p.x - d.x, p.y - d.y};
}

CiRect CElement::KelvoDesktopToLocal(CiRect r) const
{
    C2iVector d = LocalToKelvoDesktop(C2iVector{0, 0});
    r.Offset(-d.x, -d.y);
    return r;
}

void CElement::PlaceInParent(size_t fromIndex)
{
    auto &sib = parent_->system_.children_;
    sib.erase(sib.begin() + long(fromIndex));
    // After every sibling of lower or equal priority.
    size_t at = 0;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i]->priority_ <= priority_) at = i + 1;
    sib.insert(sib.begin() + long(at), this);
}

void CElement::SetPriority(long priority, int redraw)
{
    priority_ = priority;
    if (parent_) {
        auto &sib = parent_->system_.children_;
        PlaceInParent(size_t(std::find(sib.begin(), sib.end(), this) - sib.begin()));
    }
    if (Shown()) Invalidated(redraw);
}

void CElement::SetHighestPriority(int redraw)
{
    long p = priority_;
    if (parent_)
        for (CElement *s : parent_->system_.children_)
            if (s != this && s->priority_ >= p) p = s->priority_ + 1;
    SetPriority(p, redraw);
}

std::vector<CElement *> CElement::DrawOrder() const
{
    std::vector<CElement *> order = system_.children_;
    std::stable_sort(order.begin(), order.end(),
                     [](const CElement *a, const CElement *b) { return a->priority_ < b->priority_; });
    return order;
}

bool CElement::Shown() const
{
    const CElement *e = this;
    for (; e; e = e->parent_) {
        if (!e->visible_) return false;
        if (!e->parent_) break;
    }
    return e && e->canvas_;
}

long CElement::SetVisible(bool on, int update)
{
    if ((visible_ != 0) == on) return kNoErr;
    if (on && parent_) parent_->ChildWillShow(this, update);
    visible_ = on;
    CCanvas *canvas = Canvas();
    bool chainShown = true;
    for (CElement *a = parent_; a; a = a->parent_) chainShown = chainShown && a->visible_;
    if (canvas && chainShown) {
        CiRect area = PhLocation();
        if (update || canvas->ScreenHeld()) canvas->Repaint(&area);
        else canvas->Invalidate(&area);
    }
    if (parent_) parent_->ChildVisibilityChanged(this, on);
    return kNoErr;
}

long CElement::Show(int update) { return SetVisible(true, update); }
long CElement::Hide(int update) { return SetVisible(false, update); }

void CElement::Invalidated(int update) { Invalidated(LocalLocation(), update); }

void CElement::Invalidated(const CiRect &localArea, int update)
{
    CCanvas *canvas = Canvas();
    if (!canvas) return;
    CiRect area = Translate(localArea).Intersect(PhLocation());
    if (area.IsEmpty()) return;
    if (update || canvas->ScreenHeld()) canvas->Repaint(&area);
    else canvas->Invalidate(&area);
}

void CElement::BlitImage(CImage *&out)
{
    CCanvas *canvas = Canvas();
    out = canvas ? &canvas->BackBuffer() : nullptr;
}

void CElement::DrawTree(CImage &dest, const CiRect &clip, C2iVector origin)
{
    if (!visible_) return;
    CiRect mine = LocalLocation();
    mine.Offset(origin.x, origin.y);
    CiRect c = clip.Intersect(mine).Intersect(dest.TotalArea());
    if (c.IsEmpty()) return;
    if (paint_) {
        CiRect keep = dest.ActiveArea();
        dest.SetActiveArea(c);
        paint_(this, 0, dest);
        dest.SetActiveArea(keep);
    } else {
        DrawContent(dest, c, origin);
    }
    if (inShowMark) {
        // A small light triangle in the top-right corner.
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = mine.right - 8 + y; x < mine.right; ++x)
                if (c.Contains(x, mine.top + y)) dest.At(x, mine.top + y) = 0xFFE0E0E0;
    }
    for (CElement *child : DrawOrder())
        child->DrawTree(dest, c, C2iVector{origin.x + child->rect_.left, origin.y + child->rect_.top});
}

void CElement::DrawContent(CImage &, const CiRect &, C2iVector) {}

void CElement::SetState0(uint8_t value, int redraw)
{
    if (state0_ == value) return;
    state0_ = value;
    if (Shown()) Invalidated(redraw);
}

const char *CElement::ListText(const std::string &list, int32_t n) const
{
    auto it = lists_.find(list);
    if (it == lists_.end()) return nullptr;
    if (n < 0 || size_t(n) >= it->second.size()) return "";
    return it->second[size_t(n)].c_str();
}

int32_t CElement::ListCount(const std::string &list) const
{
    auto it = lists_.find(list);
    return it == lists_.end() ? -1 : int32_t(it->second.size());
}

CElDispatchScope::CElDispatchScope() { ++gDispatchDepth; }

CElDispatchScope::~CElDispatchScope()
{
    if (--gDispatchDepth > 0) return;
    std::vector<CElement *> doomed;
    doomed.swap(gDeferred);
    for (CElement *e : doomed) delete e;
}

bool CElDispatchScope::Active() { return gDispatchDepth > 0; }

void CElDispatchScope::DeferDelete(CElement *element)
{
    // Dead to every walk from now on, freed when the dispatch ends.
    std::vector<CElement *> walk{element};
    while (!walk.empty()) {
        CElement *e = walk.back();
        walk.pop_back();
        LiveSet().erase(e);
        if (gKeyFocus == e) gKeyFocus = nullptr;
        walk.insert(walk.end(), e->Children().begin(), e->Children().end());
    }
    gDeferred.push_back(element);
}
