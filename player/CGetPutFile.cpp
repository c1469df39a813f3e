/*
 * Runs the open dialog and puts the chosen path into the caller's CFileSp. GetFileOfType makes a
 * type key and passes it to GetFile, which ignores it and filters by extension. The folder of the
 * last accepted choice stays in the object, so the next dialog starts there.
 */
#include "player/CGetPutFile.h"

#include "kelvo/core/ResultCodes.h"
#include "os/CFileDialog.h"
#include "player/PlayerStrings.h"

#include <cstring>

namespace player {

CGetPutFile::CGetPutFile()
{
    LoadPlayerString(kStrUntitled, PlayerMessageBuffer(), kPlayerMessageBytes);
    defaultName_ = PlayerMessageBuffer();
    valid = 1;
}

void CGetPutFile::MakeTypeName(char *out, const char *type, const char *extension)
{
    // Spaces fill what the parts leave over: "AB" with ".x" gives "AB", two spaces, ".x" and two
    // more spaces.
    std::memset(out, ' ', 8);
    for (int i = 0; i < 4 && type && type[i]; ++i) out[i] = type[i];
    out[4] = '.';
    const char *e = extension && extension[0] == '.' ? extension + 1 : extension;
    for (int i = 0; i < 3 && e && e[i]; ++i) out[5 + i] = e[i];
}

long CGetPutFile::GetFileOfType(CFileSp &spec, uint8_t &cancelled, const char *type, const char *extension,
                                const char *filter)
{
    // The ninth byte stays zero and ends the key, which MakeTypeName does not do.
    char typeName[9] = {};
    MakeTypeName(typeName, type, extension);
    return GetFile(spec, cancelled, typeName, extension, filter);
}

long CGetPutFile::GetFile(CFileSp &spec, uint8_t &cancelled, const char *, const char *extension,
                          const char *filter)
{
    cancelled = 0;
    CFileDialogRequest request;
    request.kind = CFileDialogRequest::Kind::Open;
    request.initialFolder = lastFolder_;
    request.initialName = defaultName_;
    request.defaultExtension = extension ? extension : "";
    std::string pattern = std::string("*.") + request.defaultExtension;
    request.filters.push_back({filter ? filter : "", {pattern}});
    CFileDialogResult result = CFileDialog::Run(request);
    // Cancelling counts as success, with spec and lastFolder_ unchanged.
    if (result.code == kErrCancelled) {
        cancelled = 1;
        return kNoErr;
    }
    if (result.code != kNoErr)
        return result.code;
    if (long rc = spec.Set(result.path)) return rc;
    lastFolder_ = result.folder;
    return kNoErr;
}

}  // namespace player
