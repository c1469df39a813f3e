#include "kelvo/backend/CBackend.h"

#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/core/CLateLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
std::unique_ptr<CBackend> g_backend;
}

CBackend *CBackend::Start() {
    const char *which = std::getenv("VORN_BACKEND");
    return Start(which && std::strcmp(which, "offscreen") == 0 ? Type::Offscreen : Type::Sdl);
}

CBackend *CBackend::Start(Type type) {
    Stop();
    if (type == Type::Sdl) {
        using StartSdl = CBackend *(*)(std::string *why);
        std::string why;
        auto start = reinterpret_cast<StartSdl>(CLateLibrary::Entry(
            "libkelvo_sdl.so", "VornStartSdlBackend", reinterpret_cast<const void *>(&CBackend::Get), &why));
        if (CBackend *sdl = start ? start(&why) : nullptr) {
            g_backend.reset(sdl);
            return g_backend.get();
        }
        std::fprintf(stderr, "vorn: backend: no display (%s); running offscreen\n", why.c_str());
    }
    g_backend = std::make_unique<COffscreenBackend>();
    return g_backend.get();
}

void CBackend::Stop() { g_backend.reset(); }

CBackend *CBackend::Get() { return g_backend.get(); }
