// The seq room's big filmstrip: made on the first entry into the seq room or the animate room over the
// sequence strip's tables, laid out for the canvas width, with the callbacks of its frames and buttons.
#include "collect/CFilmstrip.h"

#include "collect/CMainMenu.h"
#include "collect/CNanoFilmstrip.h"
#include "collect/PlayFromSequence.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CDragRecord.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/AppString.h"
#include "shell/kit/DialogPanel.h"

#include <algorithm>
#include <new>

namespace {

// Left edge of the first middle frame. Middle frame k stands k pitches further right.
constexpr int32_t kMiddleLeft = 163;
constexpr int32_t kRightFrameMove = 170;
// Width of the strip beyond its middle frames. The frame count and the container width both rest
// on it, so they must go on using the same value.
constexpr int32_t kFixedWidth = 340;
constexpr long kAddFrame = 0x2001;
constexpr long kTextEffectsDialog = 16;

// IsLive comes before IsValid, so an element that is gone is not asked anything.
bool Live(const CElement *e) { return e && CElement::IsLive(e) && e->IsValid(); }

// The big filmstrip while it can be used; every callback does nothing without it.
CFilmstrip *Big()
{
    CFilmstrip *big = GetFilmstrip();
    return big && big->IsValid() ? big : nullptr;
}

// Names the element that took the press. The caller may pass null when it does not want to know.
long Claim(CElement *element, CElement **taken)
{
    if (taken) *taken = element;
    return 0;
}

// Without a usable strip the press is left unclaimed.
long ThumbButton(CElement *e, CElement **taken, C2iVector local, const CPlatformEvent &event)
{
    CFilmstrip *big = Big();
    if (!big) return 0;
    Claim(e, taken);
    big->PressOnFrame(e, local, event);
    return 0;
}

long ThumbPaint(CElement *e, int32_t skip, CImage &dest)
{
    if (CFilmstrip *big = Big()) big->RenderThumb(e, skip, dest);
    return 0;
}

long ThumbHeartbeat(CElement *e, C2iVector)
{
    // The handler sits on the thumb container, but the badges belong to the frame around it.
    if (CFilmstrip *big = Big()) big->DrawFrameBadges(e->Parent());
    return 0;
}

// The press is claimed and the room's popups are closed before the dialog is looked at, so a press
// refused with a beep still does both.
long Arrow(CElement *e, CElement **taken, bool right)
{
    CFilmstrip *big = Big();
    if (!big) return 0;
    Claim(e, taken);
    CloseRoomPopups();
    if (DialogMode() == kTextEffectsDialog) {
        KelvoBeep_();
        return 0;
    }
    return right ? big->HeldArrowRight() : big->HeldArrowLeft();
}

long LeftArrowButton(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &) { return Arrow(e, taken, false); }
long RightArrowButton(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &) { return Arrow(e, taken, true); }

// The element named as the reset button opens the edit menu.
long ResetButton(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CFilmstrip *big = Big();
    if (!big) return 0;
    Claim(e, taken);
    return big->OpenEditMenu(e);
}

long ProjectorButton(CElement *e, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (!Big()) return 0;
    Claim(e, taken);
    CloseRoomPopups();
    // Any dialog stops playback here, whereas the arrows are refused only under the text effects
    // dialog.
    if (DialogMode() != 0) {
        KelvoBeep_();
        return 0;
    }
    return PlayFromProjector(PlayShow);
}

long LeftArrowHover(CElement *e, C2iVector local)
{
    // The flag agrees with what a press could do: it is false under the text effects dialog, where
    // Arrow beeps, and when the strip already starts at slide 0.
    if (CFilmstrip *big = Big()) ArrowHover(e, local, DialogMode() != kTextEffectsDialog && big->firstVisible > 0);
    return 0;
}

long RightArrowHover(CElement *e, C2iVector local)
{
    // The flag is true only when a used slide lies beyond the right end. With first visible 4 and
    // 7 frames, slides 4 to 10 are on show, so the last used index must be 11 or more.
    if (CFilmstrip *big = Big())
        ArrowHover(e, local, DialogMode() != kTextEffectsDialog &&
                                 big->LastUsedIndex() >= big->firstVisible + big->FrameCount());
    return 0;
}

long ButtonHover(CElement *e, C2iVector local)
{
    if (Big()) ArrowHover(e, local, DialogMode() == 0);
    return 0;
}

// Put on the time panel together with NothingOnBeat, so that presses and heartbeats there have no
// effect and the press stays unclaimed.
long NothingOnPress(CElement *, CElement **, C2iVector, const CPlatformEvent &) { return 0; }
long NothingOnBeat(CElement *, C2iVector) { return 0; }

long ContainerButton(CElement *, CElement **, C2iVector, const CPlatformEvent &)
{
    if (CFilmstrip *big = Big()) big->DeselectAllOnClick();
    return 0;
}

long ContainerHeartbeat(CElement *, C2iVector)
{
    if (CFilmstrip *big = Big()) big->RepaintIfFlagged();
    return 0;
}

long ContainerDrop(CElement *e, CElement **dropElement, C2iVector point, CDragRecord &record)
{
    if (CFilmstrip *big = Big()) big->DropOnStrip(e, dropElement, point, record);
    return 0;
}

// A null parent gives null, so lookups can be chained and only the last result tested.
CElement *Child(CElement *parent, const char *name) { return parent ? parent->FindByPathName(name) : nullptr; }

} // namespace

long PlayFromProjector(long (*play)(uint8_t loop, uint8_t waitForKey, std::string *problem))
{
    CNanoFilmstrip *nano = NanoFilmstrip();
    // The automatic menu bar is off only while the show plays. It is back on before any notice
    // appears, whatever play returned.
    CAppl::SetAutoMenuBar(0);
    std::string problem;
    long err = play(nano ? nano->loop : 0, 0, &problem);
    CAppl::SetAutoMenuBar(1);
    // Code 9 has a text of its own, which wins over the player's problem text. Another error
    // without a problem text is only returned.
    if (err == 9) CAppl::Notify(AppStringCopy(kStrPlaybackNoMemory).c_str());
    else if (!problem.empty()) CAppl::Notify(problem.c_str());
    return err;
}

int32_t BigFilmstripFrames(int32_t canvasWidth)
{
    int32_t n = (canvasWidth - kFixedWidth) / CFilmstrip::kFramePitch;
    // The count is kept odd so that one frame stands in the middle: room for 6 gives 5. Room for
    // none gives 0, then -1, which the last line raises to 1.
    if (n % 2 == 0) n -= 1;
    // A canvas under 436 pixels still gets one middle frame.
    return std::max(n, 1);
}

void SetStripContainerWidth(CElement *container, int32_t width)
{
    CiRect r = container->Location();
    // The positioner gets the same fixed width, with no relative share and no offset, so that it
    // does not work against the location set below.
    if (CPositioner *p = container->Positioner()) {
        p->size.x = float(width);
        p->relSize.x = 0;
        p->offset = C2Vector{0, 0};
    }
    container->SetLocation(CiRect(r.top, r.left, r.bottom, r.left + width), 0);
    CiRect placed = container->Location();
    if (placed.left != r.left || placed.top != r.top) {
        // The strip keeps its top-left corner whatever its positioner says.
        placed.Offset(r.left - placed.left, r.top - placed.top);
        // The positioner is dropped before the corrected location is set, since it has just shown
        // that it would move the container away again.
        container->ClearPositioner();
        container->SetLocation(placed, 0);
    }
}

// Without a container or a canvas the desktop's width stands in.
int32_t StripCanvasWidth(CElement *container)
{
    CCanvas *canvas = container ? container->Canvas() : nullptr;
    return canvas ? canvas->Width() : CPlatform::KelvoDesktop().Width();
}

long CFilmstrip::BuildElements(CElement *root)
{
    // Each row holds the addresses of its field and of its parent's field, not their values. A
    // parent is therefore read only after an earlier row has filled it, and a row must stay below
    // the row that finds its parent.
    struct Want {
        CElement **field;
        CElement *const *parent;
        const char *name;
    };
    CElement *strips = nullptr;
    // In this order; the first missing one fails.
    const Want wants[] = {
        {&strips, &root, "filmstrips"},
        {&container, &strips, "filmstrip container"},
        {&fastLeft, &container, "min left arrow"},
        {&leftArrow, &fastLeft, "left arrow"},
        {&resetButton, &fastLeft, "reset button"},
        {&leftFrame, &container, "left frame"},
        {&leftThumbContainer, &leftFrame, "thumb container"},
        {&rightFrame, &container, "right frame"},
        {&rightThumbContainer, &rightFrame, "thumb container"},
        {&fastRight, &container, "min right arrow"},
        {&rightArrow, &fastRight, "right arrow"},
        {&projector, &fastRight, "projector"},
        {&dragElement, &container, "drag element"},
    };
    for (const Want &w : wants)
        if (!(*w.field = Child(*w.parent, w.name))) return 14;
    // Set only once every element has been found.
    rootElement = strips;

    for (CElement *e : {leftThumbContainer, rightThumbContainer}) {
        e->SetButtonHandler(ThumbButton);
        e->SetPaintHandler(ThumbPaint);
        e->SetHeartbeatHandler(ThumbHeartbeat);
    }
    leftArrow->SetButtonHandler(LeftArrowButton);
    rightArrow->SetButtonHandler(RightArrowButton);
    resetButton->SetButtonHandler(ResetButton);
    projector->SetButtonHandler(ProjectorButton);
    leftArrow->SetHeartbeatHandler(LeftArrowHover);
    rightArrow->SetHeartbeatHandler(RightArrowHover);
    projector->SetHeartbeatHandler(ButtonHover);
    resetButton->SetHeartbeatHandler(ButtonHover);
    container->SetButtonHandler(ContainerButton);
    container->SetHeartbeatHandler(ContainerHeartbeat);
    container->SetDropHandler(ContainerDrop);
    return 0;
}

long CFilmstrip::MakeFrame(int32_t k, CResourceEnv *env)
{
    CImElement *frame = CImElement::CreateFromRes("center frame", env);
    if (!frame) return 14;
    CExSysCreation creation(nullptr, CDynParms(0, 32, 1.0f));
    if (long err = container->AddDescendent(frame, kAddFrame, 0, nullptr, &creation)) {
        // The container has not taken the frame, so it is still owned here. Once it is added, a
        // failure must remove it through the container, as below.
        delete frame;
        return err;
    }
    const CiRect r = frame->Location();
    const int32_t left = kMiddleLeft + kFramePitch * k;
    frame->SetLocation(CiRect(r.top, left, r.bottom, left + r.Width()), 0);
    // Position 0 is the left frame, so middle frame k has position k + 1.
    frame->SetUserData(0, k + 1);
    if (!frames->Append(frame)) {
        container->DestroyDescendent(frame, 1, 0);
        return 9;
    }
    return 0;
}

// Fills the user data by which a frame's parts are found again: 0 holds the position, 1 the movie,
// 2 the thumb container and 3 the number, and the movie's own slot 1 holds the sound. Code reading
// these slots must keep to the same numbers. A missing part gives 14.
long CFilmstrip::HookFrame(CElement *frame, long position)
{
    CElement *thumb = Child(frame, "thumb container");
    CElement *number = Child(frame, "frame number");
    CElement *movie = Child(frame, "movie");
    CElement *sound = Child(frame, "sound");
    if (!thumb || !number || !movie || !sound) return 14;
    thumb->SetButtonHandler(ThumbButton);
    thumb->SetPaintHandler(ThumbPaint);
    thumb->SetHeartbeatHandler(ThumbHeartbeat);
    frame->SetUserData(0, position);
    frame->SetUserData(1, reinterpret_cast<intptr_t>(movie));
    frame->SetUserData(2, reinterpret_cast<intptr_t>(thumb));
    frame->SetUserData(3, reinterpret_cast<intptr_t>(number));
    movie->SetUserData(1, reinterpret_cast<intptr_t>(sound));
    CElement *timePanel = Child(frame, "time panel");
    // The panel's text is not kept here, but a frame without it is refused.
    if (!timePanel || !Child(timePanel, "time panel text")) return 14;
    timePanel->SetButtonHandler(NothingOnPress);
    timePanel->SetHeartbeatHandler(NothingOnBeat);
    CElement *glue = Child(frame, "huge glue");
    if (!glue) return 14;
    glue->Hide(1);
    return 0;
}

// Appends the left frame, the n middle frames and the right frame in that order, so that an index
// in the list is also the position. With 5 middle frames the positions run from 0 to 6 and the
// right frame is 6.
long CFilmstrip::BuildFrames()
{
    const int32_t n = BigFilmstripFrames(StripCanvasWidth(container));
    SetStripContainerWidth(container, n * kFramePitch + kFixedWidth);

    CResourceEnv *env = nullptr;
    // The middle frames are made from the same resources as the left frame.
    leftFrame->LastSetupResEnv(env);
    if (!frames->Append(leftFrame)) return 9;
    for (int32_t k = 0; k < n; ++k) {
        if (long err = MakeFrame(k, env)) return err;
        UpdateFrameNumber(k + 1, 0);
    }
    if (!frames->Append(rightFrame)) return 9;
    // With 5 middle frames the right frame moves by 5 pitches and 170 pixels more.
    rightFrame->OffsetLocation(n * kFramePitch + kRightFrameMove, 0, 0);
    leftFrame->SetUserData(0, 0);
    rightFrame->SetUserData(0, n + 1);
    UpdateFrameNumber(0, 0);
    UpdateFrameNumber(n + 1, 0);

    // Each frame, the two at the ends included, gets an image of the right thumb container's size.
    const CiRect size = rightThumbContainer->Location();
    for (long p = 0; p < FrameCount(); ++p) {
        auto *image = new (std::nothrow) CImage(size.Width(), size.Height(), CAppl::SpoolEnv());
        if (!image || !image->IsValid() || !thumbs->Append(image)) {
            // An image that was not appended is still owned here.
            delete image;
            return 9;
        }
    }
    for (long p = 0; p < FrameCount(); ++p)
        if (long err = HookFrame(Frame(p), p)) return err;
    // Written again now that every frame knows its number element.
    RewriteFrameNumbers(0);
    UpdateCounters();
    return 0;
}

long CreateBigFilmstrip(CElement *, CSlideTable *slides, CSlideTable *undoCopy)
{
    // A second entry finds the strip already made and succeeds without touching it.
    if (GetFilmstrip()) return 0;
    CNanoFilmstrip *nano = NanoFilmstrip();
    CElement *strips = nano ? nano->rootElement : nullptr;
    CElement *c = Child(strips, "filmstrip container");
    if (!c) return 14;
    // The container's children must be constructed before BuildElements looks for them.
    if (long err = c->ConstructDescendents(0, 1)) return err;
    auto *big = new (std::nothrow) CFilmstrip(c, slides, undoCopy);
    if (!big || !big->IsValid()) {
        delete big;
        return 9;
    }
    SetFilmstrip(big);
    auto fail = [&](long err) {
        // A half-built strip is never left behind: its callbacks would find null elements. Its elements
        // go too, so that the next entry builds them afresh.
        SetFilmstrip(nullptr);
        delete big;
        c->DestroyDescendents();
        c->SetConstructed(0);
        return err;
    };
    // The search starts one level above the strips, because BuildElements looks up the strips
    // element itself by name.
    if (long err = big->BuildElements(strips->Parent())) return fail(err);
    if (long err = big->BuildFrames()) return fail(err);
    // Both strips, centred under the room: as wide as the wider of them.
    int32_t wide = c->Location().right;
    // The small strip counts only while its container is live. Right edges at 700 and 900 give a
    // width of 900.
    if (Live(nano->container)) wide = std::max(wide, nano->container->Location().right);
    CiRect r = strips->Location();
    if (CPositioner *p = strips->Positioner()) p->size.x = float(wide);
    strips->SetLocation(CiRect(r.top, r.left, r.bottom, r.left + wide), 0);
    return 0;
}

long DestroyBigFilmstrip()
{
    CFilmstrip *big = GetFilmstrip();
    // The global pointer is cleared first, so a callback that comes during the deletion finds no
    // strip and does nothing.
    SetFilmstrip(nullptr);
    delete big;
    return 0;
}
