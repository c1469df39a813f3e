// Helpers shared by the ui tests: a scratch folder, PNG fixtures made at run time, canvas pixels.
#pragma once

#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/CPngFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace uitest {

inline std::filesystem::path ScratchDir(const std::string &name)
{
    auto dir = std::filesystem::temp_directory_path() / ("vorn_ui_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void WriteText(const std::filesystem::path &p, const std::string &text)
{
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// A w x h PNG of one colour (0xAARRGGBB).
inline void WritePng(const std::filesystem::path &p, int32_t w, int32_t h, uint32_t argb)
{
    std::vector<uint32_t> px(size_t(w) * size_t(h), argb);
    ASSERT_EQ(SavePng(p.string(), px.data(), w, h, w * 4), 0);
}

inline uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFF; }

}  // namespace uitest
