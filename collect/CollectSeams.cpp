/*
 * Passes three requests on to functions the program installs in one shared record; where one is
 * not installed, its name goes to CAppl::SaySeamOnce and the caller carries on.
 */
#include "collect/CollectSeams.h"

#include "kelvo/app/CAppl.h"

namespace {

CCollectServices g_services;
long g_panelRefreshes = 0;

} // namespace

void SetCollectServices(const CCollectServices &services) { g_services = services; }
const CCollectServices &CollectServices() { return g_services; }

namespace CollectSeams {

void PostPanelRefresh()
{
    // Counted before the test, so the count grows whether or not a function is installed.
    ++g_panelRefreshes;
    if (g_services.postPanelRefresh) {
        g_services.postPanelRefresh();
        return;
    }
    CAppl::SaySeamOnce("PostPanelRefresh");
}

long PanelRefreshCount() { return g_panelRefreshes; }

long InsertShowFile(CNanoFilmstrip &strip, const CFileSp &spec, long index)
{
    if (g_services.insertShowFile) return g_services.insertShowFile(strip, spec, index);
    CAppl::SaySeamOnce("CNanoFilmstrip::InsertShowFile");
    // With no function installed the result is 0 and strip is not touched.
    return 0;
}

void RecordTempFile(const CFileSp &spec)
{
    if (g_services.recordTempFile) {
        g_services.recordTempFile(spec);
        return;
    }
    CAppl::SaySeamOnce("RecordTempFile");
}

} // namespace CollectSeams
