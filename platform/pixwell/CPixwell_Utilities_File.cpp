/*
 * Looks for a missing file by its leaf name and keeps the list of folders to look in.
 * FileExists_IfNot_FindIt tries the given place, then the favourites in order, then the open
 * dialog, and each step runs only if the ones before found nothing. A file picked in the dialog
 * can add its folder to the list, which makes the next search succeed without asking. The list is
 * shared by all callers and guarded by a mutex.
 */
#include "pixwell/CPixwell_Utilities_File.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "os/CFileDialog.h"
#include "os/CFolderWalk.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>

namespace {

// Held just for a change or a copy of the list; the disk search and the dialog work on copies
// without it.
std::mutex favoritesMutex;
std::vector<std::string> favorites;   // POSIX folders, most recent first

bool IsRegularFile(const std::string &posix)
{
    struct stat st;
    return !posix.empty() && stat(posix.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string &posix)
{
    struct stat st;
    return !posix.empty() && stat(posix.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Gives one spelling per folder so that duplicates compare equal: "/a/./b//" becomes "/a/b", while
// "/" stays. It works on the text alone and does not resolve links.
std::string Normal(const std::string &posix)
{
    std::string n = std::filesystem::path(posix).lexically_normal().string();
    while (n.size() > 1 && n.back() == '/') n.pop_back();
    return n;
}

} // namespace

std::string CPixwell_Utilities_File::SafeLeaf(const CFileSp &spec)
{
    std::string leaf = spec.LeafName();
    return leaf == "." || leaf == ".." ? std::string() : leaf;
}

CFileSp CPixwell_Utilities_File::FileExists_IfNot_FindIt(CFileSp spec, uint8_t searchFavorites, uint8_t askUser,
                                                         uint8_t rememberFolder)
{
    if (CFile::Exists(spec) == kNoErr) return spec;
    const std::string leaf = SafeLeaf(spec);
    // Without a usable leaf there is nothing to search or ask for.
    if (leaf.empty()) return spec;
    if (searchFavorites) {
        for (const std::string &folder : ListOfFavoriteFolders()) {
            std::string candidate = CFolderWalk::Join(folder, leaf);
            CFileSp found;
            // A folder that happens to have the wanted name is passed over.
            if (IsRegularFile(candidate) && found.Set(candidate) == kNoErr) return found;
        }
    }
    if (askUser) {
        CFileDialogRequest request;
        request.kind = CFileDialogRequest::Kind::Open;
        request.title = "Where is \"" + leaf + "\"?";
        std::vector<std::string> list = ListOfFavoriteFolders();
        // The dialog opens in the most recent favourite, or in the application's folder when there
        // is none.
        request.initialFolder = list.empty() ? CFileSp::ApplicationFolder() : list.front();
        request.filters = {{"All Files", {"*"}}};
        CFileDialogResult chosen = CFileDialog::Run(request);
        CFileSp found;
        if (chosen.code == kNoErr && IsRegularFile(chosen.path) && found.Set(chosen.path) == kNoErr) {
            // This passes the file itself; the function below takes its parent folder.
            if (rememberFolder) AddFolderToListOfFavoriteFolders(found);
            return found;
        }
    }
    return spec;
}

void CPixwell_Utilities_File::AddFolderToListOfFavoriteFolders(const CFileSp &folder)
{
    std::string posix = folder.PosixPath();
    if (posix.empty()) return;
    if (!IsFolder(posix)) posix = std::filesystem::path(posix).parent_path().string();
    // A path that is gone, or whose parent is, adds nothing.
    if (!IsFolder(posix)) return;
    posix = Normal(posix);
    std::lock_guard<std::mutex> lock(favoritesMutex);
    // Erasing before inserting moves a known folder to the front without changing the count. With
    // 32 folders listed, a new one makes 33 and the last is dropped.
    std::erase(favorites, posix);
    favorites.insert(favorites.begin(), posix);
    if (favorites.size() > kMaxFavoriteFolders) favorites.resize(kMaxFavoriteFolders);
}

std::vector<std::string> CPixwell_Utilities_File::ListOfFavoriteFolders()
{
    std::lock_guard<std::mutex> lock(favoritesMutex);
    return favorites;
}

void CPixwell_Utilities_File::ClearListOfFavoriteFolders()
{
    std::lock_guard<std::mutex> lock(favoritesMutex);
    favorites.clear();
}
