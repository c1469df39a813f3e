// A text element: one Windows-1252 text drawn with a font style at a text origin, with an alignment.
//
// The text origin is the baseline point (element co-ordinates) the alignment refers to: the text starts
// there (left), is centred on it, or ends there (right). Without one, the text's top sits at the top edge.
#pragma once

#include "kelvo/core/CMemBlock.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CFoStyle.h"

#include <memory>
#include <string>
#include <vector>

class CTxElement : public CCoElement {
public:
    enum : uint32_t { kIdentity = 0x7478656c };  // 'txel'
    enum EAlign : uint8_t { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };

    explicit CTxElement(const std::string &name = std::string(), const CiRect &rect = CiRect());
    uint32_t Identity() const override { return kIdentity; }

    // Takes the block (its bytes up to the first NUL or its end); null clears the text.
    void SetTxString(CMemBlock *block, int a = 1, int b = 1, int c = 1, int update = 1);
    // Shows the caller's text without copying it; the caller keeps it alive.
    void SetTxLocalString(const char *text, int a = 0, int b = 1, int c = 1, int d = 1, int update = 1);
    // Keeps a copy of the text.
    void SetText(const std::string &text, int update = 1);
    std::string TxText() const;
    // The text measured and drawn again; at once when a is set.
    void TxChanged(int a = 1, int b = 1, int c = 1);
    // Fits the element to its text around the text origin, keeping its top-left corner.
    long ResizeAroundTx(int a = 1, int b = 0, int c = 1, C2iVector grow = {}, C2iVector shift = {});
    void SetTxOpacity(float opacity, int update = 0);
    float TxOpacity() const { return opacity_; }

    CFoStyle *TxStyle() { return style_.get(); }
    void SetTxStyle(std::unique_ptr<CFoStyle> style) { if (style) style_ = std::move(style); }
    C2Vector TxOrigin() const { return origin_; }
    bool HasTxOrigin() const { return originSet_ != 0; }
    void SetTxLogicalOrigin(const C2Vector &origin) { origin_ = origin; originSet_ = 1; }
    void SetTxLogicalOrigin(const C2iVector &origin) { SetTxLogicalOrigin(C2Vector{float(origin.x), float(origin.y)}); }
    EAlign TxAlign() const { return align_; }
    void SetTxAlign(EAlign align) { align_ = align; }
    // With wrapping on, a text is broken into lines at CR, LF or CR LF and, at blanks, wherever a line
    // would pass the element's width; the lines are stacked around the origin. Off, a text is one line.
    void SetTxWrap(bool on) { wrap_ = on ? 1 : 0; }
    bool TxWrap() const { return wrap_ != 0; }
    // The lines the text is drawn as.
    std::vector<std::string> TxLines() const;

    // Sets this element up from the named text resource of env: style, origin, alignment, text, rectangle.
    long SetupFromRes(const std::string &name, CResourceEnv *env);
    static CTxElement *CreateFromRes(const std::string &name, CResourceEnv *env);

protected:
    void DrawContent(CImage &dest, const CiRect &clip, C2iVector origin) override;

private:
    // Where the text's baseline starts, in element co-ordinates.
    C2iVector PenStart(const std::string &text, const CiRect &bounds) const;

    std::unique_ptr<CFoStyle> style_;
    std::unique_ptr<CMemBlock> block_;
    const char *local_ = nullptr;
    std::string own_;
    uint8_t source_ = 0;  // 0 own copy, 1 block, 2 caller's text
    C2Vector origin_;
    uint8_t originSet_ = 0;
    EAlign align_ = kAlignLeft;
    float opacity_ = 1.0f;
    uint8_t wrap_ = 0;
};
