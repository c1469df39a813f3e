/*
 * Runs a modal panel over a shown canvas and turns presses and keys into a page choice. Run builds
 * the elements, stores the panel's address in their user data and blocks in a nested modal run;
 * the static handlers get back to the panel through that address and call Act. Act changes only
 * the working copy choice_ until OK or Cancel sets answered_ and accepted_ and stops the nested
 * run. Run then takes the elements down and copies the working copy to the caller if it was
 * accepted.
 */
#include "pixwell/CPageSetupPanel.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFileSp.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResBuilder.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CScreen.h"

#include <memory>

namespace {

constexpr long kPanelPriority = 0x71000000;   // above the ask tablet
constexpr const char *kButtonNames[] = {"a4", "letter", "a5", "portrait", "landscape", "ok", "cancel"};

// Opened once: elements refer to their environment, and one destroyed during a dispatch is freed later.
CResourceEnv *Resources()
{
    static std::unique_ptr<CResourceEnv> env;
    // An environment that did not open is replaced on the next call, so an unreadable file is
    // tried again rather than failing for the whole run.
    if (!env || !env->IsValid())
        env = std::make_unique<CResourceEnv>(CFileSp::ApplicationFolder() + "/ornaos/data/pagesetup.dat");
    return env->IsValid() ? env.get() : nullptr;
}

CCanvas *FrontCanvas()
{
    // Walked from the end of the list: of several shown canvases with a root element, the last one
    // holds the panel.
    const auto &canvases = CScreen::Get().Canvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if ((*it)->Visible() && (*it)->RootElement()) return *it;
    return nullptr;
}

CPageSetupPanel *PanelOf(CElement *e) { return e ? reinterpret_cast<CPageSetupPanel *>(e->UserData(0)) : nullptr; }

void ShowIndex(CImElement *button, int32_t index)
{
    // A button with one image stays as it is, since index 1 is not below an ImageCount() of 1.
    if (button && index < button->ImageCount() && button->ImageIndex() != index) button->SetImage(index, 0, 1, 1, 1);
}

} // namespace

long CPageSetupPanel::Run(CPageChoice &choice)
{
    if (!CAppl::IsMainThread()) return kErrState;
    CCanvas *canvas = FrontCanvas();
    if (!canvas) return kErrState;
    CResourceEnv *env = Resources();
    if (!env) return kErrResource;
    CElement *root = nullptr;
    if (long rc = CResBuilder::CreateNamed(env, "page setup", root)) return rc;
    CElement *holder = canvas->RootElement();
    holder->AddDescendent(root, kPanelPriority);
    // From here on the elements hang under the canvas's root, so each way out of Run has to call
    // this.
    auto drop = [&] { holder->DestroyDescendent(root, 1); };

    for (intptr_t role = 0; role < kRoles; ++role) {
        CElSystem *below = root->Descendency();
        // An element with the right name but of another class gives null too and counts as
        // missing.
        buttons_[role] = below ? dynamic_cast<CImElement *>(below->FindByName(kButtonNames[role])) : nullptr;
        if (!buttons_[role]) {
            drop();
            return kErrNotFound;
        }
        // Slot 0 holds the panel and slot 1 the role; OnPress reads both back. The root below gets
        // slot 0 alone, which is what OnKey needs.
        buttons_[role]->SetUserData(0, reinterpret_cast<intptr_t>(this));
        buttons_[role]->SetUserData(1, role);
        buttons_[role]->SetButtonHandler(OnPress);
    }
    root->SetUserData(0, reinterpret_cast<intptr_t>(this));
    root->SetButtonHandler(OnBackdropPress);
    root->SetKeyHandler(OnKey);

    choice_ = choice;
    // Cleared on each run, because the handlers ignore input once answered_ is set.
    answered_ = accepted_ = false;
    ShowChoice();
    CModality modality;
    CElement *keyHolder = CElement::KeyFocus();
    root->Show(1);
    root->TakeKeys();
    CAppl::RunModal(1, 1);
    // The element that had the keys may have been destroyed during the nested run, so it is
    // checked before it gets them back.
    CElement::SetKeyFocus(CElement::IsLive(keyHolder) ? keyHolder : nullptr);
    root->Hide(1);
    drop();
    if (!answered_ || !accepted_) return kErrCancelled;
    choice = choice_;
    return kNoErr;
}

void CPageSetupPanel::ShowChoice()
{
    // Image 1 marks the chosen button and 0 the others. With Letter chosen (value 1), role kLetter
    // gives 1 - 0 = 1 and matches; kA4 and kA5 do not.
    for (intptr_t role = kA4; role <= kA5; ++role)
        ShowIndex(buttons_[role], intptr_t(choice_.paper) == role - kA4 ? 1 : 0);
    ShowIndex(buttons_[kPortrait], choice_.landscape ? 0 : 1);
    ShowIndex(buttons_[kLandscape], choice_.landscape ? 1 : 0);
}

void CPageSetupPanel::Act(Role role)
{
    switch (role) {
    // Needs the paper roles in the order of EPrintPaper: kA5 is 2, and EPrintPaper(2) is the A5
    // sheet.
    case kA4: case kLetter: case kA5: choice_.paper = EPrintPaper(role - kA4); break;
    case kPortrait: case kLandscape: choice_.landscape = role == kLandscape; break;
    case kOk: case kCancel:
        // The pressed face shows for a moment, so the choice is seen to be taken.
        ShowIndex(buttons_[role], 1);
        CTimer::DelayMilliSeconds(50);
        ShowIndex(buttons_[role], 0);
        answered_ = true;
        accepted_ = role == kOk;
        CAppl::StopNested();
        return;
    default: return;
    }
    ShowChoice();
}

long CPageSetupPanel::OnPress(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &event)
{
    if (taken) *taken = element;
    CPageSetupPanel *panel = PanelOf(element);
    intptr_t role = element->UserData(1);
    if (!panel || panel->answered_ || event.message != kMsgLButtonDown || role < 0 || role >= kRoles) return kNoErr;
    panel->Act(Role(role));
    return kNoErr;
}

long CPageSetupPanel::OnBackdropPress(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (taken) *taken = element;
    return kNoErr;
}

long CPageSetupPanel::OnKey(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    if (taken) *taken = element;
    // Set before any test, so keys other than Enter and Esc are marked as taken as well.
    key.taken = 1;
    CPageSetupPanel *panel = PanelOf(element);
    if (!panel || panel->answered_ || key.message != kMsgKeyDown) return kNoErr;
    if (key.vk == kVkReturn) panel->Act(kOk);
    else if (key.vk == kVkEscape) panel->Act(kCancel);
    return kNoErr;
}
