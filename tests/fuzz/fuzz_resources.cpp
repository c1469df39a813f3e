// libFuzzer target: the resource-file loader on untrusted bytes: the whole file is checked when it opens,
// then its string sets, elements, canvases, styles and images are looked up as the programs look them up.
#include "FuzzFiles.h"

#include "kelvo/gfx/CImage.h"
#include "kelvo/ui/CResourceEnv.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = fuzzfiles::Write("r.dat", data, size);
    CResourceEnv env(path);
    if (!env.IsValid()) return 0;
    for (const char *name : {"Ask Strings", "Player Strings", "ornashow", "splash screen", "a"}) {
        if (const auto *set = env.StringSet(name)) (void)set->size();
        (void)env.ElementDesc(name);
        (void)env.CanvasDesc(name);
        (void)env.StyleDesc(name);
    }
    for (int32_t n = 0; n < 4; ++n) {
        CImage picture;
        if (env.HasImage(n)) env.LoadImage(n, picture);
    }
    return 0;
}
