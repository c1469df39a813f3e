// Finding a file that moved: by its leaf name in the favourite folders, then by asking the user.
//
// The favourite folders are the folders of the shows opened in this run, most recent first. Main thread
// only when asking is allowed.
#pragma once

#include "kelvo/io/CFileSp.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CPixwell_Utilities_File {
public:
    // Folders beyond this many are forgotten, oldest first.
    static constexpr size_t kMaxFavoriteFolders = 32;

    // The spec itself when its file exists. Otherwise, with searchFavorites, the first favourite folder
    // holding a file of its leaf name; then, with askUser, the file the user picks in the open dialog
    // (whose folder becomes a favourite with rememberFolder). Unchanged when nothing was found: the
    // caller tests whether the file exists.
    static CFileSp FileExists_IfNot_FindIt(CFileSp spec, uint8_t searchFavorites = 1, uint8_t askUser = 1,
                                           uint8_t rememberFolder = 1);

    // A folder spec, or the file spec of a file in it; a folder already listed moves to the front.
    static void AddFolderToListOfFavoriteFolders(const CFileSp &folder);
    static std::vector<std::string> ListOfFavoriteFolders();
    static void ClearListOfFavoriteFolders();

    // The leaf of a stored path, split at '\', '/' and ':'; "" for one that could name a folder ("." or "..").
    static std::string SafeLeaf(const CFileSp &spec);
};
