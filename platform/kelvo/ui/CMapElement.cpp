/*
 * Switches between pages through the children's show and hide hooks. ShowChild marks the child as
 * a page, holds the callback parameters and calls Show; ChildWillShow hides the other visible
 * pages, and ChildVisibilityChanged runs the enter or leave callback.
 */
#include "kelvo/ui/CMapElement.h"

#include "kelvo/ui/UiError.h"

CElement *CMapElement::ShownChild() const
{
    for (CElement *c : Children())
        if (IsPage(c) && c->Visible()) return c;
    return nullptr;
}

long CMapElement::ShowChild(const std::string &name, CCFEntryParms *enterParms, CCFEntryParms *leaveParms, int update)
{
    for (CElement *c : Children())
        if (c->Name() == name) return ShowChild(c, enterParms, leaveParms, update);
    return UiFail(kErrNotFound);
}

long CMapElement::ShowChild(CElement *child, CCFEntryParms *enterParms, CCFEntryParms *leaveParms, int update)
{
    if (!child || child->Parent() != this) return UiFail(kErrNotFound);
    SetPage(child);
    enterParms_ = enterParms;
    leaveParms_ = leaveParms;
    long err = child->Show(update);
    // The pointers are the caller's and serve this call only; pages shown or hidden later by other
    // means get empty parameters.
    enterParms_ = leaveParms_ = nullptr;
    return err;
}

void CMapElement::SetEnterCallback(CElement *child, CElEntryProc proc)
{
    if (!child) return;
    SetPage(child);
    child->SetEnterCallback(proc);
}

void CMapElement::SetLeaveCallback(CElement *child, CElEntryProc proc)
{
    if (!child) return;
    SetPage(child);
    child->SetLeaveCallback(proc);
}

void CMapElement::SetPage(CElement *child, bool on)
{
    // Children of another parent are left unchanged.
    if (child && child->Parent() == this) child->mapPage_ = on ? 1 : 0;
}

void CMapElement::ChildWillShow(CElement *child, int update)
{
    if (!IsPage(child)) return;
    // Loops over a copy, because hiding a page can run a leave callback that changes the child
    // list.
    for (CElement *c : std::vector<CElement *>(Children()))
        if (c != child && IsPage(c) && c->Visible()) c->Hide(update);
}

void CMapElement::ChildVisibilityChanged(CElement *child, bool on)
{
    if (!IsPage(child)) return;
    // Gives the callback a non-null argument when no parameters were passed; it lives only until
    // the callback returns.
    CCFEntryParms empty;
    CElEntryProc proc = on ? child->EnterCallback() : child->LeaveCallback();
    CCFEntryParms *parms = on ? enterParms_ : leaveParms_;
    if (proc) proc(parms ? parms : &empty);
}
