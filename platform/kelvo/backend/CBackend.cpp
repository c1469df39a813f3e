#include "kelvo/backend/CBackend.h"

#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/backend/sdl/CSdlBackend.h"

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
        auto sdl = std::make_unique<CSdlBackend>();
        std::string why;
        if (sdl->Init(why)) {
            g_backend = std::move(sdl);
            return g_backend.get();
        }
        std::fprintf(stderr, "vorn: backend: no display (%s); running offscreen\n", why.c_str());
    }
    g_backend = std::make_unique<COffscreenBackend>();
    return g_backend.get();
}

void CBackend::Stop() { g_backend.reset(); }

CBackend *CBackend::Get() { return g_backend.get(); }
