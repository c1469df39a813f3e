// A container that shows at most one of its pages; showing a page runs its enter callback, hiding it its leave.
//
// Pages are the children built from the map's own resource description and the children the map is told
// about (ShowChild, SetEnterCallback, SetLeaveCallback, SetPage). Other children, such as pop-up menus
// opened over the page, come and go without touching the page that is shown.
#pragma once

#include "kelvo/ui/CCoElement.h"

class CMapElement : public CCoElement {
public:
    enum : uint32_t { kIdentity = 0x6d70656c };  // 'mpel'

    explicit CMapElement(const std::string &name = std::string(), const CiRect &rect = CiRect()) : CCoElement(name, rect) {}
    uint32_t Identity() const override { return kIdentity; }

    // The page shown now, or null.
    CElement *ShownChild() const;
    // Shows the named page (hiding the one shown, whose leave callback gets leaveParms); 14 when missing.
    long ShowChild(const std::string &name, CCFEntryParms *enterParms = nullptr, CCFEntryParms *leaveParms = nullptr,
                   int update = 1);
    long ShowChild(CElement *child, CCFEntryParms *enterParms = nullptr, CCFEntryParms *leaveParms = nullptr,
                   int update = 1);
    void SetEnterCallback(CElement *child, CElEntryProc proc);
    void SetLeaveCallback(CElement *child, CElEntryProc proc);
    // Makes a child one of the pages, or takes it out of them.
    void SetPage(CElement *child, bool on = true);
    static bool IsPage(const CElement *child) { return child && child->mapPage_ != 0; }

protected:
    void ChildWillShow(CElement *child, int update) override;
    void ChildVisibilityChanged(CElement *child, bool on) override;

private:
    CCFEntryParms *enterParms_ = nullptr;
    CCFEntryParms *leaveParms_ = nullptr;
};
