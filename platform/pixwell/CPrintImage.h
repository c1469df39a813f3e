// The image library's print object: the page setup (paper size and orientation, chosen in a panel of
// our own and kept in $XDG_CONFIG_HOME/vornstudio) and the page it gives, in points at 72 per inch.
//
// There is no page until a page setup was accepted, in this run or in an earlier one whose choice was
// kept. Main thread only.
#pragma once

#include "kelvo/core/CBaseObject.h"

#include <cstdint>
#include <string>

// Paper sizes the page setup offers.
enum class EPrintPaper : uint8_t { kA4 = 0, kLetter = 1, kA5 = 2 };

struct CPageChoice {
    EPrintPaper paper = EPrintPaper::kA4;
    bool landscape = false;

    bool operator==(const CPageChoice &o) const { return paper == o.paper && landscape == o.landscape; }
    // The sheet in points as it lies (landscape turns it).
    int32_t SheetWidth() const;
    int32_t SheetHeight() const;
    static const char *PaperName(EPrintPaper paper);
};

// The printable part of the chosen sheet.
class CPrintPage : public CBaseObject {
public:
    // A sheet keeps this much blank all round, as printers need.
    static constexpr int32_t kMarginPoints = 18;

    explicit CPrintPage(const CPageChoice &choice);

    bool Valid() const { return IsValid() && Width() > 0 && Height() > 0; }
    int32_t Width() const { return choice_.SheetWidth() - 2 * kMarginPoints; }
    int32_t Height() const { return choice_.SheetHeight() - 2 * kMarginPoints; }
    float Resolution() const { return 72.0f; }
    // How many points one drawing unit takes across and down.
    void SetScale(float x, float y) { scaleX_ = x; scaleY_ = y; }
    float ScaleX() const { return scaleX_; }
    float ScaleY() const { return scaleY_; }
    const CPageChoice &Choice() const { return choice_; }

private:
    CPageChoice choice_;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
};

class CPrintImage : public CBaseObject {
public:
    CPrintImage();
    ~CPrintImage() override;
    CPrintImage(const CPrintImage &) = delete;
    CPrintImage &operator=(const CPrintImage &) = delete;

    // The page setup panel, over the front canvas, starting from the current choice. The arguments are
    // the library's (0, 72, 0). 0 when accepted (the choice is then kept), 24 cancelled, 15 with no
    // canvas to show it on or off the main thread, 13 when its resources cannot be read.
    virtual long PageSetup(long a, long resolution, long b);
    // The page of the accepted or kept choice; null when there is none.
    virtual CPrintPage *Page();

    // Takes the choice as if accepted in the panel, and keeps it. 0, or the file's code (the choice is
    // taken all the same).
    long Accept(const CPageChoice &choice);

    // Where the choice is kept: $XDG_CONFIG_HOME/vornstudio/pagesetup.json (~/.config when unset).
    static std::string ChoiceFile();
    // The kept choice; false when there is none or the file is not one of ours.
    static bool ReadChoice(CPageChoice &choice);

private:
    CPrintPage *page_ = nullptr;
};
