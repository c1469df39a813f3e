// Hides an element for a scope and shows it again at the end, when it was visible before.
#pragma once

#include "kelvo/ui/CElement.h"

class CElHider {
public:
    explicit CElHider(CElement *element, int update = 1) : element_(element), update_(update)
    {
        wasVisible_ = element_ && element_->Visible();
        if (wasVisible_) element_->Hide(update_);
    }
    ~CElHider()
    {
        if (wasVisible_ && CElement::IsLive(element_)) element_->Show(update_);
    }
    CElHider(const CElHider &) = delete;
    CElHider &operator=(const CElHider &) = delete;

private:
    CElement *element_;
    int update_;
    bool wasVisible_ = false;
};
