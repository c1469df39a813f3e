// The system's open, save and folder dialogs: the GTK 3 file chooser when a display is present, or a
// responder installed in the process (tests, scripted runs) that answers in the chooser's place.
//
// The dialog never changes the working folder: it starts in the folder it is given and reports the folder
// of the chosen file, so callers can remember it.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct CFileFilter {
    std::string name;                   // shown to the user, e.g. "Show Sequence (*.SHW *.SAS)"
    std::vector<std::string> patterns;  // e.g. "*.shw", "*.sas"; matched without regard to case
};

struct CFileDialogRequest {
    enum class Kind { Open, Save, Folder };
    Kind kind = Kind::Open;
    std::string title;
    std::string initialFolder;          // POSIX folder the dialog starts in
    std::string initialName;            // save dialog: the name offered
    std::string defaultExtension;       // without '.'; added to a typed save name that has none
    std::vector<CFileFilter> filters;
    bool overwritePrompt = false;       // save dialog: ask before an existing file is chosen
    bool multiple = false;              // open dialog: several files may be chosen (RunMultiple sets it)
};

struct CFileDialogResult {
    long code = 24;                     // 0 chosen, 24 cancelled, another code for a failure
    std::string path;                   // the chosen file (or folder)
    std::string folder;                 // the folder holding it
    int filterIndex = -1;               // the filter chosen in the dialog, -1 when unknown
};

// What the multi-select open dialog gives: every chosen file, in order.
struct CFileDialogChoices {
    long code = 24;                     // 0 chosen (at least one path), 24 cancelled, another code for a failure
    std::vector<std::string> paths;
    std::string folder;                 // the folder holding the first
};

class CFileDialog {
public:
    using Responder = std::function<CFileDialogResult(const CFileDialogRequest &)>;

    using MultiResponder = std::function<CFileDialogChoices(const CFileDialogRequest &)>;

    static CFileDialogResult Run(const CFileDialogRequest &request);
    // An open dialog in which several files may be chosen. A multi responder answers it, else a plain
    // responder (its one path); a VORN_DIALOG_REPLIES reply may name several paths separated by '|'.
    static CFileDialogChoices RunMultiple(CFileDialogRequest request);

    // While a responder is installed every dialog goes to it and no chooser is shown. An empty function
    // removes it.
    static void SetResponder(Responder responder);
    static bool HasResponder();
    // Whether a dialog now would show the system's own window: a display, not the offscreen back end,
    // and neither a responder nor scripted replies to answer it.
    static bool ShowsSystemDialogs();
    // Answers the multi-select dialogs while installed; an empty function removes it.
    static void SetMultiResponder(MultiResponder responder);

    // The filter list in the system's form: pairs of NUL-ended texts (name, then patterns separated by
    // ';'), ended by an empty text. A bare extension ("wav") is taken as "*.wav".
    static std::vector<CFileFilter> ParseFilter(const char *filter);
    // Whether the file name matches the glob pattern, without regard to case ('*' and '?' only).
    static bool Matches(const std::string &pattern, const std::string &fileName);
    // A path's folder: everything before its last '/', or "." when it has none.
    static std::string FolderOf(const std::string &path);
};
