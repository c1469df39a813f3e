/*
 * Asks a plug-in library, through a function it exports, whether it agrees with the host's layout,
 * and tells the user when that function is missing or answers anything but 0.
 */
#include "engine/common/PlugInHandshake.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/code/CFragment.h"
#include "vorn/plugin/PlugInLayout.h"

const SPlugInHost *PlugInHostFor(const SAnimTextAccess *text) {
    static SPlugInHost transitions{VornPlugInLayout(), nullptr};
    static SPlugInHost animations{VornPlugInLayout(), nullptr};
    if (!text) return &transitions;
    // Both hosts are static, so the returned address outlives the call; a later call with another
    // table rewrites this same host.
    animations.text = text;
    return &animations;
}

bool PlugInAgrees(CFragment &library, const SPlugInHost &host, const std::string &refusal) {
    VornPlugInCheckProc check = nullptr;
    if (library.GetProcedure(kVornPlugInCheckName, check) == kNoErr && check && check(&host) == 0) return true;
    CAppl::Notify(refusal.c_str());
    return false;
}

bool PlugInAgrees(CFragment &library, const char *title, const SAnimTextAccess *text) {
    return PlugInAgrees(library, *PlugInHostFor(text),
                        std::string("The plug-in \"") + (title ? title : "") +
                            "\" was built for another version of the program and is not used.");
}
