// Helpers of the web export tests: scratch folders, picture files, folder listings, and headless Chromium.
#pragma once

#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/CPngFile.h"
#include "pixwell/CPixwell_SaveImage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace webtest {

namespace fs = std::filesystem;

// A fresh folder of the running test's own, removed afterwards.
inline fs::path ScratchFolder(const std::string &tag)
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::temp_directory_path() /
                   ("vorn-web-" + tag + "-" + std::to_string(::getpid()) + "-" + (info ? info->name() : "x"));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

inline std::string ReadText(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteText(const fs::path &p, const std::string &text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// Every file and folder below the folder, as paths relative to it ("sub", "sub/f.png").
inline std::set<std::string> Listing(const fs::path &folder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        names.insert(fs::relative(it->path(), folder).string());
    return names;
}

// A 24-bit BMP of one colour (0xRRGGBB).
inline void WriteBmp(const fs::path &p, int32_t w, int32_t h, uint32_t rgb)
{
    const int32_t row = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> b(54 + size_t(row) * size_t(h), 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    b[26] = 1;
    b[28] = 24;
    put32(34, uint32_t(row * h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t *px = &b[54 + size_t(y) * size_t(row) + size_t(x) * 3];
            px[0] = uint8_t(rgb);
            px[1] = uint8_t(rgb >> 8);
            px[2] = uint8_t(rgb >> 16);
        }
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
}

// A JPEG of one colour (0xRRGGBB) with a white band across its top quarter, so a turn shows.
inline void WriteJpeg(const fs::path &p, int32_t w, int32_t h, uint32_t rgb)
{
    CImage picture(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) picture.At(x, y) = y < h / 4 ? 0xFFFFFFFFu : 0xFF000000u | rgb;
    fs::create_directories(p.parent_path());
    ASSERT_EQ(CPixwell_SaveImage::Save_CImageOrCMrImage_NoDialog(&picture, CFileSp(p.string())), 0) << p;
}

// ---- headless Chromium

inline std::string ChromiumProgram()
{
    for (const char *name : {"chromium", "chromium-browser"}) {
        const char *path = std::getenv("PATH");
        std::stringstream dirs(path ? path : "/usr/bin");
        for (std::string dir; std::getline(dirs, dir, ':');)
            if (!dir.empty() && ::access((fs::path(dir) / name).c_str(), X_OK) == 0) return (fs::path(dir) / name).string();
    }
    return "";
}

// Fails in CI and skips elsewhere when the browser is not installed.
#define WEB_REQUIRE_CHROMIUM()                                                                  \
    do {                                                                                       \
        if (webtest::ChromiumProgram().empty()) {                                              \
            if (std::getenv("CI")) FAIL() << "chromium is not installed (scripts/install-deps.sh)"; \
            GTEST_SKIP() << "chromium is not installed";                                       \
        }                                                                                      \
    } while (0)

// Runs the browser headless on the page with the extra arguments, in a fresh profile; its standard
// output, or "" when it failed.
inline std::string Chromium(const fs::path &page, const std::string &args)
{
    char profile[] = "/tmp/vorn-chromium-XXXXXX";
    if (!::mkdtemp(profile)) return "";
    std::string command = "timeout 120 '" + ChromiumProgram() + "' --headless --disable-gpu --no-first-run"
                          " --disable-background-networking --disable-component-update --disable-sync"
                          " --user-data-dir=" + std::string(profile);
    if (::geteuid() == 0) command += " --no-sandbox";
    command += " " + args + " 'file://" + page.string() + "' 2>/dev/null";
    std::string out;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
        if (::pclose(pipe) != 0) out.clear();
    }
    fs::remove_all(profile);
    return out;
}

inline std::string DumpDom(const fs::path &page) { return Chromium(page, "--dump-dom"); }

// The page as the browser draws it at 800 x 600; 0 or the PNG reader's code.
inline long Screenshot(const fs::path &page, const fs::path &png, CImage &out)
{
    Chromium(page, "--window-size=800,600 --screenshot='" + png.string() + "'");
    return LoadPng(png.string(), out);
}

// Pixels within tolerance of the colour (0xRRGGBB).
inline long CountColour(const CImage &picture, uint32_t rgb, int tolerance = 40)
{
    long n = 0;
    for (int32_t y = 0; y < picture.Height(); ++y)
        for (int32_t x = 0; x < picture.Width(); ++x) {
            uint32_t p = picture.At(x, y);
            bool near = true;
            for (int shift : {16, 8, 0})
                near = near && std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) <= tolerance;
            n += near;
        }
    return n;
}

// Runs the authoring program in the folder on the offscreen back end with the script and the dialogs'
// replies; its own state and runtime folders are made there and its stderr goes to stderr.txt. The exit
// status.
inline int RunStudio(const fs::path &dir, const std::string &script, const std::string &replies)
{
    for (const char *d : {"state", "runtime"}) fs::create_directories(dir / d);
    std::vector<std::string> env = {"VORN_BACKEND=offscreen", "SDL_AUDIODRIVER=dummy", "VORN_SCRIPT=" + script,
                                    "VORN_DIALOG_REPLIES=" + replies, "XDG_STATE_HOME=" + (dir / "state").string(),
                                    "XDG_RUNTIME_DIR=" + (dir / "runtime").string()};
    for (char **e = environ; *e; ++e) {
        std::string kv = *e;
        std::string key = kv.substr(0, kv.find('=') + 1);
        bool ours = false;
        for (const std::string &mine : env) ours = ours || mine.rfind(key, 0) == 0;
        if (!ours) env.push_back(kv);
    }
    const std::string program = std::string(VORN_BUILD_DIR) + "/vornstudio";
    const std::string err = (dir / "stderr.txt").string();
    pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char *> argv{const_cast<char *>(program.c_str()), nullptr}, envp;
        for (std::string &s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        if (::chdir(dir.c_str()) != 0 || !std::freopen(err.c_str(), "w", stderr)) ::_exit(126);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace webtest
