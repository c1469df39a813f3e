// libFuzzer target: the desktop's stored pebbles, as the "map room" block gives them to CPebbleNet::Expand
// at start-up. The input is the stack's image, bottom first; the reader pops from its end.
#include "desktop_surface.h"

#include "engine/studio/CImLinkMgr.h"
#include "engine/common/CStack.h"
#include "kelvo/app/CAppl.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    desktopfuzz::Surface &s = desktopfuzz::Shared();
    if (!s.desktop) return 0;
    // Restored links join the link table; a fresh table per input keeps memory flat.
    if (InitImageLinks() != 0) return 0;
    {
        CStack stack;
        if (stack.Push(data, size) == 0) s.desktop->Expand(stack);
        s.desktop->DeleteAll();
    }
    TermImageLinks();
    // What the reads told the user would pile up run after run.
    CAppl::ClearSaid();
    return 0;
}
