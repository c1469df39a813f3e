// A node of a canvas's element tree: named, placed in its parent, drawn by priority, with event handlers.
//
// Sections: handler types; CElSystem (the children of an element); CElement (tree, placement, showing,
// drawing, handlers, user data, resources).
//
// Child order and priority (docs/framework.md): AddDescendent appends whatever the priority; SetPriority
// moves a child after every sibling of lower or equal priority; drawing goes by priority, lowest first,
// equal priorities in child order; hit tests go the other way round, topmost first.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/core/KelvoEvents.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/ui/CDragRecord.h"
#include "kelvo/ui/CExSysCreation.h"
#include "kelvo/ui/CPositioner.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CElement;
class CCanvas;
class CChildIndex;
class CResourceEnv;

// A handler claims an event by storing its element into *taken.
using CElButtonProc = long (*)(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
using CElKeyProc = long (*)(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &event);
using CElHeartbeatProc = long (*)(CElement *element, C2iVector local);
// Draws the element into dest (the canvas's back buffer) inside dest's active area, instead of the
// element's own content; children are drawn afterwards. skip is 0.
using CElPaintProc = long (*)(CElement *element, int32_t skip, CImage &dest);
using CElEntryProc = long (*)(CCFEntryParms *parms);
// The callback AddDescendent and SetCustomCallback keep; the framework never calls it itself.
using CElCustomProc = long (*)(CElement *element, long message, void *data);
// Called while the element draws: phase 0 before its own content, 1 after it (before the children), 2 after
// the children. image is the back buffer, its origin where the element's (0, 0) lands and its active area
// the part being drawn; both are restored afterwards. The result is not used.
using CElRenderProc = long (*)(CElement *element, long phase, CImage &image);
// The state-change callback kept in user data 3: called after every SetState0 with the state before it.
using CElStateProc = long (*)(CElement *element, uint8_t oldState);

// Wanted-message kinds (CElement::WantMessages).
enum : uint32_t {
    kWantButtons = 1,      // button presses (any element with a button handler gets them anyway)
    kWantRelease = 2,      // the release of a press the element claimed, to its button handler
    kWantHeartbeat = 16,   // pointer heartbeats (any element with a heartbeat handler gets them anyway)
    kWantHiddenHeartbeat = 32,  // heartbeats also while the element itself is hidden and its parent shown
};

// The children of one element, in child-list order. FindByName looks anywhere below the owner.
class CElSystem {
public:
    explicit CElSystem(CElement *owner) : owner_(owner) {}
    int32_t Count() const { return int32_t(children_.size()); }
    // Null outside 0 .. Count() - 1.
    CElement *Element(int32_t index) const;
    CElement *FindByName(const std::string &name) const;
    CElement *Owner() const { return owner_; }

private:
    friend class CElement;
    CElement *owner_;
    std::vector<CElement *> children_;
};

class CElement : public CBaseObject {
public:
    enum : uint32_t { kIdentity = 0x656c656d };  // 'elem'

    explicit CElement(const std::string &name = std::string(), const CiRect &rect = CiRect());
    ~CElement() override;
    CElement(const CElement &) = delete;
    CElement &operator=(const CElement &) = delete;

    virtual uint32_t Identity() const { return kIdentity; }
    const std::string &Name() const { return name_; }
    void SetName(const std::string &name) { name_ = name; }

    // ---- tree
    // Null when the element has no children.
    CElSystem *Descendency() { return system_.children_.empty() ? nullptr : &system_; }
    const std::vector<CElement *> &Children() const { return system_.children_; }
    CElement *Parent() const { return parent_; }
    CElement *Root();
    // The canvas whose tree holds the element, or null.
    CCanvas *Canvas();
    // Paths name one child per level, separated by '|'. Null when any level is missing.
    CElement *FindByPathName(const std::string &path);
    // Appends the child (taken out of its old parent first); 2 for a null child or a cycle.
    long AddDescendent(CElement *child, long priority, long zero = 0, CElCustomProc callback = nullptr,
                       const CExSysCreation *creation = nullptr);
    // Removes the child; with destroy set it is deleted (after the running dispatch, if any). 14 when not a child.
    long DestroyDescendent(CElement *child, int destroy = 1, long zero = 0);
    void DestroyDescendents();
    // Builds the children from the resource the element was set up from, once; 13 without one.
    long ConstructDescendents(int a = 1, int b = 1);
    // 13 when the element was not set up from a resource.
    long LastSetupResEnv(CResourceEnv *&env) const;

    // ---- placement
    const CiRect &Location() const { return rect_; }
    CiRect LocalLocation() const { return CiRect(0, 0, rect_.Height(), rect_.Width()); }
    // In the canvas's back-buffer co-ordinates.
    CiRect PhLocation() const;
    // Sets the rectangle, then applies the positioner; children with positioners follow a new size.
    void SetLocation(const CiRect &rect, int redraw = 1);
    void SetLocation(const C2iVector &topLeft, int redraw = 1);
    void SetLocation_(const CiRect &rect, int redraw = 1) { SetLocation(rect, redraw); }
    void OffsetLocation(int32_t dx, int32_t dy, int redraw = 1);
    C2iVector LocalToKelvoDesktop(C2iVector p) const;
    CiRect LocalToKelvoDesktop(CiRect r) const;
    C2iVector KelvoDesktopToLocal(C2iVector p) const;
    CiRect KelvoDesktopToLocal(CiRect r) const;
    // Local point or rectangle into canvas co-ordinates, or into ref's local co-ordinates when given.
    C2iVector Translate(C2iVector p, const CElement *ref = nullptr) const;
    CiRect Translate(CiRect r, const CElement *ref = nullptr) const;
    // Null when the element has none.
    CPositioner *Positioner() { return positioner_.get(); }
    void SetPositioner(const CPositioner &p) { positioner_ = std::make_unique<CPositioner>(p); }
    void ClearPositioner() { positioner_.reset(); }

    // ---- order
    long Priority() const { return priority_; }
    void SetPriority(long priority, int redraw = 1);
    void SetHighestPriority(int redraw = 1);
    // Drawing order among equal priorities: the order in which the children took their priority.
    uint64_t OrderStamp() const { return orderStamp_; }
    // Children in drawing order (lowest priority first; equal priorities in child order). Kept up to date
    // as children come, go and change priority, so a redraw in a loop over many children stays cheap.
    const std::vector<CElement *> &DrawOrder() const;

    // ---- showing and drawing
    // Visible is the element's own flag; Shown also needs every ancestor visible and a canvas.
    bool Visible() const { return visible_ != 0; }
    bool Shown() const;
    long Show(int update = 1);
    long Hide(int update = 1);
    // Marks the element for repainting; with update set it is repainted and presented before returning.
    void Invalidated(int update = 1);
    void Invalidated(const CiRect &localArea, int update);
    void InvalidatedPr(const CiRect &localArea) { Invalidated(localArea, 1); }
    // The canvas's back buffer, or null.
    void BlitImage(CImage *&out);
    // Draws this element and its shown children into dest; clip in dest co-ordinates, origin is where
    // the element's local (0, 0) lands.
    void DrawTree(CImage &dest, const CiRect &clip, C2iVector origin);
    // Raised on a root element: showing and hiding change the back buffer only; nothing is presented.
    void SetScreenHold(uint8_t hold) { screenHold_ = hold; }
    uint8_t ScreenHold() const { return screenHold_; }
    // Raised on a root element: image elements in reverse-render mode take what lies under them into their
    // picture when they draw, instead of drawing it (CImElement::SetImRendReverse).
    void SetDrawingFlag(uint8_t on) { drawingFlag_ = on; }
    uint8_t DrawingFlag() const { return drawingFlag_; }
    // Grows the rectangle the element draws, repaints and is hit in beyond its location: by upper up and to
    // the left (negative values grow), by lower down and to the right. Its location stays as it is.
    void SetPhysicalDelta(C2iVector upper, C2iVector lower) { deltaUpper_ = upper; deltaLower_ = lower; }
    C2iVector PhysicalDeltaUpper() const { return deltaUpper_; }
    C2iVector PhysicalDeltaLower() const { return deltaLower_; }

    // ---- state and data
    uint8_t State0() const { return state0_; }
    // Then the state-change callback in user data 3, when SetStateCallback put it there.
    void SetState0(uint8_t value, int redraw = 1);
    // Puts the callback into user data 3. Any other value stored there later is never called.
    void SetStateCallback(CElStateProc proc)
    {
        stateProc_ = proc;
        user_[3] = reinterpret_cast<intptr_t>(proc);
    }
    CElStateProc StateCallback() const
    {
        return stateProc_ && user_[3] == reinterpret_cast<intptr_t>(stateProc_) ? stateProc_ : nullptr;
    }
    intptr_t UserData(int slot) const { return slot >= 0 && slot < 4 ? user_[slot] : 0; }
    void SetUserData(int slot, intptr_t value) { if (slot >= 0 && slot < 4) user_[slot] = value; }
    void SetLink(CElement *link) { link_ = link; }
    CElement *Link() const { return link_; }
    // Named text lists kept with the element; null for a missing list, "" for an entry outside it.
    const char *ListText(const std::string &list, int32_t n) const;
    int32_t ListCount(const std::string &list) const;
    void SetTextList(const std::string &list, std::vector<std::string> entries) { lists_[list] = std::move(entries); }
    // Options kept per element; drawing the in-show mark is ours (a small corner triangle).
    uint8_t inShowMark = 0;
    uint8_t containerMode = 0;
    uint8_t callbackOption = 0;

    // ---- handlers
    void SetButtonHandler(CElButtonProc proc) { button_ = proc; }
    void SetKeyHandler(CElKeyProc proc) { key_ = proc; }
    void SetHeartbeatHandler(CElHeartbeatProc proc) { heartbeat_ = proc; }
    void SetPaintHandler(CElPaintProc proc) { paint_ = proc; }
    void SetEnterCallback(CElEntryProc proc) { enter_ = proc; }
    void SetLeaveCallback(CElEntryProc proc) { leave_ = proc; }
    void SetCustomCallback(CElCustomProc proc) { custom_ = proc; }
    void SetRenderHook(CElRenderProc proc) { render_ = proc; }
    CElRenderProc RenderHook() const { return render_; }
    // Drop handling for the framework's element drag (kelvo/ui/CDragRecord.h).
    void SetDropHandler(CElDropProc proc) { drop_ = proc; }
    CElDropProc DropHandler() const { return drop_; }
    // Makes the element's children draggable; the source must outlive the element's use of it (null: none).
    void SetDragSource(const CDragSource *source) { dragSource_ = source; }
    const CDragSource *DragSource() const { return dragSource_; }
    CElButtonProc ButtonHandler() const { return button_; }
    CElKeyProc KeyHandler() const { return key_; }
    CElHeartbeatProc HeartbeatHandler() const { return heartbeat_; }
    CElPaintProc PaintHandler() const { return paint_; }
    CElEntryProc EnterCallback() const { return enter_; }
    CElEntryProc LeaveCallback() const { return leave_; }
    CElCustomProc CustomCallback() const { return custom_; }
    void WantMessages(uint32_t kinds, uint8_t on) { wanted_ = on ? (wanted_ | kinds) : (wanted_ & ~kinds); }
    bool Wants(uint32_t kinds) const { return (wanted_ & kinds) != 0; }
    // The element that has keys (one for the whole program), or null.
    static CElement *KeyFocus();
    void TakeKeys() { SetKeyFocus(this); }
    static void SetKeyFocus(CElement *element);

    // True while the object exists: walks check their targets with it before calling them.
    static bool IsLive(const CElement *element);

    // Set by the resource builder.
    void SetResource(CResourceEnv *env, const void *desc) { resEnv_ = env; resDesc_ = desc; }
    const void *ResourceDesc() const { return resDesc_; }
    void SetConstructed(uint8_t on) { constructed_ = on; }
    // Set-up before the element is in a tree: nothing is drawn or moved.
    void SetRectQuietFromRes(const CiRect &r) { rect_ = r; }
    void SetPriorityQuietFromRes(long p) { priority_ = p; }
    void SetVisibleQuietFromRes(bool on) { visible_ = on; }

    // The part of the element (local co-ordinates) its own content covers with opaque pixels; false
    // when it cannot say. Drawing passes over what lies under it there.
    virtual bool OpaqueArea(CiRect &local) const { (void)local; return false; }

protected:
    // The element's own content, in dest co-ordinates with the element's (0, 0) at origin.
    virtual void DrawContent(CImage &dest, const CiRect &clip, C2iVector origin);
    // Called after the rectangle changed size.
    virtual void Resized() {}
    // A child is about to be shown; and a child's visibility has changed (map elements run callbacks).
    virtual void ChildWillShow(CElement *child, int update) { (void)child; (void)update; }
    virtual void ChildVisibilityChanged(CElement *child, bool on) { (void)child; (void)on; }
    void ApplyPositioner();
    void SetRectQuiet(const CiRect &r) { rect_ = r; }

private:
    friend class CCanvas;
    friend class CChildIndex;
    friend class CMapElement;
    void PlaceInParent();
    // The cached drawing order follows a child that was added or given a new priority (it is then the
    // last of its priority in child order), or that left.
    void DrawOrderPlace(CElement *child);
    void DrawOrderErase(CElement *child);
    void ChildrenFollow();
    long SetVisible(bool on, int update);

    std::string name_;
    CiRect rect_;
    CElement *parent_ = nullptr;
    CElSystem system_{this};
    mutable std::vector<CElement *> drawOrder_;
    mutable bool drawOrderKnown_ = false;
    std::unique_ptr<CChildIndex> index_;
    uint64_t orderStamp_ = 0;
    bool childrenByPriority_ = true;
    uint32_t visit_ = 0;               // the grid's last query that found the element   // the child list is in priority order, so places can be found by halving
    CCanvas *canvas_ = nullptr;  // set on root elements only
    long priority_ = 0;
    uint8_t visible_ = 1;
    uint8_t state0_ = 0;
    uint8_t screenHold_ = 0;
    uint8_t drawingFlag_ = 0;
    uint8_t constructed_ = 0;
    uint8_t mapPage_ = 0;  // one of the pages its map element shows one at a time
    C2iVector deltaUpper_, deltaLower_;
    uint32_t wanted_ = 0;
    intptr_t user_[4] = {};
    CElement *link_ = nullptr;
    std::unique_ptr<CPositioner> positioner_;
    std::map<std::string, std::vector<std::string>> lists_;
    CElButtonProc button_ = nullptr;
    CElKeyProc key_ = nullptr;
    CElHeartbeatProc heartbeat_ = nullptr;
    CElPaintProc paint_ = nullptr;
    CElEntryProc enter_ = nullptr;
    CElEntryProc leave_ = nullptr;
    CElCustomProc custom_ = nullptr;
    CElRenderProc render_ = nullptr;
    CElStateProc stateProc_ = nullptr;
    CElDropProc drop_ = nullptr;
    const CDragSource *dragSource_ = nullptr;
    CResourceEnv *resEnv_ = nullptr;
    const void *resDesc_ = nullptr;
};

// Frees elements destroyed while a dispatch runs once the outermost dispatch ends.
class CElDispatchScope {
public:
    CElDispatchScope();
    ~CElDispatchScope();
    CElDispatchScope(const CElDispatchScope &) = delete;
    CElDispatchScope &operator=(const CElDispatchScope &) = delete;
    static bool Active();
    static void DeferDelete(CElement *element);
};
