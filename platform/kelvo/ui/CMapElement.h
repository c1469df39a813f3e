// A container that shows at most one child; showing a child runs its enter callback, hiding it its leave.
#pragma once

#include "kelvo/ui/CCoElement.h"

class CMapElement : public CCoElement {
public:
    enum : uint32_t { kIdentity = 0x6d70656c };  // 'mpel'

    explicit CMapElement(const std::string &name = std::string(), const CiRect &rect = CiRect()) : CCoElement(name, rect) {}
    uint32_t Identity() const override { return kIdentity; }

    // The child shown now, or null.
    CElement *ShownChild() const;
    // Shows the named child (hiding the one shown, whose leave callback gets leaveParms); 14 when missing.
    long ShowChild(const std::string &name, CCFEntryParms *enterParms = nullptr, CCFEntryParms *leaveParms = nullptr,
                   int update = 1);
    long ShowChild(CElement *child, CCFEntryParms *enterParms = nullptr, CCFEntryParms *leaveParms = nullptr,
                   int update = 1);
    void SetEnterCallback(CElement *child, CElEntryProc proc) { if (child) child->SetEnterCallback(proc); }
    void SetLeaveCallback(CElement *child, CElEntryProc proc) { if (child) child->SetLeaveCallback(proc); }

protected:
    void ChildWillShow(CElement *child, int update) override;
    void ChildVisibilityChanged(CElement *child, bool on) override;

private:
    CCFEntryParms *enterParms_ = nullptr;
    CCFEntryParms *leaveParms_ = nullptr;
};
