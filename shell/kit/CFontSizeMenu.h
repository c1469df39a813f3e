// A pop-up menu that sets one numeric property of the selected text: preset rows, a percent label and a
// slider whose knob maps to a percentage, with a live outline preview while the pointer hovers a preset or
// drags the knob.
//
// The menu asks its owner (the text effects dialog, through CFontSizeOwner) for the outlines of the
// selected text and sets the chosen value through it; the kit knows nothing else of the dialog. Preset
// rows keep their number in the item record's command field (an intptr_t, never a pointer read as a
// number); every other row counts as 0.
#pragma once

#include "shell/kit/CPopUpMenu.h"

#include "kelvo/core/CDynTable.h"
#include "kelvo/core/Geometry.h"

#include <cstdint>
#include <string>

class CImage;
class CImElement;
class CTxElement;

// What a font size menu needs of the dialog whose selection it changes.
class CFontSizeOwner {
public:
    virtual ~CFontSizeOwner() = default;
    // Puts back the page picture saved when the menu opened; nothing when none is held.
    virtual long RestoreMenuSnapshot() = 0;
    // The outlines the selected text would take, drawn into the page element's picture and appended.
    virtual long CollectScaledOutlines(CDynTable<CiRect> &table, float scale, uint8_t heightOnly) = 0;
    virtual long CollectResizedOutlines(CDynTable<CiRect> &table, long value, uint8_t lineSpacing) = 0;
    virtual long CollectSpacedOutlines(CDynTable<CiRect> &table, float letterSpacing) = 0;
    // The value setters: a preset or the slider's value was chosen.
    virtual long SetFontSize(unsigned long points) = 0;
    virtual long ScaleFontSizes(float percent) = 0;
    virtual long SetLetterSpacing(unsigned long percent) = 0;
    virtual long SetLineSpacing(unsigned long percent) = 0;
    virtual long SetShadow(unsigned long percent) = 0;
    // The picture the outlines are drawn into, and the element whose picture is the same page kept clean.
    virtual CImElement *PageElement() = 0;
    virtual CImElement *PreviewSourceElement() = 0;
};

class CFontSizeMenu : public CPopUpMenu {
public:
    enum : long { kSize = 0, kLetterSpacing = 1, kLineSpacing = 2, kShadow = 3 };

    // Builds the rows from the string set of env; the menu is valid only when all of it was made (a slider
    // no wider than its knob leaves it invalid).
    CFontSizeMenu(long kind, CResourceEnv *env, CElement *owner, const char *setName, CFontSizeOwner *dialog,
                  long priority, uint8_t logarithmic, long maximum);
    ~CFontSizeMenu() override;

    // The kit's tracking; when it closed the menu, the dialog's page picture is put back.
    uint8_t Track(C2iVector pointer) override;
    void SetOpen(uint8_t open, uint8_t force) override;

    // Places the knob for the percentage and writes the percent label.
    void SetPercent(unsigned long percent);
    // The presets within 1 of the value are drawn marked (black at 0.6).
    void MarkCurrentSize(long value);
    // Follows the pointer with the knob while a button is down, with live label and preview; with
    // stopOutside only while the pointer stays in the slider row.
    void TrackSlider(uint8_t stopOutside);

    // The slider's travel: its width less the knob's.
    int32_t Travel() const;
    // The percentage a logarithmic knob stands for at x (25 .. 400).
    float LogPercent(int32_t x) const;
    // The value the knob's left edge stands for, as the slider's release applies it.
    long KnobValue(int32_t x) const;
    // The number a row stands for: a preset's value, 0 for every other row.
    static long RowNumber(CElement *row);
    long PercentRow() const { return percentRow; }
    CElement *SliderRow() const { return sliderRow; }
    CImElement *Slider() const { return slider; }
    CImElement *Knob() const { return knob; }

    // Draws the outlines the kind collects for the value and puts the page on the screen (the shadow
    // menu has none).
    void PreviewPreset(long number);
    void PreviewPercent(float factor);

    // ---- fields, in the kit's order
    CElement *sliderRow = nullptr;
    CImElement *slider = nullptr;
    CFontSizeOwner *dialog = nullptr;
    long maximum = 100;
    long currentValue = 32;
    long percentRow = 0;
    long labelledKnobPosition = 0;
    uint8_t logarithmic = 0;
    CImElement *knob = nullptr;
    float pixelsPerPercent = 1.0f;
    long kind = 0;
    float logFactor = 1.0f;
    float centre = 1.0f;
    CiRect sliderRect;
    // What the percent row shows.
    std::string percentLabel = "100%";

private:
    void ShowOutlines();
    void WritePercentLabel(CTxElement *textTemplate, const char *label);

    CDynTable<CiRect> outlines;
};

// The element's picture straight onto the main canvas at the element's place, past the back buffer.
void BlitElementToScreen(CImElement *element);
// Copies the four one-pixel edges of the rectangle (bottom and right exclusive) from source into grid.
void DrawFrameFromImage(CImage &grid, int32_t top, int32_t left, int32_t bottom, int32_t right,
                        const CImage &source);

long OnValueItemEnter(CElement *row);
long OnValueItemLeave(CElement *row);
long OnValueItemChosen(CElement *row);
long OnPercentSliderEnter(CElement *row);
long OnPercentSliderChosen(CElement *row);
long OnPercentSliderPress(CElement *row, CElement **taken, C2iVector pointer, const CPlatformEvent &event);
