// Writing one page file's text, colour and background picture into the page file a slide shows.
#include "effects/CTextFxDlg.h"

#include "engine/common/CTxElem.h"
#include "engine/studio/CLayoutPage.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/core/ResultCodes.h"
#include "pixwell/CImLink.h"
#include "shell/kit/AppString.h"

#include <memory>
#include <new>
#include <vector>

namespace {
constexpr long kStrMergedPageNotWritten = 151;
constexpr long kReadPermission = 1, kWritePermission = 3;
}

long MergePageFile(const CFileSp &source, CSeqElement *slide)
{
    CImLink *link = slide ? slide->ImageLink() : nullptr;
    if (!link) return kErrState;
    auto from = std::unique_ptr<CLayoutPage>(new (std::nothrow) CLayoutPage(0u, 640, 480));
    auto into = std::unique_ptr<CLayoutPage>(new (std::nothrow) CLayoutPage(0u, 640, 480));
    if (!from || !from->IsValid() || !into || !into->IsValid()) return kErrMemory;
    if (long code = from->LoadFromFile(source, kReadPermission, "", 0.5f, 1, 1)) return code;
    if (long code = into->LoadFromFile(link->FileSpec(), kWritePermission, "", 0.5f, 1, 1)) return code;
    if (from->ElementCount() > 0) {
        into->DeleteAllElements();
        std::vector<CElem *> moved;
        for (long i = 0; i < from->ElementCount(); ++i) moved.push_back(from->GetElement(i));
        for (CElem *e : moved) {
            if (long code = into->AppendElement(e)) return code;
            from->RemoveElement(e);
        }
    }
    into->SetBackgroundColor(from->BackgroundColor());
    if (from->backgroundId > 0)
        if (long code = into->CopyBackgroundFrom(*from)) return code;
    if (long code = into->Save()) {
        // The caller learns of it too: an undo must not take a page that was not written back as restored.
        const std::string text = AppStringCopy(kStrMergedPageNotWritten);
        CAppl::Notify(text.c_str());
        return code;
    }
    return kNoErr;
}
