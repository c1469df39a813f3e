// A print run for the printing tests: solid-coloured pictures in a scratch folder, their links and the
// run's tables, a kept page choice of the test's own, and PDF pages read back through poppler.
#pragma once

#include "Fixtures.h"

#include "kelvo/core/CDynTable.h"
#include "kelvo/core/CSpoolDynTable.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/CPngFile.h"
#include "pixwell/CImLink.h"
#include "pixwell/CPrintImage.h"
#include "pixwell/PrintLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace printfx {

namespace fs = std::filesystem;

// The mean colour of a rectangle of a picture, as (r, g, b).
inline std::array<double, 3> Mean(const CImage &im, const CiRect &r)
{
    std::array<double, 3> sum{};
    long n = 0;
    for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, im.Height()); ++y)
        for (int32_t x = std::max(r.left, 0); x < std::min(r.right, im.Width()); ++x, ++n) {
            const uint32_t p = im.At(x, y);
            sum[0] += (p >> 16) & 255;
            sum[1] += (p >> 8) & 255;
            sum[2] += p & 255;
        }
    for (double &s : sum) s = n ? s / double(n) : -1;
    return sum;
}

inline bool Near(const std::array<double, 3> &mean, uint32_t rgb, double tolerance = 12)
{
    const double want[3] = {double((rgb >> 16) & 255), double((rgb >> 8) & 255), double(rgb & 255)};
    for (int k = 0; k < 3; ++k)
        if (std::abs(mean[size_t(k)] - want[k]) > tolerance) return false;
    return true;
}

// The output of a command line.
inline std::string Run(const std::string &command)
{
    std::string out;
    if (FILE *p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

inline int PdfPages(const std::string &pdf)
{
    const std::string info = Run("pdfinfo '" + pdf + "' 2>/dev/null");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// Page n (1-based) at 72 dpi, one pixel a point.
inline CImage PdfPage(const std::string &pdf, int n, const std::string &scratch)
{
    const std::string stem = scratch + "/page";
    Run("pdftoppm -r 72 -png -f " + std::to_string(n) + " -l " + std::to_string(n) + " -singlefile '" + pdf + "' '" +
        stem + "'");
    CImage page;
    LoadPng(stem + ".png", page);
    return page;
}

class PrintRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("vorn-print-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "config");
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        links.reset(new CSpoolDynTable<CImLink *>(CSpoolSys::Default(), 64, 64, 1.0f));
        names.reset(new CDynTable<char *>(nullptr, 64, 64, 1.0f));
        matrices.reset(new CDynTable<C22Matrix>(nullptr, 64, 64, 1.0f));
    }
    void TearDown() override
    {
        for (size_t i = 0; i < names->Count(); ++i) std::free((*names)[i]);
        for (CImLink *link : owned_) delete link;
        fs::remove_all(dir_);
    }
    std::string Dir() const { return dir_.string(); }

    // A w x h picture of one colour, added to the run under that name.
    void Add(uint32_t rgb, int32_t w = 160, int32_t h = 120, const std::string &name = "", C22Matrix m = C22Matrix())
    {
        const std::string path = (dir_ / ("p" + std::to_string(links->Count()) + ".png")).string();
        std::vector<uint32_t> px(size_t(w) * size_t(h), 0xFF000000u | rgb);
        ASSERT_EQ(SavePng(path, px.data(), w, h, w * 4), 0);
        CImLink *link = nullptr;
        ASSERT_EQ(CImLink::Acquire(link, CFileSp(path)), 0);
        owned_.push_back(link);
        links->Append(link);
        auto *buffer = static_cast<char *>(std::malloc(256));
        std::snprintf(buffer, 256, "%s", name.empty() ? link->ImageName().c_str() : name.c_str());
        names->Append(buffer);
        matrices->Append(m);
    }

    std::unique_ptr<CSpoolDynTable<CImLink *>> links;
    std::unique_ptr<CDynTable<char *>> names;
    std::unique_ptr<CDynTable<C22Matrix>> matrices;

private:
    fs::path dir_;
    std::vector<CImLink *> owned_;
};

} // namespace printfx
