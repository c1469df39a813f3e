/*
 * GetFile and PutFile each fill a fresh request_ and hand it to RunDialog, which shows the dialog
 * and turns the answer into a file spec. The request's kind decides which of the two remembered
 * folders a successful choice updates. That folder is the fallback for later dialogs whose spec
 * names no existing folder, with the home folder behind it. The caller's spec is written only
 * after the chosen path has been accepted.
 */
#include "shell/CGetPutFile.h"

#include "kelvo/core/ResultCodes.h"
#include "shell/kit/AppString.h"
#include "shell/CHostKelvoApp.h"
#include "shell/FileSpecHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Refilled by every constructor and empty until the first one; longer names are cut to fit.
char defaultSaveName[136];
std::string lastOpenFolder;
std::string lastSaveFolder;

// stat follows symbolic links, so a link to a folder counts as one. An empty path, as before the
// first dialog, does not.
bool IsFolder(const std::string &path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// HOME is taken only when it is an absolute path to an existing folder. Next comes the user's
// password entry, and "/" is the last resort, so the result is never empty.
std::string HomeFolder()
{
    if (const char *home = std::getenv("HOME"); home && *home == '/' && IsFolder(home)) return home;
    if (const passwd *user = ::getpwuid(::getuid()); user && user->pw_dir && IsFolder(user->pw_dir))
        return user->pw_dir;
    return "/";
}

// The spec's own folder when it names one here, else the remembered folder, else the user's home.
std::string InitialFolder(const CFileSp &spec, const std::string &remembered)
{
    CFileSp folder;
    FolderOfSpec(folder, spec);
    if (!folder.IsEmpty()) {
        std::string posix = folder.PosixPath();
        // Trailing slashes go, but a lone "/" must survive: "/data/shows/" becomes "/data/shows"
        // and the root stays the root.
        while (posix.size() > 1 && posix.back() == '/')
            posix.pop_back();
        if (IsFolder(posix))
            return posix;
    }
    if (IsFolder(remembered))
        return remembered;
    return HomeFolder();
}

std::string NameWithoutExtension(const CFileSp &spec)
{
    // Only the last extension is removed: "show.v2.shw" gives "show.v2". A leaf of just ".shw"
    // gives an empty name, which PutFile replaces with the default.
    std::string leaf = LeafName(spec);
    size_t dot = leaf.rfind('.');
    return dot == std::string::npos ? leaf : leaf.substr(0, dot);
}

bool CanOpenForReading(const std::string &path)
{
    // O_CLOEXEC keeps the descriptor from passing to a program started by another thread
    // meanwhile.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

CGetPutFile::CGetPutFile()
{
    const char *name = AppString(144);
    // Without the prompt strings the dialog still needs a name to offer.
    std::snprintf(defaultSaveName, sizeof defaultSaveName, "%s", name ? name : "Untitled");
    valid = 1;
}

const char *CGetPutFile::DefaultSaveName() { return defaultSaveName; }

std::string CGetPutFile::StartFolder(bool save)
{
    const std::string &remembered = save ? lastSaveFolder : lastOpenFolder;
    return IsFolder(remembered) ? remembered : HomeFolder();
}
const std::string &CGetPutFile::LastOpenFolder() { return lastOpenFolder; }
const std::string &CGetPutFile::LastSaveFolder() { return lastSaveFolder; }

void CGetPutFile::ForgetFolders()
{
    lastOpenFolder.clear();
    lastSaveFolder.clear();
}

long CGetPutFile::GetFile(CFileSp &spec, uint8_t &cancelled, long, const char *const *, const char *filter)
{
    // Starts from an empty request, so nothing set for an earlier dialog on this object carries
    // over.
    request_ = {};
    request_.kind = CFileDialogRequest::Kind::Open;
    request_.initialFolder = InitialFolder(spec, lastOpenFolder);
    return RunDialog(spec, cancelled, nullptr, nullptr, filter);
}

long CGetPutFile::PutFile(CFileSp &spec, uint8_t &cancelled, uint8_t &exists, const char *,
                          const char *defaultExtension, const char *filter)
{
    exists = 0;
    request_ = {};
    request_.kind = CFileDialogRequest::Kind::Save;
    request_.overwritePrompt = true;
    request_.initialFolder = InitialFolder(spec, lastSaveFolder);
    request_.initialName = NameWithoutExtension(spec);
    if (request_.initialName.empty())
        request_.initialName = defaultSaveName;
    return RunDialog(spec, cancelled, &exists, defaultExtension, filter);
}

// exists is null for an open dialog and non-null for a save. request_ must already hold the kind
// and the initial folder and name.
long CGetPutFile::RunDialog(CFileSp &spec, uint8_t &cancelled, uint8_t *exists, const char *defaultExtension,
                            const char *filter)
{
    cancelled = 0;
    // The request takes the extension without its dot, so ".shw" and "shw" both become "shw".
    if (defaultExtension)
        request_.defaultExtension = defaultExtension[0] == '.' ? defaultExtension + 1 : defaultExtension;
    request_.filters = CFileDialog::ParseFilter(filter);
    CFileDialogResult result = CFileDialog::Run(request_);
    // Cancelling is reported through the flag and a kNoErr result. Returning here leaves spec and
    // the remembered folders as they were and skips the repaint.
    if (result.code == kErrCancelled) {
        cancelled = 1;
        return kNoErr;
    }
    if (result.code == kNoErr) {
        // Set on a local spec first, so a refused path leaves the caller's spec unchanged.
        CFileSp chosen;
        if (chosen.Set(result.path, 0, 0) != kNoErr) {
            result.code = kErrBadData;   // a path too long for a spec is refused, never cut
        } else {
            bool save = request_.kind == CFileDialogRequest::Kind::Save;
            std::string &remember = save ? lastSaveFolder : lastOpenFolder;
            // When the dialog reports no folder, it is derived from the chosen path.
            remember = result.folder.empty() ? CFileDialog::FolderOf(result.path) : result.folder;
            if (exists)
                *exists = CanOpenForReading(result.path) ? 1 : 0;
            spec = chosen;
        }
    }
    // Reached after a choice and after a failure alike.
    CHostKelvoApp::RepaintMainCanvas();
    return result.code;
}

// Needs room for eight characters in out. Type "ab" with extension ".shw" gives "ab", two spaces,
// then ".shw": short parts stay padded with spaces, longer ones are cut.
void CGetPutFile::MakeTypeName(char *out, const char *type, const char *extension)
{
    if (!out)
        return;
    std::memset(out, ' ', 8);
    for (int i = 0; i < 4 && type && type[i]; ++i)
        out[i] = type[i];
    out[4] = '.';
    if (extension && extension[0] == '.')
        ++extension;
    for (int i = 0; i < 3 && extension && extension[i]; ++i)
        out[5 + i] = extension[i];
}
