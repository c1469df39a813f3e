/*
 * Wires five picture dots to a row object and turns a press into either a blink and a callback or
 * a hand-over to an open dialog. Setup puts the dot's index in user data 0 and the row's address
 * in user data 1; FavouriteDotPress reads the address back and passes the press to ClickDot. The
 * dot images themselves hold the state, so DotState and ShowDot work on the elements, while
 * current is kept beside them.
 */
#include "effects/CFiveFavs.h"

#include "kelvo/app/CTimer.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "shell/kit/DialogPanel.h"
#include "effects/RoomElements.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Kind {
    const char *name;
    const char *panel;
    const char *colour;
    int32_t dialogMode;
};

const Kind kKinds[] = {
    {"text fx", "up left container|up left dot panel", "red", 16},
    {"sound fx", "up right container|up right dot panel", "green", 4},
    {"in trans", "low left container|low left dot panel", "blue", 1},
    {"out trans", "low right container|low right dot panel", "left blue", 2},
};

constexpr int kBlinks = 3;
constexpr int64_t kBlinkMarkedMs = 200;
constexpr int64_t kBlinkPlainMs = 50;

} // namespace

CFiveFavs::CFiveFavs() { valid = 1; }

CFiveFavs::~CFiveFavs()
{
    // A dot is released only while it still points at this row, so a row set up later on the same
    // dots keeps its presses.
    for (CImElement *dot : dots)
        if (LiveElement(dot) && dot->UserData(1) == reinterpret_cast<intptr_t>(this)) {
            dot->SetButtonHandler(nullptr);
            dot->SetUserData(1, 0);
        }
    valid = 0;
}

long CFiveFavs::Setup(const char *kindName)
{
    std::snprintf(kind, sizeof kind, "%s", kindName ? kindName : "");
    CElement *room = nullptr;
    if (long err = FindAnimateRoom(room)) return err;
    const Kind *found = nullptr;
    for (const Kind &k : kKinds)
        if (std::strcmp(k.name, kind) == 0) found = &k;
    if (!found) return kErrNotFound;
    CElement *panel = room->FindByPathName(found->panel);
    if (!panel) return kErrNotFound;
    const char *suffix[kDots] = {"top", "2", "3", "4", "bot"};
    // All five dots are found before one is stored or wired, so a missing dot leaves dots and
    // dialogMode as they were.
    CImElement *made[kDots] = {};
    for (int i = 0; i < kDots; ++i) {
        std::string name = std::string(found->colour) + " dot " + suffix[i];
        if (long err = FindBelow(panel, name.c_str(), made[i])) return err;
    }
    dialogMode = found->dialogMode;
    for (int i = 0; i < kDots; ++i) {
        dots[i] = made[i];
        dots[i]->SetUserData(0, i);
        dots[i]->SetUserData(1, reinterpret_cast<intptr_t>(this));
        dots[i]->SetButtonHandler(FavouriteDotPress);
    }
    return kNoErr;
}

int32_t CFiveFavs::DotState(long i) const
{
    CImElement *dot = Dot(i);
    return LiveElement(dot) ? dot->ImageIndex() : -1;
}

void CFiveFavs::ShowDot(long i, int32_t state)
{
    CImElement *dot = Dot(i);
    if (LiveElement(dot)) dot->SetImage(state, 0, 1, 1, 1);
}

void CFiveFavs::UnmarkCurrent()
{
    if (current >= 0) ShowDot(current, kPlain);
}

void CFiveFavs::SetCurrent(long i)
{
    if (current >= 0 && current != i) ShowDot(current, kPlain);
    // An index outside 0 to 4 leaves no dot current, after the old one has gone plain.
    if (i < 0 || i >= kDots) {
        current = -1;
        return;
    }
    ShowDot(i, kMarked);
    current = int32_t(i);
}

long CFiveFavs::ClickDot(CElement *dot, CElement **taken, C2iVector point, const CPlatformEvent &event)
{
    long mode = DialogMode();
    // While another kind's dialog is open the press is refused with a beep, yet still claimed.
    if (mode > 0 && mode != dialogMode) {
        KelvoBeep_();
        if (taken) *taken = dot;
        return kNoErr;
    }
    // This comes before the empty test because an open dialog can store a favourite into an empty
    // dot.
    if (overrideHandler) return overrideHandler(dot, taken, point, event);
    if (taken) *taken = dot;
    long i = long(dot->UserData(0));
    if (DotState(i) == kEmpty) return kNoErr;
    UnmarkCurrent();
    // Three rounds of 200 + 50 ms take 750 ms and end with the dot plain.
    for (int blink = 0; blink < kBlinks; ++blink) {
        ShowDot(i, kMarked);
        CTimer::DelayMilliSeconds(kBlinkMarkedMs);
        ShowDot(i, kPlain);
        CTimer::DelayMilliSeconds(kBlinkPlainMs);
    }
    if (picked) return picked(dot, taken, point, event);
    return kNoErr;
}

long FavouriteDotPress(CElement *dot, CElement **taken, C2iVector point, const CPlatformEvent &event)
{
    if (!LiveElement(dot)) return kNoErr;
    auto *row = reinterpret_cast<CFiveFavs *>(dot->UserData(1));
    // The row's destructor sets user data 1 to 0, which ends here as a null row.
    if (!row || !row->IsValid()) return kNoErr;
    return row->ClickDot(dot, taken, point, event);
}
