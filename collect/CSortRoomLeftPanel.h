// The seq room's sort panel: a strip with five layout memory dots that expands into a column of six sort
// buttons and a second row of the dots. A sort button sorts the selected pebbles (reversed with Option);
// a dot stores the arrangement of all pebbles in its layout memory or recalls it. The panel lights under
// the pointer, fades when it leaves, stays dark while selected pebbles lie under it, and hides while the
// main menu opened from its button covers it. Its dots are kept in the "sort room" block.
#pragma once

#include "collect/PanelFading.h"
#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/core/KelvoEvents.h"

#include <cstddef>
#include <cstdint>

class CElement;
class CImElement;
class CStack;

class CSortRoomLeftPanel : public CBaseObject {
public:
    enum : long { kDots = 5, kButtons = 7 };
    enum : long { kRecall = 0, kDotRow = 6 };
    // Dot pictures: an empty slot, a slot holding a layout, the slot last stored or recalled.
    enum : int32_t { kDotEmpty = 0, kDotStored = 1, kDotCurrent = 2 };
    static constexpr size_t kRecordBytes = 88;

    CSortRoomLeftPanel();
    ~CSortRoomLeftPanel() override;
    CSortRoomLeftPanel(const CSortRoomLeftPanel &) = delete;
    CSortRoomLeftPanel &operator=(const CSortRoomLeftPanel &) = delete;

    // 0, 9 for a null container, the resource environment's code, 6 without descendents, 14 for the first
    // missing element (the later handlers stay uninstalled).
    long Init(CElement *container, uint8_t show);
    // The 88-byte record: five big-endian picture indices, the current dot, zeros. The push's code.
    long SaveState(CStack &stack);
    // 0, the pop's code, or 2 for a stored current dot outside -1 .. 4 (which is not taken).
    long LoadState(CStack &stack);
    long ClearCurrentDot();
    // Once, on the first expansion: the expanded column from the resources. 0, 9 or 14.
    long BuildExpanded();

    // What the handlers do, on this panel's elements.
    long ExpandClick(CElement *strip, CElement **taken, C2iVector local);
    long SortButtonClick(CElement *button, CElement **taken, C2iVector local);
    long DotClick(CElement *dot, CElement **taken, C2iVector local, bool expanded);
    long DotKey(CElement *dot, CElement **taken, const CKeyEvent &key);
    long PavementHeartbeat(C2iVector local);
    long StripHeartbeat(C2iVector local);
    long ButtonHeartbeat(long index, C2iVector local);
    long PanelHeartbeat();

    int32_t CurrentDot() const { return currentDot_; }
    // The picture a dot shows: the expanded one while the expanded column shows, else the collapsed one.
    int32_t DotPicture(long index) const;
    bool Expanded() const;
    CElement *Container() const { return container_; }
    CElement *Pavement() const { return pavement_; }
    CImElement *Strip() const { return strip_; }
    CImElement *CollapsedDot(long index) const { return index >= 0 && index < kDots ? collapsedDots_[index] : nullptr; }
    CImElement *ExpandedDot(long index) const { return index >= 0 && index < kDots ? expandedDots_[index] : nullptr; }
    CImElement *ExpandedButton(long index) const { return index >= 0 && index < kButtons ? buttons_[index] : nullptr; }
    CElement *ExpandedContainer() const { return expanded_; }

    // The sort kind of each expanded button (0 for none; the recall button's own band sorts by name).
    static int32_t SortKindOf(long index);

private:
    void Light();
    // Strip, glass and dots at o, the label at o / 2; the container repainted.
    void ShowLook(float o);
    void SetDot(long index, int32_t picture, bool expanded, bool collapsed);
    void Collapse();
    void Sort(int32_t kind);

    CElement *container_ = nullptr;
    CElement *pavement_ = nullptr;
    CImElement *strip_ = nullptr;
    CImElement *glass_ = nullptr;
    CElement *label_ = nullptr;
    CImElement *collapsedDots_[kDots] = {};
    CImElement *expandedDots_[kDots] = {};
    int32_t currentDot_ = -1;
    CElement *expanded_ = nullptr;
    uint8_t expandedBuilt_ = 0;
    CImElement *buttons_[kButtons] = {};
    CFade stripFade_;
    CFade buttonFades_[kButtons];
    uint8_t expandedHiddenByMenu_ = 0;
    uint8_t stripHiddenByMenu_ = 0;
};
