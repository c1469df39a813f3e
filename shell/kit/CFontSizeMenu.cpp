/*
 * Builds a pop-up menu from a set of preset texts, followed by a percentage label and a slider,
 * and passes the user's choice to the owning dialog. Each row carries the menu as its context,
 * which is how the free callback functions find their way back to it. Hovering a preset or
 * dragging the knob asks the dialog for outlines, shows them on screen and then wipes them from
 * the page picture; choosing a row calls the dialog's setter for the menu's kind. The current
 * value, the lit row and the knob position last labelled are kept in the menu and shared by these
 * paths.
 */
#include "shell/kit/CFontSizeMenu.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/MainCanvasAccess.h"
#include "shell/kit/ResourceHelpers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr long kTopPriority = 0x3fffffff;
// ln 16 nearly: the knob's travel spans a factor of 16, a quarter to four times.
constexpr float kLogSpan = 2.77f;
constexpr float kMarkedOpacity = 0.6f;

// The row callbacks start with this lookup. It gives null when the row has no item data or its
// context is not a menu of this class, and they then do nothing.
CFontSizeMenu *MenuOf(CElement *row)
{
    CMenuItemData *data = CPopUpMenu::GetItemData(row);
    auto *menu = data ? dynamic_cast<CFontSizeMenu *>(data->contextObject) : nullptr;
    return CPopUpMenu::IsLive(menu) ? menu : nullptr;
}

// The number at the start of a preset's text, or the one before it when the text has none.
long PresetNumber(const char *text, long before)
{
    if (!text) return before;
    const char *p = text;
    while (*p == ' ' || *p == '\t') ++p;
    // A sign counts only when a digit follows it, so \"-5\" gives -5 while \"- 5\" and \"+\" keep
    // the number before. A number too large for a long keeps it as well.
    const char *digits = (*p == '-' || *p == '+') ? p + 1 : p;
    if (*digits < '0' || *digits > '9') return before;
    errno = 0;
    long n = std::strtol(p, nullptr, 10);
    return errno == ERANGE ? before : n;
}

// One unit of slack on either side absorbs rounding: a value of 24 marks the presets 23, 24 and
// 25.
bool Marked(long number, long value) { return number >= value - 1 && number <= value + 1; }

void SetLook(CImElement *image, uint32_t rgb, float opacity)
{
    if (!image || !CElement::IsLive(image)) return;
    if (CImage *picture = image->Image()) picture->SetIVsRGB(rgb);
    image->SetImOpacity(opacity, 0);
}

// The dialog's setters take unsigned values; without this a preset of -1 would arrive as a huge
// number.
unsigned long NonNegative(long n) { return n < 0 ? 0ul : (unsigned long)n; }

long DoNothing(CElement *) { return 0; }

} // namespace

// ---- the two drawing helpers of the preview

void BlitElementToScreen(CImElement *element)
{
    if (!element || !CElement::IsLive(element)) return;
    CImage *picture = element->Image();
    CCanvas *canvas = element->Canvas();
    if (!picture || !canvas) return;
    const CiRect at = element->Translate(element->PictureArea());
    // The target has the picture's own size, measured from the top left of the translated picture
    // area, so the picture is not scaled.
    BlitToScreen(canvas->DrawingDest(), *picture, picture->TotalArea(),
                 CiRect(at.top, at.left, at.top + picture->Height(), at.left + picture->Width()));
}

// Copies a one-pixel frame from source to the same place in grid. Bottom and right are exclusive:
// for top 10, left 20, bottom 30, right 60 the frame covers rows 10 and 29 and columns 20 and 59.
// Each edge is clipped to the area both pictures share, so a frame partly or wholly outside is cut
// or skipped.
void DrawFrameFromImage(CImage &grid, int32_t top, int32_t left, int32_t bottom, int32_t right, const CImage &source)
{
    const CiRect both = grid.TotalArea().Intersect(source.TotalArea());
    const CiRect edges[4] = {CiRect(top, left, top + 1, right), CiRect(top, left, bottom, left + 1),
                             CiRect(bottom - 1, left, bottom, right), CiRect(top, right - 1, bottom, right)};
    for (const CiRect &edge : edges) {
        const CiRect e = edge.Intersect(both);
        if (e.IsEmpty()) continue;
        for (int32_t y = e.top; y < e.bottom; ++y)
            std::copy_n(source.Pixels() + size_t(y) * size_t(source.Width()) + size_t(e.left), size_t(e.Width()),
                        &grid.At(e.left, y));
    }
}

// ---- the menu

CFontSizeMenu::CFontSizeMenu(long kind_, CResourceEnv *env, CElement *owner, const char *setName,
                             CFontSizeOwner *dialog_, long priority, uint8_t logarithmic_, long maximum_)
    : CPopUpMenu(owner, priority), dialog(dialog_), maximum(maximum_), logarithmic(logarithmic_), kind(kind_),
      outlines(CMemPool::Objects(), 32, 32, 1.0f)
{
    if (!valid) return;
    // The menu counts as invalid until the last row is in place; every early return below leaves
    // it so.
    valid = 0;
    if (!env || !setName || !outlines.IsValid()) return;
    slider = CImElement::CreateFromRes("font slider", env);
    knob = CImElement::CreateFromRes("font button", env);
    if (!slider || !knob || !slider->IsValid() || !knob->IsValid()) {
        delete slider;
        delete knob;
        slider = knob = nullptr;
        return;
    }
    const CiRect sr = slider->Location(), kr = knob->Location();
    slider->AddDescendent(knob, kTopPriority);
    knob->SetLocation(C2iVector{sr.Width() / 2 - kr.Width() / 2, sr.Height() / 2 - kr.Height() / 2}, 0);
    // Until the slider row adopts it, the slider is this menu's to delete.
    std::unique_ptr<CImElement> sliderOwned(slider);

    resEnv = env;
    if (LoadTextTemplates("fontTopText", "fontMiddleText", nullptr, nullptr) != kNoErr) return;
    subMenuHOffset = -30;
    subMenuVOffset = -6;
    extraWidth = 18;
    normalOpacity = 0.3f;
    hiliteOpacity = 0.6f;
    minimumWidth = sr.Width() + 38;
    SetNormalColor(0x000000);
    SetHiliteColor(0xFFFFFF);

    CIxText texts(env, setName, -1);
    if (!texts.IsValid()) {
        FreeTextTemplates();
        return;
    }
    long number = 0;
    // The first text is the title, an empty text becomes a bevel, and the others become presets. A
    // text without a number inherits the one above it: \"Size\", \"12\", \"\", \"Wide\" give the
    // commands 0, 12, none and 12.
    for (int32_t i = 0; i < texts.Count(); ++i) {
        const char *text = texts.Text(i);
        CElement *row;
        if (i == 0) {
            itemTemplate = titleTextTemplate;
            hotKeyTemplate = nullptr;
            row = AddItem("Solid Menu Top Container", text, nullptr, 0);
            itemTemplate = itemTextTemplate;
        } else if (*text) {
            row = AddItem("Solid Menu Middle Container", text, nullptr, 0);
        } else {
            row = AddItem("Solid Menu Bevel Container", nullptr, nullptr, 1);
            if (!row) break;
            continue;
        }
        if (!row) break;
        const long n = ItemCount() - 1;
        number = PresetNumber(text, number);
        SetItemCommand(n, number);
        SetItemContext(n, this);
        SetItemHoverCallbacks(n, OnValueItemEnter, OnValueItemLeave, nullptr, 0);
        SetItemChooseCallback(n, OnValueItemChosen, 0);
    }
    // A row that could not be added ended the loop early and left the count short, so this
    // comparison catches it. The three steps then run in order, as the percentage row must be the
    // last one when its index is taken.
    if (ItemCount() != texts.Count() || !AddItem("Solid Menu Bevel Container", nullptr, nullptr, 1) ||
        !AddItem("Solid Menu Middle Container", "100%", nullptr, 1)) {
        FreeTextTemplates();
        return;
    }
    percentRow = ItemCount() - 1;
    SetItemContext(percentRow, this);

    sliderRow = AddItem("Solid Menu Middle Container", nullptr, nullptr, 1);
    if (!sliderRow || sliderRow->AddDescendent(slider, kTopPriority) != kNoErr) {
        FreeTextTemplates();
        return;
    }
    // The row has adopted the slider and the knob inside it; keeping ownership here would delete
    // them twice.
    sliderOwned.release();
    const long row = ItemCount() - 1;
    SetItemContext(row, this);
    SetItemHoverCallbacks(row, OnPercentSliderEnter, DoNothing, nullptr, 0);
    SetItemChooseCallback(row, OnPercentSliderChosen, 0);
    SetItemButtonHandler(row, OnPercentSliderPress);

    // A slider no wider than its knob has no travel to stand for percentages.
    const int32_t travel = sr.Width() - kr.Width();
    if (travel <= 0 || (!logarithmic && maximum <= 0)) {
        FreeTextTemplates();
        return;
    }
    pixelsPerPercent = logarithmic ? 1.0f : float(travel) / float(maximum);
    sliderRect = slider->Location();
    // With a travel of 200 pixels the factor is 2.77 / 200 = 0.01385 per pixel and the centre is
    // 100, the position that stands for 100 %.
    logFactor = kLogSpan / float(travel);
    centre = float(travel / 2);
    const CiRect r = sliderRow->Location();
    slider->SetLocation(C2iVector{(r.Width() - 9) / 2 - sr.Width() / 2, r.Height() / 2 - sr.Height() / 2}, 0);

    if (!AddItem("Solid Menu Bottom Container", nullptr, nullptr, 1)) {
        FreeTextTemplates();
        return;
    }
    FreeTextTemplates();
    valid = 1;
}

CFontSizeMenu::~CFontSizeMenu()
{
    // The slider and the knob go with the slider row.
    sliderRow = nullptr;
    // Only the pointers are dropped here; deleting the elements as well would free them a second
    // time.
    slider = knob = nullptr;
}

int32_t CFontSizeMenu::Travel() const
{
    return knob ? sliderRect.Width() - knob->Location().Width() : 0;
}

// The percentage grows by equal ratios per pixel. With a travel of 200, x = 100 gives 100, x = 150
// gives exp(50 * 0.01385), about 199.9 %, and x = 0 about 25 %. The clamp holds positions beyond
// the ends to 25 and 400.
float CFontSizeMenu::LogPercent(int32_t x) const
{
    const float factor = std::clamp(std::exp((float(x) - centre) * logFactor), 0.25f, 4.0f);
    return 100.0f * factor;
}

// The value is a whole percentage, cut rather than rounded on the logarithmic scale. On the linear
// one, a maximum of 400 over a travel of 200 turns x = 50 into 100. Without any travel the result
// is 0.
long CFontSizeMenu::KnobValue(int32_t x) const
{
    if (logarithmic) return long(LogPercent(x));
    const int32_t travel = Travel();
    // x / (travel / maximum) in whole numbers, so the right end gives the maximum exactly.
    return travel > 0 ? long(x) * maximum / travel : 0;
}

long CFontSizeMenu::RowNumber(CElement *row)
{
    CMenuItemData *data = GetItemData(row);
    return data ? long(data->command) : 0;
}

uint8_t CFontSizeMenu::Track(C2iVector pointer)
{
    const uint8_t closed = CPopUpMenu::Track(pointer);
    // The dialog restores its snapshot only when the base class reports the menu closed; until
    // then the preview stays.
    if (closed && dialog) dialog->RestoreMenuSnapshot();
    return closed;
}

void CFontSizeMenu::SetOpen(uint8_t openIt, uint8_t force)
{
    CPopUpMenu::SetOpen(openIt, force);
    // Closing un-highlights the lit row the kit's way; a marked preset keeps its mark.
    if (!openIt && !open) MarkCurrentSize(currentValue);
}

void CFontSizeMenu::WritePercentLabel(CTxElement *textTemplate, const char *label)
{
    if (!textTemplate) return;
    // The template is lent to the base class for this one call. It belongs to the caller, who may
    // delete it right after, so the member must not keep pointing to it.
    itemTemplate = textTemplate;
    hotKeyTemplate = nullptr;
    if (SetItemTexts(percentRow, label, nullptr, 1) == kNoErr) percentLabel = label;
    itemTemplate = nullptr;
}

// Moves the knob to a percentage and labels it, the inverse of KnobValue. On the logarithmic scale
// with a travel of 200, 200 % gives ln 2 / 0.01385 = 50, plus the centre 100, so x = 150. There
// 1000 % puts the knob at the right end but is still labelled 1000%, while the linear scale cuts
// both the position and the label to the maximum.
void CFontSizeMenu::SetPercent(unsigned long percent)
{
    if (!knob) return;
    long x = 0, label = 0;
    if (logarithmic) {
        // The centre was halved in whole numbers, so this is the travel rounded down to an even
        // number.
        const int32_t w = int32_t(centre * 2.0f);
        // No position stands for 0 %: the left end does.
        if (percent > 0 && w > 0)
            x = long(std::log(double(percent) * 0.01) / (double(kLogSpan) / double(w))) + long(centre);
        x = std::clamp<long>(x, 0, w);
        label = long(std::min<unsigned long>(percent, 0x7fffffffUL));
    } else {
        const long b = long(std::min<unsigned long>(percent, (unsigned long)maximum));
        x = maximum > 0 ? b * Travel() / maximum : 0;
        label = b;
    }
    knob->SetLocation(C2iVector{int32_t(x), knob->Location().top}, 0);
    char text[32];
    std::snprintf(text, sizeof text, "%ld%%", label);
    std::unique_ptr<CTxElement> textTemplate(NewTextElementFromRes("menuMiddleText", resEnv));
    WritePercentLabel(textTemplate.get(), text);
    // This label is not the knob's: the next drag step writes its own.
    labelledKnobPosition = -1;
}

void CFontSizeMenu::MarkCurrentSize(long value)
{
    currentValue = value;
    for (long i = 0; i < ItemCount(); ++i) {
        CMenuItemData *data = GetItemData(ItemElement(i));
        // Rows without a text element, such as bevels, have nothing to mark.
        if (!data || !data->textElement) continue;
        if (Marked(long(data->command), value)) SetLook(data->textElement, 0x000000, kMarkedOpacity);
        else SetLook(data->textElement, normalColour, normalOpacity);
    }
}

void CFontSizeMenu::ShowOutlines()
{
    CImElement *page = dialog ? dialog->PageElement() : nullptr;
    CImElement *clean = dialog ? dialog->PreviewSourceElement() : nullptr;
    if (outlines.Count() == 0 || !page || !page->Image()) {
        outlines.Clear();
        return;
    }
    // The order matters: the page goes to the screen with its outlines first, and only then are
    // they overwritten with pixels of the clean picture. The other way round the user would see no
    // outlines.
    BlitElementToScreen(page);
    // The page picture is clean again for the next preview while the screen still shows the outlines.
    if (clean && clean->Image())
        for (size_t i = 0; i < outlines.Count(); ++i) {
            const CiRect &r = outlines[i];
            DrawFrameFromImage(*page->Image(), r.top, r.left, r.bottom, r.right, *clean->Image());
        }
    outlines.Clear();
}

void CFontSizeMenu::PreviewPreset(long number)
{
    if (!dialog) return;
    outlines.Clear();
    // A preset gives a size or line spacing as a plain number but letter spacing as a percentage,
    // so 150 becomes the factor 1.5. The last argument tells line spacing (1) from size (0). A
    // shadow menu has no preview.
    switch (kind) {
    case kSize: dialog->CollectResizedOutlines(outlines, number, 0); break;
    case kLetterSpacing: dialog->CollectSpacedOutlines(outlines, float(number) * 0.01f); break;
    case kLineSpacing: dialog->CollectResizedOutlines(outlines, number, 1); break;
    default: return;
    }
    ShowOutlines();
}

// The slider's counterpart of PreviewPreset: here the number is a factor for each kind, 1.5 for
// 150 %.
void CFontSizeMenu::PreviewPercent(float factor)
{
    if (!dialog) return;
    outlines.Clear();
    switch (kind) {
    case kSize: dialog->CollectScaledOutlines(outlines, factor, 0); break;
    case kLetterSpacing: dialog->CollectSpacedOutlines(outlines, factor); break;
    case kLineSpacing: dialog->CollectScaledOutlines(outlines, factor, 1); break;
    default: return;
    }
    ShowOutlines();
}

void CFontSizeMenu::TrackSlider(uint8_t stopOutside)
{
    // Without a held button there is no drag to follow, so merely moving over the slider row
    // changes nothing.
    if (!slider || !knob || !sliderRow || !CPlatform::EitherButtonDown()) return;
    std::unique_ptr<CTxElement> text(NewTextElementFromRes("fontMiddleText", resEnv));
    if (!text) return;
    // The returns above come before this line, so each hidden pointer is matched by the call that
    // shows it again at the end.
    CAppl::HidePointer();
    CElement *row = ItemElement(percentRow);
    bool goOn = true;
    while (goOn && CPlatform::EitherButtonDown()) {
        const C2iVector desk = CPlatform::PointerLoc();
        const C2iVector p = slider->KelvoDesktopToLocal(desk);
        const CiRect k = knob->Location();
        // A drag that began by entering the row ends when the pointer leaves it, which lets other
        // rows take over. A drag that began with a press on the row continues outside until the
        // release.
        if (stopOutside) {
            const C2iVector inRow = sliderRow->KelvoDesktopToLocal(desk);
            goOn = sliderRow->LocalLocation().Contains(inRow.x, inRow.y);
        }
        // The knob is centred under the pointer and held within its travel. With a slider 220 wide
        // and a knob 20 wide, a pointer at 75 puts the knob at 65, and one at 230 puts it at 200.
        int32_t x = std::max(p.x - k.Width() / 2, 0);
        x = std::min(x, sliderRect.Width() - k.Width());
        if (x != k.left) knob->SetLocation(C2iVector{x, k.top}, 1);
        // The label follows the knob where it now is, so it shows what a release applies.
        if (x != labelledKnobPosition) {
            char label[32];
            float value;
            if (logarithmic) {
                value = LogPercent(x);
                std::snprintf(label, sizeof label, "%1.0f%%", double(value));
            } else {
                value = float(KnobValue(x));
                std::snprintf(label, sizeof label, "%ld%%", KnobValue(x));
            }
            WritePercentLabel(text.get(), label);
            if (row) row->Invalidated(1);
            labelledKnobPosition = x;
            PreviewPercent(value * 0.01f);
        }
        if (goOn) CAppl::WaitForInput(CAppl::kIdleMicros);
    }
    CAppl::ShowPointer();
}

// ---- the rows' callbacks

long OnValueItemEnter(CElement *row)
{
    CFontSizeMenu *menu = MenuOf(row);
    if (!menu || row == menu->highlightedItem) return 0;
    // The row lit before is put out through its own leave callback, which keeps the mark of the
    // current value; the base class's way is used only for a row without one.
    if (CElement *lit = menu->highlightedItem; lit && CElement::IsLive(lit)) {
        CMenuItemData *litData = CPopUpMenu::GetItemData(lit);
        if (litData && litData->hoverLeave) litData->hoverLeave(lit);
        else menu->UnhighlightItem(lit);
    }
    CMenuItemData *data = CPopUpMenu::GetItemData(row);
    if (!data) return 0;
    const long number = CFontSizeMenu::RowNumber(row);
    // The current value keeps its marked look under the pointer too, instead of taking the
    // highlight colour.
    if (Marked(number, menu->currentValue)) SetLook(data->textElement, 0x000000, kMarkedOpacity);
    else SetLook(data->textElement, menu->hiliteColour, menu->hiliteOpacity);
    SetLook(data->hotKeyElement, menu->hiliteColour, menu->hiliteOpacity);
    menu->PreviewPreset(number);
    menu->highlightedItem = row;
    row->Invalidated(1);
    return 0;
}

long OnValueItemLeave(CElement *row)
{
    CFontSizeMenu *menu = MenuOf(row);
    CMenuItemData *data = CPopUpMenu::GetItemData(row);
    if (!menu || !data) return 0;
    if (Marked(CFontSizeMenu::RowNumber(row), menu->currentValue))
        SetLook(data->textElement, 0x000000, kMarkedOpacity);
    else
        SetLook(data->textElement, menu->normalColour, menu->normalOpacity);
    SetLook(data->hotKeyElement, menu->normalColour, menu->normalOpacity);
    // Another row may already be the lit one by now, and its entry must not be wiped.
    if (menu->highlightedItem == row) menu->highlightedItem = nullptr;
    row->Invalidated(1);
    return 0;
}

long OnValueItemChosen(CElement *row)
{
    CFontSizeMenu *menu = MenuOf(row);
    if (!menu || !menu->dialog) return 0;
    const unsigned long n = NonNegative(CFontSizeMenu::RowNumber(row));
    switch (menu->kind) {
    case CFontSizeMenu::kSize: menu->dialog->SetFontSize(n); break;
    case CFontSizeMenu::kLetterSpacing: menu->dialog->SetLetterSpacing(n); break;
    case CFontSizeMenu::kLineSpacing: menu->dialog->SetLineSpacing(n); break;
    // Unlike the previews, a choice handles the shadow kind as well.
    case CFontSizeMenu::kShadow: menu->dialog->SetShadow(n); break;
    default: break;
    }
    return 0;
}

long OnPercentSliderEnter(CElement *row)
{
    CFontSizeMenu *menu = MenuOf(row);
    if (!menu) return 0;
    // The row lit before goes out its own way, so only the slider row stays lit.
    menu->HighlightItem(row);
    // Takes effect when the pointer is dragged into the row with a button held.
    menu->TrackSlider(1);
    return 0;
}

long OnPercentSliderPress(CElement *row, CElement **taken, C2iVector pointer, const CPlatformEvent &event)
{
    CFontSizeMenu *menu = MenuOf(row);
    if (!menu) return 0;
    menu->HighlightItem(row);
    menu->TrackSlider(0);
    // The drag loop waits for input many times, and the row or its menu may be gone by its end.
    // Only when both are still there is the press passed on to the ordinary row handler.
    if (!CElement::IsLive(row) || MenuOf(row) != menu) return 0;
    return OnMenuItemButton(row, taken, pointer, event);
}

long OnPercentSliderChosen(CElement *row)
{
    CFontSizeMenu *menu = MenuOf(row);
    if (!menu || !menu->dialog || !menu->Knob()) return 0;
    const int32_t left = menu->Knob()->Location().left;
    const long value = menu->KnobValue(left);
    switch (menu->kind) {
    case CFontSizeMenu::kSize:
        // A logarithmic size scaling gets the uncut percentage, about 199.9 where KnobValue gives
        // 199; the other kinds take whole numbers.
        menu->dialog->ScaleFontSizes(menu->logarithmic ? menu->LogPercent(left) : float(value));
        break;
    case CFontSizeMenu::kLetterSpacing: menu->dialog->SetLetterSpacing(NonNegative(value)); break;
    case CFontSizeMenu::kLineSpacing: menu->dialog->SetLineSpacing(NonNegative(value)); break;
    case CFontSizeMenu::kShadow: menu->dialog->SetShadow(NonNegative(value)); break;
    default: break;
    }
    return 0;
}
