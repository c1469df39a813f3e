/*
 * Keeps a tree of elements placed relative to their parents and turns changes of place, order and
 * visibility into redraws on the canvas held by the root. The canvas answers by calling DrawTree,
 * which paints an element's own content and then its children. A parent owns its children and
 * tracks them in a list, a cached drawing order and, when there are many, a grid; these have to
 * change together. A process-wide set tells which elements are alive, and a dispatch scope puts
 * off deletions until the outermost event dispatch has ended.
 */
#include "kelvo/ui/CElement.h"

#include "kelvo/ui/UiError.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CChildIndex.h"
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
// Source of the stamps that order siblings of equal priority: the later stamp is drawn later, thus
// on top.
uint64_t gOrderStamps = 0;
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

// A relative size wins over a fixed one, and without either the current size stays; scale applies
// to the result. With a parent 200 wide, relSize.x 0.5, scale 1, relPos.x 0, anchor.x 0.5 and
// offset.x 10, the width is 100 and the left edge 0.5 * 100 + 10 = 60.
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
    // Stored positioners may carry any float: nothing outside a million pixels, and no NaN, reaches an int.
    auto round = [](float v) {
        // Only NaN differs from itself. It has to be caught before the clamp, whose comparisons
        // would let it through.
        if (!(v == v)) v = 0.0f;
        v = std::clamp(v, -1.0e6f, 1.0e6f);
        return int32_t(v < 0 ? v - 0.5f : v + 0.5f);
    };
    int32_t left = round(x), top = round(y);
    // The size is rounded apart from the position, so a moving element does not gain or lose a
    // pixel.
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
    // An element deleted while still attached leaves its parent's list, drawing order and grid
    // here, but no area is marked for repainting. DestroyDescendent does that before it deletes.
    if (parent_) {
        auto &sib = parent_->system_.children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        parent_->DrawOrderErase(this);
        if (parent_->index_) parent_->index_->Remove(this);
        parent_ = nullptr;
    }
    std::vector<CElement *> kids;
    // The children are moved out and cut loose first, so their destructors do not reach back into
    // the lists of this half-destroyed parent.
    kids.swap(system_.children_);
    drawOrder_.clear();
    drawOrderKnown_ = false;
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

// Each part between bars is searched for at any depth below the previous match: "a|b" takes the
// nearest a, then the nearest b beneath it. There is no going back, so if that a has no b the
// result is null even when another a has one.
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
    // Adding an ancestor below its own descendant would close a loop, and the walks up parent_
    // would not end.
    for (CElement *a = parent_; a; a = a->parent_)
        if (a == child) return UiFail(kErrBadData);
    // Detached without being destroyed. This also covers adding a child again to the same parent,
    // which gives it a new priority and stamp.
    if (child->parent_) child->parent_->DestroyDescendent(child, 0, 0);
    // Appending keeps the children in priority order only when the new one is not below the last.
    childrenByPriority_ = childrenByPriority_ && (system_.children_.empty() || system_.children_.back()->priority_ <= priority);
    child->priority_ = priority;
    child->orderStamp_ = ++gOrderStamps;
    if (callback) child->custom_ = callback;
    child->parent_ = this;
    child->mapPage_ = 0;  // a page of one map is not a page of the next parent
    system_.children_.push_back(child);
    DrawOrderPlace(child);
    const int32_t w = child->rect_.Width(), h = child->rect_.Height();
    child->ApplyPositioner();
    // A positioner that gives the child a new size in its new parent moves the grandchildren as well.
    if (child->rect_.Width() != w || child->rect_.Height() != h) {
        child->Resized();
        child->ChildrenFollow();
    }
    // Filed after the positioner has run, so the grid records the final place.
    if (index_) index_->Add(child);
    if (child->Shown()) child->Invalidated(0);
    return kNoErr;
}

// With destroy zero the caller becomes the owner of the detached child. A pointer that is not
// among the children is reported as kErrNotFound and left alone.
long CElement::DestroyDescendent(CElement *child, int destroy, long)
{
    auto &kids = system_.children_;
    auto it = std::find(kids.begin(), kids.end(), child);
    if (it == kids.end()) return UiFail(kErrNotFound);
    // Done while the child is still attached, because both its canvas and its area are found by
    // walking up through parent_.
    if (child->Shown()) child->Invalidated(0);
    kids.erase(it);
    DrawOrderErase(child);
    if (index_) index_->Remove(child);
    child->parent_ = nullptr;
    if (destroy) {
        // Handlers still running may hold this element, so during a dispatch it is only queued.
        if (CElDispatchScope::Active()) CElDispatchScope::DeferDelete(child);
        else delete child;
    }
    return kNoErr;
}

void CElement::DestroyDescendents()
{
    // A copy is walked, as each DestroyDescendent erases from the real list. Clearing constructed_
    // afterwards lets ConstructDescendents build the children again.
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

// The result is in canvas co-ordinates. Only the element's own physical deltas count; ancestors
// add just their left and top.
CiRect CElement::PhLocation() const
{
    CiRect r(rect_.top + deltaUpper_.y, rect_.left + deltaUpper_.x, rect_.bottom + deltaLower_.y,
             rect_.right + deltaLower_.x);
    for (const CElement *a = parent_; a; a = a->parent_) r.Offset(a->rect_.left, a->rect_.top);
    return r;
}

void CElement::SetLocation(const CiRect &rect, int redraw)
{
    bool shown = Shown();
    CiRect before = PhLocation();
    const CiRect old = rect_;
    int32_t w = rect_.Width(), h = rect_.Height();
    rect_ = rect;
    // For an element with a positioner and a parent the positioner has the last word, and the
    // rectangle passed in serves at most as its current size.
    ApplyPositioner();
    if (parent_ && parent_->index_ && !(rect_ == old)) parent_->index_->Move(this);
    if (rect_.Width() != w || rect_.Height() != h) {
        Resized();
        ChildrenFollow();
    }
    if (!shown) return;
    CCanvas *canvas = Canvas();
    if (!canvas) return;
    // Far moves repaint the two places apart, so a pebble sent across the surface repaints two small
    // areas rather than everything between them.
    const CiRect after = PhLocation();
    CiRect areas[2] = {before, after};
    int n = 2;
    // Places that overlap are joined into one area so the shared part is not painted twice. A move
    // from x 0 to x 500 of an element 10 wide stays two areas.
    if (!before.Intersect(after).IsEmpty() || before.IsEmpty() || after.IsEmpty()) {
        areas[0].Union(after);
        n = 1;
    }
    for (int i = 0; i < n; ++i) canvas->Redraw(areas[i], redraw);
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
    // The children move with the new size: the grid of their places is made again when next needed.
    index_.reset();
    // Rectangles are relative to the parent, so children without a positioner need no change. The
    // walk goes deeper only where a child's own size changed.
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

// Without ref the result is in canvas co-ordinates; with it, in ref's local ones. Both ends go
// through PhLocation, so physical deltas are included.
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
    // The mapping to the desktop is a pure shift, so subtracting where local (0, 0) lands undoes
    // it.
    C2iVector d = LocalToKelvoDesktop(C2iVector{0, 0});
    return C2iVector{p.x - d.x, p.y - d.y};
}

CiRect CElement::KelvoDesktopToLocal(CiRect r) const
{
    C2iVector d = LocalToKelvoDesktop(C2iVector{0, 0});
    r.Offset(-d.x, -d.y);
    return r;
}

void CElement::PlaceInParent()
{
    auto &sib = parent_->system_.children_;
    const size_t from = size_t(std::find(sib.begin(), sib.end(), this) - sib.begin());
    if (from == sib.size()) return;
    // at: one past the last other sibling of lower or equal priority, counted in the whole list.
    size_t at = 0;
    if (parent_->childrenByPriority_) {
        // The others are in priority order: count them by halving, each side of the child.
        auto atOrBelow = [&](size_t lo, size_t hi) {
            const size_t first = lo;
            while (lo < hi) {
                size_t mid = (lo + hi) / 2;
                if (sib[mid]->priority_ <= priority_) lo = mid + 1;
                else hi = mid;
            }
            return lo - first;
        };
        const size_t count = atOrBelow(0, from) + atOrBelow(from + 1, sib.size());
        // Turns a count of the others into a position in the whole list, stepping over the child
        // itself. If the first of priorities 1, 2, 3, 4 is raised to 3, two others are at or below
        // it, from is 0 and at becomes 3, giving 2, 3, 3, 4 with the moved child third.
        if (count > 0) at = (count - 1 < from ? count - 1 : count) + 1;
    } else {
        // Halving needs a sorted list, so an unsorted one is searched from end to end.
        for (size_t i = 0; i < sib.size(); ++i)
            if (i != from && sib[i]->priority_ <= priority_) at = i + 1;
    }
    if (at > from) std::rotate(sib.begin() + long(from), sib.begin() + long(from) + 1, sib.begin() + long(at));
    else std::rotate(sib.begin() + long(at), sib.begin() + long(from), sib.begin() + long(from) + 1);
}

void CElement::SetPriority(long priority, int redraw)
{
    // Out of the drawing order under its old place first: the order is searched by priority and stamp.
    if (parent_) parent_->DrawOrderErase(this);
    priority_ = priority;
    // A fresh stamp puts the element last among its equals, which agrees with where PlaceInParent
    // and DrawOrderPlace put it.
    orderStamp_ = ++gOrderStamps;
    if (parent_) {
        PlaceInParent();
        parent_->DrawOrderPlace(this);
    }
    if (Shown()) Invalidated(redraw);
}

// p rises as siblings are passed: with own priority 5 and siblings 3 and 7 the result is 8, and a
// sibling tied at 5 alone gives 6. An element already strictly highest keeps its priority but
// still gets a new stamp.
void CElement::SetHighestPriority(int redraw)
{
    long p = priority_;
    if (parent_)
        for (CElement *s : parent_->system_.children_)
            if (s != this && s->priority_ >= p) p = s->priority_ + 1;
    SetPriority(p, redraw);
}

const std::vector<CElement *> &CElement::DrawOrder() const
{
    // Sorted in full once, then kept up by DrawOrderPlace and DrawOrderErase. The sort is stable,
    // so equal priorities keep their order in the child list.
    if (!drawOrderKnown_) {
        drawOrder_ = system_.children_;
        std::stable_sort(drawOrder_.begin(), drawOrder_.end(),
                         [](const CElement *a, const CElement *b) { return a->priority_ < b->priority_; });
        drawOrderKnown_ = true;
    }
    return drawOrder_;
}

void CElement::DrawOrderPlace(CElement *child)
{
    if (!drawOrderKnown_) return;
    // Last of its priority: after every child of lower or equal priority.
    auto at = std::upper_bound(drawOrder_.begin(), drawOrder_.end(), child->priority_,
                               [](long p, const CElement *e) { return p < e->priority_; });
    drawOrder_.insert(at, child);
}

void CElement::DrawOrderErase(CElement *child)
{
    if (!drawOrderKnown_) return;
    // The order is by priority, then stamp: the child's place is found by halving.
    auto it = std::lower_bound(drawOrder_.begin(), drawOrder_.end(), child, [](const CElement *a, const CElement *b) {
        return a->priority_ != b->priority_ ? a->priority_ < b->priority_ : a->orderStamp_ < b->orderStamp_;
    });
    // If halving lands on another element, a plain search still finds the child, so no pointer to
    // a removed one stays in the order.
    if (it == drawOrder_.end() || *it != child) it = std::find(drawOrder_.begin(), drawOrder_.end(), child);
    if (it != drawOrder_.end()) drawOrder_.erase(it);
}

bool CElement::Shown() const
{
    const CElement *e = this;
    for (; e; e = e->parent_) {
        if (!e->visible_) return false;
        if (!e->parent_) break;
    }
    // True when the whole chain is visible and its root has a canvas. Whether that canvas is
    // itself on the screen is not asked.
    return e && e->canvas_;
}

long CElement::SetVisible(bool on, int update)
{
    if ((visible_ != 0) == on) return kNoErr;
    // The parent hears of a showing before the flag changes and of either change after it. Setting
    // the state it already has notifies nobody.
    if (on && parent_) parent_->ChildWillShow(this, update);
    visible_ = on;
    CCanvas *canvas = Canvas();
    bool chainShown = true;
    // Only the ancestors are checked: Shown would be false once the element is hidden, and the
    // area it leaves has to be redrawn too.
    for (CElement *a = parent_; a; a = a->parent_) chainShown = chainShown && a->visible_;
    if (canvas && chainShown) {
        canvas->Redraw(PhLocation(), update);
    }
    if (parent_) parent_->ChildVisibilityChanged(this, on);
    return kNoErr;
}

long CElement::Show(int update) { return SetVisible(true, update); }
long CElement::Hide(int update) { return SetVisible(false, update); }

void CElement::Invalidated(int update)
{
    const CiRect r = LocalLocation();
    Invalidated(CiRect(r.top + deltaUpper_.y, r.left + deltaUpper_.x, r.bottom + deltaLower_.y, r.right + deltaLower_.x),
                update);
}

void CElement::Invalidated(const CiRect &localArea, int update)
{
    CCanvas *canvas = Canvas();
    if (!canvas) return;
    // Cut to the element's own physical area, so a caller cannot mark pixels outside it through
    // this call.
    CiRect area = Translate(localArea).Intersect(PhLocation());
    if (area.IsEmpty()) return;
    canvas->Redraw(area, update);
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
    mine = CiRect(mine.top + deltaUpper_.y, mine.left + deltaUpper_.x, mine.bottom + deltaLower_.y,
                  mine.right + deltaLower_.x);
    mine.Offset(origin.x, origin.y);
    CiRect c = clip.Intersect(mine).Intersect(dest.TotalArea());
    if (c.IsEmpty()) return;
    // The render hook runs in phase 0 before the content, 1 after it and 2 after the children.
    // Active area and origin are saved and put back around the call, since the same image goes on
    // to be drawn on by other elements.
    auto hook = [&](long phase) {
        if (!render_) return;
        CiRect keepArea = dest.ActiveArea();
        C2iVector keepOrigin = dest.origin;
        dest.SetActiveArea(c);
        dest.origin = origin;
        render_(this, phase, dest);
        dest.origin = keepOrigin;
        dest.SetActiveArea(keepArea);
    };
    hook(0);
    // A paint handler replaces DrawContent altogether, limited to the clipped area.
    if (paint_) {
        CiRect keep = dest.ActiveArea();
        dest.SetActiveArea(c);
        paint_(this, 0, dest);
        dest.SetActiveArea(keep);
    } else {
        DrawContent(dest, c, origin);
    }
    // The mask was for this element's own content; its children draw whole (or by a mask of their own).
    const CDrawMask *mask = CDrawMask::Current();
    CDrawMask::SetCurrent(nullptr);
    if (inShowMark) {
        // A small light triangle in the top-right corner.
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = mine.right - 8 + y; x < mine.right; ++x)
                if (c.Contains(x, mine.top + y)) dest.At(x, mine.top + y) = 0xFFE0E0E0;
    }
    hook(1);
    if (system_.children_.size() >= CChildIndex::kThreshold && CChildIndex::Shortcuts()) {
        // Made on first need, and again after ChildrenFollow has dropped it. From then on
        // AddDescendent, SetLocation and removal keep it current.
        if (!index_) index_ = std::make_unique<CChildIndex>(this);
        index_->DrawChildren(dest, c, origin);
        CDrawMask::SetCurrent(mask);
        hook(2);
        return;
    }
    // By index: the order is the cached one, and the children outside the area are passed over here
    // (a child's area with its physical delta).
    const std::vector<CElement *> &order = DrawOrder();
    for (size_t i = 0; i < order.size(); ++i) {
        CElement *child = order[i];
        if (!child->visible_) continue;
        const int32_t left = origin.x + child->rect_.left, top = origin.y + child->rect_.top;
        if (left + child->deltaUpper_.x >= c.right || top + child->deltaUpper_.y >= c.bottom ||
            left + child->rect_.Width() + child->deltaLower_.x <= c.left ||
            top + child->rect_.Height() + child->deltaLower_.y <= c.top)
            continue;
        child->DrawTree(dest, c, C2iVector{left, top});
    }
    CDrawMask::SetCurrent(mask);
    hook(2);
}

void CElement::DrawContent(CImage &, const CiRect &, C2iVector) {}

void CElement::SetState0(uint8_t value, int redraw)
{
    const uint8_t old = state0_;
    if (old != value) {
        state0_ = value;
        if (Shown()) Invalidated(redraw);
    }
    // The callback runs even when the value did not change, and can tell by comparing the old
    // value with the present one.
    if (CElStateProc proc = StateCallback()) proc(this, old);
}

// An unknown list gives null, while an index outside a known one gives an empty string. ListCount
// draws the same line with -1 and 0.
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
    // Taken out of the shared queue before deleting, so a dispatch scope opened by a destructor
    // cannot delete the same elements again.
    doomed.swap(gDeferred);
    for (CElement *e : doomed) delete e;
}

bool CElDispatchScope::Active() { return gDispatchDepth > 0; }

// The whole subtree leaves the live set, but only its top is queued, because the destructor
// deletes the children with it. The element has to be detached from its parent already.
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
