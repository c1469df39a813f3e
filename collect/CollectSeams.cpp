#include "collect/CollectSeams.h"

#include "kelvo/app/CAppl.h"

#include <set>

namespace {

CCollectServices g_services;
std::set<std::string> g_said;
long g_panelRefreshes = 0;

} // namespace

void SetCollectServices(const CCollectServices &services) { g_services = services; }
const CCollectServices &CollectServices() { return g_services; }

namespace CollectSeams {

void Say(const char *name)
{
    if (g_said.insert(name).second) CAppl::Say("seam", name);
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

long InsertShowFile(CNanoFilmstrip &strip, const CFileSp &spec, long index)
{
    if (g_services.insertShowFile) return g_services.insertShowFile(strip, spec, index);
    Say("CNanoFilmstrip::InsertShowFile");
    return 0;
}

int32_t PebbleKind(const CPebbleInfo *info)
{
    if (g_services.pebbleKind) return g_services.pebbleKind(info);
    Say("PebbleKind");
    return 0;
}

CImLink *PebbleLink(const CPebbleInfo *info)
{
    if (g_services.pebbleLink) return g_services.pebbleLink(info);
    Say("PebbleLink");
    return nullptr;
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
