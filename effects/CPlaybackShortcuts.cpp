/*
 * Ties the shortcuts panel's elements to one object that shows and hides them. Init finds the
 * elements and stores the object's address in user data slot 0 of the root and the back button;
 * the static handlers get the object back from there through Of. The destructor clears those
 * slots, so a handler called afterwards finds no panel. Until Init has stored a root, Show and
 * Hide answer kErrState.
 */
#include "effects/CPlaybackShortcuts.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "shell/kit/ButtonPress.h"

CPlaybackShortcuts::CPlaybackShortcuts() { valid = 1; }

CPlaybackShortcuts::~CPlaybackShortcuts()
{
    const auto self = reinterpret_cast<intptr_t>(this);
    // The elements may be gone before this object, hence the live test. A slot that now holds
    // another address is left alone.
    for (CElement *e : {root, static_cast<CElement *>(back)})
        if (e && CElement::IsLive(e) && e->UserData(0) == self) e->SetUserData(0, 0);
    valid = 0;
}

CPlaybackShortcuts *CPlaybackShortcuts::Of(CElement *element)
{
    auto *panel = element ? reinterpret_cast<CPlaybackShortcuts *>(element->UserData(0)) : nullptr;
    // Both an empty slot and an object that is no longer valid come back as null, so handlers need
    // a single test.
    return panel && panel->IsValid() ? panel : nullptr;
}

long CPlaybackShortcuts::Init(CElement *rootElement)
{
    if (!rootElement) return kErrMemory;
    CResourceEnv *env = nullptr;
    if (long err = rootElement->LastSetupResEnv(env)) return err;
    // Kept before the lookups below, so that the destructor can clear the root's slot even when
    // Init fails halfway.
    root = rootElement;
    if (!root->Descendency()) return kErrNothing;
    CElement *ok = root->FindByPathName("dialog base|ok button");
    CElement *cancel = root->FindByPathName("dialog base|cancel button");
    if (!ok || !cancel) return kErrNotFound;
    ok->Hide(0);
    cancel->Hide(0);
    const auto self = reinterpret_cast<intptr_t>(this);
    root->SetKeyHandler(OnShortcutsKey);
    root->SetUserData(0, self);
    CElSystem *below = root->Descendency();
    CElement *squirly = below->FindByName("squirly");
    CElement *hitAnyKey = below->FindByName("hitAnyKey");
    if (!squirly || !hitAnyKey) return kErrNotFound;
    squirly->Hide(0);
    hitAnyKey->Hide(0);
    // An element named "back" of another class counts as missing, since the handlers need its
    // images.
    back = dynamic_cast<CImElement *>(below->FindByName("back"));
    if (!back) return kErrNotFound;
    back->SetUserData(0, self);
    back->SetButtonHandler(OnShortcutsBack);
    return kNoErr;
}

long CPlaybackShortcuts::Show() { return root ? root->Show(1) : kErrState; }
long CPlaybackShortcuts::Hide() { return root ? root->Hide(1) : kErrState; }
bool CPlaybackShortcuts::IsShown() const { return root && CElement::IsLive(root) && root->Visible(); }

long CPlaybackShortcuts::Close()
{
    // Each pointer is tested by itself, so Close may be called before Init.
    if (back) FlashButton(back);
    if (root) root->Hide(1);
    return kNoErr;
}

long CPlaybackShortcuts::OnShortcutsBack(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CPlaybackShortcuts *panel = Of(element);
    if (!panel) return kNoErr;
    if (taken) *taken = element;
    if (TrackButtonPress(panel->back)) {
        panel->back->SetImage(0, 0, 1, 1, 1);
        panel->root->Hide(1);
    }
    return kNoErr;
}

long CPlaybackShortcuts::OnShortcutsKey(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    CPlaybackShortcuts *panel = Of(element);
    if (!panel || !panel->IsShown()) return kNoErr;
    if (taken) *taken = element;
    // Only a key-down of these two closes the panel; other key messages are claimed without
    // effect.
    if (key.message == kMsgKeyDown && (key.vk == kVkReturn || key.vk == kVkEscape)) {
        if (panel->back) FlashButton(panel->back);
        panel->root->Hide(1);
    }
    return kNoErr;
}
