// An animation list with no end among its first 1024 records.
#include "vorn/plugin/PlugInExport.h"

#include <cstring>

VORN_DEFINE_PLUGIN_CHECK()
VORN_PLUGIN_EXPORT const SAnimRec *AnimList_() {
    static SAnimRec records[1100] = {};
    for (SAnimRec &r : records) std::strcpy(r.name, "Again");
    return records;
}
VORN_PLUGIN_EXPORT CAnimator *Constructor_(char *, CElem *, CAnimString *, uint8_t, uint8_t, C2Vector, uint8_t) {
    return nullptr;
}
