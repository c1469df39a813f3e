// The open and save dialogs every open, save, import and export command goes through.
//
// One object is made for each dialog. The last open folder and the last save folder are shared by all of
// them for the whole run and kept apart; a cancelled dialog is not an error and changes neither.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/io/CFileSp.h"
#include "os/CFileDialog.h"

#include <cstdint>
#include <string>

class CGetPutFile : public CBaseObject {
public:
    CGetPutFile();

    // Open dialog. cancelled := 1 and 0 when the user cancels; the type count and names are not used.
    long GetFile(CFileSp &spec, uint8_t &cancelled, long typeCount, const char *const *typeNames,
                 const char *filter);
    // Save dialog, starting in the file spec's folder with its name without extension (or the default save
    // name). exists := 1 when the chosen file is already there. The prompt is not used.
    long PutFile(CFileSp &spec, uint8_t &cancelled, uint8_t &exists, const char *prompt,
                 const char *defaultExtension, const char *filter);

    // Eight characters, no terminator: the four of the type, '.', three of the extension without its '.'.
    static void MakeTypeName(char *out, const char *type, const char *extension);

    static const char *DefaultSaveName();
    // Where a dialog starts when nothing else names a folder: the last save (or open) folder of the run,
    // else the user's home folder; never the program's own folder.
    static std::string StartFolder(bool save);
    static const std::string &LastOpenFolder();
    static const std::string &LastSaveFolder();
    // Both folders empty again, as at start (tests).
    static void ForgetFolders();

private:
    long RunDialog(CFileSp &spec, uint8_t &cancelled, uint8_t *exists, const char *defaultExtension,
                   const char *filter);

    CFileDialogRequest request_;
};
