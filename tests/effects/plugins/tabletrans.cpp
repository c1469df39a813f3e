// "Table": a transition whose every step hands the host the update table the test chose, and which keeps
// the times it was set to. The test reaches both through the functions below (dlsym on this library).
#include "vorn/plugin/PlugInExport.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

std::vector<STransUpdate> g_table;
std::vector<float> g_times;
float g_base = 1.0f;

class CTableTransition : public CBaseTransition {
public:
    CTableTransition(CImage *o, CImage *f, CImage *t) : CBaseTransition(o, f, t, g_base) {
        updates = new (std::nothrow) CTransUpdateTable(nullptr, 4, 4, 1.0f);
        valid = updates ? 1 : 0;
    }
    ~CTableTransition() override { delete updates; }
    void SetTime(float t) override {
        g_times.push_back(t);
        updates->Clear();
        for (const STransUpdate &u : g_table) updates->Append(u);
    }
};

}  // namespace

VORN_DEFINE_PLUGIN_CHECK()
VORN_PLUGIN_EXPORT const char *TransList_() { return "Table"; }
VORN_PLUGIN_EXPORT CBaseTransition *Constructor_(char *name, CImage *o, CImage *f, CImage *t) {
    if (!name || std::strcmp(name, "Table") != 0) return nullptr;
    return new (std::nothrow) CTableTransition(o, f, t);
}

// The table every later step lists, and the base duration of the transitions made from now on.
VORN_PLUGIN_EXPORT void VornTableChoose(const STransUpdate *table, int count, float baseSeconds) {
    g_table.assign(table, table + (count > 0 ? count : 0));
    g_base = baseSeconds;
}
// The times set since the last call, at most max of them into out; the count kept.
VORN_PLUGIN_EXPORT int VornTableTimes(float *out, int max) {
    int n = int(g_times.size());
    for (int i = 0; i < n && i < max; ++i) out[i] = g_times[size_t(i)];
    g_times.clear();
    return n;
}
