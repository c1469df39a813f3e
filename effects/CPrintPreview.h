// Printing the show's slides: at once (one slide or all), or after a paged preview on the out room's
// "printPreview" panel in 1 x 1 to 4 x 4 layouts with frame numbers and file names.
//
// One object exists for the whole run (the room data's). The preview's paper is drawn by the same page
// drawing as every print (pixwell/PrintPage.h), shaped like the chosen page.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"
#include "kelvo/core/CSpoolDynTable.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/core/KelvoEvents.h"
#include "pixwell/CPrintImage.h"

#include <cstdint>

class CElement;
class CImElement;
class CImLink;
class CSeqElement;
class CTxElement;

class CPrintPreview : public CBaseObject {
public:
    CPrintPreview();
    ~CPrintPreview() override;
    CPrintPreview(const CPrintPreview &) = delete;
    CPrintPreview &operator=(const CPrintPreview &) = delete;

    // Binds the panel and shows it when show is 1. 0; 9 no root or "printText" not made; 6 a root without
    // children; 14 an element missing.
    long Init(CElement *root, uint8_t show);
    // Page setup, the run's tables and page 1 of the preview. 0 (also when cancelled or nothing to show);
    // 1 without a sequence strip; 9 no page or no memory.
    long Open(float scale, long unused);
    // Prints slot index's slide, or every used slide for -1, without a preview (a shown preview is
    // cancelled first). 0; 24 cancelled; 1 no sequence strip; the print's result.
    long PrintSlides(long index, long passThrough);
    // 0 accepted, 24 cancelled, or the panel's code.
    long PageSetup();
    uint8_t IsShown() const;
    void Hide();
    // Frees the run's link, name and matrix tables and every name buffer. 0.
    long FreeTables();
    void SelectLayoutButton(CImElement *button);
    // Prints what the preview shows, then closes it; the print's result.
    long Accept();
    long Cancel();

    // Page k (0-based) on the paper. 0; 9 when the paper cannot be drawn or there is no run.
    long RenderPage(unsigned long page);
    // Gives the paper the page's shape (1 portrait, 0 landscape) and draws page 0.
    long LayoutPaper(uint8_t portrait);

    static long UpdatePageCounter(CElement *counter, C2iVector local);
    static long OnPreviewKey(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &event);
    static long OnContainerPress(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnLayout1x1(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnLayout2x2(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnLayout3x3(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnLayout4x4(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnPreviewAccept(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnPreviewCancel(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnPreviewBack(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnPreviewForward(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnFileNamesToggle(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnFrameNumbersToggle(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);

    CElement *root = nullptr;
    CElement *ppContainer = nullptr;
    CImElement *paperPage = nullptr;
    CImElement *layoutButtons[4] = {};
    CImElement *fileNamesToggle = nullptr;
    CImElement *frameNumbersToggle = nullptr;
    CImElement *acceptButton = nullptr;
    CImElement *cancelButton = nullptr;
    CImElement *backButton = nullptr;
    CImElement *forwardButton = nullptr;
    CTxElement *pageCounter = nullptr;
    long columns = 1;
    long rows = 1;
    long horizontalMargin = 0;
    long labelHalfHeight = 0;
    CSpoolDynTable<CImLink *> *linkTable = nullptr;
    CDynTable<char *> *nameTable = nullptr;
    CDynTable<C22Matrix> *matrixTable = nullptr;
    uint8_t fileNamesOn = 1;
    uint8_t frameNumbersOn = 1;
    long pageCount = 0;
    long currentPage = 0;
    long countShownLast = 0;
    long pageShownLast = 0;
    uint8_t landscape = 0;
    long resolution = 72;
    long pageHeight = 0;
    long pageWidth = 0;
    char caption[256] = {};
    float scale = 1.0f;
    CTxElement *printText = nullptr;
    CDynTable<CSeqElement *> *slideTable = nullptr;
    CPrintImage printImage;
    CElement *strings = nullptr;

private:
    // Every used slot (-1) or only that one. 0, or 9 with the tables freed.
    long BuildTables(long index);
    long Print(uint8_t pageReused, long passThrough);
    void Layout(CImElement *button, long n);
    void Toggle(CImElement *button, uint8_t &state);
    void Step(CImElement *button, long by);
    const char *StringEntry(int32_t n) const;
};
