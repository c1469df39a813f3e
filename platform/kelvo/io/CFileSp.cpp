/*
 * Stores path texts in a fixed field and turns them into POSIX paths on demand. ToPosix first
 * sorts out texts that name nothing on this system, then unifies the separators, and places
 * relative texts under the application folder. That folder is the program's own unless an override
 * is set; a mutex guards the override because any thread may resolve a path.
 */
#include "kelvo/io/CFileSp.h"

#include "kelvo/core/ResultCodes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <mutex>

namespace {
std::mutex folderMutex;
std::string folderOverride;

std::string ProgramFolder()
{
    char buf[4096];
    // readlink adds no terminator, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string exe(buf, size_t(n));
    size_t slash = exe.rfind('/');
    return slash == 0 ? "/" : slash == std::string::npos ? "." : exe.substr(0, slash);
}

// Windows drive ("C:\", "C:/"), UNC ("\\server") and Mac ("Disk:Folder:a") texts name nothing here.
bool NamesForeignVolume(std::string_view t)
{
    // The cast matters: isalpha is undefined for negative char values.
    if (t.size() >= 2 && std::isalpha(uint8_t(t[0])) && t[1] == ':') return true;
    if (t.size() >= 2 && t[0] == '\\' && t[1] == '\\') return true;
    // A colon marks a Mac path only when no other separator occurs: "Disk:a" is foreign, "dir/a:b"
    // is an ordinary path.
    if (t.find(':') != std::string_view::npos && t.find('/') == std::string_view::npos &&
        t.find('\\') == std::string_view::npos && t.find('|') == std::string_view::npos)
        return true;
    return false;
}
}

long CFileSp::Set(std::string_view text, int16_t vol, int32_t dir)
{
    volume = vol;
    directory = dir;
    // Clears the whole field, which supplies the terminator and leaves no trace of a longer
    // earlier text. The longest text that fits has 1023 bytes.
    std::memset(path, 0, sizeof path);
    if (text.size() >= kPathBytes || text.find('\0') != std::string_view::npos) return kErrBadData;
    std::memcpy(path, text.data(), text.size());
    return kNoErr;
}

long CFileSp::ResolveDirectory() const
{
    std::string p = PosixPath();
    struct stat st;
    if (p.empty() || stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kErrFileNotFound;
    return kNoErr;
}

long CFileSp::SetLeafName(std::string_view leaf)
{
    std::string_view t(path);
    size_t cut = t.find_last_of("\\/:|");
    // Keeps the last separator: "|ornaos|fav0.shp" with leaf "b.shp" gives "|ornaos|b.shp". The
    // copy is needed because Set clears path before filling it.
    std::string text = std::string(cut == std::string_view::npos ? std::string_view() : t.substr(0, cut + 1));
    text += leaf;
    // Checked before Set, which would empty the path; a leaf that is too long leaves the old text.
    if (text.size() >= kPathBytes) return kErrBadData;
    return Set(text, volume, directory);
}

bool CFileSp::operator==(const CFileSp &other) const
{
    return volume == other.volume && directory == other.directory && std::strcmp(path, other.path) == 0;
}

std::string CFileSp::LeafOf(std::string_view text)
{
    size_t cut = text.find_last_of("\\/:|");
    return std::string(cut == std::string_view::npos ? text : text.substr(cut + 1));
}

std::string CFileSp::ToPosix(std::string_view text)
{
    if (text.empty()) return ApplicationFolder();
    if (NamesForeignVolume(text)) return {};
    std::string p(text);
    for (char &c : p)
        if (c == '\\' || c == '|') c = '/';
    // The original text is consulted because '|' has already become '/': "/a" stays absolute,
    // while "|a" goes under the application folder.
    if (p[0] == '/' && text[0] != '|') return p;
    // Application-relative: "|ornaos|x" and plain relative texts alike.
    size_t start = p.find_first_not_of('/');
    std::string folder = ApplicationFolder();
    if (start == std::string::npos) return folder;
    return folder + (folder.back() == '/' ? "" : "/") + p.substr(start);
}

std::string CFileSp::ApplicationFolder()
{
    std::lock_guard<std::mutex> lock(folderMutex);
    if (!folderOverride.empty()) return folderOverride;
    // Looked up once, on the first call without an override.
    static const std::string own = ProgramFolder();
    return own;
}

void CFileSp::SetApplicationFolder(std::string folder)
{
    std::lock_guard<std::mutex> lock(folderMutex);
    folderOverride = std::move(folder);
}
