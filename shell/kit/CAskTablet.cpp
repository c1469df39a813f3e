/*
 * Runs the modal prompt on one registered container element. A run finds the container's parts,
 * fills in the texts, installs the handlers, shows the panel and enters a nested modal loop. The
 * click and key handlers write the shared answer and stop that loop, after which the run restores
 * the key focus, clears the texts and turns the answer into a result code. The container must be
 * registered before a run, and since container and answer exist once, one tablet can be up at a
 * time.
 */
#include "shell/kit/CAskTablet.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPointerGuards.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CElement.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/ButtonPress.h"

#include <cstring>
#include <new>

namespace {

// Stored as user data 0 of each button, so that one click handler can tell the five buttons apart.
enum ButtonRole : intptr_t { kRoleOk = 0, kRoleCancel = 1, kRoleAct = 2, kRoleDontAct = 3, kRoleCancelAct = 4 };

CElement *container = nullptr;

// The answer of the running tablet. Cleared at the start of every run, so a run ended from outside has none.
struct Answer {
    bool given = false;
    bool accept = false;
    bool escape = false;
} answer;

// The escape flag separates two refusals: Esc and the choice form's cancel button set it, while
// the message form's Cancel and the don't act button leave it clear.
void Answer_(bool accept, bool escape)
{
    answer.given = true;
    answer.accept = accept;
    answer.escape = escape;
}

long NoHeartbeat(CElement *, C2iVector) { return 0; }

void NormalPicture(CElement *button)
{
    if (auto *image = dynamic_cast<CImElement *>(button); image && image->ImageCount() > 0) image->SetImage(0, 0, 1, 1, 1);
}

enum class Form { kMessage, kChoice };

struct Texts {
    const char *message;
    const char *act, *dontAct, *cancel;
    bool withCancel;
};

long Run(Form form, const Texts &texts)
{
    CPointerSys pointer;
    if (!container) return kErrState;
    if (form == Form::kMessage && (!texts.message || !*texts.message)) return kErrEmpty;
    CModality modality;

    CAskButtons b;
    CElement *baseOk = nullptr, *baseCancel = nullptr;
    {
        CPointerBusy busy;
        if (!container->Descendency())
            if (long rc = container->ConstructDescendents(1, 1)) return rc;
        struct Find { const char *path; CElement **out; } finds[] = {
            {"ask tablet text", &b.text},          {"ask tablet cancel", &b.cancel},
            {"ask tablet ok", &b.ok},              {"ask tablet act", &b.act},
            {"ask tablet dont act", &b.dontAct},   {"ask tablet cancel act", &b.cancelAct},
            {"dialog base|ok button", &baseOk},    {"dialog base|cancel button", &baseCancel},
        };
        // All eight elements must exist, whichever form is asked for, because the code below uses
        // the buttons of both forms without testing them; the first one missing ends the run.
        for (const Find &f : finds)
            if (long rc = FindChildElement(container, f.path, *f.out)) return rc;
    }
    baseOk->Hide(0);
    baseCancel->Hide(0);
    // A visible container belongs to a run that is still waiting. Leaving here keeps that run's
    // texts, handlers and button pointers from being overwritten.
    if (container->Visible()) return kErrBusy;

    auto *text = dynamic_cast<CTxElement *>(b.text);
    if (!text) return kErrNotFound;
    CTxElement *actTexts[3] = {dynamic_cast<CTxElement *>(b.act), dynamic_cast<CTxElement *>(b.dontAct),
                               dynamic_cast<CTxElement *>(b.cancelAct)};
    if (form == Form::kMessage) {
        size_t length = std::strlen(texts.message);
        // The message form shows a copy of its text, one byte longer than the string for the
        // closing zero. The choice form below passes the caller's own strings instead.
        auto *block = new (std::nothrow) CMemBlock(CMemPool::Objects(), length + 1);
        if (!block || !block->IsValid()) {
            delete block;
            return kErrMemory;
        }
        std::memcpy(block->Data(), texts.message, length + 1);
        text->SetTxString(block, 1, 1, 1, 1);
    } else {
        const char *labels[3] = {texts.act, texts.dontAct, texts.cancel};
        text->SetTxLocalString(texts.message ? texts.message : "", 0, 1, 1, 1, 1);
        for (int i = 0; i < 3; ++i)
            if (actTexts[i]) actTexts[i]->SetTxLocalString(labels[i] ? labels[i] : "", 0, 1, 1, 1, 1);
    }

    struct Role { CElement *button; ButtonRole role; } roles[] = {
        {b.ok, kRoleOk}, {b.cancel, kRoleCancel}, {b.act, kRoleAct}, {b.dontAct, kRoleDontAct}, {b.cancelAct, kRoleCancelAct},
    };
    for (const Role &r : roles) {
        r.button->SetUserData(0, r.role);
        r.button->SetButtonHandler(AskButtonClick);
    }
    b.ok->SetHeartbeatHandler(NoHeartbeat);
    b.cancel->SetHeartbeatHandler(NoHeartbeat);
    container->SetKeyHandler(AskTabletKey);
    // The key handler reads the buttons through this pointer. It points to a local of this
    // function, so it must be set back to 0 before the function returns.
    container->SetUserData(1, reinterpret_cast<intptr_t>(&b));

    if (form == Form::kMessage) {
        b.ok->Show(0);
        if (texts.withCancel) b.cancel->Show(0);
        else b.cancel->Hide(0);
        for (CElement *e : {b.act, b.dontAct, b.cancelAct}) e->Hide(0);
    } else {
        b.ok->Hide(0);
        b.cancel->Hide(0);
        for (CElement *e : {b.act, b.dontAct, b.cancelAct}) e->Show(0);
    }

    // Keys come here even while an editor holds them; the holder gets them back afterwards.
    CElement *keyHolder = CElement::KeyFocus();
    // Cleared after the last early return and just before the loop, so that only a click or key of
    // this run can fill it.
    answer = Answer();
    CAppl::Say("ask", form == Form::kMessage ? texts.message : texts.message ? texts.message : "");
    long rc = container->Show(1);
    if (rc == kNoErr) {
        // The keys are taken only once the container is shown; when showing fails, the loop is
        // skipped and that code is returned after the same cleanup.
        container->TakeKeys();
        rc = CAppl::RunModal(1, 1);
    }
    container->Hide(1);
    // The former key holder may have been destroyed during the nested loop, in which case no
    // element gets the keys.
    CElement::SetKeyFocus(CElement::IsLive(keyHolder) ? keyHolder : nullptr);
    container->SetUserData(1, 0);
    // The choice form's strings belong to the caller and may end with this call, so the elements
    // must let go of them here.
    text->SetTxString(nullptr, 1, 1, 1, 1);
    if (form == Form::kChoice)
        for (CTxElement *t : actTexts)
            if (t) t->SetTxString(nullptr, 1, 1, 1, 0);
    NormalPicture(b.ok);
    NormalPicture(b.cancel);
    if (rc != kNoErr) return rc;

    if (!answer.given) return kErrCancelled;
    if (answer.accept) return kNoErr;
    // The same flags mean different things in the two forms. Esc leaves accept false and escape
    // true, which gives kErrNo for a message but kErrCancelled for a choice.
    if (form == Form::kMessage) return answer.escape ? kErrNo : kErrCancelled;
    return answer.escape ? kErrCancelled : kErrNo;
}

} // namespace

long RegisterAskTablet(CElement *element)
{
    // A second container is refused until ClearAskTablet has forgotten the first.
    if (container) return kErrState;
    CElement *found = nullptr;
    if (long rc = FindChildElement(element, "ask tablet container", found)) return rc;
    container = found;
    return kNoErr;
}

long ClearAskTablet()
{
    container = nullptr;
    return kNoErr;
}

CElement *AskTabletContainer() { return container; }

long AskTablet(const char *text, unsigned char withCancel)
{
    return Run(Form::kMessage, Texts{text, nullptr, nullptr, nullptr, withCancel != 0});
}

long TellOnAskTablet(const char *text)
{
    if (!text || !*text) return kErrEmpty;
    if (container) return AskTablet(text, 0);
    CAppl::Notify(text);
    return kNoErr;
}

long AskTabletChoice(const char *text, const char *act, const char *dontAct, const char *cancel)
{
    return Run(Form::kChoice, Texts{text, act, dontAct, cancel, false});
}

long FindChildElement(CElement *element, const char *path, CElement *&out)
{
    out = nullptr;
    if (!element || !path) return kErrNotFound;
    out = element->FindByPathName(path);
    return out ? kNoErr : kErrNotFound;
}

long AskButtonClick(CElement *button, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (taken) *taken = button;
    // The answer counts only once the press is released inside the button.
    if (!TrackButtonPress(button)) return 0;
    switch (button->UserData(0)) {
    case kRoleOk:
    case kRoleAct: Answer_(true, false); break;
    case kRoleCancel:
    case kRoleDontAct: Answer_(false, false); break;
    case kRoleCancelAct: Answer_(false, true); break;
    default: return 0;
    }
    // A press released inside leaves the pressed picture showing, so it is put back here before
    // the loop ends.
    NormalPicture(button);
    CAppl::StopNested();
    return 0;
}

long AskTabletKey(CElement *element, CElement **taken, CKeyEvent &key, const CPlatformEvent &)
{
    // Enter and Esc act on their key-down only; their character events would end an outer run too.
    if (key.message != kMsgKeyDown || (key.vk != kVkReturn && key.vk != kVkEscape)) return 0;
    auto *b = reinterpret_cast<CAskButtons *>(element->UserData(1));
    if (!b) return 0;
    if (taken) *taken = element;
    if (key.vk == kVkReturn) {
        Answer_(true, false);
        // Whichever accepting button the current form shows is flashed. The answer does not depend
        // on it: Esc on a message without Cancel finds no visible button, flashes nothing and
        // still ends the run.
        FlashButton(b->ok->Visible() ? b->ok : b->act->Visible() ? b->act : nullptr);
    } else {
        Answer_(false, true);
        FlashButton(b->cancel->Visible() ? b->cancel : b->cancelAct->Visible() ? b->cancelAct : nullptr);
    }
    CAppl::StopNested();
    return 0;
}
