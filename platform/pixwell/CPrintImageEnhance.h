// The image library's layout printing: a run of pictures, n x n to a page with labels, drawn by the one
// page drawing the preview uses (PrintPage.h).
//
// Where the pages go: when the system's dialogs can be shown (a display, and nobody answering dialogs in
// their place) the system print dialog, which reaches the printers and prints to files; otherwise a PDF
// file chosen in the save dialog, written beside its final name and renamed into place only when whole.
#pragma once

#include "kelvo/core/CDynTable.h"
#include "kelvo/core/CSpoolDynTable.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/gfx/CImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CImLink;
class CPrintImage;
class CTxElement;

// Why the last print failed.
enum class EPrintFailure : uint8_t {
    kNone,
    kPicture,   // a picture could not be loaded (LastFailedEntry names it); nothing was printed
    kFile,      // the PDF file could not be written (the result is the file's code); none was left
    kPrinter,   // the print dialog or the printing system failed
    kMemory,
};

// The arguments of the last PrintImages call, as the caller gave them (for tests and logs).
struct CPrintCall {
    size_t entries = 0;
    uint8_t landscape = 0;
    long columns = 0, rows = 0, margin = 0, bandHalf = 0;
    uint8_t fileNames = 0, frameNumbers = 0;
    std::string caption;
    long resolution = 0;
    float scale = 0.0f;
    long passThrough = 0;
    uint8_t pageReused = 0;
};

class CPrintImageEnhance {
public:
    // Prints the run. The print object gives the page; colour is the paper's; rows follow columns; the
    // text element's style draws the labels. 0 printed; 24 cancelled (file or print dialog); 9 no page,
    // no tables or no memory; a picture's code when one cannot be loaded; the file's code when the PDF
    // cannot be written; 1 when the print dialog fails.
    static long PrintImages(CPrintImage *print, CSpoolDynTable<CImLink *> *links, uint8_t landscape,
                            const CImVector &colour, long columns, long rows, long margin, long bandHalf,
                            uint8_t fileNames, uint8_t frameNumbers, CTxElement *printText,
                            CDynTable<char *> *names, const char *caption, long resolution, long zero, float scale,
                            long passThrough, uint8_t pageReused, CDynTable<C22Matrix> *matrices);

    // The name the save dialog offers (".pdf" is added) and the folder it starts in; the program sets
    // them from its show before each print. An empty folder means the home folder.
    static void SetDocument(const std::string &name, const std::string &folder);

    static EPrintFailure LastFailure();
    static size_t LastFailedEntry();
    static const CPrintCall &LastCall();

    // While a path is set, prints go through the system print dialog's machinery without showing it,
    // exported as a PDF file to that path (tests of that route under a display). Empty clears it.
    static void SetPrintDialogExport(const std::string &path);
};
