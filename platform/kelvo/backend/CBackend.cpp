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

CiRect CBackend::KeepFrame(const uint32_t *pixels, int32_t width, int32_t height, int32_t stride, const CiRect &area) {
    if (!pixels || width <= 0 || height <= 0 || stride < width) return CiRect();
    CiRect part = area.Intersect(CiRect(0, 0, height, width));
    if (width != frameW_ || height != frameH_) {
        frameW_ = width;
        frameH_ = height;
        frame_.assign(size_t(width) * size_t(height), 0xFF000000u);
        part = CiRect(0, 0, height, width);
    }
    for (int32_t y = part.top; y < part.bottom; ++y)
        std::memcpy(&frame_[size_t(y) * size_t(width) + size_t(part.left)],
                    pixels + size_t(y) * size_t(stride) + size_t(part.left), size_t(part.Width()) * 4);
    return part;
}
