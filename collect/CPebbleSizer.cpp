/*
 * Runs a panel of three buttons that scale the selected pebbles. Init ties the root and the
 * buttons to the sizer through user data slot 0 and puts each button's index in slot 1; the static
 * handlers get the sizer back through SizerOf and pass on to Press, Hover or Follow. Whether the
 * panel shows depends on the count in the pebble surface's slot 3, so code that changes the
 * selection has to keep that count right.
 */
#include "collect/CPebbleSizer.h"

#include "collect/CPebbleSysOps.h"
#include "collect/PebbleGlobals.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"

namespace {

CPebbleSizer *g_sizer = nullptr;

const char *const kButtonNames[CPebbleSizer::kButtons] = {"pebbleBig", "pebbleMedium", "pebbleSmall"};

CPebbleSizer *SizerOf(const CElement *element)
{
    // Gives null for an element that is gone or no longer hooked, and the handlers then do
    // nothing.
    if (!element || !CElement::IsLive(element)) return nullptr;
    auto *sizer = reinterpret_cast<CPebbleSizer *>(element->UserData(0));
    return sizer && sizer->IsValid() ? sizer : nullptr;
}

} // namespace

CPebbleSizer *GetPebbleSizer() { return g_sizer; }
void SetPebbleSizer(CPebbleSizer *sizer) { g_sizer = sizer; }

CPebbleSizer::CPebbleSizer() { valid = 1; }

CPebbleSizer::~CPebbleSizer()
{
    // The elements belong to the canvas and outlive the sizer.
    auto unhook = [this](CElement *e) {
        // Slot 0 is compared with this sizer, so an element that another sizer has hooked since
        // keeps its handlers.
        if (!e || !CElement::IsLive(e) || e->UserData(0) != reinterpret_cast<intptr_t>(this)) return;
        e->SetUserData(0, 0);
        e->SetButtonHandler(nullptr);
        e->SetHeartbeatHandler(nullptr);
    };
    for (CImElement *button : buttons_) unhook(button);
    unhook(root_);
    if (g_sizer == this) g_sizer = nullptr;
}

long CPebbleSizer::Init(CElement *root, uint8_t show)
{
    if (!root) return kErrMemory;
    CResourceEnv *env = nullptr;
    if (long err = root->LastSetupResEnv(env)) return err;
    CElSystem *system = root->Descendency();
    if (!system) return kErrNothing;
    // Root and buttons are recorded as they are found, so after a failure halfway the destructor
    // still unhooks those already tied.
    root_ = root;
    for (long k = 0; k < kButtons; ++k) {
        auto *button = dynamic_cast<CImElement *>(system->FindByName(kButtonNames[k]));
        if (!button) return kErrNotFound;
        buttons_[k] = button;
        button->SetUserData(0, reinterpret_cast<intptr_t>(this));
        button->SetUserData(1, k);
        button->SetButtonHandler(ButtonPress);
        button->SetHeartbeatHandler(ButtonHeartbeat);
        fades_[k] = CFade();
    }
    root->SetUserData(0, reinterpret_cast<intptr_t>(this));
    root->SetHeartbeatHandler(RootHeartbeat);
    // Hidden while nothing is selected, it must still see the selection come.
    root->WantMessages(kWantHiddenHeartbeat, 1);
    if (show == 1) root->Show(1);
    return kNoErr;
}

long CPebbleSizer::Press(long index)
{
    {
        // The inner block ends the busy pointer before the last PointerHeart call.
        CPointerBusy busy;
        CAppl::PointerHeart(0);
        CElement *surface = PebbleSurfaceElement();
        switch (index) {
        // Big and small cancel out, 1.25 x 0.8 = 1, while medium sets the scale to 1 whatever it
        // was.
        case kBig: ScalePebbles(surface, 1.25f, 1); break;
        case kMedium: ScalePebbles(surface, 1.0f, 0); break;
        case kSmall: ScalePebbles(surface, 0.8f, 1); break;
        default: break;
        }
    }
    CAppl::PointerHeart(0);
    return kNoErr;
}

long CPebbleSizer::Hover(long index, C2iVector local)
{
    // Button gives null outside 0 to 2, which also keeps the index into fades_ in range.
    CImElement *button = Button(index);
    if (!button) return kNoErr;
    const float o = button->ImOpacity();
    const CiRect r = button->LocalLocation();
    if (r.Contains(local.x, local.y)) {
        // Opacity is set only while it still has to change, so a resting button is not set again
        // at every heartbeat.
        if (o < 1.0f) button->SetImOpacity(1.0f, 1);
    } else if (o > 0.0f) {
        button->SetImOpacity(fades_[index].Next(o, kSizerFadeRate), 1);
    }
    return kNoErr;
}

long CPebbleSizer::Follow()
{
    CElement *surface = PebbleSurfaceElement();
    if (!root_ || !CElement::IsLive(root_) || !surface) return kNoErr;
    const intptr_t count = surface->UserData(3);
    if (count > 0 && !root_->Visible()) root_->Show(1);
    else if (count == 0 && root_->Visible()) root_->Hide(1);
    return kNoErr;
}

long CPebbleSizer::ButtonPress(CElement *button, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CPebbleSizer *sizer = SizerOf(button);
    if (!sizer) return kNoErr;
    if (taken) *taken = button;
    return sizer->Press(long(button->UserData(1)));
}

long CPebbleSizer::ButtonHeartbeat(CElement *button, C2iVector local)
{
    CPebbleSizer *sizer = SizerOf(button);
    return sizer ? sizer->Hover(long(button->UserData(1)), local) : kNoErr;
}

long CPebbleSizer::RootHeartbeat(CElement *root, C2iVector)
{
    CPebbleSizer *sizer = SizerOf(root);
    return sizer ? sizer->Follow() : kNoErr;
}
