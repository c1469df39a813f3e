// CPlatform::GetDirectory: the folder chooser of the system's dialogs (GTK 3, a test responder or the
// scripted replies), kept here because the framework below cannot see them.
#include "kelvo/app/CPlatform.h"
#include "kelvo/core/ResultCodes.h"
#include "os/CFileDialog.h"

long CPlatform::GetDirectory(const char *prompt, CFileSp &folder)
{
    CFileDialogRequest request;
    request.kind = CFileDialogRequest::Kind::Folder;
    request.title = prompt ? prompt : "";
    CFileDialogResult result = CFileDialog::Run(request);
    if (result.code != kNoErr) return result.code;
    std::string path = result.path;
    if (path.empty()) return kErrCancelled;
    if (path.back() != '/') path += '/';
    return folder.Set(path);
}
