/*
 * Edits one line of text on a canvas, with two flags for its state: running_ spans TeBegin to
 * TeEnd, and suspended_ marks the pauses between. Keys reach the root element's handler, which
 * passes them to TeKey; edits go through ReplaceSelection, which notifies the handler and
 * repaints. TeResume takes the key focus and remembers who had it, and TeSuspend gives it back.
 * The selection is a pair of byte offsets with selStart_ <= selEnd_ <= the text's length, and
 * equal offsets are the caret.
 */
#include "kelvo/ui/CTeCanvas.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CSgStSaver.h"
#include "kelvo/ui/CResourceEnv.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kPadding = 3;

CImVector StyleColour(const nlohmann::json &d)
{
    // The test has to come first: operator[] on a const json object is undefined for a missing
    // key. A colour that is present must be an array of at least four numbers.
    if (!d.contains("colour")) return CImVector(255, 0, 0, 0);
    const auto &c = d["colour"];
    return CImVector(c[0].get<uint8_t>(), c[1].get<uint8_t>(), c[2].get<uint8_t>(), c[3].get<uint8_t>());
}

} // namespace

CTeCanvas::CTeCanvas(const CiRect &desktopRect) : CCanvas(desktopRect), style_(std::make_unique<CFoStyle>())
{
    SetColour(CImVector(255, 255, 255, 255));
    RootElement()->SetKeyHandler(RootKey);
    // RootKey is static and finds its editor through this slot.
    RootElement()->SetUserData(0, reinterpret_cast<intptr_t>(this));
}

CTeCanvas::~CTeCanvas()
{
    // The focus must not go on pointing at the root element of a canvas that is going away. No
    // suspension notice is sent here.
    if (CElement::KeyFocus() == RootElement()) CElement::SetKeyFocus(nullptr);
}

long CTeCanvas::TeBegin(CResourceEnv *env, long, const char *resourceName, const CiRect *rect)
{
    if (env && env->IsValid() && resourceName)
        if (const auto *d = static_cast<const nlohmann::json *>(env->StyleDesc(resourceName)))
            style_ = std::make_unique<CFoStyle>(d->value("face", std::string()), d->value("size", 12.0f), StyleColour(*d));
    if (rect && !rect->IsEmpty()) MoveTo(C2iVector{rect->left, rect->top});
    running_ = 1;
    // Starts out as suspended because TeResume does nothing otherwise; it is TeResume that clears
    // the flag, takes the keys and sends the notice.
    suspended_ = 1;
    long rc = Show(1);
    TeResume();
    return rc;
}

long CTeCanvas::TeEnd()
{
    if (running_ && !suspended_) TeSuspend(0, kErrNo, 0);
    running_ = 0;
    return Hide(1);
}

long CTeCanvas::TeTextCopy(char *out, size_t max) const
{
    if (!out || max == 0) return 0;
    size_t n = std::min(text_.size(), max - 1);
    std::memcpy(out, text_.data(), n);
    out[n] = 0;
    return long(n);
}

void CTeCanvas::TeSet(const char *text, int select)
{
    text_.assign(text ? text : "");
    // ReplaceSelection subtracts from kMaxText in unsigned arithmetic and relies on the text never
    // being longer than that. Setting the text this way sends no change notice.
    if (text_.size() > kMaxText) text_.resize(kMaxText);
    selStart_ = select ? 0 : text_.size();
    selEnd_ = text_.size();
    TeRefresh();
}

void CTeCanvas::TeRefresh()
{
    if (Visible()) Repaint(nullptr);
}

void CTeCanvas::TeResume()
{
    if (!running_ || !suspended_) return;
    suspended_ = 0;
    // Must run before TakeKeys, or the editor would remember itself as the element to give the
    // keys back to.
    if (CElement::KeyFocus() != RootElement()) previousKeys_ = CElement::KeyFocus();
    RootElement()->TakeKeys();
    Notify(kNoteRunning);
    TeRefresh();
}

void CTeCanvas::TeSuspend(long, long reason, long)
{
    if (!running_ || suspended_) return;
    suspended_ = 1;
    // The focus is handed back only if the editor still has it, and only to an element that still
    // exists; otherwise nobody gets it.
    if (CElement::KeyFocus() == RootElement())
        CElement::SetKeyFocus(CElement::IsLive(previousKeys_) ? previousKeys_ : nullptr);
    previousKeys_ = nullptr;
    Notify(kNoteSuspended, reason);
    TeRefresh();
}

void CTeCanvas::TeSetSelection(long start, long end)
{
    // With a text of 5 bytes, (32000, 2) is clamped to 5 and 2 and then swapped, selecting bytes 2
    // to 5.
    auto clamp = [&](long v) { return v < 0 ? size_t(0) : std::min(size_t(v), text_.size()); };
    selStart_ = clamp(start);
    selEnd_ = clamp(end);
    if (selStart_ > selEnd_) std::swap(selStart_, selEnd_);
    TeRefresh();
}

void CTeCanvas::Notify(long note, intptr_t data)
{
    if (notify_) notify_(this, note, reinterpret_cast<void *>(data));
}

void CTeCanvas::ReplaceSelection(const std::string &with)
{
    // The selected bytes are about to go, so they count as room: 31999 bytes with 1 selected leave
    // room for 2. What does not fit is cut off.
    size_t room = kMaxText - (text_.size() - (selEnd_ - selStart_));
    std::string piece = with.substr(0, std::min(with.size(), room));
    text_.replace(selStart_, selEnd_ - selStart_, piece);
    selStart_ = selEnd_ = selStart_ + piece.size();
    Changed();
}

void CTeCanvas::Changed()
{
    Notify(kNoteChanged);
    TeRefresh();
}

bool CTeCanvas::TeKey(CKeyEvent &key)
{
    if (!TeActive()) return false;
    bool character = key.message == kMsgChar || key.message == kMsgSysChar;
    if (character) {
        // A character typed with Control or Command held is a command, never text.
        if (key.ch < 32 || key.ch == 127 || key.command || key.control) return false;
        ReplaceSelection(std::string(1, char(key.ch)));
        return true;
    }
    if (key.message != kMsgKeyDown) return false;
    switch (key.vk) {
    case kVkBack:
        // Without a selection the byte before the caret is selected first, so the removal below
        // serves both cases. A caret at 3 becomes the selection 2 to 3.
        if (selStart_ == selEnd_ && selStart_ > 0) --selStart_;
        ReplaceSelection("");
        return true;
    case kVkDelete:
        if (selStart_ == selEnd_ && selEnd_ < text_.size()) ++selEnd_;
        ReplaceSelection("");
        return true;
    case kVkLeft:
        // A selection collapses to its near end without a further step: 2 to 5 becomes a caret at
        // 2, while a caret at 2 goes to 1.
        selEnd_ = selStart_ = selStart_ == selEnd_ && selStart_ > 0 ? selStart_ - 1 : selStart_;
        TeRefresh();
        return true;
    case kVkRight:
        selStart_ = selEnd_ = selStart_ == selEnd_ && selEnd_ < text_.size() ? selEnd_ + 1 : selEnd_;
        TeRefresh();
        return true;
    case kVkHome: selStart_ = selEnd_ = 0; TeRefresh(); return true;
    case kVkEnd: selStart_ = selEnd_ = text_.size(); TeRefresh(); return true;
    case kVkReturn: TeSuspend(0, kErrNo, 0); return true;
    case kVkEscape: TeSuspend(0, kErrCancelled, 0); return true;
    default: return false;
    }
}

long CTeCanvas::RootKey(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    auto *editor = reinterpret_cast<CTeCanvas *>(element->UserData(0));
    if (editor && editor->TeKey(key) && taken) *taken = element;
    return 0;
}

long CTeCanvas::HandleButtonDown(const CPlatformEvent &)
{
    if (!running_) return 0;
    // Moved before resuming, so that the repaint already shows the caret at the end.
    selStart_ = selEnd_ = text_.size();
    if (suspended_) TeResume();
    else TeRefresh();
    return 1;
}

long CTeCanvas::Show(int update) { return CCanvas::Show(update); }

void CTeCanvas::PaintBackground(const CiRect &area)
{
    CCanvas::PaintBackground(area);
    if (!style_ || !style_->IsValid()) return;
    CImage &back = BackBuffer();
    CSgStSaver keep(back);
    back.SetActiveArea(area);
    // Measured from a fixed sample with an ascender and a descender, so the baseline does not
    // shift with the text typed. For bounds from -10 to 3 in a height of 24 it is (24 - 13) / 2 +
    // 10 = 15.
    CiRect bounds = style_->Bounds("Ag");
    int32_t baseline = (Height() - bounds.Height()) / 2 - bounds.top;
    // The x of a byte offset is the measured right edge of the text before it, plus the padding;
    // offset 0 gives 3.
    auto xAt = [&](size_t i) { return kPadding + (i ? style_->Bounds(text_.substr(0, i)).right : 0); };
    if (TeActive() && selStart_ != selEnd_) {
        CiRect sel(0, xAt(selStart_), Height(), xAt(selEnd_));
        // The loops write pixels directly, so the clip to the area has to be done by hand. The
        // selection is filled before the text is drawn, which keeps the letters on top.
        sel = sel.Intersect(area);
        for (int32_t y = sel.top; y < sel.bottom; ++y)
            for (int32_t x = sel.left; x < sel.right; ++x) back.At(x, y) = 0xFFB4D2F0u;
    }
    style_->Draw(back, text_, C2iVector{kPadding, baseline});
    if (TeActive() && selStart_ == selEnd_) {
        int32_t x = xAt(selStart_);
        CiRect caret = CiRect(2, x, Height() - 2, x + 1).Intersect(area);
        for (int32_t y = caret.top; y < caret.bottom; ++y)
            for (int32_t cx = caret.left; cx < caret.right; ++cx) back.At(cx, y) = 0xFF000000u;
    }
}
