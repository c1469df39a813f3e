// The text effects dialog's value labels: the current style written out beside its select buttons, and
// the style and alignment names of "editmenu.dat".
#include "effects/CTextFxDlg.h"

#include "effects/TextFxParts.h"
#include "engine/common/CTextInfo.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/AppString.h"
#include "shell/kit/MainCanvasAccess.h"
#include "shell/kit/NameText.h"
#include "shell/kit/ResourceHelpers.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// What AlignName and StyleName write: at most this many bytes with the NUL.
constexpr size_t kNameBytes = 64;
// The font label's length when "font select" does not say it.
constexpr long kFontLabelChars = 24;

// The buffer must hold kNameBytes, since that is the limit passed to snprintf whatever the
// caller's size. It is emptied before the lookup, so a failure still leaves a valid string.
long NameFrom(const char *set, char *buffer, long n)
{
    if (!buffer) return kErrNothing;
    buffer[0] = 0;
    CIxText strings(TextFx().editMenu, set);
    CHolder hold(&strings);
    if (!strings.IsValid() || !hold) return kErrNothing;
    std::snprintf(buffer, kNameBytes, "%s", strings.Text(int32_t(n)));
    return kNoErr;
}

void Write(CTxElement *label, const std::string &text)
{
    if (!label) return;
    label->SetText(text, 0);
    label->TxChanged(1);
    label->ResizeAroundTx();
}

// The conversion drops the fraction instead of rounding: 1.25 gives "125 %" and 0.999 gives "99
// %".
std::string Percent(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d %%", int(value * 100.0f));
    return text;
}

} // namespace

long CTextFxDlg::AlignName(char *buffer, long n) { return NameFrom("Font Align Strings", buffer, n); }

long CTextFxDlg::StyleName(char *buffer, long n) { return NameFrom("Font Style Strings", buffer, n); }

long CTextFxDlg::UpdateLabels()
{
    // Without a current style the labels keep their old text.
    if (!style) return kNoErr;
    const CTextInfo &s = *style;
    long chars = fontSelect ? long(fontSelect->UserData(3)) : 0;
    if (chars <= 0) chars = kFontLabelChars;
    char cut[512];
    // The face name may fill its array without a NUL, so its length is bounded before a string is
    // made.
    TruncateAtBlank(cut, std::string(s.faceName, strnlen(s.faceName, sizeof s.faceName)).c_str(), chars);
    Write(fontLabel, cut);

    char text[kNameBytes + 32];
    std::snprintf(text, sizeof text, "%d %s", int(s.size), AppStringCopy(kStrSizeUnit).c_str());
    Write(sizeLabel, text);

    const int flags = (s.bold != 0) + (s.styleFlag2 != 0) + (s.italic != 0) + (s.underline != 0);
    // One flag picks its own name: bold 1, italic 2, underline 3, styleFlag2 4. None gives 0 and
    // two or more give 5, so italic with underline shows name 5.
    long which = flags == 0 ? 0 : flags > 1 ? 5 : s.bold ? 1 : s.styleFlag2 ? 4 : s.italic ? 2 : 3;
    char name[kNameBytes];
    StyleName(name, which);
    Write(styleLabel, name);

    Write(spacingLabel, Percent(s.letterSpacing));
    Write(lineSpacingLabel, Percent(s.lineSpacing));
    Write(shadowLabel, Percent(s.shadowOpacity));
    // Nothing in the style describes a position, so this label is blanked.
    Write(positionLabel, "");
    AlignName(name, s.alignment);
    Write(alignLabel, name);
    if (swatch) {
        // The colour word is split into bytes, red highest, and drawn opaque whatever its top byte
        // holds.
        swatch->SetFillColor(CImVector(255, uint8_t(s.colour >> 16), uint8_t(s.colour >> 8), uint8_t(s.colour)));
        swatch->Invalidated(1);
    }
    return kNoErr;
}
