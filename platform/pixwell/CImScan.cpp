/*
 * Takes one picture from a scanner or camera, saves it as a JPEG in the user's data folder and
 * returns a link to that file. Acquire runs in a fixed order: find the device, scan, make the
 * folder, find a free name, save, link. Nothing is written by this code until the scan has
 * succeeded, and link stays null on every failure.
 */
#include "pixwell/CImScan.h"

#include "kelvo/app/CProgress.h"
#include "kelvo/core/ResultCodes.h"
#include "os/CScanner.h"
#include "pixwell/CImLink.h"
#include "pixwell/CPixwell_SaveImage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <sys/stat.h>

namespace {

constexpr long kSteps = 100;
constexpr long kJpegQuality85 = 3;
constexpr int kMostFiles = 9999;

struct ScanProgress {
    CProgress progress{kSteps, nullptr, 1};
    long shown = 0;
};

// The scan on the progress display; a cancel there (Esc) cancels the scan.
long OnScanProgress(void *data, int64_t done, int64_t total)
{
    auto *p = static_cast<ScanProgress *>(data);
    // Advance takes a difference, so the last position is kept in shown: 50 of 200 is step 25, and
    // from 10 that advances 15. With no known total the step is 0, but Advance is still called and
    // its answer returned.
    const long now = total > 0 ? long(std::min<int64_t>(kSteps, done * kSteps / total)) : p->shown;
    const long step = now - p->shown;
    p->shown = now;
    return p->progress.Advance(step);
}

long MakeFolders(const std::string &path)
{
    // Makes each parent in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 skips the leading
    // slash, and a part that exists already is fine.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return errno == ENOSPC ? kErrDiskFull : kErrAccess;
    }
    struct stat st;
    // mkdir also reports EEXIST for a plain file, so the end result is checked to be a folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? kNoErr : kErrAccess;
}

// The first free name of the kind in the folder.
long FreeName(const std::string &folder, const char *stem, std::string &path)
{
    for (int n = 1; n <= kMostFiles; ++n) {
        char leaf[64];
        std::snprintf(leaf, sizeof leaf, "%s-%04d.jpg", stem, n);
        path = folder + "/" + leaf;
        struct stat st;
        // lstat does not follow links, so a dangling symbolic link counts as taken. Any error but
        // ENOENT also moves on to the next number.
        if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) return kNoErr;
    }
    path.clear();
    return kErrDiskFull;
}

} // namespace

std::string CImScan::AcquiredFolder()
{
    const char *data = std::getenv("XDG_DATA_HOME");
    std::string base;
    // Only an absolute path is accepted; a relative one falls back to the home folder.
    if (data && *data == '/') {
        base = data;
    } else {
        const char *home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.local/share";
    }
    return base + "/vornstudio/acquired";
}

std::string CImScan::DeviceFor(long acquireType)
{
    // A device named in the environment is used for both types, without checking whether it is a
    // camera.
    if (const char *named = std::getenv("VORN_SANE_DEVICE"); named && *named) return named;
    std::vector<CScanDevice> devices;
    if (CScanner::Devices(devices) != kNoErr) return std::string();
    for (const CScanDevice &d : devices)
        if (d.IsCamera() == (acquireType == 2)) return d.name;
    return std::string();
}

long CImScan::Acquire(CImLink *&link, long acquireType)
{
    link = nullptr;
    if (acquireType != 1 && acquireType != 2) return KelvoSetError_(kErrCancelled);
    const std::string device = DeviceFor(acquireType);
    if (device.empty()) return KelvoSetError_(kErrCancelled);

    CImage *scanned = nullptr;
    long err = kNoErr;
    {
        // The inner scope ends the progress display before the picture is saved.
        ScanProgress progress;
        err = CScanner::Scan(device, scanned, OnScanProgress, &progress);
    }
    // Taken over before the error check, so a picture handed back along with an error is freed
    // too.
    std::unique_ptr<CImage> picture(scanned);
    if (err) return KelvoSetError_(err);

    const std::string folder = AcquiredFolder();
    if ((err = MakeFolders(folder)) != kNoErr) return KelvoSetError_(err);
    std::string path;
    if ((err = FreeName(folder, acquireType == 2 ? "camera" : "scan", path)) != kNoErr) return KelvoSetError_(err);
    CFileSp spec;
    if (spec.Set(path) != kNoErr) return KelvoSetError_(kErrBadData);
    if ((err = CPixwell_SaveImage::Save_CImageOrCMrImage_NoDialog(picture.get(), spec, kJpegQuality85)) != kNoErr)
        return KelvoSetError_(err);
    if ((err = CImLink::Acquire(link, spec)) != kNoErr) {
        // Without a link nobody would know of the saved file, so it is removed. The code is
        // returned as it is because CImLink::Acquire has already recorded it.
        std::remove(path.c_str());
        return err;
    }
    return kNoErr;
}
