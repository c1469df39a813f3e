/*
 * Sorts a table of pebbles and lays them out in rows. SortBy reads what each pebble is sorted by
 * into a record, sorts pointers to the records with qsort and writes the pebbles back in the new
 * order. The comparator and the reverse flag are shared by the whole process, so two sorts must
 * not run at the same time. LayOutInRows numbers the pebbles in the table's present order, so the
 * wanted sort has to come before it.
 */
#include "collect/CSorting.h"

#include "collect/CPebbleInfo.h"
#include "collect/CPebbleNet.h"
#include "collect/FileKinds.h"
#include "kelvo/core/CMath.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CImElement.h"
#include "os/CFolderWalk.h"
#include "pixwell/CImLink.h"
#include "shell/kit/NameText.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

uint8_t g_reverse = 0;

// What one pebble is sorted by, read once before the sort.
struct SortKeys {
    // Set for each record; of the other fields only those the running key needs are filled, and
    // the rest keep their defaults.
    CImElement *pebble = nullptr;
    int32_t number = 0;        // height, width, left edge
    long priority = 0;
    uint64_t big = 0;          // file size or last-write time
    std::string type, name;
};

// Compares instead of subtracting: a difference could overflow, and a 64-bit one would not fit the
// int result.
template <typename T> int ThreeWay(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Cut as the comparators' 512-byte buffers cut them.
std::string Cut(std::string text)
{
    // Leaves room for a terminating zero in 512 bytes. Texts that differ only beyond this point
    // compare equal.
    if (text.size() > 511) text.resize(511);
    return text;
}

int CompareTexts(const std::string &a, const std::string &b) { return int(CompareNoCase(a.c_str(), b.c_str())); }

int CompareType(const SortKeys &a, const SortKeys &b)
{
    if (a.type.empty() || b.type.empty()) return 0;
    return CompareTexts(a.type, b.type);
}

int CompareTypeThenName(const SortKeys &a, const SortKeys &b)
{
    if (a.type.empty() || b.type.empty() || a.name.empty() || b.name.empty()) return 0;
    // The names decide only when the types compare equal.
    if (int t = CompareTexts(a.type, b.type)) return t;
    return CompareTexts(a.name, b.name);
}

int CompareName(const SortKeys &a, const SortKeys &b)
{
    if (a.name.empty() || b.name.empty()) return 0;
    return CompareTexts(a.name, b.name);
}

// qsort hands its comparator no context: the running sort's key lives here for its duration.
int (*g_compare)(const SortKeys &, const SortKeys &) = nullptr;

int Trampoline(const void *x, const void *y)
{
    // The sorted array holds pointers to records, so qsort passes pointers to those pointers.
    const SortKeys &a = **static_cast<const SortKeys *const *>(x);
    const SortKeys &b = **static_cast<const SortKeys *const *>(y);
    // With the reverse flag the two pebbles change places.
    return g_reverse ? g_compare(b, a) : g_compare(a, b);
}

// Null when any step from the pebble to its link is missing or not valid; SortBy then goes on with
// a null link.
const CImLink *LinkOf(CImElement *pebble)
{
    CPebbleInfo *info = GetPebbleInfo(pebble);
    if (!info || !info->IsValid() || !info->link || !info->link->IsValid()) return nullptr;
    return info->link;
}

} // namespace

void ToggleSortReverse() { g_reverse = !g_reverse; }
uint8_t SortReverse() { return g_reverse; }

namespace {

// f = the smaller of 100 / h and 100 / w (the latter as a float); 0 for a picture without a side.
double BoxFactor(C2iVector size)
{
    uint32_t w = uint32_t(size.x), h = uint32_t(size.y);
    // Keeps the divisions below from dividing by zero.
    if (w == 0 || h == 0) return 0.0;
    double byHeight = 100.0 / double(h);
    double byWidth = double(float(100.0 / double(w)));
    return std::min(byHeight, byWidth);
}

} // namespace

// A picture 400 wide and 200 high has factors 0.5 by height and 0.25 by width; the smaller gives
// height key 50 and width key 100. Small pictures are scaled up as well: 50 by 20 gives 40 and
// 100. The keys thus compare shapes, not pixel counts.
int32_t HeightKey(C2iVector size) { return int32_t(std::trunc(double(uint32_t(size.y)) * BoxFactor(size))); }
int32_t WidthKey(C2iVector size) { return int32_t(std::trunc(double(uint32_t(size.x)) * BoxFactor(size))); }

CSorting::CSorting(CElement *container, uint8_t selectedOnly)
{
    table_ = new (std::nothrow) Table(CMemPool::Objects(), 32, 32, 1.0f);
    if (!table_ || !table_->IsValid()) {
        delete table_;
        table_ = nullptr;
        return;
    }
    // Set before the early return below, so the destructor frees the table even when the container
    // has no descendents. In that case valid is not set here.
    ownsTable_ = 1;
    CElSystem *system = container ? container->Descendency() : nullptr;
    if (!system) return;
    for (int32_t i = 0; i < system->Count(); ++i) {
        CElement *e = system->Element(i);
        if (!e || !e->Visible()) continue;
        auto *im = dynamic_cast<CImElement *>(e);
        // Leaves out elements that are not images and, if asked, those not selected.
        if (!im || (selectedOnly && im->State0() == 0)) continue;
        table_->Append(im);
    }
    valid = 1;
}

// The caller must keep the table alive as long as this object; a null table makes the sorts and
// the layout return 0 without doing anything.
CSorting::CSorting(Table *table) : table_(table)
{
    if (table_) valid = 1;
}

CSorting::~CSorting()
{
    if (ownsTable_) delete table_;
    table_ = nullptr;
    valid = 0;
}

long CSorting::SortBy(Key key)
{
    if (!table_ || table_->Count() < 2) return 0;
    const size_t n = table_->Count();
    std::vector<SortKeys> keys(n);
    for (size_t i = 0; i < n; ++i) {
        SortKeys &k = keys[i];
        k.pebble = (*table_)[i];
        const CImLink *link = LinkOf(k.pebble);
        switch (key) {
        case Key::Height: k.number = HeightKey(PebbleKeyImageSize(link)); break;
        case Key::Width: k.number = WidthKey(PebbleKeyImageSize(link)); break;
        case Key::Left: k.number = k.pebble->Location().left; break;
        case Key::Priority: k.priority = k.pebble->Priority(); break;
        case Key::Type: k.type = Cut(PebbleKeyImageType(link)); break;
        case Key::TypeThenName:
            k.type = Cut(PebbleKeyImageType(link));
            k.name = Cut(link ? link->ImageName() : std::string());
            break;
        case Key::Name: k.name = Cut(link ? link->ImageName() : std::string()); break;
        case Key::Size:
        case Key::Date: {
            FileFacts facts;
            // Without a link or file facts the value stays 0, which puts the pebble first by size
            // and last by date, or the other way round with the reverse flag.
            if (link && CFolderWalk::Facts(link->FileSpec().PosixPath(), facts) == 0)
                k.big = key == Key::Size ? facts.size : facts.lastWriteTime;
            break;
        }
        }
    }
    switch (key) {
    case Key::Height:
    case Key::Width:
    case Key::Left: g_compare = [](const SortKeys &a, const SortKeys &b) { return ThreeWay(a.number, b.number); }; break;
    case Key::Priority: g_compare = [](const SortKeys &a, const SortKeys &b) { return ThreeWay(a.priority, b.priority); }; break;
    case Key::Type: g_compare = CompareType; break;
    case Key::TypeThenName: g_compare = CompareTypeThenName; break;
    case Key::Name: g_compare = CompareName; break;
    case Key::Size: g_compare = [](const SortKeys &a, const SortKeys &b) { return ThreeWay(a.big, b.big); }; break;
    // Newer files first: the later last-write time is the smaller.
    case Key::Date: g_compare = [](const SortKeys &a, const SortKeys &b) { return ThreeWay(b.big, a.big); }; break;
    }
    std::vector<SortKeys *> order(n);
    // These point into keys, which must not be resized from here until the pebbles are written
    // back.
    for (size_t i = 0; i < n; ++i) order[i] = &keys[i];
    std::qsort(order.data(), n, sizeof(SortKeys *), Trampoline);
    for (size_t i = 0; i < n; ++i) (*table_)[i] = order[i]->pebble;
    return 0;
}

long CSorting::SortByHeight() { return SortBy(Key::Height); }
long CSorting::SortByWidth() { return SortBy(Key::Width); }
long CSorting::SortBySize() { return SortBy(Key::Size); }
long CSorting::SortByName() { return SortBy(Key::Name); }
long CSorting::SortByDate() { return SortBy(Key::Date); }
long CSorting::SortByLeft() { return SortBy(Key::Left); }

long CSorting::SortByTypeThenName()
{
    SortBy(Key::Type);
    return SortBy(Key::TypeThenName);
}

long CSorting::SortByKind(int32_t kind)
{
    switch (kind) {
    case kSortHeight: return SortByHeight();
    case kSortWidth: return SortByWidth();
    case kSortTypeName: return SortByTypeThenName();
    case kSortSize: return SortBySize();
    case kSortName: return SortByName();
    case kSortDate: return SortByDate();
    default: return 0;
    }
}

long CSorting::PlaceAt(CElement *pebble, int32_t x, int32_t y)
{
    CPositioner *p = pebble->Positioner();
    if (!p) {
        // The rectangle takes top before left, hence y first. The pebble keeps its size.
        CiRect r(y, x, y + pebble->Location().Height(), x + pebble->Location().Width());
        pebble->SetLocation(r, 1);
        return 0;
    }
    CElement *parent = pebble->Parent();
    float w = parent ? float(parent->Location().Width()) : 0.0f, h = parent ? float(parent->Location().Height()) : 0.0f;
    // A positioner holds the place as a fraction of the parent's size: x 50 in a parent 200 wide
    // is stored as 0.25. A parent without a size leaves the stored fraction as it was.
    if (w > 0 && h > 0) p->relPos = C2Vector{float(x) / w, float(y) / h};
    // Passes the present corner, not x and y; the new place is carried by relPos.
    pebble->SetLocation(C2iVector{pebble->Location().left, pebble->Location().top}, 1);
    return 0;
}

// Estimates the room the pebbles need, shapes a block like the rectangle around its centre, then
// fills it row by row. A block too large for the rectangle is cut to its edges and the steps
// between pebbles shrink, so they may overlap.
long CSorting::LayOutInRows(const CiRect &R, long p0)
{
    if (!table_ || table_->Count() == 0) return 0;
    const size_t n = table_->Count();
    // Lives until the method returns, early returns included. The first pebble's parent stands for
    // all of them.
    CRedrawBatch batch((*table_)[0]->Parent());
    const int32_t H = (*table_)[0]->Location().Height();
    uint32_t S = 0;
    int32_t M = 0;
    for (size_t i = 0; i < n; ++i) {
        CImElement *e = (*table_)[i];
        S += uint32_t(e->Location().Width() + 8);
        M = std::max(M, e->Location().Height() + 8);
        e->SetPriority(p0 + long(i), 1);
    }
    SortBy(Key::Priority);
    const float avg = float(S / uint32_t(n));
    // The length of one single row, plus half an average width for each of about sqrt(n) rows, as
    // room lost at row ends. Four pebbles of 92 by 92 give S 400, M 100, average 100 and A 500.
    const int32_t A = int32_t(std::trunc(double(S) + 0.5 * double(CMath::sqrt_(float(n))) * double(avg)));
    const int32_t Rw = R.Width(), Rh = R.Height();
    // An empty rectangle would divide by zero below. The priorities have been set by then.
    if (Rw <= 0 || Rh <= 0) return 0;
    // Scales both sides alike so that the block's area is A times M. With A 500 and M 100 in a
    // rectangle 1000 by 200, s is 0.5 and the block 500 by 100.
    const float s = std::sqrt(float((double(A) / double(Rw)) * (double(M) / double(Rh))));
    const int32_t cx = (R.left + R.right) / 2, cy = (R.top + R.bottom) / 2;
    int32_t x0 = int32_t(std::trunc(double(cx) - 0.5 * double(s) * double(Rw)));
    int32_t x1 = int32_t(std::trunc(double(cx) + 0.5 * double(s) * double(Rw)));
    int32_t y0 = int32_t(std::trunc(double(cy) - 0.5 * double(s) * double(Rh)));
    double fx = 1.0, fy = 1.0;
    if (x1 - x0 > Rw) {
        // If the block came out 2000 wide for a rectangle of 1000, fx is 0.5 and a pebble 92 wide
        // moves the next one on by 50 instead of 100.
        fx = double(Rw) / double(x1 - x0);
        x0 = R.left;
        x1 = R.right;
    }
    const int32_t tall = int32_t(std::trunc(double(cy) + 0.5 * double(s) * double(Rh))) - y0;
    if (tall > Rh) {
        fy = double(Rh) / double(tall);
        y0 = R.top;
    }
    CImElement *first = (*table_)[0];
    PlaceAt(first, x0, y0);
    int32_t x = x0 + first->Location().Width() + 8, y = y0, rowHeight = H;
    for (size_t i = 1; i < n; ++i) {
        CImElement *e = (*table_)[i];
        const int32_t w = e->Location().Width(), h = e->Location().Height();
        // Starts a new row when the right edge would pass the block's. A pebble wider than the
        // block is still placed, at the row's start.
        if (x + w > x1) {
            x = x0;
            // Uses the height of the finished row, so it must come before rowHeight is reset.
            y = int32_t(std::trunc(double(rowHeight + 8) * fy + double(y)));
            rowHeight = h;
        }
        PlaceAt(e, x, y);
        x = int32_t(std::trunc(double(w + 8) * fx + double(x)));
        rowHeight = std::max(rowHeight, h);
    }
    return 0;
}
