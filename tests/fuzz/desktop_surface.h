// A pebble surface with the desktop on it, set up once per process from the pebble tests' resource file
// in a scratch folder, for the desktop fuzz target and its seed writer.
#pragma once

#include "../collect/pebble_resources.h"

#include "collect/CPebbleNet.h"
#include "collect/CPebbleSysOps.h"
#include "collect/PebbleGlobals.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/gfx/CPngFile.h"
#include "kelvo/ui/CResBuilder.h"
#include "kelvo/ui/CResourceEnv.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace desktopfuzz {

struct Surface {
    CResourceEnv *env = nullptr;
    CElement *surface = nullptr;
    CPebbleSysOps *ops = nullptr;
    CDesktop *desktop = nullptr;
};

// Made on first use and kept for the process; null parts when it could not be made.
inline Surface &Shared()
{
    static Surface s = [] {
        Surface made;
        CBackend::Start(CBackend::Type::Offscreen);
        namespace fs = std::filesystem;
        fs::path dir = fs::temp_directory_path() / ("vorn_desktop_fuzz_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::vector<uint32_t> face(size_t(pebbletest::kShowWidth) * pebbletest::kShowHeight, 0xFF202830u);
        SavePng((dir / "show.png").string(), face.data(), pebbletest::kShowWidth, pebbletest::kShowHeight,
                pebbletest::kShowWidth * 4);
        std::ofstream(dir / "pebbles.dat") << pebbletest::kResources;
        made.env = new CResourceEnv((dir / "pebbles.dat").string());
        CElement *surface = nullptr;
        if (!made.env->IsValid() || CResBuilder::CreateNamed(made.env, "surface", surface) != 0) return made;
        made.surface = surface;
        SetPebbleSurfaceElement(surface);
        made.ops = new CPebbleSysOps(surface);
        SetPebbleOps(made.ops);
        made.desktop = new CDesktop(surface);
        SetDesktop(made.desktop);
        return made;
    }();
    return s;
}

} // namespace desktopfuzz
