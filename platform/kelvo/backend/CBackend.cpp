/*
 * Owns the single running back end and the picture last presented. Start replaces whatever runs,
 * taking SDL from a library loaded at run time and falling back to the offscreen one when that
 * fails. Each back end passes its presented pixels through KeepFrame, and the Presented accessors
 * give null or 0 until it has accepted a first picture.
 */
#include "kelvo/backend/CBackend.h"

#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/core/CLateLibrary.h"
#include "kelvo/gfx/CImage.h"

#include <algorithm>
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
    // The old back end is destroyed before the new one is made, so pointers from an earlier Get()
    // are dead after this.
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
        // Reached both when the entry was not found and when it returned null.
        std::fprintf(stderr, "vorn: backend: no display (%s); running offscreen\n", why.c_str());
    }
    g_backend = std::make_unique<COffscreenBackend>();
    return g_backend.get();
}

void CBackend::Stop() { g_backend.reset(); }

CBackend *CBackend::Get() { return g_backend.get(); }

CBackend::CBackend() : frame_(std::make_unique<CImage>()) {}

// Defined here because the header only declares CImage, and unique_ptr needs the full type to
// delete it.
CBackend::~CBackend() = default;

const uint32_t *CBackend::PresentedFrame() const { return framePresented_ ? frame_->Pixels() : nullptr; }

int32_t CBackend::PresentedWidth() const { return framePresented_ ? frame_->Width() : 0; }

int32_t CBackend::PresentedHeight() const { return framePresented_ ? frame_->Height() : 0; }

CiRect CBackend::KeepFrame(const uint32_t *pixels, int32_t width, int32_t height, int32_t stride, const CiRect &area) {
    if (!pixels || width <= 0 || height <= 0 || stride < width) return CiRect();
    framePresented_ = true;
    // CiRect takes top, left, bottom, right, so height comes before width.
    CiRect part = area.Intersect(CiRect(0, 0, height, width));
    // The framework composed into the kept frame: it is shown as it stands.
    if (pixels == frame_->Pixels() && width == frame_->Width() && height == frame_->Height() && stride == width)
        return part;
    if (width != frame_->Width() || height != frame_->Height()) {
        *frame_ = CImage(width, height);
        if (frame_->Width() != width || frame_->Height() != height || !frame_->Pixels()) return CiRect();
        std::fill(frame_->Pixels(), frame_->Pixels() + size_t(width) * size_t(height), 0xFF000000u);
        // A fresh picture holds nothing of the old one, so the whole of it is copied whatever area
        // was asked for.
        part = CiRect(0, 0, height, width);
    }
    // The stride counts pixels, not bytes: with stride 1024, row 2 from left 10 starts at word
    // 2058.
    for (int32_t y = part.top; y < part.bottom; ++y)
        std::memcpy(&frame_->At(part.left, y), pixels + size_t(y) * size_t(stride) + size_t(part.left),
                    size_t(part.Width()) * 4);
    return part;
}
