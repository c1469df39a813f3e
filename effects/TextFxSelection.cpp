// The text effects dialog's selection of text elements and the removal of their records.
#include "effects/CTextFxDlg.h"

#include "engine/common/CTxElem.h"
#include "engine/studio/CLayoutPage.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CTeCanvas.h"

#include <vector>

long CTextFxDlg::SelectElement(CElement *element, uint8_t select)
{
    if (!element || !CElement::IsLive(element)) return kNoErr;
    // The element's state-change callback hears of it through the framework.
    element->SetState0(select ? 2 : 0, 1);
    return kNoErr;
}

long CTextFxDlg::DeleteTextElement(CTxElem *record)
{
    if (!record) return kNoErr;
    if (CElement *e = record->element) {
        if (TextFx().edited == e) TextFx().edited = nullptr;
        if (CElement *parent = e->Parent()) parent->DestroyDescendent(e, 1, 0);
        else delete e;
        record->element = nullptr;
    }
    if (page) page->DeleteElement(record);
    return kNoErr;
}

long CTextFxDlg::DeleteHiddenElements()
{
    if (!pageLayer) return kNoErr;
    for (CElement *e : std::vector<CElement *>(pageLayer->Children())) {
        if (e->Visible()) continue;
        if (TextFx().edited == e) {
            TextFx().edited = nullptr;
            if (editor) {
                editor->TeSet("");
                editor->TeRefresh();
            }
        }
        CTxElem *record = RecordOf(e);
        pageLayer->DestroyDescendent(e, 1, 0);
        if (record) {
            record->element = nullptr;
            if (page) page->DeleteElement(record);
        }
    }
    return kNoErr;
}
