#include "collect/CollectSeams.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/ui/CElement.h"
#include "shell/CUndoData.h"

#include <set>
#include <strings.h>

namespace {

CCollectServices g_services;
std::set<std::string> g_said;
long g_panelRefreshes = 0;

// Stands for the application's record until the shell hands its own over.
CUndoData &LocalUndoRecord()
{
    static CUndoData record;
    return record;
}

} // namespace

void SetCollectServices(const CCollectServices &services) { g_services = services; }
const CCollectServices &CollectServices() { return g_services; }

namespace CollectSeams {

void Say(const char *name)
{
    if (g_said.insert(name).second) CAppl::Say("seam", name);
}

CUndoData *UndoRecord()
{
    if (g_services.undoRecord) return g_services.undoRecord();
    Say("UndoRecord");
    return &LocalUndoRecord();
}

std::string AppString(long n)
{
    if (g_services.appString) {
        const char *text = g_services.appString(n);
        return text ? text : "";
    }
    Say("AppString");
    return "";
}

long DialogMode()
{
    if (g_services.dialogMode) return g_services.dialogMode();
    Say("DialogMode");
    return 0;
}

void PostPanelRefresh()
{
    ++g_panelRefreshes;
    if (g_services.postPanelRefresh) {
        g_services.postPanelRefresh();
        return;
    }
    Say("PostPanelRefresh");
}

long PanelRefreshCount() { return g_panelRefreshes; }

void ShowWithTransition(CElement *element, const char *name, float seconds)
{
    if (g_services.showWithTransition) {
        g_services.showWithTransition(element, name, seconds);
        return;
    }
    Say("ShowWithTransition");
    element->Show(1);
}

void HideWithTransition(CElement *element, const char *name, float seconds)
{
    if (g_services.hideWithTransition) {
        g_services.hideWithTransition(element, name, seconds);
        return;
    }
    Say("HideWithTransition");
    element->Hide(1);
}

long InsertShowFile(CNanoFilmstrip &strip, const CFileSp &spec, long index)
{
    if (g_services.insertShowFile) return g_services.insertShowFile(strip, spec, index);
    Say("CNanoFilmstrip::InsertShowFile");
    return 0;
}

long AskTablet(const char *text, uint8_t withCancel)
{
    if (g_services.askTablet) return g_services.askTablet(text, withCancel);
    // Without a tablet the text is still told.
    Say("AskTablet");
    CAppl::Say("ask", text ? text : "");
    return 15;
}

long CompareNoCase(const char *a, const char *b)
{
    if (g_services.compareNoCase) return g_services.compareNoCase(a, b);
    Say("CompareNoCase");
    int c = strcasecmp(a ? a : "", b ? b : "");
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

long MakeBlankPage(uint32_t colour, CImLink *&link)
{
    link = nullptr;
    if (g_services.makeBlankPage) return g_services.makeBlankPage(colour, link);
    Say("MakeBlankPage");
    return 6;
}

void RecordTempFile(const CFileSp &spec)
{
    if (g_services.recordTempFile) {
        g_services.recordTempFile(spec);
        return;
    }
    Say("RecordTempFile");
}

} // namespace CollectSeams
